#include <string>
#include <vector>

#include "linux_host.hpp"

int main(int argc, char** argv) {
  // The program path is not passed on.
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return clarvo::linux_host::RunHost(arguments);
}
