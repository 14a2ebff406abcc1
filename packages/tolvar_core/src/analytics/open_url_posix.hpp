#pragma once
/// The POSIX opener with a replaceable program, so tests never start a browser.

#include <functional>
#include <string>
#include <string_view>

namespace tolvar {

/// The desktop's URL opener.
inline constexpr const char* kUrlOpenerProgram = "xdg-open";

/// Starts `program url` (found on PATH, no shell) and waits for it. Throws StateError
/// "<program> failed for \"<url>\" (code <n>)" where n is the exit status, the spawn error number,
/// or 128 + the signal that ended it.
void openUrlWith(const char* program, std::string_view url);

/// Starts `program url` in its own session and returns at once; a thread reaps it and reports a
/// failed exit through `onFailure`.
void openUrlDetachedWith(const char* program, std::string_view url,
                         std::function<void(const std::string& message)> onFailure);

}  // namespace tolvar
