#include <iostream>
#include <string>
#include <vector>

#include "command_line.hpp"
#include "linux_host.hpp"

int main(int argc, char** argv) {
  // The program path is not passed on.
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  // Answered before any display is needed: the manual page is made from these at build time.
  if (const auto answer = clarvo::linux_host::TerminalAnswer(arguments)) {
    std::cout << *answer << std::flush;
    return std::cout ? 0 : 1;
  }
  return clarvo::linux_host::RunHost(arguments);
}
