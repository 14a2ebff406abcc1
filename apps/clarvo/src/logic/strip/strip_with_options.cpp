/*
 * Cleans JPEG and PNG data under options, once as ranges and inserts for copying from file to file
 * and once in memory, and builds the small EXIF blocks that carry an Orientation. Each range
 * function first walks the source to find what must be written back, then walks it again to emit,
 * so a failure in the first pass is returned before anything is handed out. The in-memory
 * functions make the same choices on a whole buffer, so a change to one side needs the same change
 * on the other. Inserts and ranges share one output order, which is why pending ranges are flushed
 * before every insert.
 */
#include "strip_with_options.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "jpeg_scans.hpp"
#include "jpeg_tail.hpp"
#include "photo_format.hpp"
#include "png.hpp"
#include "rendering_xmp.hpp"
#include "webp.hpp"

namespace clarvo {
namespace {

// Not a marker byte: the header walk reports the scan data as one segment under this value.
constexpr int kScanDataMarker = -1;
constexpr int kApp0 = 0xE0;
constexpr int kApp1 = 0xE1;
constexpr int kApp2 = 0xE2;
constexpr int kApp14 = 0xEE;
constexpr int kApp15 = 0xEF;
constexpr int kCom = 0xFE;
constexpr std::int64_t kSoiSize = 2;
constexpr std::int64_t kPngSignatureSize = 8;
constexpr std::size_t kExifHeaderSize = 6;  // "Exif" and two zero bytes
constexpr std::size_t kTiffHeaderSize = 8;
constexpr std::size_t kIfdEntrySize = 12;
constexpr std::uint16_t kTiffMagic = 42;
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kTiffShort = 3;
constexpr std::string_view kTimeChunk = "tIME";
constexpr std::string_view kCredentialsChunk = "caBX";
constexpr std::string_view kExifChunk = "eXIf";
// A PNG chunk's length and type in front of its data, and those with the CRC around it.
constexpr std::int64_t kPngChunkHead = 8;
constexpr std::int64_t kPngChunkFraming = 12;

bool isJfif(const JpegSegment& s) {
  return s.marker == kApp0 && s.head && s.head->starts_with("JFIF");
}

/// Whether a segment of the header area (or the scan data as a whole) stays.
bool keptInHeader(const JpegSegment& s, const StripOptions& options, const JpegImageKeep& keep) {
  // Metadata markers go first, whatever the options. Under thorough an APPn segment must then
  // prove itself by name; one without a readable head is compared as an empty name, matches no
  // kept prefix and goes. An `indexAt` of -1 equals no segment's offset, so it keeps nothing
  // extra.
  if (isJpegMetadataMarker(s.marker)) return false;
  if (options.thorough && isAppMarker(s.marker))
    return isKeptAppSegment(s.marker, s.head.value_or("")) || (s.marker == kApp2 && s.offset == keep.indexAt);
  return true;
}

/// Segments between scans that no decoder needs: the thorough strip drops them all.
bool droppedBetweenScans(int marker) {
  // Tables and scan headers that stand between scans are not matched here, because later scans
  // need them to decode.
  return marker == kCom || isAppMarker(marker);
}

bool droppedPngChunk(std::string_view type, const StripOptions& options) {
  // Content Credentials name their signer and device, and no cleaning leaves their signature valid.
  return isPngMetadataChunkType(type) ||
         (options.thorough && (type == kTimeChunk || type == kCredentialsChunk));
}

/// Joins adjacent kept ranges so that a run of kept segments costs one copy.
class RangeJoiner {
 public:
  // The sink is held by reference and must outlive the joiner. The last range stays pending until
  // flush, so the owner has to flush before each insert and once at the end, or bytes come out in
  // the wrong order or not at all.
  explicit RangeJoiner(const RangeSink& emit) : emit_(emit) {}
  void keep(std::int64_t offset, std::int64_t length) {
    if (length <= 0) return;
    // Keeping 2 bytes at 0 and then 18 at 2 grows the pending range to 20 bytes at 0; a following
    // range at 50 does not touch it, so the 20 bytes are emitted first.
    if (length_ > 0 && offset == offset_ + length_) {
      length_ += length;
      return;
    }
    flush();
    offset_ = offset;
    length_ = length;
  }
  void flush() {
    if (length_ > 0 && emit_) emit_(offset_, length_);
    length_ = 0;
  }

