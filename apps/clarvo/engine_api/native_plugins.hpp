#pragma once
/// The native plug-ins every host registers with the engine, in the one order they are registered.

#include "clarvo_plugins.h"

namespace clarvo {

struct NativePlugin {
  const char* name;
  ClarvoPluginRegisterFunction register_plugin;
};

inline constexpr NativePlugin kNativePlugins[] = {
    {CLARVO_FILE_DIALOG_PLUGIN_NAME, ClarvoFileDialogPluginRegister},
    {CLARVO_SCREEN_INFO_PLUGIN_NAME, ClarvoScreenInfoPluginRegister},
    {CLARVO_WINDOW_MANAGER_PLUGIN_NAME, ClarvoWindowManagerPluginRegister},
};

}  // namespace clarvo
