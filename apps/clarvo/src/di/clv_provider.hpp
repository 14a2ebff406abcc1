#pragma once

#include "di/clv_controller.hpp"
#include "state/provider.hpp"

namespace clarvo {

/// The work list: one controller for the whole run, created when first watched.
extern const tolvar::Provider<ClvController> clvProvider;

}  // namespace clarvo
