#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli_run.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return clarvo::cli::runCli(args, {std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1});
}
