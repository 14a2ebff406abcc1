// The window against a minimal Qt Quick Controls (Material) window, side by side in one run on the
// same display: time until the window's centre pixel is drawn and RSS 4 s later (medians of 3, the
// programs started in turn), then, in this process, the UI thread's longest block while 10,000
// restored photos are analysed, the frame times while scrolling the whole list (thumbnails loading),
// the RSS after it, and the UI thread's longest block while the card of one photo after another opens.
//
// Usage (under an X display; bench/window-bench.sh sets it all up):
//   clarvo-window-bench PHOTO_FOLDER CLARVO_BINARY       the comparison (drives the modes below)
//   clarvo-window-bench --anchor                         the minimal window
//   clarvo-window-bench --inside SETTINGS_FOLDER         the window in this process, measured
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <nlohmann/json.hpp>

#include "clarvo_app.hpp"
#include "di/clv_provider.hpp"
#include "state/scope.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPhotos = 10000;
constexpr int kDefaultRounds = 3;

// WINDOW_BENCH_ROUNDS: more rounds give a steadier median on a busy machine.
int rounds() {
  const int asked = std::atoi(qgetenv("WINDOW_BENCH_ROUNDS").constData());
  return asked > 0 ? asked : kDefaultRounds;
}

double rssMb(qint64 pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  }
  return 0;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

void wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// ---- the minimal window --------------------------------------------------------------------------

constexpr const char* kAnchorQml = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
ApplicationWindow {
    width: 1100; height: 760
    x: (Screen.width - width) / 2; y: (Screen.height - height) / 2
    visible: true
    header: ToolBar { Label { text: "Anchor"; anchors.centerIn: parent } }
    RowLayout {
        anchors.fill: parent
        ColumnLayout {
            Layout.preferredWidth: 380
            RadioButton { text: "Save clean copies"; checked: true }
            RadioButton { text: "Replace originals" }
            Button { text: "Remove metadata" }
            Item { Layout.fillHeight: true }
        }
        ListView {
            Layout.fillWidth: true; Layout.fillHeight: true
            model: 2000
            delegate: ItemDelegate { width: ListView.view.width; text: "Photo " + index }
        }
    }
}
)";

int runAnchor(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QQuickStyle::setStyle(QStringLiteral("Material"));
  QQmlApplicationEngine engine;
  engine.loadData(kAnchorQml);
  return engine.rootObjects().isEmpty() ? 1 : app.exec();
}

// ---- the comparison ------------------------------------------------------------------------------

struct Sample {
  double firstMs = 0;
  double rss = 0;
};

/// Starts `program`, waits until the screen's centre pixel changes, then 4 s, and reads its RSS.
Sample launch(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment) {
  QScreen* screen = QGuiApplication::primaryScreen();
  const QPoint centre = screen->geometry().center();
  auto pixel = [&] { return screen->grabWindow(0, centre.x(), centre.y(), 1, 1).toImage().pixel(0, 0); };
  const QRgb before = pixel();
  QProcess process;
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QElapsedTimer timer;
  timer.start();
  process.start(program, arguments);
  Sample sample;
  while (timer.elapsed() < 30000) {
    if (pixel() != before) break;
    QThread::msleep(2);
  }
  sample.firstMs = static_cast<double>(timer.elapsed());
  wait(4000);
  sample.rss = rssMb(process.processId());
  process.terminate();
  if (!process.waitForFinished(10000)) process.kill();
  process.waitForFinished();
  wait(300);  // the root window shows through again
  return sample;
}

void writeSettings(const QString& folder, const std::vector<std::string>& files) {
  // The store's place under TOLVAR_DATA_DIR: the program's folder, then its one file.
  const QString own = QDir(folder).filePath("clarvo");
  QDir().mkpath(own);
  const nlohmann::json settings = {{"clv.files", nlohmann::json(files).dump()}, {"locale", "en"}};
  std::ofstream(QDir(own).filePath("settings.json").toStdString()) << settings.dump();
}

