#pragma once
/// A run made without the window (from a file manager's menu), kept in a small file so that the
/// window can show those photos with their results: the notification's action hands it the file.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logic/strip/operations.hpp"

namespace clarvo {

/// How such a file's name ends; the window takes a named file with this ending for a record.
inline constexpr std::string_view kRunRecordSuffix = ".clarvo-run";
/// A record holds at most this many photos: a larger file is no record of ours.
inline constexpr std::size_t kMaxRunRecordPhotos = 200000;

/// The outcomes, one line of NUL-separated fields each (path, output, ok, bytes removed, reason):
/// a name's every byte survives. False when the file could not be written whole.
bool writeRunRecord(const std::string& file, const std::vector<StripOutcome>& outcomes);
/// Absent when the file is missing or not such a record.
std::optional<std::vector<StripOutcome>> readRunRecord(const std::string& file);
bool isRunRecordName(std::string_view path);
/// Whether `path` lies directly in one of `folders`, where runs of this user leave their records
/// (the runtime folder, the settings folder). A record from anywhere else (a download, a shared
/// folder) is not taken: it could show results of a run that never happened, and it would be deleted.
bool isInRunRecordFolder(const std::string& path, const std::vector<std::string>& folders);

}  // namespace clarvo
