#pragma once
/// The few file operations the settings store needs, with the platform's own flush and rename.
/// Every failure is thrown as std::filesystem::filesystem_error.

#include <filesystem>
#include <string>
#include <string_view>

namespace tolvar {

/// The platform's folder separator: a backslash on Windows, '/' elsewhere.
char nativePathSeparator();

/// `dir`, the native separator and `name`, joined as plain text.
std::string joinNative(std::string_view dir, std::string_view name);

/// A path from UTF-8 text, whatever the process's narrow code page.
std::filesystem::path pathFromUtf8(std::string_view utf8);

/// The whole file as bytes.
std::string readWholeFile(const std::filesystem::path& path);

/// Creates or truncates `path`, writes `bytes` and flushes them to the disk before returning.
void writeFileFlushed(const std::filesystem::path& path, std::string_view bytes);

/// Renames `from` to `to`, replacing `to` in one step when it exists.
void renameReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

/// Copies `from` over `to`, replacing it when it exists.
void copyReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace tolvar
