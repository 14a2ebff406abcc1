#include "analyzer.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "analyzer_detail.hpp"
#include "exif_reader.hpp"
#include "file_ops.hpp"
#include "heif.hpp"
#include "heif_items.hpp"
#include "movie.hpp"
#include "movie_items.hpp"
#include "photo_format.hpp"
#include "png.hpp"
#include "webp.hpp"

namespace clarvo {

const PhotoMetadata unsupportedMetadata = [] {
  PhotoMetadata m;
  m.unsupported = true;
  return m;
}();

namespace {

constexpr std::string_view kExifHead = "Exif";
constexpr std::string_view kIptcHead = "Photoshop 3.0";
// The XMP namespace URI up to the slash after "xap", without its version part.
constexpr std::string_view kXmpNamespacePrefix = "http://ns.adobe.com/xap/";
static_assert(kXmpNamespacePrefix.size() == 24);
// What libexif expects in front of the TIFF data.
constexpr std::array<std::uint8_t, 6> kExifPayloadStart = {'E', 'x', 'i', 'f', 0, 0};
constexpr int kApp1 = 0xE1;
constexpr int kApp13 = 0xED;
constexpr int kCom = 0xFE;
// Marker, length field, precision, height and width: the bytes a frame header must have.
constexpr std::int64_t kMinFrameHeaderLength = 9;
// Length field, type and IHDR's width and height, plus the CRC-carrying remainder of a full chunk.
constexpr std::int64_t kMinIhdrLength = 25;
constexpr std::int64_t kIhdrDimensionsOffset = 8;
// A PNG chunk's length and type in front of its data, and those with the CRC around it.
constexpr std::int64_t kPngChunkHead = 8;
constexpr std::int64_t kPngChunkFraming = 12;
// A WebP chunk's type and size in front of its payload.
constexpr std::int64_t kRiffChunkHead = 8;
// EXIF read for the flags at most: a JPEG's block is below 64 KiB, and a larger one is a maker's
// blob more than a camera's name.
constexpr std::int64_t kMaxExifBlock = 1 << 20;
constexpr std::string_view kGpsPrefix = "GPS";
constexpr std::string_view kGpsVersionKey = "GPS GPSVersionID";

/// Every SOFn; DHT (C4), JPG (C8) and DAC (CC) share the range but are not frame headers.
bool isFrameHeader(int m) {
  return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

std::int64_t bigEndian(ByteSpan bytes) {
  std::int64_t v = 0;
  for (const std::uint8_t b : bytes) v = (v << 8) | b;
  return v;
}

/// Unicode White_Space: what a camera pads a name with is not always ASCII.
bool isUnicodeSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

/// The code point starting at s[i] of valid UTF-8, and its length in bytes.
std::pair<char32_t, std::size_t> codePointAt(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  const std::size_t len = b0 < 0x80 ? 1 : b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
  char32_t c = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
  for (std::size_t k = 1; k < len && i + k < s.size(); ++k)
    c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return {c, len};
}

/// Trims Unicode white space at both ends of valid UTF-8 text.
std::string trimmed(std::string_view s) {
  std::size_t first = 0;
  while (first < s.size()) {
    const auto [c, len] = codePointAt(s, first);
    if (!isUnicodeSpace(c)) break;
    first += len;
  }
  std::size_t end = s.size();
  while (end > first) {
    std::size_t start = end - 1;
    while (start > first && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    if (!isUnicodeSpace(codePointAt(s, start).first)) break;
    end = start;
  }
  return std::string(s.substr(first, end - first));
}

std::optional<std::string> trimmedTag(const detail::ExifTags& tags, std::string_view key) {
  const auto it = tags.find(key);
  if (it == tags.end() || !it->second) return std::nullopt;
  return trimmed(*it->second);
}

bool startsWithBytes(ByteSpan bytes, std::span<const std::uint8_t> start) {
  return bytes.size() >= start.size() && std::equal(start.begin(), start.end(), bytes.begin());
}

/// The EXIF step: camera, date and GPS; whatever was found before a failure stays.
void readExifFields(ByteSpan payload, PhotoMetadata& m) {
  try {
    const auto tags = detail::readExifTags(payload);
    m.cameraMake = trimmedTag(tags, "Image Make");
    m.cameraModel = trimmedTag(tags, "Image Model");
    m.dateTaken = trimmedTag(tags, "EXIF DateTimeOriginal");
    m.hasGps = std::ranges::any_of(tags, [](const auto& entry) {
      return entry.first.starts_with(kGpsPrefix) && entry.first != kGpsVersionKey;
    });
  } catch (...) {
    m.hasGps = false;
  }
}

/// One walk; the EXIF block, if any, is read after it, so memory stays bounded by one segment.
std::optional<PhotoMetadata> analyzeJpeg(ByteSource& source) {
  PhotoMetadata m;
  m.isJpeg = true;
  m.format = PhotoFormat::jpeg;
  std::optional<JpegSegment> exifSegment;
  const auto status = walkJpegSegments(source, [&](const JpegSegment& s, ByteSpan start) {
    const std::string_view head = s.head ? std::string_view(*s.head) : std::string_view();
    if (s.marker == kApp1) {
      m.hasExif = m.hasExif || head.starts_with(kExifHead);
      m.hasXmp = m.hasXmp || head.starts_with(kXmpNamespacePrefix);
      // The first block libexif can take is the one read; later ones are usually extended XMP.
      const auto payloadSize = static_cast<std::size_t>(s.length) - 4;
      if (!exifSegment && payloadSize >= kExifPayloadStart.size() &&
          startsWithBytes(start.subspan(4), kExifPayloadStart)) {
        exifSegment = s;
      }
    } else if (s.marker == kApp13) {
      m.hasIptc = m.hasIptc || head.starts_with(kIptcHead);
    } else if (s.marker == kCom) {
      m.hasComment = true;
    } else if (isFrameHeader(s.marker) && s.length >= kMinFrameHeaderLength) {
      m.height = bigEndian(start.subspan(5, 2));
      m.width = bigEndian(start.subspan(7, 2));
    }
    if (isJpegMetadataMarker(s.marker)) m.metadataBytes += s.length;
  });
  if (status == WalkStatus::readFailed) return std::nullopt;
  if (status == WalkStatus::absent) return unsupportedMetadata;
  if (exifSegment) {
    const auto payload =
        source.view(exifSegment->offset + 4, static_cast<std::size_t>(exifSegment->length - 4));
    if (!payload) return std::nullopt;
    readExifFields(*payload, m);
  }
  return m;
}

/// Reads the EXIF fields of a block that may lack the APP1 head; false when a read fails.
bool readExifBlock(ByteSource& source, std::int64_t offset, std::int64_t size, PhotoMetadata& m) {
  Bytes block;
  const auto count = static_cast<std::size_t>(std::min(size, kMaxExifBlock));
  block.reserve(count);
  while (block.size() < count) {
    const auto view =
        source.view(offset + std::ssize(block), std::min(count - block.size(), ByteSource::kMaxView));
    if (!view) return false;
    block.insert(block.end(), view->begin(), view->end());
  }
  readExifFields(detail::withExifHead(block), m);
  return true;
}

std::optional<PhotoMetadata> analyzePng(ByteSource& source) {
  PhotoMetadata m;
  m.isPng = true;
  m.format = PhotoFormat::png;
  std::optional<PngChunk> exifChunk;
  const auto status = walkPngChunks(source, [&](const PngChunk& c, ByteSpan start) {
    if (isPngMetadataChunkType(c.type)) {
      m.hasText = true;
      m.metadataBytes += c.length;
    }
    // An eXIf chunk is EXIF, whatever else it counts as; the first is the one readers use.
    if (c.type == "eXIf" && !exifChunk) {
      m.hasExif = true;
      exifChunk = c;
    }
    if (c.type == "IHDR" && c.length >= kMinIhdrLength) {
      m.width = bigEndian(start.subspan(kIhdrDimensionsOffset, 4));
      m.height = bigEndian(start.subspan(kIhdrDimensionsOffset + 4, 4));
    }
  });
  if (status == WalkStatus::readFailed) return std::nullopt;
  if (status == WalkStatus::absent) return unsupportedMetadata;
  if (exifChunk &&
      !readExifBlock(source, exifChunk->offset + kPngChunkHead, exifChunk->length - kPngChunkFraming, m))
    return std::nullopt;
  return m;
}

std::optional<PhotoMetadata> analyzeWebp(ByteSource& source) {
  PhotoMetadata m;
  m.format = PhotoFormat::webp;
  std::optional<RiffChunk> exifChunk;
  bool canvasKnown = false;
  const auto status = walkWebpChunks(source, [&](const RiffChunk& c, ByteSpan start) {
    if (isWebpMetadataChunkType(c.type)) m.metadataBytes += c.length;
    if (c.type == "EXIF") {
      m.hasExif = true;
      if (!exifChunk) exifChunk = c;
    } else if (c.type == "XMP ") {
      m.hasXmp = true;
    } else if (!canvasKnown) {
      // The canvas of VP8X when there is one (it comes first), else the first frame's size.
      if (const auto size = webpChunkPictureSize(c, start)) {
        m.width = size->first;
        m.height = size->second;
        canvasKnown = true;
      }
    }
  });
  if (status == WalkStatus::readFailed) return std::nullopt;
  if (status == WalkStatus::absent) return unsupportedMetadata;
  if (exifChunk && !readExifBlock(source, exifChunk->offset + kRiffChunkHead, exifChunk->payloadSize, m))
    return std::nullopt;
  return m;
}

/// The walk, then the primary picture's EXIF item handed to the reader as an APP1 payload.
std::optional<PhotoMetadata> analyzeHeif(ByteSource& source, PhotoFormat format) {
  HeifFile file;
  const auto status = readHeifFile(source, file);
  if (status == WalkStatus::readFailed) return std::nullopt;
  if (status == WalkStatus::absent) return unsupportedMetadata;
  const HeifSummary summary = summarizeHeif(file, source);
  if (source.readFailed()) return std::nullopt;
  PhotoMetadata m;
  m.format = format;
  m.hasExif = summary.hasExif;
  m.hasXmp = summary.hasXmp;
  m.width = summary.width;
  m.height = summary.height;
  m.metadataBytes = summary.metadataBytes;
  if (summary.primaryExif) {
    const auto item = readHeifItem(file, source, *summary.primaryExif, kMaxHeifExifBytes);
    if (!item && source.readFailed()) return std::nullopt;
    if (const auto tiff = item ? heifExifTiff(*item) : std::nullopt)
      readExifFields(detail::withExifHead(*tiff), m);
  }
  return m;
}

/// The walk reads moov; what it holds is all the flags need.
std::optional<PhotoMetadata> analyzeMovie(ByteSource& source, PhotoFormat format) {
  MovieFile file;
  const auto status = readMovieFile(source, file);
  if (status == WalkStatus::readFailed) return std::nullopt;
  if (status == WalkStatus::absent) return unsupportedMetadata;
  const MovieSummary summary = summarizeMovie(file);
  PhotoMetadata m;
  m.format = format;
  m.hasXmp = summary.hasXmp;
  const auto clean = [](const std::optional<std::string>& v) -> std::optional<std::string> {
    if (!v) return std::nullopt;
    std::string t = trimmed(*v);
    if (t.empty()) return std::nullopt;
    return t;
  };
  m.cameraMake = clean(summary.make);
  m.cameraModel = clean(summary.model);
  m.dateTaken = clean(summary.date);
  m.hasGps = summary.position.has_value() || summary.hasLocationTrack;
  m.width = summary.width;
  m.height = summary.height;
  m.durationSeconds = summary.durationSeconds;
  m.metadataBytes = summary.metadataBytes;
  return m;
}

}  // namespace

PhotoMetadata analyzePhotoBytes(ByteSpan bytes) {
  ByteSource source = ByteSource::memory(bytes);
  // Reads from memory cannot fail, so an answer always comes back.
  return detail::analyzeSource(source).value_or(unsupportedMetadata);
}

std::optional<PhotoMetadata> analyzePhotoFile(const std::string& path) {
  try {
    const auto file = detail::ReadOnlyFile::open(path);
    if (!file) return std::nullopt;
    ByteSource source = file->reader();
    return detail::analyzeSource(source);
  } catch (...) {
    return std::nullopt;
  }
}

std::string movieDeclineOfFile(const std::string& path) {
  try {
    const auto file = detail::ReadOnlyFile::open(path);
    if (!file) return {};
    ByteSource source = file->reader();
    const auto format = detectPhotoFormat(source);
    if (!format || !isMovieFormat(*format)) return {};
    MovieFile movie;
    MovieDecline why = MovieDecline::none;
    if (readMovieFile(source, movie, &why) != WalkStatus::absent) return {};
    return movieDeclineText(why);
  } catch (...) {
    return {};
  }
}

namespace detail {

std::optional<PhotoMetadata> analyzeSource(ByteSource& source) {
  try {
    const auto format = detectPhotoFormat(source);
    if (!format) return std::nullopt;
    switch (*format) {
      case PhotoFormat::jpeg:
        return analyzeJpeg(source);
      case PhotoFormat::png:
        return analyzePng(source);
      case PhotoFormat::webp:
        return analyzeWebp(source);
      case PhotoFormat::heic:
      case PhotoFormat::avif:
        return analyzeHeif(source, *format);
      case PhotoFormat::mp4:
      case PhotoFormat::mov:
        return analyzeMovie(source, *format);
      default:
        return unsupportedMetadata;
    }
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace detail
}  // namespace clarvo
