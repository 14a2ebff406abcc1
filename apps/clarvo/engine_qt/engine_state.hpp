#pragma once
/// What the Qt engine keeps behind the opaque handles of clarvo_engine.h. Shared by the engine and
/// its native plug-ins; nothing outside this folder sees it.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QPointer>
#include <QQuickWindow>

#include "bootstrap.hpp"
#include "clarvo_engine.h"

class QGuiApplication;

struct ClarvoView_ {
  QPointer<QQuickWindow> window;
};

struct ClarvoPluginRegistrar_ {
  ClarvoEngine_* engine = nullptr;
  std::string name;
};

struct ClarvoEngine_ {
  ~ClarvoEngine_();

  /// The application could not start (its settings folder): the view shows why.
  bool startFailed() const;
  /// The window the application opened: the main window, or the one saying why it could not start.
  QQuickWindow* appWindow() const;

  // Qt keeps a reference to argc and argv for the life of the application object.
  int qtArgc = 1;
  char* qtArgv[2] = {nullptr, nullptr};
  std::string programName = "clarvo";
  /// The entry point's arguments: photos and folders to list at start.
  std::vector<std::string> arguments;
  /// Set when this engine made the application object (a host may have made it already).
  std::unique_ptr<QGuiApplication> ownedApplication;
  std::unique_ptr<tolvar::TolvarRunningApp> running;

#ifdef _WIN32
  /// The host's window as Qt sees it, once the host has made the view its child.
  std::unique_ptr<QWindow> hostWindow;
  /// The host's window while it is on the screen cloaked, waiting for the view's first frame.
  HWND cloakedHost = nullptr;
  bool hostPutUp = false;
#endif
  /// True once a view controller owns this engine.
  bool viewMade = false;
  ClarvoView_ view;

  std::map<std::string, std::unique_ptr<ClarvoPluginRegistrar_>> registrars;
  /// Names of the native plug-ins whose registration entry ran.
  std::set<std::string> registeredPlugins;

  ClarvoVoidCallback nextFrameCallback = nullptr;
  void* nextFrameUserData = nullptr;
  /// Context of the frame-swapped connection; lives on the main thread.
  std::unique_ptr<QObject> frameContext;

  /// The bootstrap's window step, kept until the window-manager plug-in is there to apply it.
  std::optional<tolvar::TolvarWindowOptions> windowOptions;
  /// The options were applied; the window is shown and focused with the first frame.
  bool windowOptionsApplied = false;
  bool showWithFirstFrame = false;
};

struct ClarvoViewController_ {
  std::unique_ptr<ClarvoEngine_> engine;
};

namespace clarvo::qt_engine {

/// The bootstrap's window step as the engine takes it over: kept, and applied once the
/// window-manager plug-in is registered.
void takeWindowStep(ClarvoEngine_& engine, const tolvar::TolvarWindowOptions& options);

/// Applies kept options to the top-level window holding the view, once the window-manager plug-in is
/// registered; the window is shown and focused with the next frame.
void applyWindowStep(ClarvoEngine_& engine);

/// Runs with every frame the view has drawn, on the main thread.
void onFrameSwapped(ClarvoEngine_& engine);

}  // namespace clarvo::qt_engine
