#pragma once
/// The decoders behind the row thumbnails, one per kind of file Qt's own readers cannot make small
/// without holding the whole picture: HEIF/HEIC/AVIF through libheif, large WebP through libwebp's
/// scaling, and JPEGs whose scans must all be held (progressive) through their EXIF thumbnail.

#include <QFile>
#include <QIODevice>
#include <QImage>

namespace clarvo::thumbnail {

/// The most a decode may allocate for one photo: the rows decode two at a time beside the
/// interface, and a thumbnail never justifies more.
inline constexpr qint64 kDecodeBudget = 40LL * 1024 * 1024;

/// A Qt-readable picture at most `edge` pixels on its longer side, or null when decoding it would
/// take more than the budget.
QImage readSmall(QIODevice* device, int edge, bool autoTransform);

/// Whether the file's first bytes say it is an ISOBMFF image libheif reads (HEIC, HEIF, AVIF).
bool looksLikeHeif(const QByteArray& head);

/// Opens the photo whose name is exactly these bytes (on Windows, UTF-8): a name that is not valid
/// text in the system's encoding opens too.
bool openExactly(const QByteArray& name, QFile& file);

/// The HEIF file's own thumbnail item where it has one, else its primary picture, upright as its
/// transformation properties say; at most `edge` pixels on the longer side. Null when it cannot
/// be decoded within the budget.
QImage decodeHeif(QFile& file, int edge);

/// Whether the file's first bytes say it is a WebP (RIFF) picture.
bool looksLikeWebp(const QByteArray& head);

/// A still WebP picture decoded straight to at most `edge` pixels on its longer side, for those too
/// large for Qt's reader within the budget; null for an animation or what libwebp cannot decode.
QImage decodeWebpScaled(QFile& file, int edge);

/// What the header of a JPEG says about decoding it small.
struct JpegProbe {
  bool valid = false;
  QSize size;
  /// Bytes libjpeg keeps for the whole picture whatever the output size: the coefficients of a
  /// multi-scan (progressive) image; 0 for a sequential one, which decodes a row band at a time.
  qint64 heldBytes = 0;
  /// Where the first EXIF block's TIFF data lies, for its embedded thumbnail; 0 length when none.
  qint64 exifOffset = 0;
  qint64 exifLength = 0;
};
JpegProbe probeJpeg(QFile& file);

/// The turn and mirror an EXIF orientation (1 to 8) asks for, applied to `image`.
QImage upright(QImage image, int orientation);

/// The EXIF orientation of a PNG (eXIf) or a WebP (EXIF chunk), which Qt's readers leave unapplied;
/// 1 when there is none.
int pngOrWebpOrientation(QFile& file);

/// The thumbnail stored in the JPEG's EXIF block, turned upright by the photo's orientation.
QImage decodeExifThumbnail(QFile& file, const JpegProbe& probe);

}  // namespace clarvo::thumbnail