 private:
  const RangeSink& emit_;
  std::int64_t offset_ = 0;
  std::int64_t length_ = 0;
};

struct Orientation {
  WalkStatus status = WalkStatus::absent;
  std::optional<Bytes> segment;  ///< what to insert: only for an Orientation other than 1
  std::int64_t at = -1;          ///< where the EXIF segment it comes from starts
  bool same = false;             ///< that segment is the one to insert already
};

/// The first EXIF block's Orientation, found by a walk over the header area alone.
Orientation orientationToKeep(ByteSource& source) {
  Orientation result;
  std::optional<JpegSegment> exif;
  result.status = walkJpegSegments(source, [&](const JpegSegment& s, ByteSpan start) {
    // The first EXIF segment decides alone: if it holds no usable Orientation, a later one is not
    // consulted.
    if (!exif && isExifSegment(s, start)) exif = s;
  });
  if (result.status != WalkStatus::complete || !exif) return result;
  // The payload starts after two marker bytes and two length bytes.
  const auto payload = source.view(exif->offset + 4, static_cast<std::size_t>(exif->length - 4));
  if (!payload) {
    result.status = WalkStatus::readFailed;
    return result;
  }
  const auto orientation = exifOrientation(*payload);
  if (orientation && *orientation != 1) {
    result.segment = orientationSegment(*orientation);
    result.at = exif->offset;
    // Sizes are compared first, so the three-iterator comparison cannot run past the new segment.
    // Its first 4 bytes are skipped because the payload begins after marker and length.
    result.same = std::ssize(*result.segment) == exif->length &&
                  std::equal(payload->begin(), payload->end(), result.segment->begin() + 4);
  }
  return result;
}

struct Rendering {
  WalkStatus status = WalkStatus::absent;
  std::optional<Bytes> segment{};  ///< the XMP segment to write back
  std::int64_t at = -1;            ///< where the XMP segment it comes from starts
  bool same = false;               ///< the segment is that XMP segment already: it stays as it is
};

/// The rendering properties of the header's first standard XMP packet, found by a walk over the
/// header area and one read of that segment.
Rendering renderingToKeep(ByteSource& source, std::span<const std::int64_t> lengths) {
  Rendering result;
  std::optional<JpegSegment> xmp;
  result.status = walkJpegSegments(source, [&](const JpegSegment& s, ByteSpan start) {
    if (xmp || s.marker != kApp1 || start.size() < 4) return;
    // The start of a segment may be too short to recognise the packet, so the namespace at its
    // head counts as well; the full payload is parsed below and has the last word.
    if (xmpPacketOf(start.subspan(4)) || (s.head && s.head->starts_with("http://ns.adobe.com/xap/1.0/")))
      xmp = s;
  });
  if (result.status != WalkStatus::complete || !xmp || xmp->length < 4) return result;
  const auto payload = source.view(xmp->offset + 4, static_cast<std::size_t>(xmp->length - 4));
  if (!payload) {
    result.status = WalkStatus::readFailed;
    return result;
  }
  const auto packet = xmpPacketOf(*payload);
  if (!packet) return result;
  // No kept segment means the packet has nothing to write back, and the result stays complete with
  // `segment` empty.
  if (auto kept = renderingXmpSegmentFor(*packet, lengths)) {
    const auto head = source.view(xmp->offset, 4);
    if (!head) {
      result.status = WalkStatus::readFailed;
      return result;
    }
    // Size and the 4 header bytes are checked first, and the payload is viewed again only when
    // both agree.
    result.same = std::ssize(*kept) == xmp->length && std::equal(head->begin(), head->end(), kept->begin());
    if (result.same) {
      const auto again = source.view(xmp->offset + 4, static_cast<std::size_t>(xmp->length - 4));
      if (!again) {
        result.status = WalkStatus::readFailed;
        return result;
      }
      result.same = std::equal(again->begin(), again->end(), kept->begin() + 4);
    }
    result.segment = std::move(kept);
    result.at = xmp->offset;
  }
  return result;
}

struct PngOrientation {
  WalkStatus status = WalkStatus::absent;
  std::optional<Bytes> chunk;  ///< what to insert: only for an Orientation other than 1
};

/// The first eXIf chunk's Orientation, read within kOrientationReadLimit.
PngOrientation pngOrientationToKeep(ByteSource& source, const StripOptions& options) {
  PngOrientation result;
  std::optional<PngChunk> exif;
  const auto visit = [&](const PngChunk& c, ByteSpan) {
    if (!exif && c.type == kExifChunk) exif = c;
  };
  std::int64_t end = 0;
  // The same walk as the strip itself uses under these options, so both passes see the same chunks
  // and agree on whether the file can be followed.
  result.status = options.thorough ? walkPngChunksToIend(source, visit, end) : walkPngChunks(source, visit);
  if (result.status != WalkStatus::complete || !exif) return result;
  // A chunk's length here includes its 12 framing bytes: a 38-byte chunk has 26 bytes of data.
  // Longer blocks are cut at the read limit, and a directory beyond it counts as absent.
  const auto size = std::min<std::int64_t>(exif->length - kPngChunkFraming,
                                           static_cast<std::int64_t>(kOrientationReadLimit));
  const auto data = source.view(exif->offset + kPngChunkHead, static_cast<std::size_t>(size));
  if (!data) {
    result.status = WalkStatus::readFailed;
    return result;
  }
  const auto orientation = exifBlockOrientation(*data);
  if (orientation && *orientation != 1) result.chunk = orientationPngChunk(*orientation);
  return result;
}

// Does no bounds check: offset and length must come from a walk over these same bytes.
void appendRange(Bytes& out, ByteSpan bytes, std::int64_t offset, std::int64_t length) {
  const auto first = bytes.begin() + offset;
  out.insert(out.end(), first, first + length);
}

}  // namespace

bool isAppMarker(int marker) {
  return marker >= kApp0 && marker <= kApp15;
}

bool isKeptAppSegment(int marker, std::string_view head) {
  return (marker == kApp0 && head.starts_with("JFIF")) ||
         (marker == kApp2 && head.starts_with("ICC_PROFILE")) ||
         (marker == kApp14 && head.starts_with("Adobe"));
}

namespace {

// Reads untrusted offsets, so each one is checked against the block before use; any inconsistency
// yields no Orientation instead of an error.
std::optional<int> tiffOrientation(ByteSpan tiff) {
  if (tiff.size() < kTiffHeaderSize) return std::nullopt;
  const bool little = tiff[0] == 'I' && tiff[1] == 'I';
  if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return std::nullopt;
  // Reads in the byte order the block declares; the caller must have checked that both bytes
  // exist.
  const auto u16 = [&](std::size_t at) {
    return static_cast<std::uint16_t>(little ? tiff[at] | tiff[at + 1] << 8 : tiff[at] << 8 | tiff[at + 1]);
  };
  const auto u32 = [&](std::size_t at) {
    return little ? static_cast<std::uint32_t>(u16(at)) | static_cast<std::uint32_t>(u16(at + 2)) << 16
                  : static_cast<std::uint32_t>(u16(at)) << 16 | static_cast<std::uint32_t>(u16(at + 2));
  };
  if (u16(2) != kTiffMagic) return std::nullopt;
  const std::size_t ifd = u32(4);
  // The offset is compared with the size before the subtraction, which therefore cannot wrap
  // around. Two bytes must remain for the entry count.
  if (ifd > tiff.size() || tiff.size() - ifd < 2) return std::nullopt;
  const std::size_t count = u16(ifd);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = ifd + 2 + i * kIfdEntrySize;
    // The count comes from the file and may promise more entries than there are; the search ends
    // at the first entry that does not fit whole.
    if (entry > tiff.size() || tiff.size() - entry < kIfdEntrySize) return std::nullopt;
    if (u16(entry) != kOrientationTag) continue;
    // The first Orientation entry settles the result: a wrong type, an empty count or a value
    // outside 1 to 8 ends the search without trying later entries.
    if (u16(entry + 2) != kTiffShort || u32(entry + 4) < 1) return std::nullopt;
    // A SHORT sits in the first two bytes of the 4-byte value field, in the block's byte order: 06
    // 00 is 6 in a little-endian block, 00 06 in a big-endian one.
    const int value = u16(entry + 8);
    if (value < 1 || value > 8) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

bool hasExifHead(ByteSpan bytes) {
  return bytes.size() >= kExifHeaderSize && std::equal(bytes.begin(), bytes.begin() + 4, "Exif") &&
         bytes[4] == 0 && bytes[5] == 0;
}

/// CRC-32 of PNG chunks (ISO 3309 polynomial, reflected), over type and data.
std::uint32_t pngCrc(ByteSpan bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const std::uint8_t b : bytes) {
    crc ^= b;
    // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the polynomial
    // is applied exactly when the bit shifted out is 1.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

void putBigEndian32(Bytes& out, std::uint32_t v) {
  // 26 comes out as 00 00 00 1A.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

}  // namespace

std::optional<int> exifOrientation(ByteSpan payload) {
  // At least 14 bytes are needed: 6 of EXIF header and 8 of TIFF header.
  if (payload.size() < kExifHeaderSize + kTiffHeaderSize || !hasExifHead(payload)) return std::nullopt;
  return tiffOrientation(payload.subspan(kExifHeaderSize));
}

std::optional<int> exifBlockOrientation(ByteSpan block) {
  return tiffOrientation(hasExifHead(block) ? block.subspan(kExifHeaderSize) : block);
}

// The result is 26 bytes: 8 of header, 2 of count, 12 of entry and 4 of next-directory offset. The
// value is cast to one byte unchecked, so callers pass 1 to 8, as the readers above guarantee.
Bytes orientationTiff(int orientation) {
  // Little-endian TIFF: header, then IFD0 at offset 8 with one entry and no next directory.
  const auto value = static_cast<std::uint8_t>(orientation);
  return Bytes{'I',  'I',  0x2A, 0x00, 0x08, 0x00, 0x00, 0x00,                           // TIFF header
               0x01, 0x00,                                                               // one entry
               0x12, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, value, 0x00, 0x00, 0x00,  // Orientation
               0x00, 0x00, 0x00, 0x00};                                                  // no next directory
}

Bytes orientationSegment(int orientation) {
  const Bytes tiff = orientationTiff(orientation);
  // A JPEG segment's length counts itself but not the marker: 2 + 6 + 26 = 34, which fits the low
  // byte and leaves the high byte zero. The whole segment is 36 bytes.
  const auto length = static_cast<std::uint8_t>(2 + kExifHeaderSize + tiff.size());
  Bytes out{0xFF, 0xE1, 0x00, length, 'E', 'x', 'i', 'f', 0x00, 0x00};
  out.insert(out.end(), tiff.begin(), tiff.end());
  return out;
}

Bytes orientationPngChunk(int orientation) {
  const Bytes tiff = orientationTiff(orientation);
  Bytes out;
  // The length field counts the data alone, 26 here, while the finished chunk is 38 bytes.
  putBigEndian32(out, static_cast<std::uint32_t>(tiff.size()));
  out.insert(out.end(), {'e', 'X', 'I', 'f'});
  out.insert(out.end(), tiff.begin(), tiff.end());
  // The CRC covers type and data, so the 4 length bytes in front are skipped.
  putBigEndian32(out, pngCrc(ByteSpan(out).subspan(4)));
  return out;
}

Bytes orientationWebpChunk(int orientation) {
  const Bytes tiff = orientationTiff(orientation);  // an even size: no padding byte
  // RIFF sizes are little-endian, so 26 goes in the first of the four size bytes.
  Bytes out{'E', 'X', 'I', 'F', static_cast<std::uint8_t>(tiff.size()), 0x00, 0x00, 0x00};
  out.insert(out.end(), tiff.begin(), tiff.end());
  return out;
}

// Only the first matching chunk is considered, and the walk has to complete: a file that breaks
// off after its EXIF chunk still gives no Orientation.
std::optional<int> pngOrWebpOrientation(ByteSource& source) {
  const auto format = detectPhotoFormat(source);
  if (format == PhotoFormat::png) {
    std::optional<PngChunk> exif;
    if (walkPngChunks(source,
                      [&](const PngChunk& c, ByteSpan) {
                        if (!exif && c.type == kExifChunk) exif = c;
                      }) != WalkStatus::complete ||
        !exif)
      return std::nullopt;
    const auto size = std::min<std::int64_t>(exif->length - kPngChunkFraming,
                                             static_cast<std::int64_t>(kOrientationReadLimit));
    const auto data = source.view(exif->offset + kPngChunkHead, static_cast<std::size_t>(size));
    return data ? exifBlockOrientation(*data) : std::nullopt;
  }
  if (format == PhotoFormat::webp) {
    std::optional<RiffChunk> exif;
    if (walkWebpChunks(source,
                       [&](const RiffChunk& c, ByteSpan) {
                         if (!exif && c.type == "EXIF") exif = c;
                       }) != WalkStatus::complete ||
        !exif)
      return std::nullopt;
    const auto block = readWebpPayload(source, *exif, kOrientationReadLimit);
    return block ? exifBlockOrientation(*block) : std::nullopt;
  }
  return std::nullopt;
}

WalkStatus forEachKeptJpegImageRange(ByteSource& source, const StripOptions& options,
                                     const JpegImageKeep& keep, const RangeSink& emit,
                                     const InsertSink& insert) {
  // Without a rendering to keep, a complete and empty result stands in, so the status check below
  // passes.
  Rendering rendering =
      keep.rendering ? renderingToKeep(source, keep.lengths) : Rendering{WalkStatus::complete};
  if (rendering.status != WalkStatus::complete) return rendering.status;
  if (rendering.same) rendering.segment.reset();  // the segment is kept as any other
  // The default walk would drop an XMP segment that is already in its final form, so `same` also
  // needs the longer path below.
  if (!options.changesOutput() && !rendering.segment && !rendering.same)
    return forEachKeptJpegRange(source, emit);
  std::optional<Bytes> orientation;
  std::int64_t orientationAt = -1;  // a minimal block already in its place, kept as it is
  if (options.keepOrientation) {
    // This walk runs before any range is emitted, so its failure returns with the sinks untouched.
    Orientation found = orientationToKeep(source);
    if (found.status != WalkStatus::complete) return found.status;
    orientation = std::move(found.segment);
    if (found.same) orientationAt = found.at;
  }
  RangeJoiner joiner(emit);
  // The walk reports segments from after the SOI on, so the SOI is kept by hand.
  joiner.keep(0, kSoiSize);
  std::size_t index = 0;
  std::optional<std::int64_t> scanStart;
  const auto status = walkJpegSegments(source, [&](const JpegSegment& s, ByteSpan) {
    const bool first = index++ == 0;
    bool kept = keptInHeader(s, options, keep) || (rendering.same && s.offset == rendering.at);
    // Right after SOI, or after a JFIF APP0 that comes first, as viewers look for it.
    if (orientation && !(first && kept && isJfif(s))) {
      // An identical block stays as source bytes only if it already stands at the insertion point.
      // Anywhere else the new block is inserted here and the old one is dropped as ordinary
      // metadata.
      if (s.offset == orientationAt) {
        kept = true;
      } else {
        joiner.flush();
        if (insert) insert(*orientation);
      }
      orientation.reset();
    }
    // What renders the photo, where its XMP was.
    if (rendering.segment && s.offset == rendering.at) {
      // The ranges before the XMP must reach the sink ahead of the bytes that replace it.
      joiner.flush();
      if (insert) insert(*rendering.segment);
    }
    // Thorough only notes where the scan data starts; the second walk below cuts it up, since
    // segments to drop can stand between scans.
    if (s.marker == kScanDataMarker && options.thorough) {
      scanStart = s.offset;
    } else if (kept) {
      joiner.keep(s.offset, s.length);
    }
  });
  // Ranges may already have been emitted at this point, and the pending one is not; a caller has
  // to discard the output on any status but complete.
  if (status != WalkStatus::complete) return status;
  if (scanStart) {
    // `pos` is the first byte not yet decided, and `from` is where the fill bytes before a marker
    // start, so the fill goes with its segment. With scans from 1000 and a 20-byte comment at 5001
    // whose fill starts at 5000, 1000 to 5000 is kept and `pos` becomes 5021.
    std::int64_t pos = *scanStart;
    const ScanWalk scans = walkJpegScans(source, pos, [&](const JpegSegment& s, ByteSpan, std::int64_t from) {
      if (!droppedBetweenScans(s.marker)) return;
      joiner.keep(pos, from - pos);
      pos = s.offset + s.length;
    });
    // Only a failed read stops the strip; scan data that ends early is still kept up to the end of
    // the source.
    if (scans.status == WalkStatus::readFailed) return scans.status;
    // Past the EOI: appended images and any other trailer go (what the picture needs of them is
    // kept by the caller). A file cut short keeps all it has.
    joiner.keep(pos, scans.end.value_or(source.size()) - pos);
  }
  joiner.flush();
  return WalkStatus::complete;
}

WalkStatus forEachKeptJpegRangeWith(ByteSource& source, const StripOptions& options, const RangeSink& emit,
                                    const InsertSink& insert) {
  if (!options.thorough) return forEachKeptJpegImageRange(source, options, {}, emit, insert);
  // The tail is planned before the first range goes out, so a plan that fails leaves the sinks
  // untouched.
  const JpegTail tail = planJpegTail(source);
  if (tail.status != WalkStatus::complete) return tail.status;
  // Nothing after the image stays: nothing may be declared there, since a gallery would look for
  // a clip or a gain map that is gone.
  if (tail.parts.empty())
    return forEachKeptJpegImageRange(source, options, {.rendering = false}, emit, insert);
  return forEachKeptJpegRangeWithTail(source, options, tail, emit, insert);
}

WalkStatus forEachKeptPngRangeWith(ByteSource& source, const StripOptions& options, const RangeSink& emit,
                                   const InsertSink& insert) {
  if (!options.thorough && !options.keepOrientation) return forEachKeptPngRange(source, emit);
  std::optional<Bytes> orientation;
  if (options.keepOrientation) {
    PngOrientation found = pngOrientationToKeep(source, options);
    if (found.status != WalkStatus::complete) return found.status;
    orientation = std::move(found.chunk);
  }
  RangeJoiner joiner(emit);
  // The signature is no chunk, so the walk does not report it.
  joiner.keep(0, kPngSignatureSize);
  const auto visit = [&](const PngChunk& c, ByteSpan) {
    // The Orientation was read from the first eXIf chunk, and its replacement goes in at that same
    // place; after the reset, further eXIf chunks insert nothing.
    if (orientation && c.type == kExifChunk) {
      joiner.flush();
      if (insert) insert(*orientation);
      orientation.reset();
    }
    if (!droppedPngChunk(c.type, options)) joiner.keep(c.offset, c.length);
  };
  // The thorough walk needs somewhere to report the end; the value is not used here, since chunks
  // past IEND are not visited and so not kept.
  std::int64_t end = 0;
  const auto status =
      options.thorough ? walkPngChunksToIend(source, visit, end) : walkPngChunks(source, visit);
  // On failure the pending range is withheld, but earlier ones may be out already, so the status
  // decides whether they count.
  if (status == WalkStatus::complete) joiner.flush();
  return status;
}

Bytes stripJpegImageWith(ByteSpan bytes, const StripOptions& options, const JpegImageKeep& keep) {
  const auto segments = parseJpegSegments(bytes);
  if (!segments) return Bytes(bytes.begin(), bytes.end());
  // The first standard XMP packet's rendering properties, written back where it was.
  std::optional<Bytes> rendering;
  std::int64_t renderingAt = -1;
  for (const JpegSegment& s : *segments) {
    // The caller can turn the rendering off, for instance when nothing after the image stays.
    if (!keep.rendering) break;
    if (s.marker != kApp1 || s.length < 4) continue;
    const auto packet = xmpPacketOf(
        bytes.subspan(static_cast<std::size_t>(s.offset) + 4, static_cast<std::size_t>(s.length) - 4));
    if (!packet) continue;
    if (auto kept = renderingXmpSegmentFor(*packet, keep.lengths)) {
      rendering = std::move(kept);
      renderingAt = s.offset;
    }
    // The first packet that parses ends the search, even when it has no rendering properties to
    // keep.
    break;
  }
  if (!options.changesOutput() && !rendering) return stripJpegMetadata(bytes);
  std::optional<Bytes> orientation;
  if (options.keepOrientation) {
    for (const JpegSegment& s : *segments) {
      // The minimum keeps the view inside segments shorter than 34 bytes.
      const auto start = bytes.subspan(static_cast<std::size_t>(s.offset),
                                       static_cast<std::size_t>(std::min<std::int64_t>(s.length, 34)));
      if (!isExifSegment(s, start)) continue;
      const auto value = exifOrientation(
          bytes.subspan(static_cast<std::size_t>(s.offset) + 4, static_cast<std::size_t>(s.length) - 4));
      if (value && *value != 1) orientation = orientationSegment(*value);
      break;
    }
  }
  Bytes out(bytes.begin(), bytes.begin() + kSoiSize);
  for (std::size_t i = 0; i < segments->size(); ++i) {
    const JpegSegment& s = (*segments)[i];
    const bool kept = keptInHeader(s, options, keep);
    // The same insertion point as in the range version. An identical block needs no special case
    // here: the old one is dropped and equal bytes are written.
    if (orientation && !(i == 0 && kept && isJfif(s))) {
      out.insert(out.end(), orientation->begin(), orientation->end());
      orientation.reset();
    }
    if (rendering && s.offset == renderingAt) out.insert(out.end(), rendering->begin(), rendering->end());
    // Outside thorough the scan data is one kept piece like any segment; under thorough it
    // continues below to be cut up.
    if (s.marker != kScanDataMarker || !options.thorough) {
      if (kept) appendRange(out, bytes, s.offset, s.length);
      continue;
    }
    std::vector<std::pair<JpegSegment, std::int64_t>> between;  // with where its fill bytes start
    ByteSource source = ByteSource::memory(bytes);
    const ScanWalk scans = walkJpegScans(
        source, s.offset,
        [&](const JpegSegment& b, ByteSpan, std::int64_t from) { between.emplace_back(b, from); });
    // Everything from `pos` up to a dropped segment's fill bytes is copied, then `pos` jumps past
    // that segment; segments that stay are simply not cut out.
    std::int64_t pos = s.offset;
    for (const auto& [b, from] : between) {
      if (!droppedBetweenScans(b.marker)) continue;
      appendRange(out, bytes, pos, from - pos);
      pos = b.offset + b.length;
    }
    // Without a found end, the copy runs to the last byte, so a truncated picture loses nothing
    // more.
    appendRange(out, bytes, pos, scans.end.value_or(std::ssize(bytes)) - pos);
  }
  return out;
}

Bytes stripJpegWith(ByteSpan bytes, const StripOptions& options) {
  if (!options.thorough) return stripJpegImageWith(bytes, options, {});
  ByteSource source = ByteSource::memory(bytes);
  const JpegTail tail = planJpegTail(source);
  // There is no status to return here, so a tail that cannot be planned is treated like an empty
  // one: the image is stripped alone.
  if (tail.status != WalkStatus::complete || tail.parts.empty())
    return stripJpegImageWith(bytes, options, {.rendering = false});
  return stripJpegWithTail(bytes, options, tail);
}

Bytes stripPngWith(ByteSpan bytes, const StripOptions& options) {
  if (!options.thorough && !options.keepOrientation) return stripPngMetadata(bytes);
  ByteSource source = ByteSource::memory(bytes);
  std::vector<PngChunk> chunks;
  std::int64_t end = 0;
  const auto collect = [&](const PngChunk& c, ByteSpan) { chunks.push_back(c); };
  const auto status =
      options.thorough ? walkPngChunksToIend(source, collect, end) : walkPngChunks(source, collect);
  // Chunks gathered before the failure are discarded and the input is returned whole, never half
  // stripped.
  if (status != WalkStatus::complete) return Bytes(bytes.begin(), bytes.end());
  std::optional<Bytes> orientation;
  if (options.keepOrientation) {
    const auto exif = std::ranges::find(chunks, kExifChunk, &PngChunk::type);
    if (exif != chunks.end()) {
      const auto data = bytes.subspan(static_cast<std::size_t>(exif->offset + kPngChunkHead),
                                      static_cast<std::size_t>(exif->length - kPngChunkFraming));
      // Cut at the same limit as the range version reads; otherwise a directory beyond 65536 bytes
      // would be found here and missed there, and the two outputs would differ.
      const auto value = exifBlockOrientation(data.first(std::min(data.size(), kOrientationReadLimit)));
      if (value && *value != 1) orientation = orientationPngChunk(*value);
    }
  }
  Bytes out(bytes.begin(), bytes.begin() + kPngSignatureSize);
  for (const PngChunk& c : chunks) {
    // The chunk searched above was the first eXIf, so this first match is its position.
    if (orientation && c.type == kExifChunk) {
      out.insert(out.end(), orientation->begin(), orientation->end());
      orientation.reset();
    }
    if (!droppedPngChunk(c.type, options)) appendRange(out, bytes, c.offset, c.length);
  }
  return out;
}

}  // namespace clarvo
