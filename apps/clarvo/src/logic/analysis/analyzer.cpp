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
#include "heif_strip.hpp"
#include "movie.hpp"
#include "movie_items.hpp"
#include "photo_format.hpp"
#include "png.hpp"
#include "png_text.hpp"
#include "rendering_xmp.hpp"
#include "trailer.hpp"
#include "webp.hpp"

namespace clarvo {

const PhotoMetadata unsupportedMetadata = [] {
  PhotoMetadata m;
  m.unsupported = true;
  m.decline = {DeclineKind::notAPhoto};
  return m;
}();

namespace {

constexpr std::string_view kExifHead = "Exif";
constexpr std::string_view kIptcHead = "Photoshop 3.0";
// The XMP namespace URI up to the slash after "xap", without its version part.
constexpr std::string_view kXmpNamespacePrefix = "http://ns.adobe.com/xap/";
constexpr std::string_view kStandardXmpHead = "http://ns.adobe.com/xap/1.0/";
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
constexpr std::string_view kOrientationKey = "Image Orientation";
// PNG text chunks whose keyword is read for XMP and raw profiles; an editor writes a handful.
constexpr std::size_t kMaxPngTextsRead = 64;
// A keyword is at most 79 bytes and its zero byte.
constexpr std::int64_t kPngKeywordRead = 80;
// A raw profile's chunk read at most: the largest profile decoded, in hex with its line breaks.
constexpr std::int64_t kMaxRawProfileRead = 2 * kMaxRawProfileBytes + kMaxRawProfileBytes / 36 + 256;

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

/// The EXIF step: camera, date and GPS; whatever was found before a failure stays. True when the
/// block holds the Orientation alone.
bool readExifFields(ByteSpan payload, PhotoMetadata& m) {
  try {
    const auto tags = detail::readExifTags(payload);
    const bool orientationAlone = tags.size() == 1 && tags.begin()->first == kOrientationKey;
    m.cameraMake = trimmedTag(tags, "Image Make");
    m.cameraModel = trimmedTag(tags, "Image Model");
    m.dateTaken = trimmedTag(tags, "EXIF DateTimeOriginal");
    m.hasGps = std::ranges::any_of(tags, [](const auto& entry) {
      return entry.first.starts_with(kGpsPrefix) && entry.first != kGpsVersionKey;
    });
    return orientationAlone;
  } catch (...) {
    m.hasGps = false;
    return false;
  }
}

/// IPTC that a photo manager appended after the image (AFCP, FotoStation, Photo Mechanic), found
/// in the file's last bytes after its last end of image; false when a read fails.
bool readTrailerIptc(ByteSource& source, PhotoMetadata& m) {
  const std::int64_t n = source.size();
  const std::int64_t from = std::max<std::int64_t>(0, n - kTrailerWindow);
  const auto tail = source.view(from, static_cast<std::size_t>(n - from));
  if (!tail) return false;
  static constexpr std::array<std::uint8_t, 2> kEndOfImage = {0xFF, 0xD9};
  const auto end = std::find_end(tail->begin(), tail->end(), kEndOfImage.begin(), kEndOfImage.end());
  if (end == tail->end() || end + 2 == tail->end()) return true;
  const ByteSpan trailer = tail->subspan(static_cast<std::size_t>(end - tail->begin()) + 2);
  m.hasIptc = m.hasIptc || describeTrailerBytes(trailer, trailer, std::ssize(trailer)).hasIptc;
  return true;
}

/// One walk; the EXIF block, if any, is read after it, so memory stays bounded by one segment.
std::optional<PhotoMetadata> analyzeJpeg(ByteSource& source) {
  PhotoMetadata m;
  m.isJpeg = true;
  m.format = PhotoFormat::jpeg;
  std::optional<JpegSegment> exifSegment, xmpSegment;
  const auto status = walkJpegSegments(source, [&](const JpegSegment& s, ByteSpan start) {
    const std::string_view head = s.head ? std::string_view(*s.head) : std::string_view();
    if (s.marker == kApp1) {
      m.hasExif = m.hasExif || head.starts_with(kExifHead);
      m.hasXmp = m.hasXmp || head.starts_with(kXmpNamespacePrefix);
      if (!xmpSegment && head == kStandardXmpHead) xmpSegment = s;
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
  const bool headerIptc = m.hasIptc;
  if (!readTrailerIptc(source, m)) return std::nullopt;
  // Bytes of metadata that only draw the photo: an EXIF block of the Orientation alone, an XMP
  // packet of rendering properties alone (what a strip writes back).
  std::int64_t rendering = 0;
  if (exifSegment) {
    const auto payload =
        source.view(exifSegment->offset + 4, static_cast<std::size_t>(exifSegment->length - 4));
    if (!payload) return std::nullopt;
    if (readExifFields(*payload, m)) rendering += exifSegment->length;
  }
  if (xmpSegment && xmpSegment->length > 4) {
    const auto payload =
        source.view(xmpSegment->offset + 4, static_cast<std::size_t>(xmpSegment->length - 4));
    if (!payload) return std::nullopt;
    if (isRenderingOnlyXmp(*payload)) {
      rendering += xmpSegment->length;
    } else if (const auto packet = xmpPacketOf(*payload)) {
      // The strip writes the rendering part of a mixed packet back: those bytes stay. Never below
      // nothing: a compact packet written out more fully removes no bytes.
      if (const auto kept = renderingXmpSegmentFor(*packet))
        m.metadataBytes = std::max<std::int64_t>(m.metadataBytes - std::ssize(*kept), 0);
    }
  }
  m.renderingOnly = rendering > 0 && rendering == m.metadataBytes && m.hasIptc == headerIptc;
  return m;
}

/// Reads the EXIF fields of a block that may lack the APP1 head; false when a read fails. The
/// block's chunk is the file's only metadata when it is all `metadataBytes` counts.
bool readExifBlock(ByteSource& source, std::int64_t offset, std::int64_t size, std::int64_t chunkLength,
                   PhotoMetadata& m) {
  Bytes block;
  const auto count = static_cast<std::size_t>(std::min(size, kMaxExifBlock));
  block.reserve(count);
  while (block.size() < count) {
    const auto view =
        source.view(offset + std::ssize(block), std::min(count - block.size(), ByteSource::kMaxView));
    if (!view) return false;
    block.insert(block.end(), view->begin(), view->end());
  }
  m.renderingOnly = readExifFields(detail::withExifHead(block), m) && m.metadataBytes == chunkLength;
  return true;
}

/// Up to `count` bytes at `offset`, read a view at a time; absent when a read fails.
std::optional<Bytes> readRange(ByteSource& source, std::int64_t offset, std::size_t count) {
  Bytes out;
  out.reserve(count);
  while (out.size() < count) {
    const auto view =
        source.viewUpTo(offset + std::ssize(out), std::min(count - out.size(), ByteSource::kMaxView));
    if (!view) return std::nullopt;
    if (view->empty()) break;
    out.insert(out.end(), view->begin(), view->end());
  }
  return out;
}

/// XMP and raw profiles (EXIF, IPTC, XMP in hex) that editors keep in PNG text; false when a read
/// fails.
bool readPngTextMetadata(ByteSource& source, const std::vector<PngChunk>& texts, bool haveExif,
                         PhotoMetadata& m) {
  for (const PngChunk& c : texts) {
    const std::int64_t dataSize = c.length - kPngChunkFraming;
    const auto head = readRange(source, c.offset + kPngChunkHead,
                                static_cast<std::size_t>(std::min<std::int64_t>(dataSize, kPngKeywordRead)));
    if (!head) return false;
    const std::string_view text(reinterpret_cast<const char*>(head->data()), head->size());
    const std::size_t zero = text.find('\0');
    if (zero == std::string_view::npos) continue;
    const PngTextMetadata kind = pngTextMetadataOf(text.substr(0, zero));
    if (kind == PngTextMetadata::none) continue;
    if (!isRawProfileKeyword(text.substr(0, zero))) {
      m.hasXmp = true;  // the XMP keyword: a packet as it is
      continue;
    }
    const auto data = readRange(source, c.offset + kPngChunkHead,
                                static_cast<std::size_t>(std::min(dataSize, kMaxRawProfileRead)));
    if (!data) return false;
    const auto parsed = parsePngText(c.type, *data);
    const auto profile = parsed && parsed->text ? decodeRawProfile(*parsed->text) : std::nullopt;
    if (!profile) continue;
    if (kind == PngTextMetadata::xmp) m.hasXmp = true;
    if (kind == PngTextMetadata::iptc) m.hasIptc = true;
    if (kind == PngTextMetadata::exif) {
      m.hasExif = true;
      // An eXIf chunk is the EXIF readers use; a raw profile only where there is none.
      if (!haveExif) readExifFields(detail::withExifHead(*profile), m);
      haveExif = true;
    }
  }
  return true;
}

std::optional<PhotoMetadata> analyzePng(ByteSource& source) {
  PhotoMetadata m;
  m.isPng = true;
  m.format = PhotoFormat::png;
  std::optional<PngChunk> exifChunk;
  std::vector<PngChunk> texts;
  const auto status = walkPngChunks(source, [&](const PngChunk& c, ByteSpan start) {
    if (isPngMetadataChunkType(c.type)) {
      m.hasText = true;
      m.metadataBytes += c.length;
    }
    // An eXIf chunk is EXIF, whatever else it counts as; the first is the one readers use.
    if (c.type == "eXIf" && !exifChunk) {
      m.hasExif = true;
      exifChunk = c;
    } else if (c.type != "eXIf" && isPngMetadataChunkType(c.type) && texts.size() < kMaxPngTextsRead) {
      texts.push_back(c);
    }
    if (c.type == "IHDR" && c.length >= kMinIhdrLength) {
      m.width = bigEndian(start.subspan(kIhdrDimensionsOffset, 4));
      m.height = bigEndian(start.subspan(kIhdrDimensionsOffset + 4, 4));
    }
  });
  if (status == WalkStatus::readFailed) return std::nullopt;
  if (status == WalkStatus::absent) return unsupportedMetadata;
  if (exifChunk && !readExifBlock(source, exifChunk->offset + kPngChunkHead,
                                  exifChunk->length - kPngChunkFraming, exifChunk->length, m))
    return std::nullopt;
  if (!readPngTextMetadata(source, texts, exifChunk.has_value(), m)) return std::nullopt;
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
  if (exifChunk && !readExifBlock(source, exifChunk->offset + kRiffChunkHead, exifChunk->payloadSize,
                                  exifChunk->length, m))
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
  // What the strip removes: the items' bytes and their entries in the meta box's tables. A file
  // the strip must leave keeps the items' own count.
  if (summary.metadataBytes > 0) {
    if (const auto plan = planHeifStrip(file, source)) m.metadataBytes = file.fileSize - plan->size;
    if (source.readFailed()) return std::nullopt;
  }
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

namespace detail {

namespace {

std::optional<PhotoMetadata> analyzeByFormat(ByteSource& source) {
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
}

}  // namespace

std::optional<PhotoMetadata> analyzeSource(ByteSource& source) {
  try {
    auto m = analyzeByFormat(source);
    if (m && m->unsupported) {
      // Only a declined file is asked why: the common path reads nothing more.
      const auto why = whyDeclined(source);
      if (!why) return std::nullopt;
      if (why->kind != DeclineKind::none) m->decline = *why;
    }
    return m;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace detail
}  // namespace clarvo
