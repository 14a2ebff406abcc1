#pragma once
/// What clarvo-cli prints: one JSON line per file, or a table with a one-line summary.

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "cli_paths.hpp"
#include "details/photo_details.hpp"
#include "logic/analysis/analyzer.hpp"
#include "logic/strip/operations.hpp"
#include "logic/strip/residual.hpp"

namespace clarvo::cli {

struct InspectRow {
  std::string path;
  std::optional<PhotoMetadata> metadata;     ///< absent: the file could not be read
  std::optional<ResidualReport> residual{};  ///< what a strip would leave; absent when unread
};

/// `path` followed by every field of PhotoMetadata under its own name (absent values are null),
/// then `residual`: what the default strip would leave, one object per item (see residualJson),
/// and `residualOmitted` when the list was cut, and for a file that could not be read (then
/// `unsupported`) the `reason` why. With `details`: `details`, one object per line of the card
/// (`group`, `tag`, `label`, `value`, `identifying`; the summary's lines first, their group "summary"),
/// and `detailsOmitted` when items were left out. Compact, without a newline; invalid UTF-8 becomes
/// U+FFFD instead of throwing.
std::string inspectJsonLine(const std::string& path, const PhotoMetadata& metadata,
                            const ResidualReport& residual = {}, StripReason unread = StripReason::none,
                            const PhotoDetails* details = nullptr);

/// One file's block for `inspect --details`: its name, the summary's lines, then "All details" by
/// group; for a file that could not be read (`metadata` absent) why, and for one that is no photo
/// it can read, that. Every line made safe for a terminal and ending in a newline.
std::string detailsBlock(const std::string& path, const PhotoMetadata* metadata, const PhotoDetails& details,
                         std::string_view unreadWords = {});

/// `path`, `ok`, `removedBytes`, `output` (the file written: the path itself in place, the copy's
/// name in copy mode; only when a file was written), `left` for a file that was handled (what it still
/// carries, as inspect's `residual`), then `skipped` (true) for a file left as it is because it is no photo
/// the walks can follow, and `reason` for a skipped or failed file; compact, no newline. A path
/// or output that is not valid UTF-8 is followed by its exact bytes in base64 (`pathBytes`,
/// `outputBytes`); C1 controls and bidirectional marks are escaped.
std::string stripJsonLine(const StripOutcome& outcome);

/// The row of `outcome` written straight to `out` without taking any memory, for when there is
/// none left to build it: a JSON line without `left` and the bytes of a name that is not UTF-8, or
/// the path and its result. Ends in a newline.
void writeRowWithoutMemory(std::ostream& out, const StripOutcome& outcome, bool json);

/// A folder the walk could not follow: `path`, `ok` (false) and `reason`, as a failed file's row.
std::string problemJsonLine(const PathProblem& problem);

/// A short label per item, joined by commas ("APP3,image+GPS,after end"); "-" for none.
std::string residualLabels(std::span<const ResidualItem> items);

class TableRows;

/// The inspect table built a row at a time: rows wait in a temporary file, not in memory, so a run
/// over 100,000 photos holds one at a time; `write` gives what inspectTable gives.
class InspectTableWriter {
 public:
  InspectTableWriter();
  ~InspectTableWriter();
  /// Throws std::bad_alloc when neither the temporary file nor memory can take the row.
  void add(const InspectRow& row);
  void write(std::ostream& out, std::size_t foldersUnread = 0);

 private:
  std::unique_ptr<TableRows> rows_;
  std::size_t withMetadata_ = 0, clean_ = 0, unsupported_ = 0, unreadable_ = 0;
  std::int64_t metadataBytes_ = 0;
};

/// The strip table built a row at a time, as the inspect table above; `write` gives what
/// writeStripTable gives.
class StripTableWriter {
 public:
  explicit StripTableWriter(StripMode mode);
  ~StripTableWriter();
  void add(const StripOutcome& outcome);
  /// `withoutRow`: files of the run whose outcome there was no memory to keep; counted too.
  void write(std::ostream& out, std::size_t foldersUnread = 0, std::size_t withoutRow = 0);

 private:
  std::unique_ptr<TableRows> rows_;
  StripMode mode_;
  std::size_t cleaned_ = 0, unchanged_ = 0, skipped_ = 0, failed_ = 0, linked_ = 0;
  std::int64_t removed_ = 0;
};

/// An aligned table, one row per file, then a summary line that also counts the folders that
/// could not be read; every line ends in a newline.
std::string inspectTable(std::span<const InspectRow> rows, std::size_t foldersUnread = 0);
std::string stripTable(std::span<const StripOutcome> rows, StripMode mode, std::size_t foldersUnread = 0);
/// The strip table written straight to `out`, one line at a time: a long one is never held whole.
void writeStripTable(std::ostream& out, std::span<const StripOutcome> rows, StripMode mode,
                     std::size_t foldersUnread = 0);

/// The text made safe for a terminal: C0 and C1 control characters, bidirectional marks,
/// embeddings, overrides and isolates are written out as "[U+202E]" (as the window shows them), and
/// bytes that are no valid UTF-8 become '?', so a crafted file name or EXIF text cannot send escape
/// sequences or reorder what is shown.
std::string printable(std::string_view text);

}  // namespace clarvo::cli
