#include "show_in_folder.hpp"

#include <QDir>
#include <QProcess>

#include "state/qt_text.hpp"

namespace clarvo {

void showFileInFolder(const std::string& path) {
  // Explorer selects the file given after "/select,"; started detached, so the window never waits.
  const QString native = QDir::toNativeSeparators(tolvar::toQString(path));
  QProcess::startDetached(QStringLiteral("explorer.exe"), {QStringLiteral("/select,"), native});
}

}  // namespace clarvo
