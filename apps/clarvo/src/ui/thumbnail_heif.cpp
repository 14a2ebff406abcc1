// HEIF, HEIC and AVIF thumbnails through libheif. The picture is decoded as YCbCr 4:2:0 at 8 bits,
// the smallest form libheif hands out, and made small here while it is turned into RGB: a decode
// to interleaved RGB would hold the picture twice over.
#include <algorithm>
#include <memory>
#include <vector>

#include <QFile>

#include <libheif/heif.h>

#include "thumbnail_decoders.hpp"
#include "thumbnail_heif_load.hpp"

namespace clarvo::thumbnail {

namespace {

// A thumbnail item at least this fraction of the asked edge is sharp enough in a row.
constexpr int kThumbnailItemMinDivisor = 2;

struct ContextDeleter {
  void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleDeleter {
  void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageDeleter {
  void operator()(heif_image* i) const { heif_image_release(i); }
};
struct OptionsDeleter {
  void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};
using Context = std::unique_ptr<heif_context, ContextDeleter>;
using Handle = std::unique_ptr<heif_image_handle, HandleDeleter>;
using Image = std::unique_ptr<heif_image, ImageDeleter>;

// libheif reads through the file handle, so a name in any encoding opens as Qt opens it, and only
// the boxes and items it needs are read.
int64_t readerPosition(void* file) {
  return static_cast<QFile*>(file)->pos();
}
int readerRead(void* data, size_t size, void* file) {
  auto* f = static_cast<QFile*>(file);
  return f->read(static_cast<char*>(data), qint64(size)) == qint64(size) ? 0 : -1;
}
int readerSeek(int64_t position, void* file) {
  return static_cast<QFile*>(file)->seek(position) ? 0 : -1;
}
heif_reader_grow_status readerGrow(int64_t target, void* file) {
  return target > static_cast<QFile*>(file)->size() ? heif_reader_grow_status_size_beyond_eof
                                                    : heif_reader_grow_status_size_reached;
}
constexpr heif_reader kFileReader{1, readerPosition, readerRead, readerSeek, readerGrow};

/// What decoding the handle costs at most, measured: the decoders' own frames, the planes libheif
/// hands out and their turned and converted copies come to about 12 bytes a pixel for 4:4:4 AVIF
/// (6 for 4:2:0 HEIC, but the chroma format is not known before decoding), 16 deeper than 8 bits.
qint64 decodeCost(const heif_image_handle* handle) {
  const qint64 pixels = qint64(heif_image_handle_get_width(handle)) * heif_image_handle_get_height(handle);
  const bool deep = heif_image_handle_get_luma_bits_per_pixel(handle) > 8;
  const qint64 perPixel = (deep ? 16 : 12) + (heif_image_handle_has_alpha_channel(handle) ? 4 : 0);
  return pixels * perPixel;
}

struct Plane {
  const uint8_t* data = nullptr;
  int stride = 0;
  int width = 0;
  int height = 0;

  /// The mean over the part of the plane that the output pixel's box covers, given as fractions of
  /// the picture (numerator over `den`).
  int mean(qint64 x0, qint64 x1, qint64 y0, qint64 y1, qint64 den) const {
    const int px0 = int(x0 * width / den);
    const int px1 = std::max(px0 + 1, int(x1 * width / den));
    const int py0 = int(y0 * height / den);
    const int py1 = std::max(py0 + 1, int(y1 * height / den));
    qint64 sum = 0;
    for (int y = py0; y < std::min(py1, height); ++y) {
      const uint8_t* row = data + qint64(y) * stride;
      for (int x = px0; x < std::min(px1, width); ++x) sum += row[x];
    }
    const qint64 count = qint64(std::min(py1, height) - py0) * (std::min(px1, width) - px0);
    return count > 0 ? int(sum / count) : 0;
  }
};

Plane plane(const heif_image* image, heif_channel channel) {
  Plane p;
  p.data = heif_image_get_plane_readonly(image, channel, &p.stride);
  p.width = heif_image_get_width(image, channel);
  p.height = heif_image_get_height(image, channel);
  return p;
}

/// The picture's colours in RGB, boxed down to `out`: BT.709 or BT.601 as its colour box says,
/// full or limited range.
QImage toRgb(const heif_image* image, const heif_image_handle* handle, QSize out) {
  const Plane y = plane(image, heif_channel_Y);
  const Plane cb = plane(image, heif_channel_Cb);
  const Plane cr = plane(image, heif_channel_Cr);
  const bool alpha = heif_image_has_channel(image, heif_channel_Alpha);
  const Plane a = alpha ? plane(image, heif_channel_Alpha) : Plane{};
  if (!y.data || !cb.data || !cr.data || y.width <= 0 || y.height <= 0 || (alpha && !a.data)) return {};

  bool fullRange = true;
  bool bt709 = false;
  heif_color_profile_nclx* nclx = nullptr;
  if (heif_image_handle_get_nclx_color_profile(handle, &nclx).code == heif_error_Ok && nclx) {
    fullRange = nclx->full_range_flag != 0;
    bt709 = nclx->matrix_coefficients == heif_matrix_coefficients_ITU_R_BT_709_5;
    heif_nclx_color_profile_free(nclx);
  }
  const double kr = bt709 ? 0.2126 : 0.299;
  const double kb = bt709 ? 0.0722 : 0.114;
  const double kg = 1.0 - kr - kb;

  QImage result(out, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (result.isNull()) return {};
  const qint64 w = out.width();
  const qint64 h = out.height();
  for (int oy = 0; oy < h; ++oy) {
    auto* line = reinterpret_cast<QRgb*>(result.scanLine(oy));
    for (int ox = 0; ox < w; ++ox) {
      // Boxes as fractions w·h of the picture, so planes of any subsampling share them.
      const qint64 x0 = qint64(ox) * h, x1 = qint64(ox + 1) * h;
      const qint64 y0 = qint64(oy) * w, y1 = qint64(oy + 1) * w;
      const qint64 den = w * h;
      double Y = y.mean(x0, x1, y0, y1, den);
      double Cb = cb.mean(x0, x1, y0, y1, den) - 128.0;
      double Cr = cr.mean(x0, x1, y0, y1, den) - 128.0;
      if (!fullRange) {
        Y = (Y - 16.0) * 255.0 / 219.0;
        Cb *= 255.0 / 224.0;
        Cr *= 255.0 / 224.0;
      }
      const double r = Y + 2.0 * (1.0 - kr) * Cr;
      const double b = Y + 2.0 * (1.0 - kb) * Cb;
      const double g = (Y - kr * r - kb * b) / kg;
      const auto clamp = [](double v) { return std::clamp(int(v + 0.5), 0, 255); };
      line[ox] = qRgba(clamp(r), clamp(g), clamp(b), alpha ? a.mean(x0, x1, y0, y1, den) : 255);
    }
  }
  return alpha ? result.convertToFormat(QImage::Format_ARGB32_Premultiplied) : result;
}

QImage decodeHandle(const heif_image_handle* handle, int edge) {
  if (decodeCost(handle) > kDecodeBudget) return {};
  std::unique_ptr<heif_decoding_options, OptionsDeleter> options(heif_decoding_options_alloc());
  if (!options) return {};
  options->convert_hdr_to_8bit = 1;
  heif_image* raw = nullptr;
  if (heif_decode_image(handle, &raw, heif_colorspace_YCbCr, heif_chroma_420, options.get()).code !=
      heif_error_Ok)
    return {};
  const Image image(raw);
  const int width = heif_image_get_width(raw, heif_channel_Y);
  const int height = heif_image_get_height(raw, heif_channel_Y);
  if (width <= 0 || height <= 0) return {};
  const double factor = std::min(1.0, double(edge) / double(std::max(width, height)));
  const QSize out(std::max(1, qRound(width * factor)), std::max(1, qRound(height * factor)));
  return toRgb(raw, handle, out);
}

/// The thumbnail item that fits the edge best: the smallest at least half of it, else the largest.
Handle thumbnailItem(heif_image_handle* primary, int edge) {
  const int count = heif_image_handle_get_number_of_thumbnails(primary);
  if (count <= 0) return {};
  std::vector<heif_item_id> ids(static_cast<size_t>(count));
  const int listed = heif_image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), count);
  Handle best;
  int bestEdge = 0;
  for (int i = 0; i < listed; ++i) {
    heif_image_handle* raw = nullptr;
    if (heif_image_handle_get_thumbnail(primary, ids[size_t(i)], &raw).code != heif_error_Ok) continue;
    Handle candidate(raw);
    const int side = std::max(heif_image_handle_get_width(raw), heif_image_handle_get_height(raw));
    const bool enough = side * kThumbnailItemMinDivisor >= edge;
    const bool bestEnough = bestEdge * kThumbnailItemMinDivisor >= edge;
    if (!best || (enough && (!bestEnough || side < bestEdge)) ||
        (!enough && !bestEnough && side > bestEdge)) {
      best = std::move(candidate);
      bestEdge = side;
    }
  }
  return best;
}

}  // namespace

bool looksLikeHeif(const QByteArray& head) {
  if (head.size() < 12 || head.mid(4, 4) != "ftyp" || !heifLibraryLoads()) return false;
  const heif_filetype_result kind =
      heif_check_filetype(reinterpret_cast<const uint8_t*>(head.constData()), int(head.size()));
  return kind == heif_filetype_yes_supported || kind == heif_filetype_maybe;
}

QImage decodeHeif(QFile& file, int edge) {
  if (!heifLibraryLoads() || !file.seek(0)) return {};
  const Context context(heif_context_alloc());
  if (!context) return {};
  if (heif_context_read_from_reader(context.get(), &kFileReader, &file, nullptr).code != heif_error_Ok)
    return {};
  heif_image_handle* raw = nullptr;
  if (heif_context_get_primary_image_handle(context.get(), &raw).code != heif_error_Ok) return {};
  const Handle primary(raw);
  const Handle thumb = thumbnailItem(primary.get(), edge);
  const bool thumbEnough =
      thumb && std::max(heif_image_handle_get_width(thumb.get()), heif_image_handle_get_height(thumb.get())) *
                       kThumbnailItemMinDivisor >=
                   edge;
  if (thumb && (thumbEnough || decodeCost(primary.get()) > kDecodeBudget)) {
    QImage image = decodeHandle(thumb.get(), edge);
    if (!image.isNull()) return image;
  }
  return decodeHandle(primary.get(), edge);
}

}  // namespace clarvo::thumbnail
