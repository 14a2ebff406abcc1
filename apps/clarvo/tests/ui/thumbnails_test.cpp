// Row thumbnails: decoded small, upright by the photo's orientation, nothing for what cannot be
// decoded; and served through the image provider off the UI thread.
#include "thumbnails.hpp"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QQuickImageResponse>
#include <QQuickTextureFactory>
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

bool reddish(QRgb c) {
  return qRed(c) > 150 && qBlue(c) < 100;
}
bool bluish(QRgb c) {
  return qBlue(c) > 150 && qRed(c) < 100;
}

TEST_F(Thumbnails, SmallAndUprightByTheOrientation) {
  // Stored 80 × 40; orientation 6 shows it turned a quarter clockwise: 40 wide, 80 high, the stored
  // left half on top.
  const QImage turned = decodeThumbnail(write("turned.jpg", jpegWithOrientation(80, 40, 6)), 20);
  ASSERT_FALSE(turned.isNull());
  EXPECT_EQ(turned.size(), QSize(10, 20));
  EXPECT_TRUE(reddish(turned.pixel(5, 2)));
  EXPECT_TRUE(bluish(turned.pixel(5, 17)));

  const QImage plain = decodeThumbnail(write("plain.jpg", jpegWithOrientation(80, 40, 1)), 20);
  EXPECT_EQ(plain.size(), QSize(20, 10));
  EXPECT_TRUE(reddish(plain.pixel(2, 5)));

  // A PNG has no scaled decoding; it is scaled after. A small photo is not enlarged.
  QImage wide(300, 100, QImage::Format_ARGB32);
  wide.fill(Qt::green);
  ASSERT_TRUE(wide.save(dir_.filePath("wide.png")));
  EXPECT_EQ(decodeThumbnail(dir_.filePath("wide.png"), 60).size(), QSize(60, 20));
  EXPECT_EQ(decodeThumbnail(dir_.filePath("wide.png"), 1000).size(), QSize(300, 100));
}

TEST_F(Thumbnails, WhatCannotBeDecodedGivesNothing) {
  const QByteArray whole = jpegWithOrientation(64, 64, 1);
  for (const auto& [name, bytes] : std::vector<std::pair<QString, QByteArray>>{
           {"text.jpg", "not a photo"}, {"empty.png", {}}, {"cut.jpg", whole.left(40)}}) {
    EXPECT_TRUE(decodeThumbnail(write(name, bytes), 32).isNull()) << name.toStdString();
  }
  EXPECT_TRUE(decodeThumbnail(dir_.filePath("gone.jpg"), 32).isNull());
}

TEST_F(Thumbnails, TheProviderAnswersOffTheUiThreadAndSaysWhenItCannot) {
  ClvThumbnailProvider provider;
  const QString photo = write("a b%.jpg", jpegWithOrientation(80, 40, 6));
  // The path as QML's encodeURIComponent sends it.
  const QString id = QString::fromUtf8(QUrl::toPercentEncoding(photo));
  for (const auto& [request, ok] : std::vector<std::pair<QString, bool>>{{id, true}, {id + "x", false}}) {
    std::unique_ptr<QQuickImageResponse> response(provider.requestImageResponse(request, QSize(20, 20)));
    QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
    ASSERT_TRUE(finished.count() == 1 || finished.wait(10000));
    EXPECT_EQ(response->errorString().isEmpty(), ok) << request.toStdString();
    if (ok) {
      std::unique_ptr<QQuickTextureFactory> texture(response->textureFactory());
      ASSERT_TRUE(texture);
      EXPECT_EQ(texture->textureSize(), QSize(10, 20));
    }
  }
}

}  // namespace
}  // namespace clarvo
