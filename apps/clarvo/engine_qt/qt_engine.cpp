// The engine interface of clarvo_engine.h on Qt Quick. The compiled application is linked in: creating
// the engine brings up the Qt application object and runs the entry point, whose window becomes the
// view.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSGRendererInterface>
#include <QScreen>

#include "clarvo_app.hpp"
#include "engine_state.hpp"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <csignal>

#include <QApplication>
#include <QSocketNotifier>
#else
#include <shellscalingapi.h>

#include "win32_window_step.hpp"
#endif

namespace {

bool propertiesUsable(const ClarvoEngineProperties* properties) {
  if (!properties || properties->struct_size < sizeof(ClarvoEngineProperties)) return false;
  if (properties->entrypoint_argc < 0) return false;
  if (properties->entrypoint_argc > 0 && !properties->entrypoint_argv) return false;
  // The application has one entry point.
  const char* entry = properties->entrypoint;
  return !entry || entry[0] == '\0' || std::strcmp(entry, "main") == 0;
}

#if defined(__linux__)
// Without a display Qt would end the process from inside the application object's constructor; an
// engine that cannot start returns nothing instead.
bool displayAvailable() {
  return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
         !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}
#endif

QQuickWindow* viewWindow(ClarvoViewControllerRef controller) {
  if (!controller || !controller->engine || !controller->engine->viewMade) return nullptr;
  return controller->engine->view.window;
}

}  // namespace

ClarvoEngine_::~ClarvoEngine_() {
  tolvar::TolvarBootstrap::setWindowManager({});
  frameContext.reset();
  // The screens and the state they watch, then the application object if it is ours. Qt keeps some
  // state (animation timers) past an application object: one engine per process.
  running.reset();
#ifdef _WIN32
  hostWindow.reset();
#endif
  ownedApplication.reset();
}

bool ClarvoEngine_::startFailed() const {
  return running && running->failed();
}

QQuickWindow* ClarvoEngine_::appWindow() const {
  return running ? running->window() : nullptr;
}