int runComparison(int argc, char** argv) {
  QApplication app(argc, argv);
  const std::string photoFolder = argv[1];
  const QString clarvo = QString::fromLocal8Bit(argv[2]);
  std::vector<std::string> photos;
  for (const auto& entry : std::filesystem::directory_iterator(photoFolder))
    if (entry.path().extension() == ".jpg") photos.push_back(entry.path().string());
  std::sort(photos.begin(), photos.end());
  if (photos.size() > kPhotos) photos.resize(kPhotos);

  QTemporaryDir scratch;
  const QString emptySettings = scratch.filePath("empty");
  const QString fullSettings = scratch.filePath("full");
  writeSettings(emptySettings, {});
  writeSettings(fullSettings, photos);
  const QString runtime = scratch.filePath("runtime");
  QDir().mkpath(runtime);
  QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

  QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
  base.insert("XDG_RUNTIME_DIR", runtime);
  base.insert("QT_QPA_PLATFORM", "xcb");
  auto with = [&](const QString& settings) {
    QProcessEnvironment e = base;
    e.insert("TOLVAR_DATA_DIR", settings);
    return e;
  };
  const QString self = QCoreApplication::applicationFilePath();
  std::vector<Sample> anchor, empty, full;
  const int roundCount = rounds();
  for (int round = 0; round < roundCount; ++round) {
    anchor.push_back(launch(self, {"--anchor"}, base));
    empty.push_back(launch(clarvo, {}, with(emptySettings)));
    full.push_back(launch(clarvo, {}, with(fullSettings)));
    std::printf("round %d: anchor %.0f ms %.0f MB | empty %.0f ms %.0f MB | %zu photos %.0f ms %.0f MB\n",
                round + 1, anchor.back().firstMs, anchor.back().rss, empty.back().firstMs, empty.back().rss,
                photos.size(), full.back().firstMs, full.back().rss);
  }
  auto firsts = [](const std::vector<Sample>& s) {
    std::vector<double> v;
    for (const auto& x : s) v.push_back(x.firstMs);
    return median(v);
  };
  auto rsses = [](const std::vector<Sample>& s) {
    std::vector<double> v;
    for (const auto& x : s) v.push_back(x.rss);
    return median(v);
  };
  const double a = firsts(anchor), ar = rsses(anchor);
  std::printf("\nminimal window          first frame %6.0f ms   RSS %6.1f MB\n", a, ar);
  std::printf("Clarvo, empty list      first frame %5.2fx        RSS %5.2fx     (goal: both <= 1.2x)\n",
              firsts(empty) / a, rsses(empty) / ar);
  std::printf("Clarvo, %zu photos   first frame %5.2fx        RSS %+6.1f MB (goal: <= 1.3x)\n", photos.size(),
              firsts(full) / a, rsses(full) - ar);

  // The rest is measured inside one window process: frame times and the UI thread need it.
  std::fflush(stdout);
  if (qEnvironmentVariableIsSet("WINDOW_BENCH_START_ONLY")) return 0;
  QProcess inside;
  inside.setProcessEnvironment(with(fullSettings));
  inside.setProcessChannelMode(QProcess::ForwardedChannels);
  inside.start(self, {"--inside", QString::number(ar)});
  inside.waitForFinished(-1);
  return inside.exitCode();
}

// ---- inside the window ---------------------------------------------------------------------------

QQuickItem* findItem(QQuickItem* root, const char* name) {
  if (root->objectName() == QLatin1String(name)) return root;
  for (QQuickItem* child : root->childItems())
    if (QQuickItem* found = findItem(child, name)) return found;
  return nullptr;
}

