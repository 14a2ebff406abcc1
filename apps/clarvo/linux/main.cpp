#include <string>
#include <vector>

#include "clarvo_app.hpp"
#include "linux_host.hpp"
#include "single_instance.hpp"

int main(int argc, char** argv) {
  // The program path is not passed on.
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  // Paths are made absolute here: a running window resolves nothing against this working folder.
  const std::vector<std::string> paths = clarvo::argumentPaths(arguments);
  if (clarvo::instance::claim(paths) == clarvo::instance::Role::handedOver) return 0;
  return clarvo::linux_host::RunHost(paths);
}
