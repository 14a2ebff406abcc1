// The three native plug-ins of clarvo_plugins.h for the Qt engine. The file dialog (Qt Quick Dialogs)
// and the screen information (QScreen) are already in Qt, so registering them only records them; the
// window manager takes over the bootstrap's window step and acts on the top-level window that holds
// the view.
#include <algorithm>

#include <QScreen>

#include "clarvo_plugins.h"
#include "engine_state.hpp"
#include "state/qt_text.hpp"

#ifdef _WIN32
#include "win32_window_step.hpp"
#endif

namespace clarvo::qt_engine {
namespace {

bool windowManagerRegistered(const ClarvoEngine_& engine) {
  return engine.registeredPlugins.count(CLARVO_WINDOW_MANAGER_PLUGIN_NAME) > 0;
}

#ifdef _WIN32
HWND hostWindow(const ClarvoEngine_& engine) {
  if (!engine.view.window) return nullptr;
  return HostWindowOf(reinterpret_cast<HWND>(engine.view.window->winId()));
}

void applyToHostWindow(HWND root, const tolvar::TolvarWindowOptions& options) {
  ApplyWindowStep(root, {.width = static_cast<int>(options.size.width),
                         .height = static_cast<int>(options.size.height),
                         .min_width = static_cast<int>(options.minimumSize.width),
                         .min_height = static_cast<int>(options.minimumSize.height),
                         .title = tolvar::toQString(options.title).toStdWString(),
                         .centre = options.centre});
}
#endif

[[maybe_unused]] void applyToQtWindow(QWindow* window, const tolvar::TolvarWindowOptions& options) {
  window->setTitle(tolvar::toQString(options.title));
  window->setMinimumSize(
      QSize(static_cast<int>(options.minimumSize.width), static_cast<int>(options.minimumSize.height)));
  window->resize(static_cast<int>(options.size.width), static_cast<int>(options.size.height));
  if (!options.centre) return;
  if (QScreen* screen = window->screen()) {
    const QRect area = screen->availableGeometry();
    // A screen smaller than the window gets its top-left corner, never a title bar off-screen.
    window->setPosition(area.x() + std::max(0, (area.width() - window->width()) / 2),
                        area.y() + std::max(0, (area.height() - window->height()) / 2));
  }
}

void showAndFocus(ClarvoEngine_& engine) {
  QQuickWindow* window = engine.view.window;
  if (!window) return;
#ifdef _WIN32
  if (const HWND root = hostWindow(engine)) {
    ShowAndFocusWindow(root);
    return;
  }
#endif
  window->show();
  window->raise();
  window->requestActivate();
}

}  // namespace

void takeWindowStep(ClarvoEngine_& engine, const tolvar::TolvarWindowOptions& options) {
  engine.windowOptions = options;
  engine.windowOptionsApplied = false;
  applyWindowStep(engine);
}

void applyWindowStep(ClarvoEngine_& engine) {
  if (!windowManagerRegistered(engine)) return;
  if (!engine.windowOptions || engine.windowOptionsApplied || !engine.view.window) return;
  const tolvar::TolvarWindowOptions& options = *engine.windowOptions;
#ifdef _WIN32
  // The host registers the plug-ins before it adopts the view: the step waits for that (the view's
  // first redraw request), so that it reaches the host's window.
  const HWND root = hostWindow(engine);
  if (!root) return;
  applyToHostWindow(root, options);
#else
  applyToQtWindow(engine.view.window, options);
#endif
  engine.windowOptionsApplied = true;
  // Shown and focused once the window is ready: with the next frame drawn.
  engine.showWithFirstFrame = true;
  engine.view.window->update();
}

void onFrameSwapped(ClarvoEngine_& engine) {
#ifdef _WIN32
  if (engine.cloakedHost) {
    Uncloak(engine.cloakedHost);
    engine.cloakedHost = nullptr;
  }
#endif
  if (engine.showWithFirstFrame) {
    engine.showWithFirstFrame = false;
    showAndFocus(engine);
  }
  if (ClarvoVoidCallback callback = engine.nextFrameCallback) {
    void* userData = engine.nextFrameUserData;
    engine.nextFrameCallback = nullptr;
    engine.nextFrameUserData = nullptr;
    callback(userData);
  }
}

}  // namespace clarvo::qt_engine

extern "C" {

void ClarvoFileDialogPluginRegister(ClarvoPluginRegistrarRef registrar) {
  if (registrar) registrar->engine->registeredPlugins.insert(CLARVO_FILE_DIALOG_PLUGIN_NAME);
}

void ClarvoScreenInfoPluginRegister(ClarvoPluginRegistrarRef registrar) {
  if (registrar) registrar->engine->registeredPlugins.insert(CLARVO_SCREEN_INFO_PLUGIN_NAME);
}

void ClarvoWindowManagerPluginRegister(ClarvoPluginRegistrarRef registrar) {
  if (!registrar) return;
  registrar->engine->registeredPlugins.insert(CLARVO_WINDOW_MANAGER_PLUGIN_NAME);
  clarvo::qt_engine::applyWindowStep(*registrar->engine);
}

}  // extern "C"
