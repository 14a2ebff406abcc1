#include "file_manager_run.hpp"

#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "app/app_spec.hpp"
#include "app/bootstrap_paths.hpp"
#include "app/locale.hpp"
#include "clarvo_app.hpp"
#include "control_panel.hpp"
#include "di/run_record.hpp"
#include "l10n/app_strings.hpp"
#include "services/settings.hpp"
#include "state/qt_text.hpp"

namespace clarvo::linux_host {

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr const char* kShowAction = "show";

/// The window's options as it last stored them (the same keys the work list keeps).
StripOptions storedOptions(const tolvar::SettingsService& settings) {
  StripOptions options;
  options.thorough = settings.getString("clv.thorough") == std::string("true");
  options.keepOrientation = settings.getString("clv.keepOrientation") == std::string("true");
  return options;
}

/// Where the run's record waits for the window: the user's runtime folder, else the settings one.
std::string recordFile(const std::string& settingsDir) {
  QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (folder.isEmpty() || !QDir(folder).exists()) folder = QString::fromStdString(settingsDir);
  QDir().mkpath(folder);
  return QDir(folder)
      .filePath(QStringLiteral("clarvo-%1-%2%3")
                    .arg(::getpid())
                    .arg(QDateTime::currentMSecsSinceEpoch())
                    .arg(QString::fromLatin1(kRunRecordSuffix.data(), kRunRecordSuffix.size())))
      .toStdString();
}

QString countsText(std::string_view pattern, const FileManagerCounts& counts) {
  std::string text = replaced(pattern, "{cleaned}", std::to_string(counts.cleaned));
  text = replaced(text, "{skipped}", std::to_string(counts.skipped));
  return tolvar::toQString(replaced(text, "{failed}", std::to_string(counts.failed)));
}

/// The one notification's answer: its action, or its closing.
class NotificationWatch : public QObject {
  Q_OBJECT
 public:
  explicit NotificationWatch(std::function<bool(const QString&)> onAction) : onAction_(std::move(onAction)) {}
  bool handedOver() const { return handedOver_; }
  /// The notification to follow, once shown; answers that came before are looked at again.
  void follow(uint id) {
    id_ = id;
    for (const auto& [early, key] : early_) {
      if (early == id_) return actionInvoked(early, key);
    }
    if (closedEarly_.count(id_)) emit done();
  }

 signals:
  void done();

 public slots:
  void actionInvoked(uint id, const QString& key) {
    if (id_ == 0) return early_.push_back({id, key});
    if (id != id_) return;
    handedOver_ = onAction_(key) || handedOver_;
    emit done();
  }
  void closed(uint id, uint) {
    if (id_ == 0) closedEarly_.insert(id);
    if (id == id_) emit done();
  }

 private:
  uint id_ = 0;  // 0 until shown: no notification has that id
  std::vector<std::pair<uint, QString>> early_;
  std::set<uint> closedEarly_;
  std::function<bool(const QString&)> onAction_;
  bool handedOver_ = false;
};

}  // namespace

std::optional<FileManagerRequest> fileManagerRequest(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return std::nullopt;
  FileManagerRequest request;
  if (arguments.front() == "--save-clean-copies")
    request.mode = StripMode::copy;
  else if (arguments.front() == "--replace-originals")
    request.mode = StripMode::inPlace;
  else
    return std::nullopt;
  auto at = arguments.begin() + 1;
  if (at != arguments.end() && *at == "--") ++at;
  request.paths.assign(at, arguments.end());
  return request;
}

FileManagerCounts countOutcomes(const std::vector<StripOutcome>& outcomes) {
  FileManagerCounts counts;
  for (const StripOutcome& o : outcomes) {
    if (!o.ok)
      ++counts.failed;
    else if (wasCleaned(o))
      ++counts.cleaned;
    else
      ++counts.skipped;
  }
  return counts;
}

int RunFromFileManager(const FileManagerRequest& request, int waitSeconds) {
  int argc = 1;
  char name[] = "clarvo";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);

  const tolvar::AppSpec& spec = clarvoSpec();
  const std::string settingsDir = tolvar::settingsDirectory(spec);
  tolvar::JsonSettingsService settings(settingsDir);
  const tolvar::TolvarLocale locale =
      tolvar::startLocale(settings, [&]() -> const tolvar::AppSpec& { return spec; }).locale;
  const WindowWords& words = appStringsFor(locale).windowWords();

  // Folders stand for their photos, as when dropped on the window; files that are no photo are
  // skipped by the engine, which writes nothing for them.
  std::vector<std::string> paths = expandDroppedPaths(argumentPaths(request.paths));
  if (paths.empty()) return 0;  // nothing chosen that could be a photo: nothing to report
  std::vector<StripOutcome> outcomes;
  try {
    outcomes = StripOps::stripWithProgress(paths, request.mode, storedOptions(settings), {}).get();
  } catch (...) {
    for (const std::string& path : paths) outcomes.push_back({path, false, 0});
  }
  const FileManagerCounts counts = countOutcomes(outcomes);
  const int exitCode = counts.failed > 0 ? 1 : 0;

  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return exitCode;
  const std::string record = recordFile(settingsDir);
  const bool recorded = writeRunRecord(record, outcomes);

  // A server that shows no actions gets none, and nothing waits for an answer that cannot come.
  const QDBusReply<QStringList> capabilities = bus.call(
      QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities")));
  const bool offersAction = recorded && capabilities.isValid() && capabilities.value().contains("actions");

  // Listening before the notification is shown: its answer can come at once.
  NotificationWatch watch([&record](const QString& key) {
    if (key != QLatin1String(kShowAction) && key != QLatin1String("default")) return false;
    // The window takes the record (and removes it), whether it starts now or is already open.
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), {QString::fromStdString(record)});
  });
  bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), &watch,
              SLOT(actionInvoked(uint, QString)));
  bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), &watch,
              SLOT(closed(uint, uint)));
  // Queued: an answer that came before the loop runs still ends it.
  QObject::connect(&watch, &NotificationWatch::done, &app, &QCoreApplication::quit, Qt::QueuedConnection);

  QStringList actions;
  if (offersAction) actions << QString::fromLatin1(kShowAction) << tolvar::toQString(words.notifyShow);
  QDBusMessage notify = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
  QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("clarvo")}};
  notify << QStringLiteral("Clarvo") << 0u << QStringLiteral("clarvo")
         << tolvar::toQString(request.mode == StripMode::copy ? words.notifyCopies : words.notifyReplaced)
         << countsText(words.notifyBody, counts) << actions << hints << -1;
  const QDBusReply<uint> reply = bus.call(notify);
  if (!reply.isValid() || !offersAction) {
    if (recorded) std::remove(record.c_str());
    return exitCode;
  }
  // Waits for the user: the action opens the window with the record; a closed notification ends.
  watch.follow(reply.value());
  QTimer::singleShot(waitSeconds * 1000, &app, &QCoreApplication::quit);
  app.exec();
  if (!watch.handedOver()) std::remove(record.c_str());
  return exitCode;
}

}  // namespace clarvo::linux_host

#include "file_manager_run.moc"
