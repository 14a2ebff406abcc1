/*
 * Reads variables and the temporary folder through the standard library.
 */
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/environment.hpp"

namespace tolvar {

std::optional<std::string> readEnvironment(std::string_view name) {
  // getenv needs a terminating NUL, which a string_view does not promise, hence the copy.
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::string systemTempDirectory() {
  std::error_code error;
  // The error_code overload reports failure without throwing, so "/tmp" can step in.
  auto dir = std::filesystem::temp_directory_path(error);
  return error ? std::string("/tmp") : dir.string();
}

}  // namespace tolvar
