#pragma once
/// Start-up of every program of the family: settings folder and store, the root scope, Qt's own
/// translations, the app root and the window.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QPointer>
#include <QQuickWindow>
#include <QUrl>

#include "app/app_spec.hpp"
#include "services/settings.hpp"
#include "state/provider.hpp"

class QQmlApplicationEngine;

namespace tolvar {

class TolvarScope;
class TolvarRoot;
class TolvarSystemAppearance;
class TolvarQtTranslations;

/// What `TolvarBootstrap::run` leaves running. It owns the root scope (and through it the settings
/// store and every state value) and the QML engine, for as long as the program runs.
class TolvarRunningApp {
 public:
  ~TolvarRunningApp();

  /// True when the program could not start; the window then shows `failure()` instead.
  bool failed() const { return !failure_.empty(); }
  const std::string& failure() const { return failure_; }

  QQmlApplicationEngine& engine() { return *engine_; }
  /// Null when start-up failed.
  TolvarScope* scope() { return scope_.get(); }
  /// The main window (or the failure message's window).
  QQuickWindow* window() const { return window_; }

 private:
  friend class TolvarBootstrap;
  TolvarRunningApp();

  std::string failure_;
  // Declared so that they go in this order: the screens, then what they watch.
  std::unique_ptr<TolvarScope> scope_;
  std::unique_ptr<TolvarSystemAppearance> appearance_;
  std::unique_ptr<TolvarQtTranslations> translations_;
  std::unique_ptr<TolvarRoot> root_;
  std::unique_ptr<QQmlApplicationEngine> engine_;
  QPointer<QQuickWindow> window_;
};

/// Options the window is given once it exists.
struct TolvarWindowOptions {
  AppSize size;
  AppSize minimumSize;
  std::string title;
  bool centre = true;
};

class TolvarBootstrap {
 public:
  /// Starts the program: `home` is the QML component of the home page (e.g.
  /// qrc:/Clarvo/ClarvoHome.qml), shown by the app root inside the main window. A QGuiApplication
  /// must exist. When the settings folder or store cannot be made, the reason goes to standard error
  /// and a small window says so; the result is then `failed()`.
  static std::unique_ptr<TolvarRunningApp> run(const AppSpec& spec, const QUrl& home,
                                               std::vector<ProviderOverride> overrides = {});

  /// Starts reading the settings that `run` will need, on another thread: called before the
  /// application object is made, the file is read and parsed while Qt starts.
  static void preload(const AppSpec& spec);

  /// The window-management step: size, minimum size, title and centring, then show and focus.
  /// Anything that goes wrong here is ignored: the window keeps what it had.
  static void prepareWindow(QQuickWindow* window, const TolvarWindowOptions& options);

  /// A host that owns the top-level window (the engine with its window-manager plug-in) takes over
  /// the window step: `run` then hands it the window and the options, for the main window and for
  /// the failure message's, and shows neither itself. An empty function gives the step back to
  /// `prepareWindow`.
  using WindowManager = std::function<void(QQuickWindow* window, const TolvarWindowOptions& options)>;
  static void setWindowManager(WindowManager manager);
};

}  // namespace tolvar
