// Row thumbnails: decoded small, upright by the photo's orientation, nothing for what cannot be
// decoded; and served through the image provider off the UI thread.
#include "thumbnails.hpp"

#include <gtest/gtest.h>
#include <cstdio>
#include <fstream>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace clarvo {
namespace {

/// A JPEG of `width` × `height`, red on its left half and blue on its right, with an EXIF block
/// giving `orientation`.
QByteArray jpegWithOrientation(int width, int height, int orientation) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, x < width / 2 ? qRgb(220, 0, 0) : qRgb(0, 0, 220));
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", 95);
  // APP1 "Exif", big-endian TIFF, IFD0 with one SHORT entry: Orientation.
  const QByteArray tiff = QByteArray("MM\x00\x2A\x00\x00\x00\x08", 8) + QByteArray("\x00\x01", 2) +
                          QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01", 8) + QByteArray(1, '\0') +
                          QByteArray(1, static_cast<char>(orientation)) + QByteArray(2, '\0') +
                          QByteArray(4, '\0');
  const QByteArray payload = QByteArray("Exif\x00\x00", 6) + tiff;
  const int length = payload.size() + 2;
  QByteArray segment("\xFF\xE1", 2);
  segment.append(static_cast<char>(length >> 8)).append(static_cast<char>(length & 0xFF)).append(payload);
  return jpeg.left(2) + segment + jpeg.mid(2);
}

/// A JPEG header as a camera writes it for a progressive photo of `width` × `height`: an EXIF block
/// with `orientation` and `thumbnail` as its embedded thumbnail, then the frame header, and no
/// picture data at all.
QByteArray progressiveHeaderWithThumbnail(int width, int height, int orientation,
                                          const QByteArray& thumbnail) {
  const auto be16 = [](int v) { return QByteArray(1, char(v >> 8)) + QByteArray(1, char(v & 0xFF)); };
  const auto be32 = [&](int v) { return be16(v >> 16) + be16(v & 0xFFFF); };
  const auto entry = [&](int tag, int type, int count, QByteArray value) {
    return be16(tag) + be16(type) + be32(count) + value.leftJustified(4, '\0');
  };
  // IFD0 at 8 (one entry, 18 bytes), IFD1 at 26 (two entries, 30 bytes), the thumbnail at 56.
  QByteArray tiff = QByteArray("MM\x00\x2A", 4) + be32(8);
  tiff += be16(1) + entry(0x0112, 3, 1, be16(orientation)) + be32(26);
  tiff += be16(2) + entry(0x0201, 4, 1, be32(56)) + entry(0x0202, 4, 1, be32(thumbnail.size())) + be32(0);
  tiff += thumbnail;
  const QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
  // SOF2, 8-bit, three components sampled 4:2:0.
  const QByteArray sof = QByteArray(1, 8) + be16(height) + be16(width) + QByteArray(1, 3) +
                         QByteArray("\x01\x22\x00\x02\x11\x01\x03\x11\x01", 9);
  return QByteArray("\xFF\xD8\xFF\xE1", 4) + be16(app1.size() + 2) + app1 + QByteArray("\xFF\xC2", 2) +
         be16(sof.size() + 2) + sof + QByteArray("\xFF\xD9", 2);
}

QByteArray plainJpeg(const QImage& image) {
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", 95);
  return jpeg;
}

/// 80 × 40, red on its left half and blue on its right.
QImage redBlue() {
  QImage image(80, 40, QImage::Format_RGB32);
  image.fill(qRgb(0, 0, 220));
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) image.setPixel(x, y, qRgb(220, 0, 0));
  return image;
}

class Thumbnails : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString write(const QString& name, const QByteArray& bytes) {
    QFile f(dir_.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
  }
  QTemporaryDir dir_;
};

QImage thumb(const QString& path, int edge) {
  return decodeThumbnail(QFile::encodeName(path), edge);
}

bool reddish(QRgb c) {
  return qRed(c) > 150 && qBlue(c) < 100;
}
bool bluish(QRgb c) {
  return qBlue(c) > 150 && qRed(c) < 100;
}

