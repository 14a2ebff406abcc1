#pragma once
/// The user's work as one immutable value: the photo list, analyses, last run's outcomes,
/// selection, mode and whether a run is in progress.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "logic/analysis/analyzer.hpp"
#include "logic/strip/operations.hpp"
#include "logic/strip/strip_options.hpp"

namespace clarvo {

enum class ClvPhase { idle, busy };

/// Shared, never changed after publishing: copying a state copies pointers, not lists.
template <class T>
using Frozen = std::shared_ptr<const T>;

using ClvFiles = std::vector<std::string>;
using ClvMetadata = std::map<std::string, PhotoMetadata>;
using ClvOutcomes = std::map<std::string, StripOutcome>;
/// Listed photos whose file was not there when they were analysed.
using ClvMissing = std::set<std::string>;

/// The named arguments of `ClvState::copyWith`; what is not given keeps its value.
struct ClvChanges {
  std::optional<Frozen<ClvFiles>> files = std::nullopt;
  std::optional<Frozen<ClvMetadata>> metadata = std::nullopt;
  std::optional<Frozen<ClvOutcomes>> outcomes = std::nullopt;
  std::optional<Frozen<ClvMissing>> missing = std::nullopt;
  std::optional<std::string> selected = std::nullopt;
  bool clearSelected = false;  ///< the only way to empty the selection
  std::optional<StripMode> mode = std::nullopt;
  std::optional<ClvPhase> phase = std::nullopt;
  std::optional<StripOptions> options = std::nullopt;
};

class ClvState {
 public:
  ClvState();  ///< empty list and maps, no selection, copy mode, idle
  ClvState(Frozen<ClvFiles> files, StripMode mode);

  const ClvFiles& files() const { return *files_; }
  const ClvMetadata& metadata() const { return *metadata_; }
  const ClvOutcomes& outcomes() const { return *outcomes_; }
  const ClvMissing& missing() const { return *missing_; }
  const std::optional<std::string>& selected() const { return selected_; }
  StripMode mode() const { return mode_; }
  ClvPhase phase() const { return phase_; }
  /// The next run's choices beyond the mode (thorough, keep orientation); stored beside the mode.
  const StripOptions& options() const { return options_; }

  const Frozen<ClvFiles>& sharedFiles() const { return files_; }
  const Frozen<ClvMetadata>& sharedMetadata() const { return metadata_; }
  const Frozen<ClvOutcomes>& sharedOutcomes() const { return outcomes_; }
  const Frozen<ClvMissing>& sharedMissing() const { return missing_; }

  ClvState copyWith(ClvChanges changes) const;

  /// Same content, field by field (lists and maps compared by value).
  friend bool operator==(const ClvState& a, const ClvState& b);

 private:
  Frozen<ClvFiles> files_;
  Frozen<ClvMetadata> metadata_;
  Frozen<ClvOutcomes> outcomes_;
  Frozen<ClvMissing> missing_;
  std::optional<std::string> selected_;
  StripMode mode_ = StripMode::copy;
  ClvPhase phase_ = ClvPhase::idle;
  StripOptions options_{};
};

}  // namespace clarvo
