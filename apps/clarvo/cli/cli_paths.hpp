#pragma once
/// Turns the paths named on the command line into the list of files to work on.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace clarvo::cli {

/// A folder (or a name in one) the walk could not follow, with a lowercase reason such as
/// "permission denied" or "name too long".
struct PathProblem {
  std::string path;
  std::string reason;

  friend bool operator==(const PathProblem&, const PathProblem&) = default;
};

struct ExpandedPaths {
  std::vector<std::string> files;     ///< in argument order; each folder's photos sorted
  std::vector<PathProblem> problems;  ///< folders that could not be listed, in the order met
  /// Those of `files` that are symbolic links met inside a folder: listed, but not to be followed,
  /// since a link can lead anywhere, a folder the user may not read included.
  std::vector<std::string> links;
};

/// True for names ending in .jpg, .jpeg, .png, .webp, .heic, .heif, .hif, .avif, .mp4, .m4v, .mov
/// or .3gp, in any letter case.
bool hasPhotoExtension(std::string_view fileName);

/// A folder stands for every photo file under it, recursively, sorted by path; links to folders
/// inside it are not followed, and links to photo files are listed in `links` too. Any other
/// argument is kept as given, whether or not it exists.
ExpandedPaths expandPaths(std::span<const std::string> args);

}  // namespace clarvo::cli