TEST_F(Thumbnails, SmallAndUprightByTheOrientation) {
  // Stored 80 × 40; orientation 6 shows it turned a quarter clockwise: 40 wide, 80 high, the stored
  // left half on top.
  const QImage turned = thumb(write("turned.jpg", jpegWithOrientation(80, 40, 6)), 20);
  ASSERT_FALSE(turned.isNull());
  EXPECT_EQ(turned.size(), QSize(10, 20));
  EXPECT_TRUE(reddish(turned.pixel(5, 2)));
  EXPECT_TRUE(bluish(turned.pixel(5, 17)));

  const QImage plain = thumb(write("plain.jpg", jpegWithOrientation(80, 40, 1)), 20);
  EXPECT_EQ(plain.size(), QSize(20, 10));
  EXPECT_TRUE(reddish(plain.pixel(2, 5)));

  // A PNG has no scaled decoding; it is scaled after. A small photo is not enlarged.
  QImage wide(300, 100, QImage::Format_ARGB32);
  wide.fill(Qt::green);
  ASSERT_TRUE(wide.save(dir_.filePath("wide.png")));
  EXPECT_EQ(thumb(dir_.filePath("wide.png"), 60).size(), QSize(60, 20));
  EXPECT_EQ(thumb(dir_.filePath("wide.png"), 1000).size(), QSize(300, 100));
}

TEST_F(Thumbnails, AProgressivePhotoTooLargeToHoldShowsItsExifThumbnailUpright) {
  // 8000 × 6000 progressive would hold 144 MB of coefficients; its 80 × 40 thumbnail is used
  // instead, turned a quarter clockwise by orientation 6.
  const QImage turned =
      thumb(write("big.jpg", progressiveHeaderWithThumbnail(8000, 6000, 6, plainJpeg(redBlue()))), 20);
  ASSERT_FALSE(turned.isNull());
  EXPECT_EQ(turned.size(), QSize(10, 20));
  EXPECT_TRUE(reddish(turned.pixel(5, 2)));
  EXPECT_TRUE(bluish(turned.pixel(5, 17)));
  // Without a thumbnail there is nothing small enough to show.
  EXPECT_TRUE(thumb(write("bare.jpg", progressiveHeaderWithThumbnail(8000, 6000, 1, {})), 20).isNull());
}

