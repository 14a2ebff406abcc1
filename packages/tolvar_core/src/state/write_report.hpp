#pragma once

#include <string>

#include "services/settings.hpp"

namespace tolvar {

/// For writes nobody waits for (those started from the screens): a failure is logged on the debug
/// output instead of vanishing with the dropped completion.
void reportFailedWrite(SettingsWrite write, std::string what);

}  // namespace tolvar
