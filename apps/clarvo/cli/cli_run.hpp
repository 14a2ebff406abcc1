#pragma once
/// The whole of clarvo-cli behind its `main`: parse, expand folders, work, print, exit status.

#include <iosfwd>
#include <optional>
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

/// How much of a strip run is done, from 0 to 1: by files and by bytes alike, since each file
/// costs its opening, flushing and naming whatever its size, and each byte its copy.
double doneFraction(const StripProgress& progress);

/// The seconds a run has left, at the pace it kept from `from` to `now` (`seconds` apart): not
/// since its start, which also holds looking up every file before the first is done. Absent
/// until it has moved.
std::optional<double> secondsLeft(const StripProgress& from, const StripProgress& now, double seconds);

/// The progress line of a strip run: a bar, files and megabytes done of all, and time left.
std::string progressBar(const StripProgress& progress, std::optional<double> secondsLeft);

/// Runs one command line (the arguments after the program name) and returns the exit status.
int runCli(std::span<const std::string> args, const Console& console);

}  // namespace clarvo::cli
