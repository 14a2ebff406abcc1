/*
 * Joins path text and builds paths from UTF-8; going through u8string makes the path constructor
 * read the bytes as UTF-8.
 */
#include "platform/file_io.hpp"

namespace tolvar {

std::string joinNative(std::string_view dir, std::string_view name) {
  std::string joined;
  joined.reserve(dir.size() + 1 + name.size());
  joined.append(dir).push_back(nativePathSeparator());
  joined.append(name);
  return joined;
}

std::filesystem::path pathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace tolvar
