#include "analytics/open_url_posix.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>

#include "analytics/open_url.hpp"
#include "platform/state_error.hpp"

extern char** environ;

namespace tolvar {

namespace {

constexpr int kSignalStatusBase = 128;  // how shells report a child ended by a signal

[[noreturn]] void fail(const char* program, std::string_view url, int code) {
  throw StateError(std::string(program) + " failed for \"" + std::string(url) + "\" (code " +
                   std::to_string(code) + ")");
}

}  // namespace

void openUrlWith(const char* program, std::string_view url) {
  std::string programArg(program);
  std::string urlArg(url);
  char* argv[] = {programArg.data(), urlArg.data(), nullptr};
  pid_t child = 0;
  const int spawnError = posix_spawnp(&child, program, nullptr, nullptr, argv, environ);
  if (spawnError != 0) fail(program, url, spawnError);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) fail(program, url, errno);
  }
  if (WIFEXITED(status)) {
    if (WEXITSTATUS(status) != 0) fail(program, url, WEXITSTATUS(status));
  } else if (WIFSIGNALED(status)) {
    fail(program, url, kSignalStatusBase + WTERMSIG(status));
  }
}

void openUrl(std::string_view url) {
  openUrlWith(kUrlOpenerProgram, url);
}

}  // namespace tolvar
