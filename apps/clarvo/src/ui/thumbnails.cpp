#include "thumbnails.hpp"

#include <algorithm>
#include <atomic>
#include <memory>

#include <QFileInfo>
#include <QImageReader>
#include <QQmlEngine>
#include <QRunnable>
#include <QUrl>

#include "di/background_start.hpp"

namespace clarvo {

namespace {
// A thumbnail is small: anything asked beyond this is a mistake, not a reason to decode big.
constexpr int kMaxEdge = 512;
constexpr int kDefaultEdge = 64;
}  // namespace

QImage decodeThumbnail(const QString& path, int edge) {
  edge = std::clamp(edge, 1, kMaxEdge);
  QImageReader reader(path);
  reader.setAutoTransform(true);
  // The file says what it is; the name's extension may lie.
  reader.setDecideFormatFromContent(true);
  const QSize full = reader.size();
  if (full.isValid() && !full.isEmpty()) {
    // Scaled in stored orientation, before turning; both sides shrink by the same factor.
    const double factor = std::min(1.0, double(edge) / double(std::max(full.width(), full.height())));
    reader.setScaledSize(
        QSize(std::max(1, qRound(full.width() * factor)), std::max(1, qRound(full.height() * factor))));
  }
  QImage image = reader.read();
  if (image.isNull()) return {};
  // Formats without scaled decoding arrive whole.
  if (std::max(image.width(), image.height()) > edge)
    image = image.scaled(edge, edge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                       : QImage::Format_RGB32);
}

class ThumbnailResponse : public QQuickImageResponse {
 public:
  QQuickTextureFactory* textureFactory() const override {
    return QQuickTextureFactory::textureFactoryForImage(image_);
  }
  QString errorString() const override { return error_; }
  void cancel() override { cancelled_->store(true); }

  /// From the decoding thread: the answer is announced on the response's own thread, after whoever
  /// asked for it has had the chance to connect.
  void finish(QImage image) {
    image_ = std::move(image);
    if (image_.isNull()) error_ = QStringLiteral("cannot decode");
    QMetaObject::invokeMethod(this, &QQuickImageResponse::finished, Qt::QueuedConnection);
  }
  std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);

 private:
  QImage image_;
  QString error_;
};

class ThumbnailJob : public QRunnable {
 public:
  ThumbnailJob(ClvThumbnailProvider* provider, ThumbnailResponse* response, QString path, int edge)
      : provider_(provider),
        response_(response),
        cancelled_(response->cancelled_),
        path_(std::move(path)),
        edge_(edge) {}

  void run() override {
    // A row scrolled past before its turn: nothing to decode. The response then still finishes.
    QImage image;
    background::enter();
    if (!cancelled_->load()) {
      const QFileInfo info(path_);
      // The file's time is part of the key: a photo rewritten in place is decoded again.
      const QString key = QString::number(edge_) + QLatin1Char('|') +
                          QString::number(info.lastModified().toMSecsSinceEpoch()) + QLatin1Char('|') +
                          QString::number(info.size()) + QLatin1Char('|') + path_;
      image = provider_->cached(key);
      if (image.isNull() && info.isFile()) {
        image = decodeThumbnail(path_, edge_);
        if (!image.isNull()) provider_->store(key, image);
      }
    }
    response_->finish(std::move(image));
  }

 private:
  ClvThumbnailProvider* provider_;
  ThumbnailResponse* response_;
  std::shared_ptr<std::atomic<bool>> cancelled_;
  QString path_;
  int edge_;
};

ClvThumbnailProvider::ClvThumbnailProvider(qsizetype cacheBytes)
    : cache_(std::max<qsizetype>(1, cacheBytes / 1024)) {
  // Decoding competes with the UI for the CPU; two threads keep a scrolled list filling steadily.
  pool_.setMaxThreadCount(2);
  background::lowerPriority(pool_);
}

ClvThumbnailProvider::~ClvThumbnailProvider() {
  pool_.clear();
  pool_.waitForDone();
}

QQuickImageResponse* ClvThumbnailProvider::requestImageResponse(const QString& id,
                                                                const QSize& requestedSize) {
  auto* response = new ThumbnailResponse;
  const QString path = QUrl::fromPercentEncoding(id.toUtf8());
  int edge = std::max(requestedSize.width(), requestedSize.height());
  if (edge <= 0) edge = kDefaultEdge;
  // Rows scrolled past cancel their responses; their jobs then finish at once.
  pool_.start(new ThumbnailJob(this, response, path, edge));
  return response;
}

QImage ClvThumbnailProvider::cached(const QString& key) {
  QMutexLocker lock(&mutex_);
  const QImage* image = cache_.object(key);
  return image ? *image : QImage();
}

void ClvThumbnailProvider::store(const QString& key, const QImage& image) {
  QMutexLocker lock(&mutex_);
  cache_.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
}

void ClvThumbnailProvider::install(QQmlEngine& engine) {
  if (!engine.imageProvider(QString::fromLatin1(kId)))
    engine.addImageProvider(QString::fromLatin1(kId), new ClvThumbnailProvider);
}

}  // namespace clarvo
