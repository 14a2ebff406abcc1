#include "webp.hpp"

#include <algorithm>
#include <array>

namespace clarvo {
namespace {

// "RIFF", the size of what follows, "WEBP".
constexpr std::int64_t kRiffHeaderSize = 12;
// Type and little-endian size field.
constexpr std::int64_t kChunkHeaderSize = 8;
// What a visitor sees of a chunk: its header and the first 16 payload bytes (VP8X's flags and
// canvas, a VP8 key frame's header, a VP8L header).
constexpr std::size_t kChunkStartView = 24;
// The RIFF size counts from the form type on.
constexpr std::int64_t kRiffSizeBias = 8;
// VP8X flags naming chunks this program removes.
constexpr std::uint8_t kVp8xExifFlag = 0x08;
constexpr std::uint8_t kVp8xXmpFlag = 0x04;
// A flags byte, three reserved bytes, then canvas width - 1 and height - 1 in three bytes each.
constexpr std::int64_t kVp8xPayloadSize = 10;
// A VP8 key frame: a 3-byte frame tag, the start code, then 14-bit width and height.
constexpr std::array<std::uint8_t, 3> kVp8StartCode = {0x9D, 0x01, 0x2A};
constexpr std::int64_t kVp8HeaderSize = 10;
// A VP8L bitstream: its signature byte, then width - 1 and height - 1 in 14 bits each.
constexpr std::uint8_t kVp8lSignature = 0x2F;
constexpr std::int64_t kVp8lHeaderSize = 5;

// The trailing space is part of the four-character code; without it the comparison would match no
// chunk.
constexpr std::string_view kMetadataChunkTypes[] = {"EXIF", "XMP "};
constexpr std::string_view kKnownChunkTypes[] = {"VP8X", "VP8 ", "VP8L", "ALPH", "ANIM", "ANMF", "ICCP"};
constexpr std::string_view kImageChunkTypes[] = {"VP8X", "VP8 ", "VP8L"};

// Each byte is widened before the shift, as a byte of 0x80 or more shifted by 24 would not fit a
// signed int.
std::uint32_t readLittleEndian32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The inverse of readLittleEndian32: 300 is written as 2C 01 00 00.
void writeLittleEndian32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Points into the span's memory, so a type that must last is copied into a std::string, as
// walkWebpChunks does.
std::string_view asText(ByteSpan bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

/// Whether `chunk` goes under `options`.
bool isRemoved(const RiffChunk& chunk, const StripOptions& options) {
  // The types in kMetadataChunkTypes go under any options; the thorough strip adds those
  // kKnownChunkTypes does not list.
  return isWebpMetadataChunkType(chunk.type) || (options.thorough && !isKnownWebpChunkType(chunk.type));
}

}  // namespace

bool isWebpMetadataChunkType(std::string_view type) {
  return std::ranges::find(kMetadataChunkTypes, type) != std::end(kMetadataChunkTypes);
}

bool isKnownWebpChunkType(std::string_view type) {
  return std::ranges::find(kKnownChunkTypes, type) != std::end(kKnownChunkTypes);
}

WalkStatus walkWebpChunks(ByteSource& source, const WebpVisitor& visit) {
  const std::int64_t n = source.size();
  // Tells a source that could not be read from one that merely does not hold a walkable WebP.
  const auto failed = [&] { return source.readFailed() ? WalkStatus::readFailed : WalkStatus::absent; };
  if (n < kRiffHeaderSize) return WalkStatus::absent;
  const auto header = source.view(0, kRiffHeaderSize);
  if (!header) return failed();
  if (asText(header->first(4)) != "RIFF" || asText(header->subspan(8, 4)) != "WEBP")
    return WalkStatus::absent;
  // A form shorter or longer than the file is damage: nothing after it is trusted, nothing cut.
  if (static_cast<std::int64_t>(readLittleEndian32(header->data() + 4)) != n - kRiffSizeBias)
    return WalkStatus::absent;

  std::int64_t pos = kRiffHeaderSize;
  bool first = true;
  while (pos < n) {
    // One to seven stray bytes after the last chunk make the whole file unwalkable. Past this test
    // the eight header bytes read below are there, though the view may be shorter than 24.
    if (kChunkHeaderSize > n - pos) return WalkStatus::absent;
    const auto start = source.viewUpTo(pos, kChunkStartView);
    if (!start) return failed();
    const std::int64_t payload = readLittleEndian32(start->data() + 4);
    // 64-bit, so that a size field of 2^32 - 1 plus its padding cannot wrap.
    const std::int64_t padded = payload + (payload & 1);
    if (padded > n - pos - kChunkHeaderSize) return WalkStatus::absent;
    // The length covers header and padding, the payload size neither: a 5-byte payload gives
    // length 14 and payloadSize 5.
    RiffChunk chunk{std::string(asText(start->first(4))), pos, kChunkHeaderSize + padded, payload};
    // Only the first chunk is tested: a file must open with one of the image types.
    if (first && std::ranges::find(kImageChunkTypes, chunk.type) == std::end(kImageChunkTypes))
      return WalkStatus::absent;
    first = false;
    visit(chunk, *start);
    pos += chunk.length;
  }
  // A bare 12-byte header holds no chunk and counts as absent.
  return first ? WalkStatus::absent : WalkStatus::complete;
}

std::optional<std::vector<RiffChunk>> parseWebpChunks(ByteSpan bytes) {
  ByteSource source = ByteSource::memory(bytes);
  std::vector<RiffChunk> chunks;
  if (walkWebpChunks(source, [&](const RiffChunk& c, ByteSpan) { chunks.push_back(c); }) !=
      WalkStatus::complete)
    return std::nullopt;
  return chunks;
}

// Counts headers and padding too, as these go with the chunk. A file that cannot be walked also
// gives 0, so 0 does not prove that it holds no metadata.
std::int64_t webpMetadataBytes(ByteSpan bytes) {
  ByteSource source = ByteSource::memory(bytes);
  std::int64_t sum = 0;
  const auto status = walkWebpChunks(source, [&](const RiffChunk& c, ByteSpan) {
    if (isWebpMetadataChunkType(c.type)) sum += c.length;
  });
  return status == WalkStatus::complete ? sum : 0;
}

std::optional<std::pair<std::int64_t, std::int64_t>> webpChunkPictureSize(const RiffChunk& chunk,
                                                                          ByteSpan start) {
  // Clamped, so a start shorter than the chunk header leaves an empty payload instead of an
  // invalid span.
  const ByteSpan payload = start.subspan(std::min<std::size_t>(start.size(), kChunkHeaderSize));
  const auto have = [&](std::int64_t size) {
    // Both tests are needed: the view can be cut short by the end of the file, and behind a short
    // payload it can already show bytes of the next chunk.
    return chunk.payloadSize >= size && std::ssize(payload) >= size;
  };
  const auto u24 = [&](std::size_t at) {
    return static_cast<std::int64_t>(payload[at]) | static_cast<std::int64_t>(payload[at + 1]) << 8 |
           static_cast<std::int64_t>(payload[at + 2]) << 16;
  };
  // Stored as size - 1: the bytes 7F 07 00 are 1919 and give 1920.
  if (chunk.type == "VP8X" && have(kVp8xPayloadSize)) return std::pair{u24(4) + 1, u24(7) + 1};
  if (chunk.type == "VP8 " && have(kVp8HeaderSize) &&
      std::equal(kVp8StartCode.begin(), kVp8StartCode.end(), payload.begin() + 3)) {
    // The top two bits of each field are a scaling hint and are masked off. VP8 stores the size
    // itself, so nothing is added: 80 47 gives 0x0780, which is 1920.
    const auto u14 = [&](std::size_t at) {
      return static_cast<std::int64_t>(payload[at] | (payload[at + 1] & 0x3F) << 8);
    };
    return std::pair{u14(6), u14(8)};
  }
  if (chunk.type == "VP8L" && have(kVp8lHeaderSize) && payload[0] == kVp8lSignature) {
    // Width - 1 is in the low 14 bits and height - 1 in the next 14; the masks drop the four bits
    // above them.
    const std::uint32_t bits = readLittleEndian32(payload.data() + 1);
    return std::pair{static_cast<std::int64_t>(bits & 0x3FFF) + 1,
                     static_cast<std::int64_t>((bits >> 14) & 0x3FFF) + 1};
  }
  return std::nullopt;
}

WalkStatus forEachKeptWebpRange(ByteSource& source, const StripOptions& options, const RangeSink& emit,
                                const InsertSink& insert) {
  // First the sizes alone: a file with nothing to remove is handed out as nothing, so that its
  // flags are never rewritten for a strip that does not write it.
  std::int64_t removed = 0;
  std::optional<RiffChunk> exif;
  const auto measured = walkWebpChunks(source, [&](const RiffChunk& c, ByteSpan) {
    if (isRemoved(c, options)) removed += c.length;
    if (c.type == "EXIF" && !exif) exif = c;
  });
  if (measured != WalkStatus::complete) return measured;
  std::optional<Bytes> orientation;
  if (options.keepOrientation && exif) {
    const auto block = readWebpPayload(source, *exif, kOrientationReadLimit);
    if (!block) return WalkStatus::readFailed;
    const auto value = exifBlockOrientation(*block);
    if (value && *value != 1) {
      orientation = orientationWebpChunk(*value);
      removed -= std::ssize(*orientation);
    }
  }
  if (removed <= 0) {
    if (emit) emit(0, source.size());
    return WalkStatus::complete;
  }
  // A kept orientation is an EXIF chunk still: VP8X goes on naming one.
  const std::uint8_t clearedFlags = orientation ? kVp8xXmpFlag : kVp8xExifFlag | kVp8xXmpFlag;

  std::array<std::uint8_t, kRiffHeaderSize> header = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'};
  writeLittleEndian32(header.data() + 4, static_cast<std::uint32_t>(source.size() - removed - kRiffSizeBias));
  if (insert) insert(header);
  std::int64_t pendingOffset = kRiffHeaderSize, pendingLength = 0;
  const auto flush = [&] {
    if (pendingLength > 0 && emit) emit(pendingOffset, pendingLength);
    pendingLength = 0;
  };
  const auto keep = [&](std::int64_t offset, std::int64_t length) {
    if (pendingLength > 0 && offset == pendingOffset + pendingLength) {
      pendingLength += length;
      return;
    }
    flush();
    pendingOffset = offset;
    pendingLength = length;
  };
  const auto status = walkWebpChunks(source, [&](const RiffChunk& c, ByteSpan start) {
    if (orientation && c.type == "EXIF") {
      flush();
      if (insert) insert(*orientation);
      orientation.reset();
    }
    if (isRemoved(c, options)) return;
    constexpr std::size_t kFlagsAt = kChunkHeaderSize;
    if (c.type == "VP8X" && c.payloadSize >= 1 && start.size() > kFlagsAt &&
        (start[kFlagsAt] & clearedFlags) != 0) {
      // The header and the flags byte anew; the canvas and the rest as they were.
      std::array<std::uint8_t, kFlagsAt + 1> head{};
      std::copy_n(start.begin(), head.size(), head.begin());
      head[kFlagsAt] &= static_cast<std::uint8_t>(~clearedFlags);
      flush();
      if (insert) insert(head);
      keep(c.offset + std::ssize(head), c.length - std::ssize(head));
      return;
    }
    keep(c.offset, c.length);
  });
  if (status == WalkStatus::complete) flush();
  return status;
}

Bytes stripWebpMetadata(ByteSpan bytes, const StripOptions& options) {
  ByteSource source = ByteSource::memory(bytes);
  Bytes out;
  const auto status = forEachKeptWebpRange(
      source, options,
      [&](std::int64_t offset, std::int64_t length) {
        const auto first = bytes.begin() + offset;
        out.insert(out.end(), first, first + length);
      },
      [&](ByteSpan inserted) { out.insert(out.end(), inserted.begin(), inserted.end()); });
  // Whatever was gathered before a failure is dropped in favour of an unchanged copy.
  if (status != WalkStatus::complete) return Bytes(bytes.begin(), bytes.end());
  return out;
}

std::optional<Bytes> readWebpPayload(ByteSource& source, const RiffChunk& chunk, std::size_t limit) {
  // Bounded by the payload size, not the chunk length, so the padding byte is left out.
  const auto count =
      static_cast<std::size_t>(std::min<std::int64_t>(chunk.payloadSize, static_cast<std::int64_t>(limit)));
  const std::int64_t from = chunk.offset + kChunkHeaderSize;
  Bytes out;
  out.reserve(count);
  while (out.size() < count) {
    // One view holds at most kMaxView bytes, so longer payloads are gathered piece by piece.
    const std::size_t piece = std::min(count - out.size(), ByteSource::kMaxView);
    const auto view = source.viewUpTo(from + static_cast<std::int64_t>(out.size()), piece);
    if (!view) return std::nullopt;
    // The source ended early: without this stop the loop would not advance. The result is then
    // shorter than asked for, while a failed read gives no result at all.
    if (view->empty()) break;
    out.insert(out.end(), view->begin(), view->end());
  }
  return out;
}

}  // namespace clarvo
