// The engine interface on Qt and the Linux runner around it, with the real application: the view,
// the plug-ins, the first frame, closing and the exit codes.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include "clarvo_plugins.h"
#include "linux_host.hpp"
#include "single_instance.hpp"

namespace clarvo::linux_host {
namespace {

// Every case runs offscreen unless the caller gives a display, and keeps its settings in a folder of
// its own.
class LinuxHostTest : public ::testing::Test {
 protected:
  // Qt picks its platform when the application object is made, so these variables have to be set
  // before a case creates an engine. Child processes started with systemEnvironment() get them
  // too.
  void SetUp() override {
    ASSERT_TRUE(data_.isValid());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) {
      qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qputenv("TOLVAR_DATA_DIR", data_.path().toUtf8());
    // The single-instance lock and socket of these runs, apart from any real window of the user.
    QDir(data_.path()).mkdir(QStringLiteral("runtime"));
    // The XDG base directory specification wants a runtime folder that only its owner can use;
    // mkdir alone would leave the mode to the umask.
    QFile::setPermissions(data_.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", data_.filePath(QStringLiteral("runtime")).toUtf8());
  }

  // Removed with all its contents when the fixture is destroyed, so nothing a case writes here
  // reaches the next one.
  QTemporaryDir data_;
};

// Qt's animation timers outlive an application object, so a second one in the same process crashes
// in them: each case that starts the application runs alone (ctest runs every case in a process of
// its own).
bool FirstApplicationInProcess() {
  // The first call sees 0 and returns true; later calls see 1 or more and return false.
  static int started = 0;
  return started++ == 0;
}

// A macro because GTEST_SKIP() returns from the function it stands in: inside a helper it would
// leave only the helper, and the case would run on.
#define REQUIRE_FRESH_PROCESS() \
  if (!FirstApplicationInProcess()) GTEST_SKIP() << "starts the application; run it in a process of its own"

QQuickWindow* WindowOf(ClarvoViewRef view) {
  const ClarvoNativeWindow id = ClarvoViewGetNativeWindow(view);
  if (!id) return nullptr;
  for (QWindow* window : QGuiApplication::allWindows()) {
    // winId() creates the platform window when there is none yet, so handle() is tested first to
    // keep the search from changing the windows it looks at. A match that is not a Qt Quick window
    // gives null.
    if (window->handle() && window->winId() == id) return qobject_cast<QQuickWindow*>(window);
  }
  return nullptr;
}

QQuickWindow* WindowOf(ClarvoViewControllerRef controller) {
  return WindowOf(ClarvoViewControllerGetView(controller));
}

// `user_data` must point to an int that outlives the callback; null is passed only where no call
// is expected.
void CountCall(void* user_data) {
  ++*static_cast<int*>(user_data);
}

// One set of properties is carried through the refusals, and each step repairs the previous fault
// before adding its own, so every null result has a single cause.
TEST(QtEngineInterfaceTest, RefusesUnusableInputWithoutStartingQt) {
  EXPECT_EQ(ClarvoEngineCreate(nullptr), nullptr);
  ClarvoEngineProperties properties{};
  EXPECT_EQ(ClarvoEngineCreate(&properties), nullptr) << "struct_size 0";
  properties.struct_size = sizeof(properties);
  properties.entrypoint = "somewhere_else";
  EXPECT_EQ(ClarvoEngineCreate(&properties), nullptr) << "unknown entry point";
  // Back to null, so that the next refusal comes from the count of 2 without an array and not from
  // the name.
  properties.entrypoint = nullptr;
  properties.entrypoint_argc = 2;
  EXPECT_EQ(ClarvoEngineCreate(&properties), nullptr) << "arguments counted but missing";
  properties.entrypoint_argc = -1;
  EXPECT_EQ(ClarvoEngineCreate(&properties), nullptr) << "negative argument count";
  EXPECT_EQ(QCoreApplication::instance(), nullptr);

  // From here on each function gets a null handle. Those with a result must return the null or
  // failure value; for the void ones the check is that the call returns at all.
  EXPECT_FALSE(ClarvoEngineDestroy(nullptr));
  EXPECT_EQ(ClarvoViewControllerCreate(1280, 720, nullptr), nullptr);
  EXPECT_EQ(ClarvoViewControllerGetEngine(nullptr), nullptr);
  EXPECT_EQ(ClarvoViewControllerGetView(nullptr), nullptr);
  EXPECT_EQ(ClarvoViewGetNativeWindow(nullptr), ClarvoNativeWindow{});
  EXPECT_EQ(ClarvoEngineGetPluginRegistrar(nullptr, CLARVO_FILE_DIALOG_PLUGIN_NAME), nullptr);
  EXPECT_EQ(ClarvoPluginRegistrarGetView(nullptr), nullptr);
  EXPECT_EQ(ClarvoViewControllerRunUntilClosed(nullptr), 1);
  ClarvoViewControllerDestroy(nullptr);
  ClarvoViewControllerForceRedraw(nullptr);
  ClarvoViewShow(nullptr);
  ClarvoEngineSetNextFrameCallback(nullptr, CountCall, nullptr);
  ClarvoEngineReloadSystemFonts(nullptr);
  ClarvoFileDialogPluginRegister(nullptr);
  ClarvoScreenInfoPluginRegister(nullptr);
  ClarvoWindowManagerPluginRegister(nullptr);
}

// Goes through the interface step by step in the order RunHost uses, checking the state between
// the steps: hidden window, plug-ins, window set-up, first frame, close, teardown.
TEST_F(LinuxHostTest, EngineViewPluginsFirstFrameAndClose) {
  REQUIRE_FRESH_PROCESS();
  const char* arguments[] = {"photo.jpg", "", "Ünïcode"};
  ClarvoEngineProperties properties{};
  properties.struct_size = sizeof(properties);
  properties.entrypoint = "";
  properties.entrypoint_argc = 3;
  properties.entrypoint_argv = arguments;
  ClarvoEngineRef engine = ClarvoEngineCreate(&properties);
  ASSERT_NE(engine, nullptr);
  ASSERT_NE(qobject_cast<QGuiApplication*>(QCoreApplication::instance()), nullptr);
  // Qt reads none of the entry point's arguments.
  EXPECT_EQ(QCoreApplication::arguments().size(), 1);
  EXPECT_EQ(ClarvoEngineGetDpi(engine), 96u);
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    EXPECT_FALSE(window->isVisible()) << "the engine, not the bootstrap, shows the window";
  }

