/*
 * Decides a photo's container from its first bytes and, separately, whether a file name looks like
 * a photo's. The probe overload reads the head through a source and passes it to the overload that
 * decides, which tries the JPEG, PNG and WebP signatures, then the image brands of an ftyp box,
 * then the movie test. The order matters, since one ftyp box can name several kinds. Nothing is
 * kept between calls, and the extension test plays no part in detection.
 */
#include "photo_format.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "movie.hpp"

namespace clarvo {
namespace {

// FF D8: the walk checks the rest.
constexpr std::int64_t kMinJpegSize = 2;
// A whole signature's worth; the walk checks all of it.
constexpr std::int64_t kMinPngSize = 8;
// "RIFF", its size and the form type.
constexpr std::int64_t kRiffHeaderSize = 12;
// An ftyp box's size, type, major brand and minor version.
constexpr std::size_t kFtypHeadSize = 16;
constexpr std::size_t kBrandSize = 4;

// Keep these in lower case: hasPhotoExtension lowers the file name's letters but not these.
constexpr std::string_view kPhotoExtensions[] = {".jpg", ".jpeg", ".png", ".webp", ".heic", ".heif",
                                                 ".hif", ".avif", ".mp4", ".m4v",  ".mov",  ".3gp"};
constexpr std::string_view kAvifBrands[] = {"avif", "avis"};
constexpr std::string_view kHeifBrands[] = {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"};

std::string_view asText(ByteSpan bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool isOneOf(std::string_view brand, std::span<const std::string_view> brands) {
  return std::ranges::find(brands, brand) != brands.end();
}

/// HEIC or AVIF by the ftyp box's brands: the major brand first, then the compatible ones (an
/// AVIF often names mif1 as its major brand).
PhotoFormat isobmffFormat(ByteSpan head) {
  // Sixteen bytes must be there before the size, type and major brand below are read.
  if (head.size() < kFtypHeadSize || asText(head.subspan(4, 4)) != "ftyp") return PhotoFormat::other;
  // The size is big-endian. Each byte is widened before the shift, so a top byte of 0x80 or more
  // does not run into an int's sign bit.
  const std::size_t boxSize = static_cast<std::size_t>(head[0]) << 24 |
                              static_cast<std::size_t>(head[1]) << 16 |
                              static_cast<std::size_t>(head[2]) << 8 | static_cast<std::size_t>(head[3]);
  // This also turns away the special sizes 0 and 1, and keeps `end` at 16 or more, so that `end -
  // at` below cannot wrap.
  if (boxSize < kFtypHeadSize) return PhotoFormat::other;
  // The box may run past the probe; brands beyond the head are not looked at.
  const std::size_t end = std::min(boxSize, head.size());
  const std::string_view major = asText(head.subspan(8, kBrandSize));
  if (isOneOf(major, kAvifBrands)) return PhotoFormat::avif;
  bool heif = isOneOf(major, kHeifBrands);
  // A box of 24 bytes has compatible brands at 16 and 20. A HEIF brand is merely remembered,
  // because an AVIF brand further on still wins: major mif1 followed by avif gives avif.
  for (std::size_t at = kFtypHeadSize; kBrandSize <= end - at; at += kBrandSize) {
    const std::string_view brand = asText(head.subspan(at, kBrandSize));
    if (isOneOf(brand, kAvifBrands)) return PhotoFormat::avif;
    heif = heif || isOneOf(brand, kHeifBrands);
  }
  return heif ? PhotoFormat::heic : PhotoFormat::other;
}

}  // namespace

std::string_view photoFormatName(PhotoFormat format) {
  switch (format) {
    case PhotoFormat::other:
      return {};
    case PhotoFormat::jpeg:
      return "jpeg";
    case PhotoFormat::png:
      return "png";
    case PhotoFormat::webp:
      return "webp";
    case PhotoFormat::heic:
      return "heic";
    case PhotoFormat::avif:
      return "avif";
    case PhotoFormat::mp4:
      return "mp4";
    case PhotoFormat::mov:
      return "mov";
  }
  // Reached only by a value that is none of the enumerators.
  return {};
}

PhotoFormat detectPhotoFormat(ByteSpan head, std::int64_t totalSize) {
  if (totalSize >= kMinJpegSize && head.size() >= 2 && head[0] == 0xFF && head[1] == 0xD8)
    return PhotoFormat::jpeg;
  if (totalSize >= kMinPngSize && head.size() >= 2 && head[0] == 0x89 && head[1] == 0x50)
    return PhotoFormat::png;
  if (totalSize >= kRiffHeaderSize && std::ssize(head) >= kRiffHeaderSize &&
      asText(head.first(4)) == "RIFF" && asText(head.subspan(8, 4)) == "WEBP")
    return PhotoFormat::webp;
  if (const PhotoFormat image = isobmffFormat(head); image != PhotoFormat::other) return image;
  // A HEIF brand wins: a HEIC may also name a movie brand.
  if (const auto movie = movieFlavourOf(head))
    return *movie == MovieFlavour::quickTime ? PhotoFormat::mov : PhotoFormat::mp4;
  return PhotoFormat::other;
}

// An absent result means the read failed; a file that was read but not recognised gives `other`.
std::optional<PhotoFormat> detectPhotoFormat(ByteSource& source) {
  const auto head = source.viewUpTo(0, kFormatProbeBytes);
  if (!head) return std::nullopt;
  return detectPhotoFormat(*head, source.size());
}

bool isWalkableFormat(PhotoFormat format) {
  return format != PhotoFormat::other;
}

bool isMovieFormat(PhotoFormat format) {
  return format == PhotoFormat::mp4 || format == PhotoFormat::mov;
}

bool hasPhotoExtension(std::string_view fileName) {
  return std::ranges::any_of(kPhotoExtensions, [&](std::string_view extension) {
    // Without this the subtraction below would wrap for a name shorter than the extension.
    if (extension.size() > fileName.size()) return false;
    const std::string_view tail = fileName.substr(fileName.size() - extension.size());
    // The cast is needed because tolower is undefined for negative values, which the bytes of a
    // UTF-8 name can be where char is signed.
    return std::equal(tail.begin(), tail.end(), extension.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
  });
}

}  // namespace clarvo
