#pragma once

#include "di/clv_controller.hpp"
#include "state/provider.hpp"

namespace clarvo {

/// The work list: one controller for the whole run, created when first watched.
extern const tolvar::Provider<ClvController> clvProvider;

/// Makes the frame's and the program's providers reachable from QML by name.
void registerClarvoProviders();

}  // namespace clarvo