extern "C" {

ClarvoEngineRef ClarvoEngineCreate(const ClarvoEngineProperties* properties) {
  if (!propertiesUsable(properties)) return nullptr;
  QCoreApplication* existing = QCoreApplication::instance();
  if (existing && !qobject_cast<QGuiApplication*>(existing)) return nullptr;

  auto engine = std::make_unique<ClarvoEngine_>();
  for (int i = 0; i < properties->entrypoint_argc; ++i) {
    const char* argument = properties->entrypoint_argv[i];
    engine->arguments.emplace_back(argument ? argument : "");
  }

  if (!existing) {
#if defined(__linux__)
    if (!displayAvailable()) {
      std::fprintf(stderr,
                   "Clarvo cannot start: there is no display (DISPLAY and WAYLAND_DISPLAY are not set).\n");
      return nullptr;
    }
#endif
    if (properties->graphics == kClarvoGraphicsSoftware) {
      QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    if (properties->render_loop == kClarvoRenderLoopMainThread) qputenv("QSG_RENDER_LOOP", "basic");
    // Only the program name: the entry point's arguments are the application's, and Qt must not read
    // a photo's name as one of its own options.
    engine->qtArgv[0] = engine->programName.data();
    // Read while Qt starts: the settings can hold a long list of photos.
    tolvar::TolvarBootstrap::preload(clarvo::clarvoSpec());
#ifndef _WIN32
    // The widget application object: Qt's own file dialog, where the desktop offers none, is a widget.
    engine->ownedApplication = std::make_unique<QApplication>(engine->qtArgc, engine->qtArgv);
#else
    // Windows' file dialog is the system's own, opened by the window's QML: no widget is ever shown.
    engine->ownedApplication = std::make_unique<QGuiApplication>(engine->qtArgc, engine->qtArgv);
#endif
  }

  ClarvoEngine_* raw = engine.get();
  engine->frameContext = std::make_unique<QObject>();
  tolvar::TolvarBootstrap::setWindowManager([raw](QQuickWindow*, const tolvar::TolvarWindowOptions& options) {
    clarvo::qt_engine::takeWindowStep(*raw, options);
  });
  engine->running = clarvo::clarvoMain(engine->arguments);
  QQuickWindow* window = engine->appWindow();
  if (!window) {
    std::fprintf(stderr, "Clarvo cannot start: its window could not be loaded.\n");
    return nullptr;
  }
  // frameSwapped comes from the render thread; the host's callback runs on the main thread.
  QObject::connect(
      window, &QQuickWindow::frameSwapped, engine->frameContext.get(),
      [raw] { clarvo::qt_engine::onFrameSwapped(*raw); }, Qt::QueuedConnection);
  return engine.release();
}

bool ClarvoEngineDestroy(ClarvoEngineRef engine) {
  if (!engine) return false;
  delete engine;
  return true;
}

ClarvoViewControllerRef ClarvoViewControllerCreate(int width, int height, ClarvoEngineRef engine) {
  if (!engine) return nullptr;
  // Already owned by another controller: not ours to take.
  if (engine->viewMade) return nullptr;
  std::unique_ptr<ClarvoEngine_> owned(engine);
  QQuickWindow* window = engine->appWindow();
  if (width <= 0 || height <= 0 || !window) return nullptr;

  // The host counts physical pixels; Qt sizes windows in device-independent ones.
  const qreal ratio = window->screen() ? window->screen()->devicePixelRatio() : 1.0;
  window->resize(std::max(1, qRound(width / ratio)), std::max(1, qRound(height / ratio)));
#ifdef _WIN32
  // Child content of the host's window: the host draws the frame.
  window->setFlag(Qt::FramelessWindowHint, true);
#endif
  window->create();
  engine->view.window = window;
  engine->viewMade = true;
  auto controller = new ClarvoViewController_;
  controller->engine = std::move(owned);
  return controller;
}

void ClarvoViewControllerDestroy(ClarvoViewControllerRef controller) {
  delete controller;
}

ClarvoEngineRef ClarvoViewControllerGetEngine(ClarvoViewControllerRef controller) {
  return controller ? controller->engine.get() : nullptr;
}

ClarvoViewRef ClarvoViewControllerGetView(ClarvoViewControllerRef controller) {
  return viewWindow(controller) ? &controller->engine->view : nullptr;
}

void ClarvoViewControllerForceRedraw(ClarvoViewControllerRef controller) {
  QQuickWindow* window = viewWindow(controller);
  if (!window) return;
#ifdef _WIN32
  // The host has made the view's window a child of its own (SetParent); Qt is told through a
  // foreign window, so that it gives the view child styles and client coordinates.
  ClarvoEngine_& engine = *controller->engine;
  const HWND parent = GetAncestor(reinterpret_cast<HWND>(window->winId()), GA_PARENT);
  if (!engine.hostWindow && parent && parent != GetDesktopWindow()) {
    engine.hostWindow.reset(QWindow::fromWinId(reinterpret_cast<WId>(parent)));
    if (engine.hostWindow) {
      const QPoint position = window->position();
      window->setParent(engine.hostWindow.get());
      window->setPosition(position);
    }
  }
  clarvo::qt_engine::applyWindowStep(engine);
  // Windows paints a child only inside a visible window: the host's, still hidden until this
  // frame, is put on the screen cloaked, and uncloaked when the frame is drawn.
  if (!engine.hostPutUp && engine.hostWindow) {
    engine.hostPutUp = true;
    const HWND root = clarvo::qt_engine::HostWindowOf(reinterpret_cast<HWND>(window->winId()));
    if (clarvo::qt_engine::ShowCloaked(root)) engine.cloakedHost = root;
  }
#endif
  // Qt Quick draws only into a window that is mapped: a view still hidden is put up first (as child
  // content on Windows, where the host keeps its own window hidden until this frame is drawn).
  if (!window->isVisible()) window->setVisible(true);
  window->update();
}

ClarvoNativeWindow ClarvoViewGetNativeWindow(ClarvoViewRef view) {
  if (!view || !view->window) return ClarvoNativeWindow{};
#ifdef _WIN32
  return reinterpret_cast<HWND>(view->window->winId());
#else
  return static_cast<ClarvoNativeWindow>(view->window->winId());
#endif
}

void ClarvoEngineSetNextFrameCallback(ClarvoEngineRef engine, ClarvoVoidCallback callback, void* user_data) {
  if (!engine) return;
  engine->nextFrameCallback = callback;
  engine->nextFrameUserData = user_data;
}

void ClarvoEngineReloadSystemFonts(ClarvoEngineRef engine) {
  if (!engine) return;
  // Qt Quick windows drop their cached glyphs and lay text out again on this signal; Qt on Windows
  // re-reads the font list itself on WM_FONTCHANGE.
  if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    emit application->fontDatabaseChanged();
  }
  if (QQuickWindow* window = engine->appWindow()) window->update();
}

ClarvoPluginRegistrarRef ClarvoEngineGetPluginRegistrar(ClarvoEngineRef engine, const char* plugin_name) {
  if (!engine || !plugin_name) return nullptr;
  auto& registrar = engine->registrars[plugin_name];
  if (!registrar) {
    registrar = std::make_unique<ClarvoPluginRegistrar_>();
    registrar->engine = engine;
    registrar->name = plugin_name;
  }
  return registrar.get();
}

ClarvoViewRef ClarvoPluginRegistrarGetView(ClarvoPluginRegistrarRef registrar) {
  if (!registrar || !registrar->engine->viewMade || !registrar->engine->view.window) return nullptr;
  return &registrar->engine->view;
}

void ClarvoEngineResyncOutputStreams(void) {
  // Qt writes its messages through the C runtime's stderr, which the host has just reopened.
  std::fflush(stdout);
  std::fflush(stderr);
}

#ifdef _WIN32
bool ClarvoViewControllerHandleTopLevelWindowProc(ClarvoViewControllerRef, HWND, UINT, WPARAM, LPARAM,
                                                  LRESULT*) {
  // Qt handles the messages of its own window; the host's frame needs nothing from it.
  return false;
}

UINT ClarvoGetDpiForMonitor(HMONITOR monitor) {
  UINT x = 96;
  UINT y = 96;
  if (!monitor || FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y))) return 96;
  return x;
}
#endif

}  // extern "C"

