/*
 * Takes the user's locale name from the process's POSIX locale variables.
 */
#include "app/locale.hpp"

namespace tolvar {

std::optional<std::string> systemLocaleName() {
  return posixLocaleName(processEnvironment());
}

}  // namespace tolvar
