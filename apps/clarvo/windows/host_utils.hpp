#pragma once
/// The host's process set-up: a console for diagnostics and the command-line arguments.

#include <string>
#include <vector>

namespace clarvo::host {

/// Creates a console for the process and points standard output and standard error at it, for the
/// host and the engine. Leaves the streams as they were when no console can be made.
void OpenDebugConsole();

/// The process's command-line arguments as UTF-8, without the program path. Empty when the command
/// line cannot be split; an argument that is not valid UTF-16 becomes an empty text.
std::vector<std::string> CommandLineArguments();

/// One NUL-terminated UTF-16 text as UTF-8. nullptr, an empty text and a text that is not valid
/// UTF-16 (an unpaired surrogate) all give an empty text.
std::string ToUtf8(const wchar_t* utf16_text);

}  // namespace clarvo::host
