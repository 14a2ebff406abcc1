// Renders the real window in the states the README shows, into PNG files: an empty list; a list with
// a selected photo that carries GPS; the card's lists of what a photo gives away and what cleaning
// leaves; the run options and rows after a real run (bytes removed, copies' names); a run in
// progress; light and dark; English and Japanese.
// Usage: clarvo-screenshots OUTPUT_FOLDER PHOTO...  (run under a real X server, e.g. Xvfb)
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include "clarvo_app.hpp"
#include "di/clv_provider.hpp"
#include "state/frame_providers.hpp"
#include "state/scope.hpp"

namespace {

enum class Popup { none, about, languages };

struct Shot {
  const char* name;
  const char* locale;
  const char* theme;
  bool photos;
  bool running;
  Popup popup = Popup::none;
  const char* select = nullptr;  ///< the photo whose card is open, by file name; the first when none
  bool done = false;             ///< after a real run in copy mode, with the thorough option on
  bool smallest = false;         ///< the window at its minimum size
  bool cardEnd = false;          ///< the card scrolled to its end: what cleaning leaves
  /// After that, another photo chosen: its card opens at its own top.
  const char* thenSelect = nullptr;
  /// The control that has the keyboard's focus, by object name, as Tab brings it there.
  const char* focus = nullptr;
};

constexpr Shot kShots[] = {
    {"empty-light-en", "en", "light", false, false},
    {"empty-dark-en", "en", "dark", false, false},
    {"selected-gps-light-en", "en", "light", true, false},
    {"selected-gps-dark-en", "en", "dark", true, false},
    {"selected-gps-light-ja", "ja", "light", true, false},
    {"selected-gps-dark-ja", "ja", "dark", true, false},
    {"running-light-en", "en", "light", true, true},
    {"running-dark-ja", "ja", "dark", true, true},
    {"about-light-de", "de", "light", false, false, Popup::about},
    {"languages-dark-ko", "ko", "dark", false, false, Popup::languages},
    // The card of a camera photo with a GPS position, and of a phone's photo: what identifies them first.
    {"card-light-en", "en", "light", true, false, Popup::none, "IMG_2041.jpg"},
    {"card-dark-en", "en", "dark", true, false, Popup::none, "IMG_2041.jpg"},
    {"card-light-ja", "ja", "light", true, false, Popup::none, "IMG_2041.jpg"},
    {"card-dark-ja", "ja", "dark", true, false, Popup::none, "IMG_2041.jpg"},
    {"card-phone-light-en", "en", "light", true, false, Popup::none, "PXL_20240517_093000.jpg"},
    {"card-phone-dark-en", "en", "dark", true, false, Popup::none, "PXL_20240517_093000.jpg"},
    {"card-phone-light-ja", "ja", "light", true, false, Popup::none, "PXL_20240517_093000.jpg"},
    {"card-phone-dark-ja", "ja", "dark", true, false, Popup::none, "PXL_20240517_093000.jpg"},
    {"card-leaves-light-en", "en", "light", true, false, Popup::none, "burst-0093.jpg", false, false, true},
    {"card-heic-light-en", "en", "light", true, false, Popup::none, "IMG_5120.heic"},
    {"card-webp-dark-en", "en", "dark", true, false, Popup::none, "market-stall.webp"},
    // A phone video's card, its length among what it gives away; a motion photo whose clip is left.
    {"card-video-light-en", "en", "light", true, false, Popup::none, "VID_20240517_094500.mp4"},
    {"card-video-dark-ja", "ja", "dark", true, false, Popup::none, "VID_20240517_094500.mp4"},
    {"card-motion-leaves-light-en", "en", "light", true, false, Popup::none, "MVIMG_20240517.heic", false, false,
     true},
    {"results-light-en", "en", "light", true, false, Popup::none, "", true},
    {"results-dark-en", "en", "dark", true, false, Popup::none, "", true},
    {"results-light-ja", "ja", "light", true, false, Popup::none, "", true},
    {"results-dark-ja", "ja", "dark", true, false, Popup::none, "", true},
    {"minimum-light-de", "de", "light", false, false, Popup::none, nullptr, false, true},
    {"minimum-dark-ja", "ja", "dark", true, false, Popup::none, "", false, true},
    {"minimum-card-phone-light-en", "en", "light", true, false, Popup::none, "PXL_20240517_093000.jpg", false,
     true},
    {"minimum-card-dark-ja", "ja", "dark", true, false, Popup::none, "IMG_2041.jpg", false, true},
    {"card-second-light-en", "en", "light", true, false, Popup::none, "IMG_2041.jpg", false, false, true,
     "PXL_20240517_093000.jpg"},
    {"focus-apply-light-en", "en", "light", true, false, Popup::none, "", false, false, false, nullptr,
     "applyButton"},
    {"focus-apply-dark-en", "en", "dark", true, false, Popup::none, "", false, false, false, nullptr,
     "applyButton"},
    {"focus-list-light-en", "en", "light", true, false, Popup::none, "IMG_2041.jpg", false, false, false,
     nullptr, "photoList"},
    {"focus-list-dark-en", "en", "dark", true, false, Popup::none, "IMG_2041.jpg", false, false, false,
     nullptr, "photoList"},
};

void settle(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER PHOTO...\n", argv[0]);
    return 2;
  }
  QGuiApplication app(argc, argv);
  QCursor::setPos(0, 0);  // no row under the pointer, so none is drawn hovered
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  std::vector<std::string> photos(argv + 2, argv + argc);
  const auto data = std::filesystem::temp_directory_path() / "clarvo-screenshots";

