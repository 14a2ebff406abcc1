#include "platform/installer_language.hpp"

namespace tolvar {

// Only the Windows installer records a language.
std::optional<std::string> readInstallerLanguage(std::string_view) {
  return std::nullopt;
}

}  // namespace tolvar
