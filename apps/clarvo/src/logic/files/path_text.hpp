#pragma once
/// Paths travel through the engine and the command-line tool as UTF-8 text. On Windows a narrow
/// string given to std::filesystem means the system's code page, not UTF-8, so every conversion
/// goes through these two.

#include <filesystem>
#include <string>

namespace clarvo {

/// Throws std::filesystem::filesystem_error on Windows when `text` is not valid UTF-8.
inline std::filesystem::path toFsPath(const std::string& text) {
#ifdef _WIN32
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
#else
  return std::filesystem::path(text);
#endif
}

inline std::string fromFsPath(const std::filesystem::path& path) {
#ifdef _WIN32
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
#else
  return path.string();
#endif
}

}  // namespace clarvo