  // CLARVO_SHOTS=part renders only the pictures whose names contain it.
  const QByteArray only = qgetenv("CLARVO_SHOTS");
  for (const Shot& shot : kShots) {
    if (!only.isEmpty() && !QByteArray(shot.name).contains(only)) continue;
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data / "clarvo");
    std::ofstream(data / "clarvo" / "settings.json")
        << "{\"locale\": \"" << shot.locale << "\", \"themeMode\": \"" << shot.theme << "\"}";
    qputenv("TOLVAR_DATA_DIR", QByteArray::fromStdString(data.string()));

    // A run that waits until the picture is taken, so the progress bar can be seen.
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    clarvo::ClvStripRunner heldRunner = [released](std::vector<std::string> files, clarvo::StripMode) {
      return std::async(std::launch::async, [released, files] {
        released.wait();
        std::vector<clarvo::StripOutcome> outcomes;
        for (const auto& f : files) outcomes.push_back({f, true, 0});
        return outcomes;
      });
    };
    clarvo::registerClarvoProviders();
    // After-run pictures go through the engine's own strip, on copies made for the pictures.
    const clarvo::ClvStripRunner runner = shot.done ? clarvo::ClvStripRunner{} : heldRunner;
    auto running =
        tolvar::TolvarBootstrap::run(clarvo::clarvoSpec(), QUrl(QStringLiteral("qrc:/Clarvo/ClarvoHome.qml")),
                                     {tolvar::ProviderOverride::with<clarvo::ClvController>(
                                         clarvo::clvProvider, [runner](tolvar::TolvarScope& scope) {
                                           return std::make_shared<clarvo::ClvController>(
                                               scope.share(tolvar::settingsServiceProvider), runner);
                                         })});
    if (running->failed() || !running->window()) {
      std::fprintf(stderr, "the window did not start: %s\n", running->failure().c_str());
      return 1;
    }
    auto& controller = running->scope()->read(clarvo::clvProvider);
    if (shot.photos) {
      controller.addFiles(photos);
      std::string chosen = photos.front();
      if (shot.select)
        for (const auto& p : photos)
          if (std::filesystem::path(p).filename() == shot.select) chosen = p;
      if (!shot.select || *shot.select) controller.select(chosen);
    }
    if (shot.done) {
      controller.setThorough(true);
      auto finished = controller.apply();
      while (!finished.isFinished()) settle(50);
      // The copies of one picture are gone before the next, so every picture names the same copies.
      for (const auto& [path, outcome] : controller.state().outcomes())
        if (!outcome.output.empty() && outcome.output != path) std::filesystem::remove(outcome.output);
    }
    if (shot.running) controller.startRun();
    if (shot.smallest) running->window()->resize(running->window()->minimumSize());
    if (shot.popup == Popup::about) {
      if (auto* shell = running->window()->findChild<QObject*>(QStringLiteral("shell")))
        QMetaObject::invokeMethod(shell, "openAbout");
    } else if (shot.popup == Popup::languages) {
      if (auto* menu = running->window()->findChild<QObject*>(QStringLiteral("languageMenu")))
        QMetaObject::invokeMethod(menu, "open");
    }
    settle(900);  // the first frames, fonts and the theme's cross-fade
    if (shot.cardEnd) {
      // The card's lists end with what cleaning leaves: show that end.
      if (auto* lists = running->window()->findChild<QObject*>(QStringLiteral("detailLists"))) {
        const double end = lists->property("contentHeight").toDouble() - lists->property("height").toDouble();
        lists->setProperty("contentY", end > 0 ? end : 0.0);
        settle(200);
      }
    }
    if (shot.thenSelect) {
      for (const auto& p : photos)
        if (std::filesystem::path(p).filename() == shot.thenSelect) controller.select(p);
      settle(900);
    }
    if (shot.focus) {
      if (auto* item = running->window()->findChild<QQuickItem*>(QString::fromLatin1(shot.focus))) {
        item->forceActiveFocus(Qt::TabFocusReason);
        settle(300);
      }
    }
    const QImage image = running->window()->grabWindow();
    const auto file = out / (std::string(shot.name) + ".png");
    if (image.isNull() || !image.save(QString::fromStdString(file.string()))) {
      std::fprintf(stderr, "could not save %s\n", file.string().c_str());
      return 1;
    }
    std::printf("%s\n", file.string().c_str());
    release->set_value();
    settle(100);
    running.reset();
  }
  std::filesystem::remove_all(data);
  return 0;
}
