#pragma once
/// Internals of the strip operations, open to tests: the naming of copies and a run with the
/// file calls supplied by the caller.

#include <cstdint>
#include <string>
#include <vector>

#include "file_ops.hpp"
#include "operations.hpp"

namespace clarvo::detail {

/// Name of the k-th copy candidate beside `path`: k = 1 gives `<base>_clean<ext>`,
/// k >= 2 gives `<base>_clean (k)<ext>`.
std::string copyCandidate(const std::string& path, std::int64_t k);

/// The folder of a path, as the file calls take it ("." for a bare name).
std::string folderOf(const std::string& path);

/// A whole run with every file call going through `ops`; `threads` prepare files side by side.
/// Without `keepDelivered`, only the outcomes `onFileDone` did not take are returned: the first it
/// threw on and every later one (see StripOps::stripStreamed).
/// Each path moves into its outcome as its turn comes, so that a row names its photo even with no
/// memory left; only looking the paths up before any turn may throw, and then none has moved.
std::vector<StripOutcome> stripAllWith(FileOps& ops, std::vector<std::string>&& paths, StripMode mode,
                                       const StripProgressHandler& onFileDone, unsigned threads,
                                       const StripOptions& options = {},
                                       const StripBytesHandler& onBytes = {}, bool keepDelivered = true);
/// The same on a copy of `paths`.
std::vector<StripOutcome> stripAllWith(FileOps& ops, const std::vector<std::string>& paths, StripMode mode,
                                       const StripProgressHandler& onFileDone, unsigned threads,
                                       const StripOptions& options = {},
                                       const StripBytesHandler& onBytes = {}, bool keepDelivered = true);

/// A range longer than this is copied in pieces of this size, with progress after each.
inline constexpr std::int64_t kProgressStep = 8LL * 1024 * 1024;

/// StripOps::stripOne with every file call going through `ops`.
StripOutcome stripOneWith(FileOps& ops, const std::string& path, StripMode mode,
                          const StripOptions& options = {});

}  // namespace clarvo::detail
