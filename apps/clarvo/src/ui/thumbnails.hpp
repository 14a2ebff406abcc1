#pragma once
/// Row thumbnails: decoded on a few background threads at the size the row shows (JPEG decodes
/// straight to a fraction of its size), turned upright by the photo's orientation, and kept in a
/// cache bounded by memory. QML asks for `image://clarvothumb/<percent-encoded name bytes>` with a
/// sourceSize; a photo that cannot be decoded gives an empty picture, and the row keeps its icon.

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QQuickAsyncImageProvider>
#include <QString>
#include <QThreadPool>

class QQmlEngine;

namespace clarvo {

/// The thumbnail of the photo named by exactly the bytes `name` (UTF-8 on Windows), at most `edge`
/// pixels on its longer side, upright; a null image when it cannot be decoded within a bounded
/// amount of memory. Reads only what a decode at that size needs.
QImage decodeThumbnail(const QByteArray& name, int edge);
/// The image URL of a photo's thumbnail, for a row's Image.
QString thumbnailUrl(const std::string& name);

class ClvThumbnailProvider : public QQuickAsyncImageProvider {
 public:
  /// The scheme's name in image:// URLs.
  static constexpr const char* kId = "clarvothumb";
  /// `cacheBytes` bounds the decoded thumbnails kept for scrolling back.
  explicit ClvThumbnailProvider(qsizetype cacheBytes = 24 * 1024 * 1024);
  ~ClvThumbnailProvider() override;

  QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;

  /// Registers a provider with `engine`, which owns it; once per engine.
  static void install(QQmlEngine& engine);

 private:
  friend class ThumbnailJob;
  QImage cached(const QString& key);
  void store(const QString& key, const QImage& image);

  QThreadPool pool_;
  QMutex mutex_;
  QCache<QString, QImage> cache_;
};

}  // namespace clarvo
