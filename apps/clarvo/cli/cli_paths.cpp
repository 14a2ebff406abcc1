#include "cli_paths.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "logic/files/path_text.hpp"
#include "logic/format/photo_format.hpp"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace clarvo::cli {
namespace fs = std::filesystem;
namespace {

// Links are not followed, but bind mounts can still make a tree loop; stop well past any real depth.
constexpr int kMaxFolderDepth = 256;

#ifdef _WIN32
constexpr std::wstring_view kLongPrefix = L"\\\\?\\";
constexpr std::wstring_view kLongUncPrefix = L"\\\\?\\UNC\\";
// Folders this long are listed in the \\?\ form: without it the system's 260-character limit
// makes listings fail, or (under wine) list another folder.
constexpr std::size_t kLongFolder = 200;

/// The folder in the form that has no length limit; unchanged when short or already in it.
fs::path unlimited(const fs::path& folder) {
  const std::wstring& text = folder.native();
  if (text.size() < kLongFolder || text.starts_with(kLongPrefix)) return folder;
  std::error_code ec;
  std::wstring full = fs::absolute(folder, ec).native();
  if (ec) return folder;
  std::replace(full.begin(), full.end(), L'/', L'\\');
  if (full.starts_with(L"\\\\")) return std::wstring(kLongUncPrefix) + full.substr(2);
  return std::wstring(kLongPrefix) + full;
}

bool hasLongPrefix(const fs::path& path) {
  return path.native().starts_with(kLongPrefix);
}

/// A path as the user would write it: without the prefix the walk added.
std::string shown(const fs::path& path, bool prefixAdded) {
  const std::wstring& text = path.native();
  if (!prefixAdded) return fromFsPath(path);
  if (text.starts_with(kLongUncPrefix)) return fromFsPath(L"\\\\" + text.substr(kLongUncPrefix.size()));
  if (text.starts_with(kLongPrefix)) return fromFsPath(text.substr(kLongPrefix.size()));
  return fromFsPath(path);
}
/// Also for names beyond 260 characters, which the runtime cannot look up.
bool isFolder(const fs::path& path) {
  const DWORD attributes = ::GetFileAttributesW(unlimited(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
#else
bool isFolder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool hasLongPrefix(const fs::path&) {
  return false;
}

std::string shown(const fs::path& path, bool) {
  return fromFsPath(path);
}
#endif

/// One name in a folder, as the walk sees it.
struct Listed {
  enum Kind { folder, file, other };
  fs::path path;
  Kind kind = other;      ///< folder: a real one, never a link; file: a regular file or a link to one
  bool link = false;      ///< a file reached through a symbolic link
  std::error_code error;  ///< its type could not be told
};

#ifdef _WIN32
/// Lists with the system's own calls in the long form: the runtime's folder listing stops at 260
/// characters.
std::error_code listFolder(const fs::path& folder, std::vector<Listed>& out) {
  const fs::path listed = unlimited(folder);
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileExW((listed.native() + L"\\*").c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return {static_cast<int>(::GetLastError()), std::system_category()};
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    Listed entry;
    entry.path = listed / found.cFileName;
    const bool link = found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
    const bool directory = found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    if (directory) {
      entry.kind = link ? Listed::other : Listed::folder;  // links to folders are not followed
    } else if (!link) {
      entry.kind = Listed::file;
    } else {
      // A link to a photo file is listed, to be reported and passed over.
      const DWORD target = ::GetFileAttributesW(entry.path.c_str());
      entry.kind = target != INVALID_FILE_ATTRIBUTES && !(target & FILE_ATTRIBUTE_DIRECTORY) ? Listed::file
                                                                                             : Listed::other;
      entry.link = true;
    }
    out.push_back(std::move(entry));
  } while (::FindNextFileW(search, &found));
  const DWORD error = ::GetLastError();
  ::FindClose(search);
  if (error != ERROR_NO_MORE_FILES) return {static_cast<int>(error), std::system_category()};
  return {};
}
#else
std::error_code listFolder(const fs::path& folder, std::vector<Listed>& out) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    Listed listed;
    listed.path = entry.path();
    const fs::file_status own = entry.symlink_status(listed.error);
    if (!listed.error) {
      if (fs::is_directory(own)) {
        listed.kind = Listed::folder;
      } else {
        // A link to a photo file is listed, to be reported and passed over; a link to a folder,
        // however named, is not.
        std::error_code statEc;
        listed.link = fs::is_symlink(own);
        const fs::file_status target = listed.link ? entry.status(statEc) : own;
        listed.kind = !statEc && fs::is_regular_file(target) ? Listed::file : Listed::other;
      }
    }
    out.push_back(std::move(listed));
  }
  return ec;
}
#endif

/// A lowercase reason in the words the strip uses for its own failures where it has them.
std::string reasonOf(const std::error_code& ec) {
  if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted)
    return "permission denied";
  if (ec == std::errc::no_such_file_or_directory) return "no such file";
  if (ec == std::errc::filename_too_long) return "name too long";
  if (ec == std::errc::not_a_directory) return "not a folder";
  if (ec == std::errc::too_many_symbolic_link_levels) return "too many levels of symbolic links";
  if (ec == std::errc::not_enough_memory) return "out of memory";
#ifdef _WIN32
  switch (ec.value()) {  // the system's own codes, which not every runtime maps
    case ERROR_ACCESS_DENIED:
      return "permission denied";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return "no such file";
    case ERROR_FILENAME_EXCED_RANGE:
      return "name too long";
    default:
      break;
  }
#endif
  std::string text = ec.message();
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  while (!text.empty() && (text.back() == '.' || text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

struct FolderWalk {
  ExpandedPaths& result;
  bool prefixAdded = false;  ///< a long-form prefix on a listed path is the walk's own, not the user's

  std::string show(const fs::path& path) const { return shown(path, prefixAdded); }

  void problem(const fs::path& path, const std::error_code& ec) {
    result.problems.push_back({show(path), reasonOf(ec)});
  }

  void visit(const fs::path& folder, int depth) {
    if (depth > kMaxFolderDepth) {
      result.problems.push_back({show(folder), "folders nested too deeply"});
      return;
    }
    std::vector<Listed> entries;
    if (const std::error_code ec = listFolder(folder, entries)) {
      problem(folder, ec);
      return;
    }
    std::sort(entries.begin(), entries.end(),
              [](const Listed& a, const Listed& b) { return a.path.filename() < b.path.filename(); });

    for (const Listed& entry : entries) {
      if (entry.error) {
        problem(entry.path, entry.error);
        continue;
      }
      if (entry.kind == Listed::folder) {
        visit(entry.path, depth + 1);
        continue;
      }
      if (entry.kind == Listed::file && hasPhotoExtension(fromFsPath(entry.path.filename()))) {
        result.files.push_back(show(entry.path));
        if (entry.link) result.links.push_back(result.files.back());
      }
    }
  }
};

}  // namespace

bool hasPhotoExtension(std::string_view fileName) {
  return clarvo::hasPhotoExtension(fileName);
}

ExpandedPaths expandPaths(std::span<const std::string> args) {
  ExpandedPaths result;
  for (const std::string& arg : args) {
    fs::path path;
    try {
      path = toFsPath(arg);
    } catch (const fs::filesystem_error&) {
      result.files.push_back(arg);  // not UTF-8 (Windows): its own turn reports it
      continue;
    }
    // A folder named on the command line is expanded even when the name is a link to it.
    if (!arg.empty() && isFolder(path)) {
      FolderWalk walk{result, !hasLongPrefix(path)};
      walk.visit(path, 0);
    } else {
      result.files.push_back(arg);
    }
  }
  return result;
}

}  // namespace clarvo::cli
