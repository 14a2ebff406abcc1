/*
 * Starts an opener program with an address as its single argument and turns the child's end into
 * success or a failure message. The waiting path blocks until the child ends and throws on
 * failure. The detached path hands the child to a background thread, which reaps it and reports
 * through the callback. Both public functions only supply the default program.
 */
#include "analytics/open_url_posix.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <thread>

#include "analytics/open_url.hpp"
#include "platform/state_error.hpp"

extern char** environ;

namespace tolvar {

namespace {

constexpr int kSignalStatusBase = 128;  // how shells report a child ended by a signal

std::string failure(const char* program, std::string_view url, int code) {
  return std::string(program) + " failed for \"" + std::string(url) + "\" (code " + std::to_string(code) +
         ")";
}

[[noreturn]] void fail(const char* program, std::string_view url, int code) {
  throw StateError(failure(program, url, code));
}

/// The exit code a finished child reports: its status, or 128 + the signal that ended it.
int exitCode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return kSignalStatusBase + WTERMSIG(status);
  return 0;
}

}  // namespace

void openUrlWith(const char* program, std::string_view url) {
  // argv needs writable, null-terminated strings, and a string_view promises neither, hence the
  // copies.
  std::string programArg(program);
  std::string urlArg(url);
  char* argv[] = {programArg.data(), urlArg.data(), nullptr};
  pid_t child = 0;
  // posix_spawnp returns its error number directly, so the check below does not read errno.
  const int spawnError = posix_spawnp(&child, program, nullptr, nullptr, argv, environ);
  if (spawnError != 0) fail(program, url, spawnError);
  int status = 0;
  // A signal can interrupt the wait while the child still runs; only EINTR is retried.
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) fail(program, url, errno);
  }
  if (const int code = exitCode(status); code != 0) fail(program, url, code);
}

void openUrlDetachedWith(const char* program, std::string_view url,
                         std::function<void(const std::string&)> onFailure) {
  std::string programArg(program);
  std::string urlArg(url);
  char* argv[] = {programArg.data(), urlArg.data(), nullptr};
  // Its own session: a terminal's hang-up or the window's process group never reaches the browser.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t child = 0;
  const int spawnError = posix_spawnp(&child, program, nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  if (spawnError != 0) {
    // Runs on the caller's thread, before this function returns.
    if (onFailure) onFailure(failure(program, url, spawnError));
    return;
  }
  // The thread outlives this call, so it owns copies of both strings; the `url` view could dangle
  // by then. Waiting here also keeps the ended child from staying a zombie.
  std::thread([child, programArg, urlArg, onFailure = std::move(onFailure)] {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
      // With no status to judge, the thread ends without calling `onFailure`.
      if (errno != EINTR) return;
    }
    if (const int code = exitCode(status); code != 0 && onFailure)
      onFailure(failure(programArg.c_str(), urlArg, code));
  }).detach();
}

void openUrlDetached(std::string_view url, std::function<void(const std::string&)> onFailure) {
  openUrlDetachedWith(kUrlOpenerProgram, url, std::move(onFailure));
}

void openUrl(std::string_view url) {
  openUrlWith(kUrlOpenerProgram, url);
}

}  // namespace tolvar
