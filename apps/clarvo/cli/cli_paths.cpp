#include "cli_paths.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "logic/path_text.hpp"

namespace clarvo::cli {
namespace fs = std::filesystem;
namespace {

// Links are not followed, but bind mounts can still make a tree loop; stop well past any real depth.
constexpr int kMaxFolderDepth = 256;

constexpr std::array<std::string_view, 3> kPhotoExtensions = {".jpg", ".jpeg", ".png"};

bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  if (suffix.size() > text.size()) return false;
  const std::string_view tail = text.substr(text.size() - suffix.size());
  return std::equal(tail.begin(), tail.end(), suffix.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

struct FolderWalk {
  ExpandedPaths& result;

  void problem(const fs::path& path, const std::error_code& ec) {
    result.problems.push_back(fromFsPath(path) + ": " + ec.message());
  }

  void visit(const fs::path& folder, int depth) {
    if (depth > kMaxFolderDepth) {
      result.problems.push_back(fromFsPath(folder) + ": folders nested too deeply");
      return;
    }
    std::error_code ec;
    std::vector<fs::directory_entry> entries;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) entries.push_back(*it);
    if (ec) {
      problem(folder, ec);
      return;
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });

    for (const fs::directory_entry& entry : entries) {
      std::error_code statEc;
      const fs::file_status own = entry.symlink_status(statEc);
      if (statEc) {
        problem(entry.path(), statEc);
        continue;
      }
      if (fs::is_directory(own)) {
        visit(entry.path(), depth + 1);
        continue;
      }
      if (!hasPhotoExtension(fromFsPath(entry.path().filename()))) continue;
      // A link to a photo file counts as the photo; a link to a folder, however named, does not.
      const fs::file_status target = fs::is_symlink(own) ? entry.status(statEc) : own;
      if (!statEc && fs::is_regular_file(target)) result.files.push_back(fromFsPath(entry.path()));
    }
  }
};

}  // namespace

bool hasPhotoExtension(std::string_view fileName) {
  return std::any_of(kPhotoExtensions.begin(), kPhotoExtensions.end(),
                     [&](std::string_view ext) { return endsWithIgnoringCase(fileName, ext); });
}

ExpandedPaths expandPaths(std::span<const std::string> args) {
  ExpandedPaths result;
  FolderWalk walk{result};
  for (const std::string& arg : args) {
    std::error_code ec;
    fs::path path;
    try {
      path = toFsPath(arg);
    } catch (const fs::filesystem_error&) {
      result.files.push_back(arg);  // not UTF-8 (Windows): its own turn reports it
      continue;
    }
    // A folder named on the command line is expanded even when the name is a link to it.
    if (!arg.empty() && fs::is_directory(path, ec)) {
      walk.visit(path, 0);
    } else {
      result.files.push_back(arg);
    }
  }
  return result;
}

}  // namespace clarvo::cli
