/*
 * Runs openers as real child processes: the standard true and false programs, a path that does not
 * exist, and small shell scripts written to a temporary folder. The blocking calls throw a
 * StateError, which failureOf turns into text so that the exact message can be compared. The
 * detached calls hand the same message to a callback instead. In both forms the code in the
 * message is the exit status when the opener ran, and the errno value when it could not be
 * started.
 */
#include "analytics/open_url_posix.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <future>

#include "analytics/open_url.hpp"
#include "platform/state_error.hpp"
#include "test_support.hpp"

namespace tolvar {
namespace {

// Catches StateError alone, so another exception type leaves the helper and fails the test. The
// fixed text for a normal return makes a missing failure show up as a plain mismatch.
std::string failureOf(const auto& call) {
  try {
    call();
  } catch (const StateError& e) {
    return e.what();
  }
  return "no failure";
}

TEST(OpenUrlWith, SucceedsWhenTheOpenerExitsWithZero) {
  EXPECT_NO_THROW(openUrlWith("true", "https://x.example/"));
}

TEST(OpenUrlWith, ReportsExitStatusAndSpawnError) {
  EXPECT_EQ(failureOf([] { openUrlWith("false", "https://x.example/?a=1"); }),
            "false failed for \"https://x.example/?a=1\" (code 1)");
  // Nothing ran here, so the code is ENOENT from the failed start and not an exit status.
  EXPECT_EQ(failureOf([] { openUrlWith("/nonexistent/opener", "u"); }),
            "/nonexistent/opener failed for \"u\" (code " + std::to_string(ENOENT) + ")");
}

// The real openUrl, with a stand-in xdg-open first on PATH so no browser starts.
TEST(OpenUrl, PassesTheAddressAsOneArgumentToXdgOpen) {
  test::TempDir dir;
  const auto opener = dir.path() / "xdg-open";
  const auto seen = dir.path() / "seen";
  // Records the argument count and the first argument, then exits with 3 so that the message also
  // shows this script ran.
  test::writeText(opener, "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" + seen.string() + "\"\nexit 3\n");
  ::chmod(opener.c_str(), 0755);
  // Copied into a string before setenv, which may invalidate the pointer from getenv.
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (dir.path().string() + ":" + oldPath).c_str(), 1);
  // The blank, $HOME and the semicolon would be split, expanded or cut off if a shell ever parsed
  // the address.
  const std::string url = "https://x.example/a b?q=$HOME;echo";
  const std::string failure = failureOf([&] { openUrl(url); });
  ::setenv("PATH", oldPath.c_str(), 1);
  EXPECT_EQ(failure, "xdg-open failed for \"" + url + "\" (code 3)");
  EXPECT_EQ(test::readText(seen), "1|" + url);
}

TEST(OpenUrlDetachedWith, ReturnsBeforeTheOpenerEndsAndReportsItsFailureLater) {
  test::TempDir dir;
  const auto opener = dir.path() / "slow-opener";
  const auto release = dir.path() / "release";
  // Stays "in the foreground" until the test lets it go, then fails.
  test::writeText(opener, "#!/bin/sh\nwhile [ ! -e \"" + release.string() + "\" ]; do sleep 0.02; done\nexit 4\n");
  ::chmod(opener.c_str(), 0755);
  std::promise<std::string> reported;
  openUrlDetachedWith(opener.c_str(), "https://x.example/",
                      [&](const std::string& message) { reported.set_value(message); });
  auto failure = reported.get_future();
  // The script loops until the release file exists, so a timeout is the expected answer: the call
  // is back while the opener still runs.
  EXPECT_EQ(failure.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout)
      << "returned only after the opener ended";
  test::writeText(release, "");
  // An assertion that ends the test, because get() below would block for good if no message came.
  ASSERT_EQ(failure.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(failure.get(), opener.string() + " failed for \"https://x.example/\" (code 4)");
}

TEST(OpenUrlDetachedWith, ReportsAnOpenerThatCannotStartAtOnce) {
  std::string message;
  openUrlDetachedWith("/nonexistent/opener", "u", [&](const std::string& m) { message = m; });
  // Read without waiting, so the callback has to run before the call returns when the start itself
  // fails.
  EXPECT_EQ(message, "/nonexistent/opener failed for \"u\" (code " + std::to_string(ENOENT) + ")");
}

}  // namespace
}  // namespace tolvar
