#include "cli_run.hpp"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <optional>
#include <ostream>
#include <variant>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli_args.hpp"
#include "cli_paths.hpp"
#include "cli_report.hpp"
#include "logic/analyzer.hpp"
#include "logic/operations.hpp"

namespace clarvo::cli {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kProgramName = "clarvo-cli";
// Short batches finish before anyone would look at a progress line; don't flash one.
constexpr auto kProgressDelay = std::chrono::milliseconds(500);
// Redrawing more often than this only costs terminal time.
constexpr auto kProgressInterval = std::chrono::milliseconds(100);
constexpr std::string_view kClearLine = "\r\x1b[K";

void complain(const Console& console, std::string_view subject, std::string_view reason) {
  console.err << kProgramName << ": " << printable(subject) << ": " << reason << '\n';
}

/// Why a file cannot be opened, in the system's words; absent when it opens.
std::optional<std::string> openFailure(const std::string& path) {
  // Non-blocking, so a named pipe given as a photo cannot stall the batch.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ::close(fd);
  if (!regular) return "not a regular file";
  return std::nullopt;
}

class Progress {
 public:
  explicit Progress(const Console& console) : console_(console) {}
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  ~Progress() {
    if (shown_) console_.err << kClearLine << std::flush;
  }

  void show(std::string_view text) {
    if (!console_.progress) return;
    const auto now = Clock::now();
    if (now - start_ < kProgressDelay || (shown_ && now - last_ < kProgressInterval) || text == lastText_)
      return;
    shown_ = true;
    last_ = now;
    lastText_ = text;
    console_.err << kClearLine << kProgramName << ": " << text << std::flush;
  }

  std::chrono::seconds elapsed() const {
    return std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start_);
  }

 private:
  const Console& console_;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_{};
  std::string lastText_;
  bool shown_ = false;
};

int inspect(const Options& options, const std::vector<std::string>& files, const Console& console) {
  bool allRead = true;
  std::vector<InspectRow> rows;
  Progress progress(console);
  for (std::size_t i = 0; i < files.size(); ++i) {
    progress.show("inspected " + std::to_string(i) + " of " + std::to_string(files.size()) + " files");
    const std::string& path = files[i];
    std::optional<PhotoMetadata> metadata = analyzePhotoFile(path);
    if (!metadata) {
      allRead = false;
      complain(console, path, openFailure(path).value_or("cannot be read"));
    }
    if (options.json) {
      // Lines go out as files are done, so a consumer can follow a long batch.
      console.out << inspectJsonLine(path, metadata.value_or(unsupportedMetadata)) << '\n';
    } else {
      rows.push_back({path, std::move(metadata)});
    }
  }
  if (!options.json) console.out << inspectTable(rows);
  console.out << std::flush;
  return allRead ? kExitOk : kExitFailure;
}

int strip(const Options& options, const std::vector<std::string>& files, const Console& console) {
  std::vector<StripOutcome> outcomes;
  {
    Progress progress(console);
    // One worker for the whole batch, as the graphical program does it.
    std::future<std::vector<StripOutcome>> run = StripOps::strip(files, options.mode);
    while (run.wait_for(kProgressInterval) != std::future_status::ready) {
      progress.show("cleaning " + std::to_string(files.size()) + " files... " +
                    std::to_string(progress.elapsed().count()) + " s");
    }
    outcomes = run.get();
  }

  bool allOk = true;
  std::vector<StripRow> rows;
  for (const StripOutcome& outcome : outcomes) {
    if (!outcome.ok) {
      allOk = false;
      complain(console, outcome.path,
               openFailure(outcome.path).value_or("the cleaned file could not be written"));
    }
    if (options.json) {
      console.out << stripJsonLine(outcome) << '\n';
      continue;
    }
    StripRow row{outcome};
    if (outcome.ok && outcome.removedBytes == 0) {
      // Tell a clean photo from one the walks could not follow: the latter keeps its metadata.
      const auto metadata = analyzePhotoFile(outcome.path);
      row.unsupported = !metadata || metadata->unsupported;
    }
    rows.push_back(std::move(row));
  }
  if (!options.json) console.out << stripTable(rows, options.mode);
  console.out << std::flush;
  return allOk ? kExitOk : kExitFailure;
}

}  // namespace

int runCli(std::span<const std::string> args, const Console& console) {
  const ParsedArgs parsed = parseArgs(args);
  if (const auto* error = std::get_if<UsageError>(&parsed)) {
    console.err << kProgramName << ": " << error->message << "\n\n" << usageText();
    return kExitUsage;
  }
  const Options& options = std::get<Options>(parsed);
  if (options.command == Command::help) {
    console.out << usageText() << std::flush;
    return kExitOk;
  }

  const ExpandedPaths expanded = expandPaths(options.paths);
  for (const std::string& problem : expanded.problems)
    console.err << kProgramName << ": " << printable(problem) << '\n';
  int status = kExitOk;
  try {
    status = options.command == Command::inspect ? inspect(options, expanded.files, console)
                                                 : strip(options, expanded.files, console);
  } catch (const std::exception& e) {
    // Only the start of the strip worker may throw; per-file problems are outcomes.
    console.err << kProgramName << ": " << e.what() << '\n';
    return kExitFailure;
  }
  return expanded.problems.empty() ? status : kExitFailure;
}

}  // namespace clarvo::cli