int runInside(int argc, char** argv) {
  const double anchorRss = std::atof(argv[2]);
  QApplication app(argc, argv);
  auto running = clarvo::clarvoMain();
  QQuickWindow* window = running->window();
  if (!window || !running->scope()) return 1;
  auto& controller = running->scope()->read(clarvo::clvProvider);

  // The UI thread's longest stall while the restored list is analysed: a 5 ms timer that notes how
  // late it runs.
  double longestBlock = 0;
  auto last = Clock::now();
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const auto now = Clock::now();
    longestBlock = std::max(longestBlock, std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
  });
  // The restored list is analysed while the window starts; to see the UI thread while it happens,
  // the same 10,000 photos are listed again once the window is up, through the same background path.
  while (controller.analysesPending() > 0) wait(20);
  const std::vector<std::string> photos = controller.state().files();
  controller.clearFiles();
  wait(500);
  // Listing them is one step on the UI thread (a restart has it in the controller's constructor);
  // the analyses that follow are what is watched.
  QElapsedTimer analysing;
  analysing.start();
  controller.addFilesInBackground(photos);
  const double listingMs = static_cast<double>(analysing.elapsed());
  last = Clock::now();
  tick.start(5);
  while (controller.analysesPending() > 0) wait(20);
  const double analysisMs = static_cast<double>(analysing.elapsed());
  tick.stop();
  std::fflush(stdout);
  std::printf(
      "listing %zu photos: %.0f ms on the UI thread; analysing them: %.1f s, UI thread blocked at "
      "most %.0f ms meanwhile (goal: <= 50 ms)\n",
      controller.state().files().size(), listingMs, analysisMs / 1000.0, longestBlock);

  // Scrolling the whole list, a step per 16 ms, while thumbnails load.
  QQuickItem* list = findItem(window->contentItem(), "photoList");
  if (!list) return 1;
  std::mutex lock;
  std::vector<double> gaps;
  auto lastFrame = Clock::now();
  bool firstFrame = true;
  auto connection = QObject::connect(
      window, &QQuickWindow::frameSwapped, window,
      [&] {
        const auto now = Clock::now();
        std::lock_guard guard(lock);
        if (!firstFrame) gaps.push_back(std::chrono::duration<double, std::milli>(now - lastFrame).count());
        firstFrame = false;
        lastFrame = now;
      },
      Qt::DirectConnection);
  const double end = list->property("contentHeight").toDouble() - list->height();
  QEventLoop scrolling;
  QTimer step;
  step.setTimerType(Qt::PreciseTimer);
  QObject::connect(&step, &QTimer::timeout, [&] {
    const double y = list->property("contentY").toDouble() + 150;
    list->setProperty("contentY", std::min(y, end));
    if (y >= end) scrolling.quit();
  });
  step.start(16);
  scrolling.exec();
  wait(500);
  QObject::disconnect(connection);
  std::vector<double> frames;
  {
    std::lock_guard guard(lock);
    frames = gaps;
  }
  double sum = 0, worst = 0;
  std::size_t slow = 0;
  for (double g : frames) {
    sum += g;
    worst = std::max(worst, g);
    if (g > 16.7) ++slow;
  }
  const double n = static_cast<double>(std::max<std::size_t>(1, frames.size()));
  std::printf(
      "scrolling %zu rows: %zu frames, mean %.1f ms, %.1f %% over 16.7 ms, worst %.0f ms "
      "(goal: <= 5 %%, none over 100 ms)\n",
      controller.state().files().size(), frames.size(), sum / n, 100.0 * slow / n, worst);
  const double rss = rssMb(QCoreApplication::applicationPid());
  std::printf("RSS after scrolling through the list: %.1f MB = minimal window %+.1f MB (goal: <= +100 MB)\n",
              rss, rss - anchorRss);

  // The card of one photo after another: its lists are read and worded on a worker, and only the
  // lines themselves are made on the UI thread, which the same 5 ms timer watches.
  QQuickItem* card = findItem(window->contentItem(), "detailCard");
  QObject* detail = card ? card->property("detail").value<QObject*>() : nullptr;
  if (!detail || photos.empty()) return 1;
  constexpr std::size_t kCards = 50;
  longestBlock = 0;
  last = Clock::now();
  tick.start(5);
  QElapsedTimer opening;
  opening.start();
  for (std::size_t i = 0; i < kCards; ++i) {
    controller.select(photos[i * photos.size() / kCards]);
    while (detail->property("loading").toBool()) wait(2);
    wait(16);  // a frame with the card drawn
  }
  const double perCard = static_cast<double>(opening.elapsed()) / kCards;
  tick.stop();
  std::printf(
      "opening the card of %zu photos in turn: %.0f ms each with a frame, UI thread blocked at most "
      "%.0f ms (goal: <= 50 ms)\n",
      kCards, perCard, longestBlock);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--anchor") return runAnchor(argc, argv);
  if (argc >= 3 && std::string(argv[1]) == "--inside") return runInside(argc, argv);
  if (argc == 3) return runComparison(argc, argv);
  std::fprintf(stderr, "usage: %s PHOTO_FOLDER CLARVO_BINARY\n", argv[0]);
  return 2;
}
