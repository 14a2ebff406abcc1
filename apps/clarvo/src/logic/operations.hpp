#pragma once
/// Strip operations: clean a list of files in place or as `_clean` copies on a background worker.

#include <cstdint>
#include <future>
#include <string>
#include <vector>

#include "jpeg.hpp"

namespace clarvo {

enum class StripMode { inPlace, copy };

/// "inPlace" / "copy": the names stored in the settings.
const char* stripModeName(StripMode mode);

struct StripOutcome {
  std::string path;               ///< exactly as given (the source, also in copy mode)
  bool ok = false;                ///< read, and either nothing to do or written completely
  std::int64_t removedBytes = 0;  ///< source length minus cleaned length when written, else 0

  friend bool operator==(const StripOutcome&, const StripOutcome&) = default;
};

class StripOps {
 public:
  /// Starts one background worker that owns copies of `paths` and `mode` and cleans the files one
  /// after another. The future yields one outcome per path, in order. Throws std::system_error
  /// when the worker cannot be started; per-file problems are outcomes, never exceptions.
  static std::future<std::vector<StripOutcome>> strip(std::vector<std::string> paths, StripMode mode);

  /// Cleans one file on the calling thread; never throws.
  static StripOutcome stripOne(const std::string& path, StripMode mode);

  /// Chooses the codec by the leading bytes; other data comes back unchanged.
  static Bytes stripByType(ByteSpan bytes);
};

}  // namespace clarvo