/// HEIC, AVIF and WebP made by Debian's encoders from the red and blue picture, each with what the
/// case needs: a thumbnail item, a rotation property.
TEST_F(Thumbnails, NewerFormatsDecodeSmallAndUpright) {
  const QString source = dir_.filePath("source.png");
  ASSERT_TRUE(redBlue().save(source));
  // Ten megapixels: more than Qt's WebP reader may decode within the budget.
  const QString large = dir_.filePath("large.png");
  ASSERT_TRUE(redBlue().scaled(4600, 2300).save(large));
  struct Case {
    const char* name;
    QStringList command;  // the output's name is appended
    QSize size;           // at edge 20; turned when higher than wide
  };
  const Case cases[] = {
      {"thumb.heic", {"heif-enc", "-q", "90", "-t", "32", source, "-o"}, {20, 10}},
      {"plain.heic", {"heif-enc", "-q", "90", source, "-o"}, {20, 10}},
      // A quarter turn anticlockwise: the left half ends at the bottom.
      {"turned.avif", {"avifenc", "--irot", "1", source}, {10, 20}},
      {"plain.avif", {"avifenc", source}, {20, 10}},
      {"plain.webp", {"cwebp", "-quiet", source, "-o"}, {20, 10}},
      {"large.webp", {"cwebp", "-quiet", "-m", "0", large, "-o"}, {20, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList args = c.command;
    const QString program = args.takeFirst();
    const QString out = dir_.filePath(c.name);
    QProcess encoder;
    encoder.setStandardOutputFile(QProcess::nullDevice());
    encoder.setStandardErrorFile(QProcess::nullDevice());
    encoder.start(program, args << out);
    ASSERT_TRUE(encoder.waitForFinished(60000));
    ASSERT_EQ(encoder.exitCode(), 0);
    const QImage image = thumb(out, 20);
    ASSERT_EQ(image.size(), c.size);
    if (c.size.width() > c.size.height()) {
      EXPECT_TRUE(reddish(image.pixel(2, 5)));
      EXPECT_TRUE(bluish(image.pixel(17, 5)));
    } else {
      EXPECT_TRUE(bluish(image.pixel(5, 2)));
      EXPECT_TRUE(reddish(image.pixel(5, 17)));
    }
    // Cut short, the same file gives nothing, and no crash.
    QFile whole(out);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    EXPECT_TRUE(thumb(write(QStringLiteral("cut-") + c.name, whole.read(whole.size() / 2)), 20).isNull());
  }
}

TEST_F(Thumbnails, APngOrWebpIsTurnedByItsExifOrientationAsAJpegIs) {
  // Qt's PNG and WebP readers leave the EXIF orientation unapplied; the row shows them upright.
  const QString png = dir_.filePath("turned.png");
  ASSERT_TRUE(redBlue().save(png));
  const QString webp = dir_.filePath("turned.webp");
  QProcess encoder;
  encoder.start("cwebp", {"-quiet", "-lossless", png, "-o", webp});
  ASSERT_TRUE(encoder.waitForFinished(60000));
  ASSERT_EQ(encoder.exitCode(), 0);
  QProcess exiftool;
  exiftool.start("exiftool", {"-q", "-q", "-overwrite_original", "-Orientation#=6", png, webp});
  ASSERT_TRUE(exiftool.waitForFinished(60000));
  ASSERT_EQ(exiftool.exitCode(), 0);
  for (const QString& path : {png, webp}) {
    SCOPED_TRACE(path.toStdString());
    const QImage turned = thumb(path, 20);
    ASSERT_EQ(turned.size(), QSize(10, 20));
    EXPECT_TRUE(reddish(turned.pixel(5, 2)));
    EXPECT_TRUE(bluish(turned.pixel(5, 17)));
  }
}

TEST_F(Thumbnails, WhatCannotBeDecodedGivesNothing) {
  const QByteArray whole = jpegWithOrientation(64, 64, 1);
  for (const auto& [name, bytes] : std::vector<std::pair<QString, QByteArray>>{
           {"text.jpg", "not a photo"}, {"empty.png", {}}, {"cut.jpg", whole.left(40)}}) {
    EXPECT_TRUE(thumb(write(name, bytes), 32).isNull()) << name.toStdString();
  }
  EXPECT_TRUE(thumb(dir_.filePath("gone.jpg"), 32).isNull());
}

QStringList* capturedWarnings = nullptr;
void captureWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (capturedWarnings && type != QtDebugMsg && type != QtInfoMsg) capturedWarnings->append(message);
}

TEST_F(Thumbnails, AnImageAsksTheProviderOffTheUiThreadAndAnUndecodablePhotoIsQuiet) {
  QQmlEngine engine;
  ClvThumbnailProvider::install(engine);
  QQmlComponent component(&engine);
  component.setData("import QtQuick\nImage { asynchronous: true; cache: false; sourceSize: Qt.size(20, 20) }",
                    QUrl());
  const QString photo = write("a b%.jpg", jpegWithOrientation(80, 40, 6));
  QStringList warnings;
  capturedWarnings = &warnings;
  const QtMessageHandler previous = qInstallMessageHandler(captureWarning);
  // A name that is not UTF-8 (Latin-1 "café") reaches the file by its bytes.
  const std::string latin1 = QFile::encodeName(dir_.path()).toStdString() + "/caf\xE9.jpg";
  {
    QFile source(photo);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    std::ofstream(latin1, std::ios::binary) << source.readAll().toStdString();
  }
  struct Case {
    std::string name;
    QSize size;  // 0 × 0 for what cannot be decoded
  };
  const auto name = [](const QString& path) { return QFile::encodeName(path).toStdString(); };
  for (const Case& c : {Case{name(photo), {10, 20}}, Case{latin1, {10, 20}},
                        Case{name(write("text.jpg", "not a photo")), {0, 0}},
                        Case{name(write("cut.jpg", jpegWithOrientation(64, 64, 1).left(300))), {0, 0}},
                        Case{name(dir_.filePath("gone.jpg")), {0, 0}}}) {
    std::unique_ptr<QObject> image(component.create());
    ASSERT_TRUE(image) << component.errorString().toStdString();
    image->setProperty("source", QUrl(thumbnailUrl(c.name)));
    // Image.Ready is 1, Image.Error 3.
    const auto status = [&] { return image->property("status").toInt(); };
    QTRY_VERIFY_WITH_TIMEOUT(status() == 1 || status() == 3, 10000);
    EXPECT_EQ(status(), 1) << c.name;
    EXPECT_EQ(QSize(image->property("implicitWidth").toInt(), image->property("implicitHeight").toInt()),
              c.size);
  }
  qInstallMessageHandler(previous);
  capturedWarnings = nullptr;
  std::remove(latin1.c_str());  // Qt cannot name it to remove it with the folder
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

}  // namespace
}  // namespace clarvo
