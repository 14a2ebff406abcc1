// What a JPEG's header says before decoding it, and the EXIF thumbnail for the photos whose full
// decode would hold too much: libjpeg keeps every coefficient of a progressive picture until its
// last scan, about three bytes a pixel whatever the output size.
#include <algorithm>
#include <memory>

#include <QBuffer>
#include <QFile>
#include <QTransform>

#include <libexif/exif-data.h>

#include "thumbnail_decoders.hpp"

namespace clarvo::thumbnail {

namespace {

// A header with more segments than this before its frame is not one a camera wrote.
constexpr int kMaxSegmentsBeforeFrame = 4096;
// EXIF thumbnails are 160 pixels wide by convention; a larger one is scaled on reading.
constexpr int kExifThumbnailEdge = 512;
constexpr int kBlockBytes = 64 * 2;  // one 8×8 block of 16-bit coefficients

bool isFrameMarker(int m) {
  return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}
bool isMultiScan(int m) {
  return m == 0xC2 || m == 0xC6 || m == 0xCA || m == 0xCE;
}

int readByte(QFile& f) {
  char c = 0;
  return f.getChar(&c) ? static_cast<unsigned char>(c) : -1;
}

/// The coefficient bytes of a frame header's components (`payload` after its marker and length).
qint64 coefficientBytes(const QByteArray& payload, qint64 width, qint64 height) {
  if (payload.size() < 6) return 0;
  const int count = static_cast<unsigned char>(payload[5]);
  if (count < 1 || count * 3 > payload.size() - 6) return 0;
  int hMax = 1, vMax = 1;
  for (int i = 0; i < count; ++i) {
    const int hv = static_cast<unsigned char>(payload[6 + i * 3 + 1]);
    hMax = std::max(hMax, hv >> 4);
    vMax = std::max(vMax, hv & 15);
  }
  qint64 bytes = 0;
  for (int i = 0; i < count; ++i) {
    const int hv = static_cast<unsigned char>(payload[6 + i * 3 + 1]);
    const qint64 h = std::max(1, hv >> 4), v = std::max(1, hv & 15);
    const qint64 blocksWide = (width * h / hMax + 7) / 8;
    const qint64 blocksHigh = (height * v / vMax + 7) / 8;
    bytes += blocksWide * blocksHigh * kBlockBytes;
  }
  return bytes;
}

struct ExifDeleter {
  void operator()(ExifData* d) const { exif_data_unref(d); }
};

}  // namespace

QImage upright(QImage image, int orientation) {
  if (orientation == 2 || orientation == 5 || orientation == 7) image = image.mirrored(true, false);
  if (orientation == 4) image = image.mirrored(false, true);
  const int degrees = orientation == 3                         ? 180
                      : (orientation == 6 || orientation == 7) ? 90
                      : (orientation == 5 || orientation == 8) ? 270
                                                               : 0;
  return degrees ? image.transformed(QTransform().rotate(degrees)) : image;
}

JpegProbe probeJpeg(QFile& f) {
  JpegProbe probe;
  if (!f.seek(0) || readByte(f) != 0xFF || readByte(f) != 0xD8) return probe;
  const qint64 size = f.size();
  for (int segment = 0; segment < kMaxSegmentsBeforeFrame; ++segment) {
    int marker = readByte(f);
    if (marker != 0xFF) return probe;
    while (marker == 0xFF) marker = readByte(f);  // fill bytes
    if (marker < 0) return probe;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (marker == 0xD9 || marker == 0xDA) return probe;                  // no frame before the data
    const int hi = readByte(f), lo = readByte(f);
    if (hi < 0 || lo < 0) return probe;
    const qint64 length = (hi << 8) | lo;
    const qint64 pos = f.pos();
    if (length < 2 || length - 2 > size - pos) return probe;
    if (marker == 0xE1 && probe.exifLength == 0) {
      const QByteArray head = f.peek(6);
      if (head == QByteArray("Exif\0\0", 6)) {
        probe.exifOffset = pos;
        probe.exifLength = length - 2;
      }
    }
    if (isFrameMarker(marker)) {
      const QByteArray payload = f.read(length - 2);
      if (payload.size() < 6) return probe;
      const auto byte = [&](int i) { return static_cast<unsigned char>(payload[i]); };
      const int height = (byte(1) << 8) | byte(2);
      const int width = (byte(3) << 8) | byte(4);
      probe.size = QSize(width, height);
      probe.heldBytes = isMultiScan(marker) ? coefficientBytes(payload, width, height) : 0;
      probe.valid = width > 0 && height > 0;
      return probe;
    }
    if (!f.seek(pos + length - 2)) return probe;
  }
  return probe;
}

QImage decodeExifThumbnail(QFile& f, const JpegProbe& probe) {
  if (probe.exifLength <= 0 || !f.seek(probe.exifOffset)) return {};
  const QByteArray block = f.read(probe.exifLength);
  if (block.size() != probe.exifLength) return {};
  std::unique_ptr<ExifData, ExifDeleter> data(exif_data_new());
  if (!data) return {};
  // Read as stored: the thumbnail and the orientation, nothing filled in.
  exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_load_data(data.get(), reinterpret_cast<const unsigned char*>(block.constData()),
                      static_cast<unsigned int>(block.size()));
  if (!data->data || data->size == 0) return {};
  QByteArray bytes(reinterpret_cast<const char*>(data->data), qsizetype(data->size));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  // Its own size decides, not the photo's: a few kilobytes may still say a huge picture.
  QImage image = readSmall(&buffer, kExifThumbnailEdge, false);
  if (image.isNull()) return {};
  int orientation = 1;
  if (ExifEntry* e = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
      e && e->format == EXIF_FORMAT_SHORT && e->components >= 1 && e->size >= 2)
    orientation = exif_get_short(e->data, exif_data_get_byte_order(data.get()));
  return upright(std::move(image), orientation);
}

}  // namespace clarvo::thumbnail
