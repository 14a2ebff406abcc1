// The desktop portal's file chooser over D-Bus, where a Linux desktop offers one.
#include "file_chooser.hpp"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QFileDialog>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QWindow>

#include "control_panel.hpp"
#include "desktop_portal.hpp"

namespace clarvo {

namespace {
constexpr const char* kPortalService = tolvar::desktop_portal::kService;
constexpr const char* kPortalPath = tolvar::desktop_portal::kPath;
constexpr const char* kFileChooser = "org.freedesktop.portal.FileChooser";
constexpr const char* kRequest = "org.freedesktop.portal.Request";
}  // namespace

namespace portal_types {
// The portal's filter list, a(sa(us)): a name and its (kind, pattern) pairs; kind 1 is a MIME type.
struct PortalCondition {
  uint kind = 0;
  QString pattern;
};
struct PortalFilter {
  QString name;
  QList<PortalCondition> conditions;
};

QDBusArgument& operator<<(QDBusArgument& out, const PortalCondition& c) {
  out.beginStructure();
  out << c.kind << c.pattern;
  out.endStructure();
  return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, PortalCondition& c) {
  in.beginStructure();
  in >> c.kind >> c.pattern;
  in.endStructure();
  return in;
}
QDBusArgument& operator<<(QDBusArgument& out, const PortalFilter& f) {
  out.beginStructure();
  out << f.name << f.conditions;
  out.endStructure();
  return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, PortalFilter& f) {
  in.beginStructure();
  in >> f.name >> f.conditions;
  in.endStructure();
  return in;
}

}  // namespace portal_types
}  // namespace clarvo

Q_DECLARE_METATYPE(clarvo::portal_types::PortalCondition)
Q_DECLARE_METATYPE(clarvo::portal_types::PortalFilter)

namespace clarvo {

using portal_types::PortalCondition;
using portal_types::PortalFilter;

namespace {

void registerPortalTypes() {
  static const bool done = [] {
    qDBusRegisterMetaType<PortalCondition>();
    qDBusRegisterMetaType<QList<PortalCondition>>();
    qDBusRegisterMetaType<PortalFilter>();
    qDBusRegisterMetaType<QList<PortalFilter>>();
    return true;
  }();
  (void)done;
}

PortalFilter photosFilter() {
  // By content type, so IMG_0001.JPG and photo.jpeg match whatever the letter case.
  return {QStringLiteral("Photos and videos"),
          {{1, QStringLiteral("image/jpeg")},
           {1, QStringLiteral("image/png")},
           {1, QStringLiteral("image/webp")},
           {1, QStringLiteral("image/heic")},
           {1, QStringLiteral("image/heif")},
           {1, QStringLiteral("image/avif")},
           {1, QStringLiteral("video/mp4")},
           {1, QStringLiteral("video/x-m4v")},
           {1, QStringLiteral("video/quicktime")},
           {1, QStringLiteral("video/3gpp")}}};
}

/// The portal's name for a window of this program: "x11:<id>" under X11, none elsewhere.
QString parentWindowId(QWindow* window) {
  if (window && QGuiApplication::platformName() == QLatin1String("xcb"))
    return QStringLiteral("x11:") + QString::number(window->winId(), 16);
  return {};
}

}  // namespace

QVariantMap portalOpenOptions(const QString& handleToken) {
  registerPortalTypes();
  const PortalFilter filter = photosFilter();
  return {{QStringLiteral("handle_token"), handleToken},
          {QStringLiteral("multiple"), true},
          {QStringLiteral("modal"), true},
          {QStringLiteral("filters"), QVariant::fromValue(QList<PortalFilter>{filter})},
          {QStringLiteral("current_filter"), QVariant::fromValue(filter)}};
}

QList<QUrl> portalChosenFiles(uint response, const QVariantMap& results) {
  QList<QUrl> urls;
  if (response != 0) return urls;
  for (const QString& uri : results.value(QStringLiteral("uris")).toStringList()) {
    const QUrl url(uri);
    // Only local files can be cleaned; a portal may offer others.
    if (url.isLocalFile()) urls.push_back(url);
  }
  return urls;
}

bool ClvFileChooser::portalAvailable() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface()) return false;
  const QString name = QString::fromLatin1(kPortalService);
  if (bus.interface()->isServiceRegistered(name).value()) return true;
  const QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
  return activatable.isValid() && activatable.value().contains(name);
}

void ClvFileChooser::openWidgetDialog() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    // Qt's widget dialog needs the widget application object; without it there is no dialog.
    finish({});
    return;
  }
  auto* dialog = new QFileDialog(nullptr, title_);
  dialog_ = dialog;
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setFileMode(QFileDialog::ExistingFiles);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setNameFilters(ClvControlPanel::nameFilters());
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->setObjectName(QStringLiteral("clarvoFileDialog"));
  connect(dialog, &QFileDialog::finished, this, [this, dialog](int result) {
    finish(result == QDialog::Accepted ? dialog->selectedUrls() : QList<QUrl>{});
  });
  dialog->winId();
  if (dialog->windowHandle() && window_) dialog->windowHandle()->setTransientParent(window_);
  dialog->open();
}

void ClvFileChooser::open() {
  if (busy_) return;
  setBusy(true);
  // A platform theme the user picked is theirs to keep, dialog included.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORMTHEME") && portalAvailable() && openPortal()) return;
  openWidgetDialog();
}

bool ClvFileChooser::openPortal() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  const QString token = QStringLiteral("clarvo%1").arg(QRandomGenerator::global()->generate());
  // The request's path is known before the call (portal version 0.9 and later): watching it first
  // cannot miss an answer that comes quickly.
  QString sender = bus.baseService().mid(1);
  sender.replace(QLatin1Char('.'), QLatin1Char('_'));
  watchRequest(QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token));

  QDBusMessage call =
      QDBusMessage::createMethodCall(QString::fromLatin1(kPortalService), QString::fromLatin1(kPortalPath),
                                     QString::fromLatin1(kFileChooser), QStringLiteral("OpenFile"));
  call << parentWindowId(window_) << title_ << portalOpenOptions(token);
  // The dialog stays open as long as the user likes: the call only starts it.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    const QDBusPendingReply<QDBusObjectPath> reply = *w;
    if (reply.isError()) {
      // A portal without a file chooser: Qt's dialog instead.
      unwatchRequest();
      openWidgetDialog();
      return;
    }
    // An older portal names another path for the request.
    if (reply.value().path() != requestPath_) watchRequest(reply.value().path());
  });
  return true;
}

void ClvFileChooser::watchRequest(const QString& path) {
  unwatchRequest();
  requestPath_ = path;
  QDBusConnection::sessionBus().connect(QString::fromLatin1(kPortalService), path,
                                        QString::fromLatin1(kRequest), QStringLiteral("Response"), this,
                                        SLOT(onPortalResponse(uint, QVariantMap)));
}

void ClvFileChooser::unwatchRequest() {
  if (requestPath_.isEmpty()) return;
  QDBusConnection::sessionBus().disconnect(QString::fromLatin1(kPortalService), requestPath_,
                                           QString::fromLatin1(kRequest), QStringLiteral("Response"), this,
                                           SLOT(onPortalResponse(uint, QVariantMap)));
  requestPath_.clear();
}

void ClvFileChooser::onPortalResponse(uint response, const QVariantMap& results) {
  unwatchRequest();
  finish(portalChosenFiles(response, results));
}

}  // namespace clarvo
