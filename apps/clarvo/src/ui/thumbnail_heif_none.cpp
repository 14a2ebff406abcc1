// Where the program is built without libheif: HEIF, HEIC and AVIF photos are never taken for
// pictures Qt could read, so their rows show the format's icon, as for any photo not decoded.
#include "thumbnail_decoders.hpp"

namespace clarvo::thumbnail {

bool looksLikeHeif(const QByteArray&) {
  return false;
}

QImage decodeHeif(QFile&, int) {
  return {};
}

}  // namespace clarvo::thumbnail
