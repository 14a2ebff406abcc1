#pragma once
/// Command-line arguments of clarvo-cli: which command, how to write, and the paths named.

#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "logic/strip/operations.hpp"

namespace clarvo::cli {

enum class Command { inspect, strip, help, version };

struct Options {
  Command command = Command::help;
  StripMode mode = StripMode::copy;  ///< strip only; copies never touch the source
  bool json = false;
  std::vector<std::string> paths;  ///< files and folders, in the order given
  bool thorough = false;           ///< strip only: also what the default leaves (see StripOptions)
  bool keepOrientation = true;     ///< strip only: a rotated photo keeps its EXIF Orientation alone
  bool verify = false;             ///< strip only: read each written file back and prove it
  bool details = false;            ///< inspect only: every item, decoded, instead of one table row

  friend bool operator==(const Options&, const Options&) = default;
};

struct UsageError {
  std::string message;

  friend bool operator==(const UsageError&, const UsageError&) = default;
};

using ParsedArgs = std::variant<Options, UsageError>;

/// Parses the arguments after the program name. `--help` anywhere before `--` wins, then
/// `--version`.
ParsedArgs parseArgs(std::span<const std::string> args);

/// The help text, ending in a newline.
std::string_view usageText();

/// "clarvo-cli VERSION" and a newline: the first line is what manual-page tools read.
std::string versionText();

}  // namespace clarvo::cli
