#pragma once
/// "Remove metadata" from a file manager's menu: `clarvo --save-clean-copies PATH…` or
/// `clarvo --replace-originals PATH…` cleans the photos (a folder stands for its photos) without
/// opening the window, with the window's options as the user last set them, and reports through a
/// desktop notification whose action opens the window with those photos and their results.

#include <optional>
#include <string>
#include <vector>

#include "logic/strip/operations.hpp"

namespace clarvo::linux_host {

struct FileManagerRequest {
  StripMode mode = StripMode::copy;
  std::vector<std::string> paths;  ///< as named; made absolute by the caller
};

/// The request when the first argument is one of the two options; "--" before the paths is allowed.
std::optional<FileManagerRequest> fileManagerRequest(const std::vector<std::string>& arguments);

struct FileManagerCounts {
  int cleaned = 0;
  int skipped = 0;  ///< nothing written: no photo, or one with nothing to remove
  int failed = 0;
  friend bool operator==(const FileManagerCounts&, const FileManagerCounts&) = default;
};
FileManagerCounts countOutcomes(const std::vector<StripOutcome>& outcomes);

/// Cleans, notifies, and waits for the notification's action or its closing (at most
/// `waitSeconds`); the action starts this program again with the run's record. Exit code 0 when
/// every photo was cleaned or skipped, 1 when one failed.
int RunFromFileManager(const FileManagerRequest& request, int waitSeconds = 600);

}  // namespace clarvo::linux_host
