// How the window copes with a big list: the time adding N photos holds the UI thread, and the gaps
// between drawn frames while the progress bar animates during a real run of all of them, against the
// same animation during a run that does no work (the baseline, measured in the same process).
// Usage: clarvo-ui-bench PHOTO_FOLDER   (QT_QPA_PLATFORM=offscreen or a real display)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>

#include "clarvo_app.hpp"
#include "di/clv_provider.hpp"
#include "state/frame_providers.hpp"
#include "state/scope.hpp"

namespace {

using Clock = std::chrono::steady_clock;

struct FrameStats {
  double medianMs = 0;
  double p99Ms = 0;
  double maxMs = 0;
  std::size_t frames = 0;
};

FrameStats statsOf(std::vector<double> gaps) {
  FrameStats s;
  s.frames = gaps.size();
  if (gaps.empty()) return s;
  std::sort(gaps.begin(), gaps.end());
  s.medianMs = gaps[gaps.size() / 2];
  s.p99Ms = gaps[std::min(gaps.size() - 1, gaps.size() * 99 / 100)];
  s.maxMs = gaps.back();
  return s;
}

/// Records the gaps between frames of `window` until `done` is ready.
FrameStats watchFrames(QQuickWindow* window, const std::function<bool()>& done) {
  std::vector<double> gaps;
  auto last = Clock::now();
  bool first = true;
  auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
    const auto now = Clock::now();
    if (!first) gaps.push_back(std::chrono::duration<double, std::milli>(now - last).count());
    first = false;
    last = now;
  });
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  poll.start(5);
  loop.exec();
  QObject::disconnect(connection);
  return statsOf(gaps);
}

void print(const char* name, const FrameStats& s) {
  std::printf("%-28s frames %6zu   median %7.1f ms   p99 %7.1f ms   max %7.1f ms\n", name, s.frames,
              s.medianMs, s.p99Ms, s.maxMs);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PHOTO_FOLDER\n", argv[0]);
    return 2;
  }
  QGuiApplication app(argc, argv);
  std::vector<std::string> photos;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1]))
    if (entry.path().extension() == ".jpg" &&
        entry.path().stem().string().find("_clean") == std::string::npos)
      photos.push_back(entry.path().string());
  std::sort(photos.begin(), photos.end());

  const auto data = std::filesystem::temp_directory_path() / "clarvo-ui-bench";
  std::filesystem::remove_all(data);
  qputenv("TOLVAR_DATA_DIR", QByteArray::fromStdString(data.string()));

  // The first run waits without working (the baseline); the second is the real strip.
  auto release = std::make_shared<std::promise<void>>();
  std::shared_future<void> released = release->get_future().share();
  int runs = 0;
  clarvo::ClvStripRunner runner = [&runs, released](std::vector<std::string> files, clarvo::StripMode mode) {
    if (runs++ > 0) return clarvo::StripOps::strip(std::move(files), mode);
    return std::async(std::launch::async, [released, files] {
      released.wait();
      return std::vector<clarvo::StripOutcome>(files.size(), clarvo::StripOutcome{"", false, 0});
    });
  };
  clarvo::registerClarvoProviders();
  auto running =
      tolvar::TolvarBootstrap::run(clarvo::clarvoSpec(), QUrl(QStringLiteral("qrc:/Clarvo/ClarvoHome.qml")),
                                   {tolvar::ProviderOverride::with<clarvo::ClvController>(
                                       clarvo::clvProvider, [runner](tolvar::TolvarScope& scope) {
                                         return std::make_shared<clarvo::ClvController>(
                                             scope.share(tolvar::settingsServiceProvider), runner);
                                       })});
  if (running->failed()) return 1;
  auto& controller = running->scope()->read(clarvo::clvProvider);
  QQuickWindow* window = running->window();

  QElapsedTimer add;
  add.start();
  controller.addFiles(photos);
  const double addMs = static_cast<double>(add.nsecsElapsed()) / 1e6;
  std::printf("photos: %zu\nadding them held the UI thread for %.1f ms (%.3f ms a photo)\n", photos.size(),
              addMs, addMs / std::max<std::size_t>(1, photos.size()));

  controller.startRun();  // baseline: the progress bar animates, nothing works
  const auto baselineEnd = Clock::now() + std::chrono::seconds(3);
  const FrameStats baseline = watchFrames(window, [&] { return Clock::now() > baselineEnd; });
  release->set_value();
  watchFrames(window, [&] { return !controller.busy(); });

  const auto start = Clock::now();
  controller.startRun();  // the real strip, writing _clean copies
  const FrameStats real = watchFrames(window, [&] { return !controller.busy(); });
  const double runS = std::chrono::duration<double>(Clock::now() - start).count();

  print("idle run (baseline)", baseline);
  print("real run", real);
  std::printf("real run took %.2f s\n", runS);
  if (baseline.medianMs > 0 && baseline.maxMs > 0)
    std::printf("ratio to baseline: median %.2f, p99 %.2f, max %.2f\n", real.medianMs / baseline.medianMs,
                real.p99Ms / std::max(baseline.p99Ms, 1e-9), real.maxMs / baseline.maxMs);
  running.reset();
  std::filesystem::remove_all(data);
  return 0;
}
