#pragma once
/// The language the installer chose, which it leaves in the Windows registry.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tolvar {

/// The registry value holds at most 64 UTF-16 units with the terminating NUL.
inline constexpr std::uint32_t kInstallerLanguageBufferBytes = 128;

/// Value "InstallerLanguage" (REG_SZ) under Software\Tolvar\<appId>, current user first, then the
/// machine. An empty value is a value and stops the search. Absent on any failure, and always
/// absent off Windows.
std::optional<std::string> readInstallerLanguage(std::string_view appId);

/// The text in a registry buffer once the call succeeded: the first `sizeBytes / 2` units (never
/// more than the buffer), cut at the first NUL and trimmed. Absent when `sizeBytes` is below 2.
std::optional<std::string> decodeRegistryString(std::span<const char16_t> buffer, std::uint32_t sizeBytes);

}  // namespace tolvar
