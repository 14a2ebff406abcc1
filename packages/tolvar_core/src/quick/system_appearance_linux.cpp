// The desktop portal's colour scheme over the session bus: 1 prefers dark, 2 prefers light, 0 no
// preference. Without a session bus (a bare X server, a test) the look stays light.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include "desktop_portal.hpp"
#include "system_appearance.hpp"

namespace tolvar {

namespace {
constexpr const char* kPortalService = desktop_portal::kService;
constexpr const char* kPortalPath = desktop_portal::kPath;
constexpr const char* kSettingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* kAppearanceNamespace = "org.freedesktop.appearance";
constexpr const char* kColorSchemeKey = "color-scheme";
constexpr uint kPrefersDark = 1;

/// The portal wraps the value in one or two variants depending on its version.
uint schemeValue(QVariant value) {
  while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
    value = value.value<QDBusVariant>().variant();
  return value.toUInt();
}
}  // namespace

/// Receives the portal's SettingChanged signal (a slot is needed for QDBusConnection::connect).
class PortalListener : public QObject {
  Q_OBJECT
 public:
  explicit PortalListener(TolvarSystemAppearance* owner) : QObject(owner), owner_(owner) {}
 public slots:
  void settingChanged(const QString& ns, const QString& key, const QDBusVariant& value) {
    if (ns == QLatin1String(kAppearanceNamespace) && key == QLatin1String(kColorSchemeKey))
      owner_->setDark(schemeValue(value.variant()) == kPrefersDark);
  }

 private:
  TolvarSystemAppearance* owner_;
};

void TolvarSystemAppearance::watchPlatform() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  auto* listener = new PortalListener(this);
  bus.connect(kPortalService, kPortalPath, kSettingsInterface, "SettingChanged", listener,
              SLOT(settingChanged(QString, QString, QDBusVariant)));
  QDBusMessage read = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface, "Read");
  read << QString::fromLatin1(kAppearanceNamespace) << QString::fromLatin1(kColorSchemeKey);
  // Asked without waiting: a slow or absent portal must not hold up the first frame.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
    QDBusPendingReply<QVariant> reply = *call;
    if (!reply.isError()) setDark(schemeValue(reply.value()) == kPrefersDark);
    call->deleteLater();
  });
}

}  // namespace tolvar

#include "system_appearance_linux.moc"
