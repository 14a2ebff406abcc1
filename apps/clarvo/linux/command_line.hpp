#pragma once
/// The options `clarvo` answers on the terminal, without a display: `--help` and `--version`.

#include <optional>
#include <string>
#include <vector>

namespace clarvo::linux_host {

/// The text to print and exit with 0 for `--help`/`-h` (which wins) or `--version` anywhere before
/// `--`; absent when the window is to be opened.
std::optional<std::string> TerminalAnswer(const std::vector<std::string>& arguments);

}  // namespace clarvo::linux_host