  ClarvoViewControllerRef controller = ClarvoViewControllerCreate(1280, 720, engine);
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(ClarvoViewControllerGetEngine(controller), engine);
  // The refusal must leave the first controller and the engine usable, since the rest of the case
  // works with both.
  EXPECT_EQ(ClarvoViewControllerCreate(800, 600, engine), nullptr) << "an engine has one controller";
  ClarvoViewRef view = ClarvoViewControllerGetView(controller);
  ASSERT_NE(view, nullptr);
  QQuickWindow* window = WindowOf(view);
  ASSERT_NE(window, nullptr) << "the native window is the Qt Quick window's id";
  EXPECT_EQ(window->size(), QSize(1280, 720));
  EXPECT_FALSE(window->isVisible());

  // Registrars are kept by name: asking twice for one name gives the same pointer, another name
  // gives a different one.
  ClarvoPluginRegistrarRef registrar = ClarvoEngineGetPluginRegistrar(engine, CLARVO_FILE_DIALOG_PLUGIN_NAME);
  ASSERT_NE(registrar, nullptr);
  EXPECT_EQ(ClarvoEngineGetPluginRegistrar(engine, CLARVO_FILE_DIALOG_PLUGIN_NAME), registrar);
  EXPECT_NE(ClarvoEngineGetPluginRegistrar(engine, CLARVO_WINDOW_MANAGER_PLUGIN_NAME), registrar);
  EXPECT_EQ(ClarvoPluginRegistrarGetView(registrar), view);
  ClarvoFileDialogPluginRegister(registrar);
  ClarvoScreenInfoPluginRegister(ClarvoEngineGetPluginRegistrar(engine, CLARVO_SCREEN_INFO_PLUGIN_NAME));
  ClarvoWindowManagerPluginRegister(
      ClarvoEngineGetPluginRegistrar(engine, CLARVO_WINDOW_MANAGER_PLUGIN_NAME));

