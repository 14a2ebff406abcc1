#pragma once
/// The whole of clarvo-cli behind its `main`: parse, expand folders, work, print, exit status.

#include <iosfwd>
#include <span>
#include <string>

#include "logic/strip/operations.hpp"

namespace clarvo::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  ///< some file could not be read or cleaned
inline constexpr int kExitUsage = 2;

struct Console {
  std::ostream& out;
  std::ostream& err;
  bool progress = false;  ///< standard error is a terminal: show progress of long batches there
};

/// The progress line of a strip run: a bar, files and megabytes done of all, and time left.
std::string progressBar(const StripProgress& progress, double elapsedSeconds);

/// Runs one command line (the arguments after the program name) and returns the exit status.
int runCli(std::span<const std::string> args, const Console& console);

}  // namespace clarvo::cli
