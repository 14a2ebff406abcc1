/*
 * Brings a program up and ties its parts together. Start-up sets the application's identity and
 * the Qt Quick style, makes the engine and opens the settings store. If the store fails, a
 * separate failure page is loaded and no scope is made. Otherwise the scope is built from the
 * providers, the root and translations are attached to it, and only then is the main QML page
 * loaded and its window handed to the window step. That step goes to the host's window manager
 * when one is set, and to the default one otherwise.
 */
#include "bootstrap.hpp"

#include <cstdio>
#include <exception>

#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>
#include <QScreen>

#include "app/bootstrap_paths.hpp"
#include "return_presses.hpp"
#include "services/settings.hpp"
#include "state/frame_providers.hpp"
#include "state/qt_text.hpp"
#include "state/scope.hpp"
#include "system_appearance.hpp"
#include "tolvar_root.hpp"
#include "translations.hpp"

namespace tolvar {

namespace {

constexpr const char* kAppRootUrl = "qrc:/Tolvar/TolvarApp.qml";
constexpr const char* kFailureUrl = "qrc:/Tolvar/TolvarStartFailure.qml";

QQuickWindow* firstWindow(QQmlApplicationEngine& engine) {
  // Null comes back both when nothing was loaded and when the first root object is not a window.
  const auto roots = engine.rootObjects();
  return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
}

TolvarBootstrap::WindowManager& hostWindowManager() {
  // Made on first use and shared by the whole process; it stays empty, which selects the default
  // step, until a host sets it.
  static TolvarBootstrap::WindowManager manager;
  return manager;
}

void applyWindowStep(QQuickWindow* window, const TolvarWindowOptions& options) {
  if (!window) return;
  if (!hostWindowManager()) {
    TolvarBootstrap::prepareWindow(window, options);
    return;
  }
  try {
    hostWindowManager()(window, options);
  } catch (...) {
    // As in prepareWindow: the window keeps what it had.
  }
}

}  // namespace

TolvarRunningApp::TolvarRunningApp() = default;

TolvarRunningApp::~TolvarRunningApp() {
  // The screens first: they hold bindings to the state values that the scope owns.
  engine_.reset();
  root_.reset();
  translations_.reset();
  // The root was built with a reference to the scope, so the scope goes after it. The appearance
  // object is not reset here: it is freed after this body, when the root that was given its
  // pointer is already gone.
  scope_.reset();
}

void TolvarBootstrap::preload(const AppSpec& spec) {
  try {
    preloadSettings(settingsDirectory(spec));
  } catch (const std::exception&) {
    // `run` reads the settings itself and reports what is wrong with them.
  }
}

void TolvarBootstrap::setWindowManager(WindowManager manager) {
  // Takes effect for window steps that come later, so a host must call this before `run`.
  hostWindowManager() = std::move(manager);
}

void TolvarBootstrap::prepareWindow(QQuickWindow* window, const TolvarWindowOptions& options) {
  if (!window) return;
  try {
    window->setTitle(toQString(options.title));
    window->setMinimumSize(
        QSize(static_cast<int>(options.minimumSize.width), static_cast<int>(options.minimumSize.height)));
    // The resize comes before the centring, which reads the window's width and height back.
    window->resize(static_cast<int>(options.size.width), static_cast<int>(options.size.height));
    if (options.centre) {
      if (QScreen* screen = window->screen()) {
        // On an area 1920 wide, a window of 1000 starts (1920 - 1000) / 2 = 460 from its left
        // edge. On one 800 wide the sum gives -100, which is raised to 0.
        const QRect area = screen->availableGeometry();
        // A screen smaller than the window gets its top-left corner, never a title bar off-screen.
        window->setPosition(area.x() + std::max(0, (area.width() - window->width()) / 2),
                            area.y() + std::max(0, (area.height() - window->height()) / 2));
      }
    }
    window->show();
    window->requestActivate();
  } catch (...) {
    // The window stays as QML made it.
  }
}

std::unique_ptr<TolvarRunningApp> TolvarBootstrap::run(const AppSpec& spec, const QUrl& home,
                                                       std::vector<ProviderOverride> overrides) {
  // qFatal ends the process, so nothing below runs without a QGuiApplication.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    qFatal("TolvarBootstrap::run needs a QGuiApplication");
  registerFrameProviders();
  QGuiApplication::setApplicationName(toQString(spec.displayName));
  QGuiApplication::setApplicationVersion(toQString(spec.version));
  QGuiApplication::setOrganizationName(toQString(spec.company));
  QGuiApplication::setDesktopFileName(toQString(spec.id));
  // The family's look is Material; colours and shapes come from the seed theme. Qt takes the style
  // once per process, before the first engine.
  static const bool styled = [] {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    return true;
  }();
  (void)styled;
  // Plain new, because the constructor is private: this class is a friend, but std::make_unique is
  // not.
  std::unique_ptr<TolvarRunningApp> app(new TolvarRunningApp);
  app->engine_ = std::make_unique<QQmlApplicationEngine>();
  // The QML modules are compiled into the program, under the resource root.
  app->engine_->addImportPath(QStringLiteral("qrc:/"));

  const std::string dir = settingsDirectory(spec);
  std::shared_ptr<SettingsService> settings;
  try {
    settings = std::make_shared<JsonSettingsService>(dir);
  } catch (const std::exception& e) {
    // A non-empty text is what makes `failed()` true, and the settings pointer stays null in that
    // case.
    app->failure_ = "The settings folder \"" + dir + "\" cannot be used: " + e.what();
  }
  if (app->failed()) {
    std::fprintf(stderr, "%s cannot start. %s\n", spec.displayName.c_str(), app->failure_.c_str());
    // Initial properties reach only objects created afterwards, so they are set before the load.
    app->engine_->setInitialProperties(
        {{"programName", toQString(spec.displayName)}, {"reason", toQString(app->failure_)}});
    app->engine_->load(QUrl(QString::fromLatin1(kFailureUrl)));
    app->window_ = firstWindow(*app->engine_);
    if (app->window_) {
      if (hostWindowManager()) {
        // The window's present size is passed as the wanted one, so the manager is not asked to
        // change what the failure page chose.
        applyWindowStep(app->window_, {.size = {static_cast<double>(app->window_->width()),
                                                static_cast<double>(app->window_->height())},
                                       .minimumSize = {},
                                       .title = spec.displayName});
      } else {
        app->window_->show();
      }
    }
    return app;
  }

  // The spec is copied into shared ownership, so the scope does not depend on the caller's object.
  // The caller's overrides follow these two.
  std::vector<ProviderOverride> all = {
      ProviderOverride::withValue(appSpecProvider, std::make_shared<const AppSpec>(spec)),
      ProviderOverride::withValue(settingsServiceProvider, settings)};
  for (auto& o : overrides) all.push_back(std::move(o));
  app->scope_ = std::make_unique<TolvarScope>(std::move(all));
  app->appearance_ = std::make_unique<TolvarSystemAppearance>();
  app->root_ = std::make_unique<TolvarRoot>(*app->scope_, app->appearance_.get());
  TolvarRoot::attach(*app->engine_, *app->root_);

  // Qt's own texts follow the interface language, as do number and date formats.
  app->translations_ = std::make_unique<TolvarQtTranslations>();
  auto& locale = app->scope_->read(tolvarLocaleProvider);
  // The raw pointer stays valid when the unique_ptr is returned, since the object itself does not
  // move. The controller is held by reference and belongs to the scope.
  auto followLanguage = [&locale, raw = app.get()] {
    QLocale::setDefault(QLocale(locale.localeCode()));
    raw->translations_->apply(locale.localeCode(), raw->engine_.get());
  };
  // Run once by hand before the page is loaded, because the signal reports only later changes.
  followLanguage();
  // With the engine as context, Qt drops this connection when the engine is destroyed. The
  // destructor does that first, so the lambda cannot run after the translations are gone.
  QObject::connect(&locale, &TolvarLocaleController::stateChanged, app->engine_.get(), followLanguage);

  app->engine_->setInitialProperties({{"home", home}});
  app->engine_->load(QUrl(QString::fromLatin1(kAppRootUrl)));
  app->window_ = firstWindow(*app->engine_);
  // This call and the next accept a null window and then do nothing.
  letReturnPressButtons(app->window_);
  applyWindowStep(app->window_,
                  {.size = spec.windowSize, .minimumSize = spec.minWindowSize, .title = spec.displayName});
  return app;
}

}  // namespace tolvar
