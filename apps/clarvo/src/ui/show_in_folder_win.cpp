#include "show_in_folder.hpp"

#include <QDir>
#include <QProcess>

#include "state/qt_text.hpp"

namespace clarvo {

QString fileManagerAddress(const std::string& path) {
  // Names on Windows are UTF-16, which the list holds as UTF-8: the text is the name.
  return QDir::toNativeSeparators(tolvar::toQString(path));
}

void showFileInFolder(const std::string& path) {
  // Explorer selects the file given after "/select,"; started detached, so the window never waits.
  const QString native = fileManagerAddress(path);
  QProcess::startDetached(QStringLiteral("explorer.exe"), {QStringLiteral("/select,"), native});
}

}  // namespace clarvo
