// WebP photos too large for Qt's reader within the budget (it decodes the whole picture, four bytes
// a pixel): libwebp scales while decoding, a few rows at a time, straight into the small image.
#include <algorithm>

#include <webp/decode.h>

#include "logic/strip/strip_with_options.hpp"
#include "thumbnail_decoders.hpp"

namespace clarvo::thumbnail {

namespace {

// The file is held while decoding: a WebP photo of this size is already a very large one.
constexpr qint64 kMaxWebpFileBytes = 32LL * 1024 * 1024;

}  // namespace

bool looksLikeWebp(const QByteArray& head) {
  return head.size() >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WEBP";
}

QImage decodeWebpScaled(QFile& file, int edge) {
  if (file.size() > kMaxWebpFileBytes || !file.seek(0)) return {};
  const QByteArray data = file.readAll();
  const auto* bytes = reinterpret_cast<const uint8_t*>(data.constData());
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config) ||
      WebPGetFeatures(bytes, size_t(data.size()), &config.input) != VP8_STATUS_OK)
    return {};
  // Animations go to Qt's reader, which shows their first frame.
  if (config.input.has_animation || config.input.width <= 0 || config.input.height <= 0) return {};
  const int width = config.input.width, height = config.input.height;
  const double factor = std::min(1.0, double(edge) / double(std::max(width, height)));
  QImage image(std::max(1, qRound(width * factor)), std::max(1, qRound(height * factor)),
               QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return {};
  config.options.use_scaling = 1;
  config.options.scaled_width = image.width();
  config.options.scaled_height = image.height();
  // Qt's 32-bit formats are BGRA in memory on the little-endian machines this runs on.
  config.output.colorspace = MODE_bgrA;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = image.bits();
  config.output.u.RGBA.stride = int(image.bytesPerLine());
  config.output.u.RGBA.size = size_t(image.sizeInBytes());
  const bool ok = WebPDecode(bytes, size_t(data.size()), &config) == VP8_STATUS_OK;
  WebPFreeDecBuffer(&config.output);
  return ok ? image : QImage();
}

int pngOrWebpOrientation(QFile& file) {
  const qint64 size = file.size();
  ByteSource source = ByteSource::reader(
      [&file](std::int64_t offset, std::span<std::uint8_t> out) {
        return file.seek(offset) &&
               file.read(reinterpret_cast<char*>(out.data()), qint64(out.size())) == qint64(out.size());
      },
      size);
  return clarvo::pngOrWebpOrientation(source).value_or(1);
}

}  // namespace clarvo::thumbnail
