#include <iostream>
#include <string>
#include <vector>

#include "clarvo_app.hpp"
#include "command_line.hpp"
#include "file_manager_run.hpp"
#include "linux_host.hpp"
#include "single_instance.hpp"

int main(int argc, char** argv) {
  // The program path is not passed on.
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  // Answered before any display is needed: the manual page is made from these at build time.
  if (const auto answer = clarvo::linux_host::TerminalAnswer(arguments)) {
    std::cout << *answer << std::flush;
    return std::cout ? 0 : 1;
  }
  // From a file manager's menu: cleaned without the window, reported by a notification.
  if (const auto request = clarvo::linux_host::fileManagerRequest(arguments))
    return clarvo::linux_host::RunFromFileManager(*request);
  // Paths are made absolute here: a running window resolves nothing against this working folder.
  const std::vector<std::string> paths = clarvo::argumentPaths(arguments);
  if (clarvo::instance::claim(paths) == clarvo::instance::Role::handedOver) return 0;
  return clarvo::linux_host::RunHost(paths);
}
