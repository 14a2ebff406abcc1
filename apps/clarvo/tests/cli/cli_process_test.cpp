// clarvo-cli run as a child process, where what matters is the process itself: its standard
// streams, its signals and its memory limit.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "cli_run.hpp"
#include "test_support.hpp"

namespace clarvo::cli {
namespace {

using Json = nlohmann::json;
using testing::fixture;
using testing::lines;
using testing::readBytes;
using testing::TempDir;
namespace fs = std::filesystem;

struct Finished {
  int wait = 0;  ///< as waitpid gives it
  std::string out;
  std::string err;
};

/// Runs clarvo-cli with `args`; `setUp` runs in the child just before the program starts, to
/// change its standard output or its limits. Standard output is collected unless `setUp` puts
/// something else in its place.
Finished runProcess(
    const std::vector<std::string>& args, const std::function<void()>& setUp = [] {}) {
  int out[2], err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) return {-1, {}, {}};
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    for (const int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
    // A signal ignored here would stay ignored in the program.
    ::signal(SIGPIPE, SIG_DFL);
    setUp();
    std::vector<char*> argv{const_cast<char*>(CLARVO_CLI_PATH)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(CLARVO_CLI_PATH, argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  Finished done;
  const auto drain = [](int fd, std::string& into) {
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
      into.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
  };
  // Standard error is small; standard output is read to its end first.
  drain(out[0], done.out);
  drain(err[0], done.err);
  ::waitpid(child, &done.wait, 0);
  return done;
}

int exitStatus(const Finished& done) {
  return WIFEXITED(done.wait) ? WEXITSTATUS(done.wait) : -1;
}

void outputTo(const char* device) {
  const int fd = ::open(device, O_WRONLY);
  ::dup2(fd, STDOUT_FILENO);
  ::close(fd);
}

TEST(CliProcess, AReportThatCannotBeWrittenFailsTheRunAndSaysSo) {
  TempDir dir;
  fs::copy_file(fixture("camera.jpg"), dir / "camera.jpg");
  const std::string photo = (dir / "camera.jpg").string();
  const std::vector<std::vector<std::string>> commands = {
      {"--help"}, {"--version"}, {"inspect", "--json", photo}, {"strip", "--json", photo}, {"strip", photo}};
  for (const auto& args : commands) {
    SCOPED_TRACE(args.back());
    const Finished full = runProcess(args, [] { outputTo("/dev/full"); });
    EXPECT_EQ(exitStatus(full), kExitFailure);
    EXPECT_NE(full.err.find("clarvo-cli: standard output: "), std::string::npos) << full.err;

    const Finished closed = runProcess(args, [] { ::close(STDOUT_FILENO); });
    EXPECT_EQ(exitStatus(closed), kExitFailure);
    EXPECT_EQ(closed.err, "clarvo-cli: standard output: Bad file descriptor\n");
  }
  // With standard output closed nothing was done; the file that would have taken its number and
  // the report written into it are not there either.
  EXPECT_EQ(readBytes(photo), readBytes(fixture("camera.jpg")));
}

TEST(CliProcess, AReaderThatStopsEndsTheRunQuietlyByItsSignal) {
  // As under `| head`: the reader's end is gone before anything is written.
  const Finished done = runProcess({"--help"}, [] {
    int pipe[2];
    if (::pipe(pipe) != 0) ::_exit(126);
    ::dup2(pipe[1], STDOUT_FILENO);
    ::close(pipe[0]);
    ::close(pipe[1]);
  });
  ASSERT_TRUE(WIFSIGNALED(done.wait)) << done.wait;
  EXPECT_EQ(WTERMSIG(done.wait), SIGPIPE);
  EXPECT_TRUE(done.err.empty()) << done.err;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;  // the sanitizers reserve far more address space than any limit here
#else
constexpr bool kSanitized = false;
#endif

TEST(CliProcess, UnderATightMemoryLimitEveryRowSaysWhatHappenedToItsPhoto) {
  if (kSanitized) GTEST_SKIP() << "an address-space limit does not mix with the sanitizers";
  TempDir dir;
  const std::vector<std::uint8_t> original = readBytes(fixture("camera.jpg"));
  constexpr int kPhotos = 12;
  constexpr std::size_t kRemoved = 814;  // camera.jpg's metadata
  std::vector<std::string> photos;
  for (int i = 0; i < kPhotos; ++i) photos.push_back((dir / ("p" + std::to_string(i) + ".jpg")).string());
  bool wholeRun = false;
  // From too little to start at all to more than the whole run needs.
  for (rlim_t megabytes = 4; megabytes <= 48; ++megabytes) {
    SCOPED_TRACE(std::to_string(megabytes) + " MB");
    for (const std::string& photo : photos)
      fs::copy_file(fixture("camera.jpg"), photo, fs::copy_options::overwrite_existing);
    const auto limited = [megabytes] {
      const struct rlimit limit { megabytes << 20, megabytes << 20 };
      ::setrlimit(RLIMIT_AS, &limit);
    };
    // Just above what loading takes, the C++ runtime itself may find no room for its own start:
    // a program that cannot even tell its version has not started either.
    const Finished started = runProcess({"--version"}, limited);
    if (!WIFEXITED(started.wait) || exitStatus(started) != kExitOk) continue;
    const Finished done = runProcess({"strip", "--in-place", "--json", dir.path().string()}, limited);
    // Loaded, but with no room left for the C++ runtime's own start (its heap cannot grow at all):
    // it stops before reading any argument, as if it could not be loaded. Nothing may have changed.
    const bool noRoomToStart = WIFSIGNALED(done.wait) && WTERMSIG(done.wait) == SIGABRT && done.out.empty() &&
                               done.err.starts_with("terminate called");
    if (noRoomToStart) {
      for (const std::string& photo : photos) EXPECT_EQ(readBytes(photo), original) << photo;
      continue;
    }
    ASSERT_TRUE(WIFEXITED(done.wait)) << "ended by signal " << WTERMSIG(done.wait) << "\n" << done.err;
    if (exitStatus(done) == 127) continue;  // the program could not even be loaded
    EXPECT_TRUE(exitStatus(done) == kExitOk || exitStatus(done) == kExitFailure) << exitStatus(done);
    std::set<std::string> reported;
    for (const std::string& line : lines(done.out)) {
      const Json row = Json::parse(line, nullptr, false);
      ASSERT_FALSE(row.is_discarded()) << line;
      const std::string path = row.value("path", "");
      EXPECT_TRUE(reported.insert(path).second) << "twice: " << path;
      ASSERT_NE(std::find(photos.begin(), photos.end(), path), photos.end()) << line;
      EXPECT_NE(row.value("reason", ""), "symbolic link") << line;
      const std::size_t size = fs::file_size(path);
      if (row["ok"] == true && row["removedBytes"] == kRemoved) {
        EXPECT_EQ(size, original.size() - kRemoved) << line;
      } else if (row["ok"] == false) {
        EXPECT_EQ(readBytes(path), original) << line;
      }
    }
    // A run that could not tell about every photo says so and fails.
    if (reported.size() < photos.size()) {
      EXPECT_EQ(exitStatus(done), kExitFailure);
      EXPECT_FALSE(done.err.empty());
    }
    wholeRun = wholeRun || (exitStatus(done) == kExitOk && reported.size() == photos.size());
  }
  EXPECT_TRUE(wholeRun) << "no limit up to 48 MB let the whole run through";
}

TEST(CliProcess, UnderAMemoryLimitTheTableCountsEveryPhotoAndMoreMemoryNeverCleansFewer) {
  if (kSanitized) GTEST_SKIP() << "an address-space limit does not mix with the sanitizers";
  TempDir dir;
  // Enough photos for several preparing threads, under names as long as a photo library's.
  const fs::path folder = dir / "Pictures" / "2024-05 Holiday in the Mountains, the long weekend";
  fs::create_directories(folder);
  constexpr int kPhotos = 60;
  std::vector<std::string> photos;
  for (int i = 0; i < kPhotos; ++i)
    photos.push_back((folder / ("IMG_20240517_093000_" + std::to_string(1000 + i) + ".png")).string());
  // More memory never cleans fewer: the threads' own heaps once made some limits fail most photos.
  int cleanedBefore = 0;
  for (rlim_t megabytes = 16; megabytes <= 48; megabytes += 4) {
    SCOPED_TRACE(std::to_string(megabytes) + " MB");
    for (const std::string& photo : photos)
      fs::copy_file(fixture("editor.png"), photo, fs::copy_options::overwrite_existing);
    const Finished done = runProcess({"strip", "--in-place", folder.string()}, [megabytes] {
      const struct rlimit limit { megabytes << 20, megabytes << 20 };
      ::setrlimit(RLIMIT_AS, &limit);
    });
    ASSERT_TRUE(WIFEXITED(done.wait)) << "ended by signal " << WTERMSIG(done.wait) << "\n" << done.err;
    if (exitStatus(done) == 127 || lines(done.out).empty()) continue;  // too little to start at all
    const std::string summary = lines(done.out).back();
    EXPECT_EQ(summary.rfind(std::to_string(kPhotos) + " files: ", 0), 0u) << summary << "\n" << done.err;
    const std::string prefix = std::to_string(kPhotos) + " files: ";
    const int cleaned = std::atoi(summary.c_str() + std::min(summary.size(), prefix.size()));
    EXPECT_GE(cleaned, cleanedBefore) << summary;
    cleanedBefore = std::max(cleanedBefore, cleaned);
    for (const std::string& line : lines(done.out))
      EXPECT_EQ(line.find("no such file"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace clarvo::cli
