#include "platform/system_theme.hpp"

namespace tolvar {

// Linux desktops answer over D-Bus, which the Qt layer speaks; plain C++ has nothing to read.
std::optional<bool> systemPrefersDark() {
  return std::nullopt;
}

}  // namespace tolvar
