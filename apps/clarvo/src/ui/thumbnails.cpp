#include "thumbnails.hpp"

#include <algorithm>
#include <atomic>
#include <memory>

#include <QFile>
#include <QImageReader>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QRunnable>

#include "di/background_start.hpp"
#include "thumbnail_decoders.hpp"

namespace clarvo {

namespace {
// A thumbnail is small: anything asked beyond this is a mistake, not a reason to decode big.
constexpr int kMaxEdge = 512;
constexpr int kDefaultEdge = 64;
// Enough of the head to tell an ISOBMFF brand list or a JPEG from anything else.
constexpr qint64 kHeadBytes = 64;
}  // namespace

namespace thumbnail {

QImage readSmall(QIODevice* device, int edge, bool autoTransform) {
  QImageReader reader(device);
  reader.setAutoTransform(autoTransform);
  // The file says what it is; the name's extension may lie.
  reader.setDecideFormatFromContent(true);
  // Beyond what the size check below lets through: a header that lies about its size.
  reader.setAllocationLimit(int(kDecodeBudget / (1024 * 1024)));
  const QSize full = reader.size();
  if (!full.isValid() || full.isEmpty()) return {};
  // Only the JPEG reader decodes straight to a fraction of the size (libjpeg's DCT scaling); the
  // others decode whole and scale after, so the whole picture must fit in the budget.
  const bool scalesWhileDecoding = reader.format() == "jpeg";
  const qint64 wholeBytes = qint64(full.width()) * full.height() * 4 + device->size();
  if (!scalesWhileDecoding && wholeBytes > kDecodeBudget) return {};
  // Scaled in stored orientation, before turning; both sides shrink by the same factor.
  const double factor = std::min(1.0, double(edge) / double(std::max(full.width(), full.height())));
  reader.setScaledSize(
      QSize(std::max(1, qRound(full.width() * factor)), std::max(1, qRound(full.height() * factor))));
  return reader.read();
}

}  // namespace thumbnail

namespace {

QImage decodeOpened(QFile& file, int edge) {
  edge = std::clamp(edge, 1, kMaxEdge);
  const QByteArray head = file.peek(kHeadBytes);
  QImage image;
  if (thumbnail::looksLikeHeif(head)) {
    image = thumbnail::decodeHeif(file, edge);
  } else if (const auto probe =
                 head.startsWith("\xFF\xD8") ? thumbnail::probeJpeg(file) : thumbnail::JpegProbe{};
             probe.heldBytes > thumbnail::kDecodeBudget) {
    image = thumbnail::decodeExifThumbnail(file, probe);
  } else if (file.seek(0)) {
    // Qt turns a JPEG by its EXIF orientation; a PNG's or a WebP's is applied here.
    const bool pngOrWebp = head.startsWith("\x89PNG") || thumbnail::looksLikeWebp(head);
    image = thumbnail::readSmall(&file, edge, !pngOrWebp);
    // Qt's WebP reader decodes whole: a large still picture is scaled by libwebp instead.
    if (image.isNull() && thumbnail::looksLikeWebp(head)) image = thumbnail::decodeWebpScaled(file, edge);
    if (!image.isNull() && pngOrWebp)
      image = thumbnail::upright(std::move(image), thumbnail::pngOrWebpOrientation(file));
  }
  if (image.isNull()) return {};
  // Formats without scaled decoding arrive whole.
  if (std::max(image.width(), image.height()) > edge)
    image = image.scaled(edge, edge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                       : QImage::Format_RGB32);
}

}  // namespace

QImage decodeThumbnail(const QByteArray& name, int edge) {
  QFile file;
  return thumbnail::openExactly(name, file) ? decodeOpened(file, edge) : QImage();
}

QString thumbnailUrl(const std::string& name) {
  return QStringLiteral("image://") + QLatin1String(ClvThumbnailProvider::kId) + QLatin1Char('/') +
         QString::fromLatin1(QByteArray::fromStdString(name).toPercentEncoding());
}

class ThumbnailResponse : public QQuickImageResponse {
 public:
  QQuickTextureFactory* textureFactory() const override {
    return image_.isNull() ? nullptr : QQuickTextureFactory::textureFactoryForImage(image_);
  }
  void cancel() override { cancelled_->store(true); }

  /// From the decoding thread: the answer is announced on the response's own thread, after whoever
  /// asked for it has had the chance to connect.
  /// A photo that cannot be decoded is an expected case, not an error: it gets no picture (the
  /// row keeps its icon) and Qt Quick prints no warning about it.
  void finish(QImage image) {
    image_ = std::move(image);
    QMetaObject::invokeMethod(this, &QQuickImageResponse::finished, Qt::QueuedConnection);
  }
  std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);

 private:
  QImage image_;
};

class ThumbnailJob : public QRunnable {
 public:
  ThumbnailJob(ClvThumbnailProvider* provider, ThumbnailResponse* response, QByteArray name, int edge)
      : provider_(provider),
        response_(response),
        cancelled_(response->cancelled_),
        name_(std::move(name)),
        edge_(edge) {}

  void run() override {
    // A row scrolled past before its turn: nothing to decode. The response then still finishes.
    QImage image;
    background::enter();
    QFile file;
    if (!cancelled_->load() && thumbnail::openExactly(name_, file)) {
      // The file's time is part of the key: a photo rewritten in place is decoded again.
      const QString key =
          QString::number(edge_) + QLatin1Char('|') +
          QString::number(file.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch()) +
          QLatin1Char('|') + QString::number(file.size()) + QLatin1Char('|') +
          QString::fromLatin1(name_.toPercentEncoding());
      image = provider_->cached(key);
      if (image.isNull()) {
        image = decodeOpened(file, edge_);
        if (!image.isNull()) provider_->store(key, image);
      }
    }
    response_->finish(std::move(image));
  }

 private:
  ClvThumbnailProvider* provider_;
  ThumbnailResponse* response_;
  std::shared_ptr<std::atomic<bool>> cancelled_;
  QByteArray name_;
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
  // The name's bytes, percent-encoded by the row (QML may hand some of them back decoded).
  QByteArray name = QByteArray::fromPercentEncoding(id.toUtf8());
  int edge = std::max(requestedSize.width(), requestedSize.height());
  if (edge <= 0) edge = kDefaultEdge;
  // Rows scrolled past cancel their responses; their jobs then finish at once.
  pool_.start(new ThumbnailJob(this, response, std::move(name), edge));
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

namespace {

QLoggingCategory::CategoryFilter previousFilter = nullptr;

// A damaged photo is an expected case here: its row keeps the icon, and Qt's image readers say
// nothing about it on standard error.
void quietImageReaders(QLoggingCategory* category) {
  if (previousFilter) previousFilter(category);
  if (qstrncmp(category->categoryName(), "qt.gui.imageio", 14) == 0) {
    category->setEnabled(QtWarningMsg, false);
    category->setEnabled(QtInfoMsg, false);
    category->setEnabled(QtDebugMsg, false);
  }
}

}  // namespace

void ClvThumbnailProvider::install(QQmlEngine& engine) {
  static const bool quiet = [] {
    previousFilter = QLoggingCategory::installFilter(quietImageReaders);
    return true;
  }();
  (void)quiet;
  if (!engine.imageProvider(QString::fromLatin1(kId)))
    engine.addImageProvider(QString::fromLatin1(kId), new ClvThumbnailProvider);
}

}  // namespace clarvo
