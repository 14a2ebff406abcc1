/*
 * Gives the POSIX folder rule the system's temporary folder as its last resort.
 */
#include "app/bootstrap_paths.hpp"

namespace tolvar {

std::string settingsDirectory(const AppSpec& spec, const EnvLookup& env) {
  return posixSettingsDirectory(spec, env, systemTempDirectory());
}

}  // namespace tolvar
