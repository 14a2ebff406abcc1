#pragma once
/// Row thumbnails: decoded on a few background threads at the size the row shows (JPEG decodes
/// straight to a fraction of its size), turned upright by the photo's orientation, and kept in a
/// cache bounded by memory. QML asks for `image://clarvothumb/<percent-encoded path>` with a
/// sourceSize; a photo that cannot be decoded gives an error, and the row keeps its icon.

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QQuickAsyncImageProvider>
#include <QString>
#include <QThreadPool>

class QQmlEngine;

namespace clarvo {

/// The thumbnail of the photo at `path`, at most `edge` pixels on its longer side, upright; a null
/// image when it cannot be decoded. Reads only what a decode at that size needs.
QImage decodeThumbnail(const QString& path, int edge);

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
