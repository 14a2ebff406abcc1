#include "show_in_folder.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QUrl>

namespace clarvo {

namespace {

/// A file URL made from the name's bytes, percent-encoded as they are: turned into text first, a
/// name that is not valid UTF-8 would point at another file.
QUrl exactFileUrl(const std::string& path) {
  return QUrl(
      QStringLiteral("file://") + QString::fromLatin1(QByteArray::fromStdString(path).toPercentEncoding("/")),
      QUrl::StrictMode);
}

void openFolderOf(const std::string& file) {
  const auto slash = file.find_last_of('/');
  QDesktopServices::openUrl(
      exactFileUrl(slash == std::string::npos || slash == 0 ? "/" : file.substr(0, slash)));
}

}  // namespace

QString fileManagerAddress(const std::string& path) {
  return exactFileUrl(path).toString(QUrl::FullyEncoded);
}

void showFileInFolder(const std::string& path) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    openFolderOf(path);
    return;
  }
  // The freedesktop file-manager interface selects the file; desktops without it answer with an
  // error, and the folder is opened instead. The answer comes later: the window never waits.
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  call << QStringList{fileManagerAddress(path)} << QString();
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [path](QDBusPendingCallWatcher* w) {
    if (w->isError()) openFolderOf(path);
    w->deleteLater();
  });
}

}  // namespace clarvo
