/*
 * Walks the chunks of a PNG through a ByteSource and hands each one to a visitor as it is found;
 * listing, measuring, range output and stripping are built on that walk. Because visitors run
 * before the walk knows whether the file holds together, the status decides whether their results
 * count. The list and sum functions discard theirs unless it is complete, while
 * forEachKeptPngRange passes the status on, since its sink may have received ranges by then.
 */
#include "png.hpp"

#include <algorithm>
#include <cstring>

namespace clarvo {
namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::int64_t kSignatureSize = kPngSignature.size();
// Length field and type: what the walk needs of each chunk.
constexpr std::int64_t kChunkHeaderSize = 8;
// What a visitor sees of a chunk: its header and the first 8 data bytes (IHDR's width and height).
constexpr std::size_t kChunkStartView = 16;
// Length field, type and CRC around the data.
constexpr std::int64_t kChunkOverhead = 12;
// A lowercase first letter marks a PNG chunk as ancillary, so a decoder can still show the image
// without these.
constexpr std::string_view kMetadataChunkTypes[] = {"tEXt", "iTXt", "zTXt", "eXIf"};

std::int64_t readBigEndian32(const std::uint8_t* p) {
  return (static_cast<std::int64_t>(p[0]) << 24) | (static_cast<std::int64_t>(p[1]) << 16) |
         (static_cast<std::int64_t>(p[2]) << 8) | static_cast<std::int64_t>(p[3]);
}

}  // namespace

bool isPngMetadataChunkType(std::string_view type) {
  return std::ranges::find(kMetadataChunkTypes, type) != std::end(kMetadataChunkTypes);
}

namespace {

/// The chunk walk. With `iendEnd` given, bytes after IEND are allowed and its end is stored there;
/// without it, they make the walk absent.
WalkStatus walkChunks(ByteSource& source, const PngVisitor& visit, std::int64_t* iendEnd) {
  const std::int64_t n = source.size();
  // A view that could not be had has two meanings: the source reports a failed read, or the data
  // is simply not a PNG this walk can follow.
  const auto failed = [&] { return source.readFailed() ? WalkStatus::readFailed : WalkStatus::absent; };
  if (n < kSignatureSize) return WalkStatus::absent;
  const auto signature = source.view(0, kSignatureSize);
  if (!signature) return failed();
  if (!std::equal(kPngSignature.begin(), kPngSignature.end(), signature->begin())) return WalkStatus::absent;

  std::int64_t pos = kSignatureSize;
  while (kChunkHeaderSize <= n - pos) {
    // The loop condition guarantees 8 bytes here, enough for the length and type read below, even
    // when fewer than 16 remain.
    const auto start = source.viewUpTo(pos, kChunkStartView);
    if (!start) return failed();
    // 64-bit so that a length field of 2^32 - 1 plus the overhead cannot wrap.
    const std::int64_t total = readBigEndian32(start->data()) + kChunkOverhead;
    if (total > n - pos) return WalkStatus::absent;
    const PngChunk chunk{std::string(reinterpret_cast<const char*>(start->data() + 4), 4), pos, total};
    if (chunk.type == "IEND") {
      // With 32 bytes left and an empty IEND (total 12), the strict walk ends here before IEND is
      // visited, while the other stores pos + 12 and completes.
      if (!iendEnd && total != n - pos) return WalkStatus::absent;  // bytes after IEND
      if (iendEnd) *iendEnd = pos + total;
      visit(chunk, *start);
      return WalkStatus::complete;
    }
    visit(chunk, *start);
    pos += total;
  }
  return WalkStatus::absent;  // ran out before IEND
}

}  // namespace

WalkStatus walkPngChunks(ByteSource& source, const PngVisitor& visit) {
  return walkChunks(source, visit, nullptr);
}

WalkStatus walkPngChunksToIend(ByteSource& source, const PngVisitor& visit, std::int64_t& end) {
  // The walk sets the end only on reaching IEND, so after any other result it still holds the
  // source size.
  end = source.size();
  return walkChunks(source, visit, &end);
}

std::optional<std::vector<PngChunk>> parsePngChunks(ByteSpan bytes) {
  ByteSource source = ByteSource::memory(bytes);
  std::vector<PngChunk> chunks;
  if (walkPngChunks(source, [&](const PngChunk& c, ByteSpan) { chunks.push_back(c); }) !=
      WalkStatus::complete)
    return std::nullopt;
  return chunks;
}

std::optional<std::vector<PngChunk>> parsePngChunksAt(const PngReadAt& readAt, std::int64_t totalSize) {
  if (!readAt) return std::nullopt;
  ByteSource source = ByteSource::reader(readAt, totalSize);
  std::vector<PngChunk> chunks;
  if (walkPngChunks(source, [&](const PngChunk& c, ByteSpan) { chunks.push_back(c); }) !=
      WalkStatus::complete)
    return std::nullopt;
  return chunks;
}

WalkStatus forEachKeptPngRange(ByteSource& source, const RangeSink& emit) {
  // The pending range starts as the signature and grows while kept chunks touch it. Take IHDR at 8
  // (25 bytes), tEXt at 33 (30), IDAT at 63 (100) and IEND at 163 (12). IHDR extends the range to
  // (0, 33) and tEXt is skipped. IDAT starts at 63, not 33, so (0, 33) is emitted, and IEND then
  // joins IDAT as (63, 112).
  std::int64_t pendingOffset = 0, pendingLength = kSignatureSize;
  const auto status = walkPngChunks(source, [&](const PngChunk& c, ByteSpan) {
    if (isPngMetadataChunkType(c.type)) return;
    if (c.offset == pendingOffset + pendingLength) {
      pendingLength += c.length;
      return;
    }
    emit(pendingOffset, pendingLength);
    pendingOffset = c.offset;
    pendingLength = c.length;
  });
  // The last range is still held when the walk ends. After an incomplete walk it is dropped, but
  // earlier ranges may already have gone out, so a caller must check the status before using them.
  if (status == WalkStatus::complete) emit(pendingOffset, pendingLength);
  return status;
}

std::int64_t pngMetadataBytes(ByteSpan bytes) {
  ByteSource source = ByteSource::memory(bytes);
  std::int64_t sum = 0;
  const auto status = walkPngChunks(source, [&](const PngChunk& c, ByteSpan) {
    if (isPngMetadataChunkType(c.type)) sum += c.length;
  });
  // A walk that broke off may have added some chunks already; that partial sum is not reported.
  return status == WalkStatus::complete ? sum : 0;
}

Bytes stripPngMetadata(ByteSpan bytes) {
  const auto chunks = parsePngChunks(bytes);
  // A file that cannot be followed to its IEND is copied whole rather than cut at guessed chunk
  // borders.
  if (!chunks) return Bytes(bytes.begin(), bytes.end());
  std::size_t kept = kSignatureSize;
  for (const auto& c : *chunks) {
    if (!isPngMetadataChunkType(c.type)) kept += static_cast<std::size_t>(c.length);
  }
  Bytes out;
  out.reserve(kept);
  // The signature belongs to no chunk, so it is copied separately and counted in the initial value
  // of kept.
  out.insert(out.end(), bytes.begin(), bytes.begin() + kSignatureSize);
  for (const auto& c : *chunks) {
    if (isPngMetadataChunkType(c.type)) continue;
    const auto first = bytes.begin() + c.offset;
    out.insert(out.end(), first, first + c.length);
  }
  return out;
}

}  // namespace clarvo
