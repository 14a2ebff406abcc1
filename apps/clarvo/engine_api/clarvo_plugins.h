/*
 * The native plug-ins a host registers with the engine: each exports one registration entry that
 * takes the registrar the engine gave out under the plug-in's registration name.
 */
#ifndef CLARVO_PLUGINS_H_
#define CLARVO_PLUGINS_H_

#include "clarvo_engine.h"

#ifdef __cplusplus
extern "C" {
#endif

/// Registration name of the native file-open dialog.
#define CLARVO_FILE_DIALOG_PLUGIN_NAME "clarvo.file_dialog"
/// Registration name of the screen-information plug-in (monitors, work areas, scale factors).
#define CLARVO_SCREEN_INFO_PLUGIN_NAME "clarvo.screen_info"
/// Registration name of the window-management plug-in, which acts on the host's top-level window.
#define CLARVO_WINDOW_MANAGER_PLUGIN_NAME "clarvo.window_manager"

/// A plug-in's registration entry.
typedef void (*ClarvoPluginRegisterFunction)(ClarvoPluginRegistrarRef registrar);

/// Registers the native file-open dialog (filter groups, multiple selection).
CLARVO_ENGINE_API void ClarvoFileDialogPluginRegister(ClarvoPluginRegistrarRef registrar);

/// Registers the screen-information plug-in.
CLARVO_ENGINE_API void ClarvoScreenInfoPluginRegister(ClarvoPluginRegistrarRef registrar);

/// Registers the window-management plug-in: size, centring, minimum size, title, show and focus of
/// the top-level window that holds the registrar's view.
CLARVO_ENGINE_API void ClarvoWindowManagerPluginRegister(ClarvoPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

#endif  // CLARVO_PLUGINS_H_
