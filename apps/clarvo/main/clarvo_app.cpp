#include "clarvo_app.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <QtQml/qqmlextensionplugin.h>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QUrl>

#include "app/bootstrap_paths.hpp"
#include "control_panel.hpp"
#include "di/background_start.hpp"
#include "di/clv_provider.hpp"
#include "di/run_record.hpp"
#include "state/qt_text.hpp"
#include "state/scope.hpp"

#include "single_instance.hpp"

// The QML modules are static libraries: their plugins are imported here, where the program links them.
Q_IMPORT_QML_PLUGIN(TolvarPlugin)
Q_IMPORT_QML_PLUGIN(ClarvoPlugin)

namespace clarvo {

const tolvar::AppSpec& clarvoSpec() {
  static const tolvar::AppSpec spec{
      .id = "clarvo",
      .displayName = "Clarvo",
      .version = "0.1.0",
      .company = "Tolvar",
      .website = tolvar::defaultWebsite(),
      .windowSize = {1100, 760},
      .minWindowSize = {680, 480},
      .license = "MIT",
  };
  return spec;
}

std::vector<std::string> argumentPaths(const std::vector<std::string>& arguments) {
  std::vector<std::string> paths;
  for (const auto& argument : arguments) {
    if (argument.empty()) continue;
    std::string local = argument;
    // A desktop that passes URLs (%U) rather than paths; the path's bytes are kept as sent.
    if (argument.rfind("file:", 0) == 0) {
      const QUrl url(tolvar::toQString(argument));
      if (!url.isLocalFile()) continue;
      local = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
    }
#ifdef _WIN32
    paths.push_back(
        QDir::toNativeSeparators(QFileInfo(tolvar::toQString(local)).absoluteFilePath()).toStdString());
#else
    std::error_code error;
    const auto absolute = std::filesystem::absolute(std::filesystem::path(local), error);
    if (error) continue;
    paths.push_back(absolute.lexically_normal().string());
#endif
  }
  return paths;
}

std::unique_ptr<tolvar::TolvarRunningApp> clarvoMain(const std::vector<std::string>& arguments) {
  registerClarvoProviders();
  // The first frame comes before the disk: what the window starts in the background (restored and
  // named photos' analyses, thumbnails, leftover reads) waits until it has been drawn.
  background::hold();
  auto app = tolvar::TolvarBootstrap::run(clarvoSpec(), QUrl(QStringLiteral("qrc:/Clarvo/ClarvoHome.qml")));
  QQuickWindow* shown = app->window();
  if (app->failed() || !app->scope() || !shown) {
    background::release();
    return app;
  }
  // From the render thread; the release only wakes the waiting workers.
  QObject::connect(
      shown, &QQuickWindow::frameSwapped, shown, [] { background::release(); },
      static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
  QObject::connect(shown, &QObject::destroyed, [] { background::release(); });
  // Owned by the scope, which outlives the QML engine and everything parented to it.
  ClvController& controller = app->scope()->read(clvProvider);
  // A run made from a file manager comes as the record of its outcomes; anything else is a photo
  // or a folder.
  std::vector<std::string> recordFolders = {tolvar::settingsDirectory(clarvoSpec())};
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) recordFolders.emplace_back(runtime);
  const auto take = [&controller, recordFolders](const std::vector<std::string>& named) {
    std::vector<std::string> photos;
    for (const std::string& path : named) {
      if (!isRunRecordName(path)) {
        photos.push_back(path);
      } else if (!isInRunRecordFolder(path, recordFolders)) {
        std::fprintf(stderr, "Clarvo: %s is not a record of a run of yours; left alone.\n", path.c_str());
      } else if (auto outcomes = readRunRecord(path)) {
        controller.showRun(*outcomes);
        std::remove(path.c_str());
      }
    }
    if (!photos.empty()) controller.addFilesInBackground(expandDroppedPaths(photos));
  };
  take(argumentPaths(arguments));
  if (!instance::primarySocket().empty()) {
    auto* server = new instance::InstanceServer(&app->engine());
    QPointer<QQuickWindow> window = app->window();
    QObject::connect(server, &instance::InstanceServer::pathsReceived, server,
                     [take, window](const std::vector<std::string>& received) {
                       // Sent as absolute paths; folders stand for their photos, as when dropped.
                       take(received);
                       if (window) instance::bringToFront(window);
                     });
    if (!server->listen(instance::primarySocket()))
      std::fprintf(stderr, "Clarvo: later starts cannot reach this window (%s).\n",
                   instance::primarySocket().c_str());
  }
  return app;
}

}  // namespace clarvo
