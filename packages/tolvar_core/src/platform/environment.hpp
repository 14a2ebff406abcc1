#pragma once
/// The process environment, behind a lookup that tests replace.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tolvar {

/// Value of an environment variable by name; absent when it is not set (an empty value is a value).
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

/// The real environment, as UTF-8. On Windows names match without regard to letter case.
std::optional<std::string> readEnvironment(std::string_view name);

/// `readEnvironment` as an EnvLookup.
EnvLookup processEnvironment();

/// The system's folder for temporary files, as UTF-8 (on Windows with its trailing backslash).
std::string systemTempDirectory();

}  // namespace tolvar