  // The bootstrap's window step, applied by the window manager to the top-level window.
  EXPECT_EQ(window->title(), QStringLiteral("Clarvo"));
  EXPECT_EQ(window->size(), QSize(1100, 760));
  EXPECT_EQ(window->minimumSize(), QSize(680, 480));
  // Centred on the screen's free area; a platform may shift the client area by its frame.
  const QRect area = window->screen()->availableGeometry();
  const QMargins frame = window->frameMargins();
  // On a free area of 1920 x 1080 at the origin the expected corner is (410, 160). If the area is
  // only 800 wide, half the difference is -150 and max() makes it 0, so the window starts at the
  // left edge. The allowed deviation is the sum of the two frame margins, 0 without a frame.
  EXPECT_LE(std::abs(window->x() - (area.x() + std::max(0, (area.width() - 1100) / 2))),
            frame.left() + frame.right());
  EXPECT_LE(std::abs(window->y() - (area.y() + std::max(0, (area.height() - 760) / 2))),
            frame.top() + frame.bottom());

  int frames = 0;
  // Set before the redraw, so the frame it causes is the one counted. `frames` is written through
  // its address and has to outlive the engine's use of it.
  ClarvoEngineSetNextFrameCallback(engine, CountCall, &frames);
  ClarvoViewControllerForceRedraw(controller);
  // qWaitFor keeps processing events while it polls; a plain sleep would give the window no chance
  // to draw.
  ASSERT_TRUE(QTest::qWaitFor([&] { return frames > 0; }, 20000)) << "no first frame";
  // Unlike RunHost, this case never calls ClarvoViewShow, so the window has to become visible
  // without it.
  EXPECT_TRUE(window->isVisible());
  // Once: later frames do not call again.
  int swapped = 0;
  // Qt may emit frameSwapped from its render thread. The queued connection runs the lambda on the
  // window's thread, the one that also reads `swapped`.
  QObject::connect(
      window, &QQuickWindow::frameSwapped, window, [&] { ++swapped; }, Qt::QueuedConnection);
  ClarvoEngineReloadSystemFonts(engine);
  ClarvoViewControllerForceRedraw(controller);
  // Waiting for a swapped frame gives the next check its meaning: without another frame, `frames`
  // would be 1 simply because nothing had been drawn since.
  ASSERT_TRUE(QTest::qWaitFor([&] { return swapped > 0; }, 20000));
  EXPECT_EQ(frames, 1);
  ClarvoEngineResyncOutputStreams();

