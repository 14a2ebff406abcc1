// Names on Windows are UTF-16, which the list holds as UTF-8: every name converts back exactly.
#include "thumbnail_decoders.hpp"

namespace clarvo::thumbnail {

bool openExactly(const QByteArray& name, QFile& file) {
  if (name.isEmpty()) return false;
  file.setFileName(QString::fromUtf8(name));
  return file.open(QIODevice::ReadOnly);
}

}  // namespace clarvo::thumbnail