#ifndef _WIN32
namespace {

// SIGTERM, SIGINT and SIGHUP close the window in order, through the event loop: a signal handler may
// only write to a pipe.
int signalPipe[2] = {-1, -1};

void onTerminationSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

class TerminationSignals {
 public:
  explicit TerminationSignals(QQuickWindow* window) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [window] {
      char buffer[16];
      while (::read(signalPipe[0], buffer, sizeof buffer) > 0) {
      }
      if (window) window->close();
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &action, &previous_[i]);
  }

  ~TerminationSignals() {
    if (!notifier_) return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &previous_[i], nullptr);
    notifier_.reset();
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
  }

 private:
  static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
  struct sigaction previous_[std::size(kSignals)]{};
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace

extern "C" {

unsigned ClarvoEngineGetDpi(ClarvoEngineRef engine) {
  QScreen* screen = nullptr;
  if (engine && engine->appWindow()) screen = engine->appWindow()->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return 96;
  return static_cast<unsigned>(qRound(96 * screen->devicePixelRatio()));
}

void ClarvoViewShow(ClarvoViewRef view) {
  if (!view || !view->window) return;
  view->window->show();
  view->window->raise();
  view->window->requestActivate();
}

int ClarvoViewControllerRunUntilClosed(ClarvoViewControllerRef controller) {
  QQuickWindow* window = viewWindow(controller);
  if (!window) return 1;
  ClarvoEngine_& engine = *controller->engine;
  QObject context;
  QObject::connect(window, &QWindow::visibleChanged, &context, [](bool visible) {
    if (!visible) QCoreApplication::quit();
  });
  QObject::connect(window, &QObject::destroyed, &context, [] { QCoreApplication::quit(); });
  // A host that never asked for a frame still gets a window to close.
  if (!window->isVisible()) window->setVisible(true);
  int code = 0;
  {
    TerminationSignals termination(window);
    code = QCoreApplication::exec();
  }
  if (engine.startFailed()) return 1;
  return code;
}

}  // extern "C"
#endif