  // The close is posted, not called, so that it happens once RunUntilClosed is processing events.
  QTimer::singleShot(0, window, [window] { window->close(); });
  EXPECT_EQ(ClarvoViewControllerRunUntilClosed(controller), 0);
  // There is no separate ClarvoEngineDestroy: the controller owns the engine, and the engine's
  // application object must be gone after this call.
  ClarvoViewControllerDestroy(controller);
  EXPECT_EQ(QCoreApplication::instance(), nullptr) << "the engine ends the application object it made";
}

// The same life cycle through RunHost, with the observer as the only way in while the loop runs.
TEST_F(LinuxHostTest, RunsUntilTheWindowIsClosedThenExitsWithZero) {
  REQUIRE_FRESH_PROCESS();
  int shown = 0;
  HostObserver observer;
  observer.first_frame_shown = [&](ClarvoViewControllerRef controller) {
    ++shown;
    QQuickWindow* window = WindowOf(controller);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->title(), QStringLiteral("Clarvo"));
    EXPECT_EQ(window->size(), QSize(1100, 760));
    // Posted so that the observer returns before the window closes.
    QTimer::singleShot(0, window, [window] { window->close(); });
  };
  // If Qt read these arguments, "-platform nowhere" would name a platform plug-in that does not
  // exist and the start would fail. Exit code 0 shows that they do not reach Qt.
  EXPECT_EQ(RunHost({"--not-a-qt-option", "-platform", "nowhere"}, observer), 0);
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(QDir(data_.filePath("clarvo")).exists()) << "the application opened its settings folder";
}

TEST_F(LinuxHostTest, TerminationSignalClosesTheWindowInOrder) {
  REQUIRE_FRESH_PROCESS();
  HostObserver observer;
  // raise() delivers the signal before it returns, and the default action would end the test
  // process here. Reaching the next check with 0 means that a handler took it and the loop ended
  // normally.
  observer.first_frame_shown = [](ClarvoViewControllerRef) { std::raise(SIGTERM); };
  EXPECT_EQ(RunHost({}, observer), 0);
  // The handler is gone with the loop.
  struct sigaction current {};
  ::sigaction(SIGTERM, nullptr, &current);
  // With a null new action sigaction only reports the current one.
  EXPECT_EQ(current.sa_handler, SIG_DFL);
}

TEST_F(LinuxHostTest, ApplicationThatCannotStartShowsWhyThenExitsWithOne) {
  REQUIRE_FRESH_PROCESS();
  // The settings folder would have to go inside a regular file.
  QFile blocker(data_.filePath("not-a-folder"));
  // Opening for writing creates the empty file, which is all that is needed to stop a folder from
  // being made at or below this path.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // Replaces the folder chosen in SetUp, and has to do so before RunHost starts the application.
  qputenv("TOLVAR_DATA_DIR", blocker.fileName().toUtf8());
  int shown = 0;
  HostObserver observer;
  observer.first_frame_shown = [&](ClarvoViewControllerRef controller) {
    ++shown;
    QQuickWindow* window = WindowOf(controller);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->title(), QStringLiteral("Clarvo"));
    // The window appears in this case as well, so it must be closed for RunHost to return; the 1
    // is expected only after that.
    QTimer::singleShot(0, window, [window] { window->close(); });
  };
  EXPECT_EQ(RunHost({}, observer), 1);
  EXPECT_EQ(shown, 1);
}

// Undoes the offscreen choice made in SetUp. The case has no REQUIRE_FRESH_PROCESS because no
// application object may come into being, which the last check confirms.
TEST_F(LinuxHostTest, NoDisplayEndsWithOne) {
  qunsetenv("QT_QPA_PLATFORM");
  qunsetenv("DISPLAY");
  qunsetenv("WAYLAND_DISPLAY");
  EXPECT_EQ(RunHost({}), 1);
  EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

TEST_F(LinuxHostTest, ProgramWithoutDisplayExitsWithOne) {
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Taken out of the child's copy only; this process keeps its own variables.
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) environment.remove(name);
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(CLARVO_RUNNER_PATH), {});
  ASSERT_TRUE(program.waitForFinished(60000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 1);
  // The exit code alone could stem from another failure to start, so the message is checked too.
  EXPECT_TRUE(program.readAllStandardError().contains("no display"));
}

/// The settings text the program has written, whatever its file is called.
QString StoredSettings(const QString& folder) {
  // Texts are joined in the order the folder is walked, and files that cannot be opened are
  // skipped. Before anything is written the result is empty, so callers poll it.
  QString text;
  QDirIterator files(folder, {QStringLiteral("*.json")}, QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    QFile f(files.next());
    if (f.open(QIODevice::ReadOnly)) text += QString::fromUtf8(f.readAll());
  }
  return text;
}

// Two real processes share one runtime folder and one settings folder. What the first window has
// listed is read from its stored settings, as the test cannot look into another process.
TEST_F(LinuxHostTest, CommandLinePhotosAreListedAndASecondStartHandsItsFilesToTheFirstWindow) {
  const QString work = data_.filePath(QStringLiteral("work"));
  QDir().mkpath(work + QStringLiteral("/album/sub"));
  // The files are created empty, so listing must go by name. "b.JPG" checks that the extension's
  // case does not matter, "notes.txt" must be left out, and "late.jpg" is kept for the second
  // start.
  for (const char* name : {"a.jpg", "album/c.png", "album/sub/b.JPG", "album/notes.txt", "late.jpg"}) {
    QFile f(work + QLatin1Char('/') + QLatin1String(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  // A socket file left behind by a window that crashed: taken over, not an obstacle.
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/clarvo");
  ASSERT_TRUE(QDir().mkpath(runtime));
  QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  {
    // sessionKey() gives the name the program itself will use, so the file lies exactly in its
    // way. The block closes it before the program starts, while the file stays on disk.
    QFile stale(
        runtime +
        QStringLiteral("/instance-%1.socket").arg(QString::fromStdString(clarvo::instance::sessionKey())));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  }

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  QProcess first;
  first.setProcessEnvironment(environment);
  first.setWorkingDirectory(work);
  first.start(QStringLiteral(CLARVO_RUNNER_PATH), {QStringLiteral("a.jpg"), QStringLiteral("album/")});
  ASSERT_TRUE(first.waitForStarted());
  const QString settingsFolder = data_.path();
  // b.JPG comes last in the expected order, which makes it the one to wait for before the whole
  // list is read.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return StoredSettings(settingsFolder).contains(QStringLiteral("b.JPG")); }, 60000));
  const QString listed = StoredSettings(settingsFolder);
  // Relative to the working folder; the folder's photos sorted, recursively, nothing else.
  const int a = listed.indexOf(work + QStringLiteral("/a.jpg"));
  const int c = listed.indexOf(work + QStringLiteral("/album/c.png"));
  const int b = listed.indexOf(work + QStringLiteral("/album/sub/b.JPG"));
  // indexOf gives -1 for a missing path, and the chain catches that for all three: `a` is tested
  // against 0, and if `c` were missing, a < c would fail, as in 10 < -1.
  EXPECT_TRUE(a >= 0 && a < c && c < b) << listed.toStdString();
  EXPECT_FALSE(listed.contains(QStringLiteral("notes.txt")));

  QProcess second;
  second.setProcessEnvironment(environment);
  second.setWorkingDirectory(work);
  second.start(QStringLiteral(CLARVO_RUNNER_PATH), {QStringLiteral("late.jpg")});
  // A start that opened its own window would keep running, so ending by itself with 0 while the
  // first is still alive shows that the file was handed over.
  ASSERT_TRUE(second.waitForFinished(30000));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return StoredSettings(settingsFolder).contains(QStringLiteral("late.jpg")); }, 10000));
  EXPECT_EQ(first.state(), QProcess::Running);

  // On Unix terminate() sends SIGTERM, so this also checks the orderly close on a signal in the
  // real program.
  first.terminate();
  ASSERT_TRUE(first.waitForFinished(30000));
  EXPECT_EQ(first.exitCode(), 0);
}

// The manual page is made from these on a build machine without a display.
TEST_F(LinuxHostTest, HelpAndVersionAnswerWithoutDisplay) {
  // Each pair holds the arguments and the text the output must start with. Help has to win even
  // when "--version" comes first, and "-h" must be found after a photo name.
  const std::pair<QStringList, QByteArray> cases[] = {
      {{"--help"}, "Usage: clarvo "},
      {{"a.jpg", "-h"}, "Usage: clarvo "},
      {{"--version", "--help"}, "Usage: clarvo "},
      {{"--version"}, "clarvo " CLARVO_VERSION "\n"},
  };
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) environment.remove(name);
  for (const auto& [arguments, start] : cases) {
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(CLARVO_RUNNER_PATH), arguments);
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 0) << arguments.join(' ').toStdString();
    EXPECT_TRUE(program.readAllStandardOutput().startsWith(start)) << arguments.join(' ').toStdString();
    // Any complaint about the missing display would show up here.
    EXPECT_TRUE(program.readAllStandardError().isEmpty());
  }
}

}  // namespace
}  // namespace clarvo::linux_host
