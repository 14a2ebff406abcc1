/*
 * Splits a PNG into its chunks and uses that list to measure or drop the metadata ones. Both parse
 * functions feed a single template walk through a read callback, so bytes in memory and a file on
 * disk are judged by the same rules. The walk gives a list only when the chunks run from the
 * signature to an IEND that ends the data exactly; without a list, the measured size is 0 and the
 * strip returns its input as it came.
 */
#include "png.hpp"

#include <algorithm>
#include <cstring>

namespace clarvo {
namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::int64_t kSignatureSize = kPngSignature.size();
// Length field and type: what the walk reads of each chunk.
constexpr std::int64_t kChunkHeaderSize = 8;
// Length field, type and CRC around the data.
constexpr std::int64_t kChunkOverhead = 12;
constexpr std::string_view kMetadataChunkTypes[] = {"tEXt", "iTXt", "zTXt", "eXIf"};

// Each byte is widened before its shift: FF FF FF FF gives 4294967295, where a 32-bit int would
// overflow at the top byte.
std::int64_t readBigEndian32(const std::uint8_t* p) {
  return (static_cast<std::int64_t>(p[0]) << 24) | (static_cast<std::int64_t>(p[1]) << 16) |
         (static_cast<std::int64_t>(p[2]) << 8) | static_cast<std::int64_t>(p[3]);
}

/// The walk over any source of chunk headers; `read(offset, out)` fills `out` or returns false.
template <typename ReadAt>
std::optional<std::vector<PngChunk>> walkChunks(const ReadAt& read, std::int64_t n) {
  if (n < kSignatureSize) return std::nullopt;
  std::array<std::uint8_t, kSignatureSize> signature{};
  if (!read(0, std::span<std::uint8_t>(signature))) return std::nullopt;
  if (signature != kPngSignature) return std::nullopt;

  std::vector<PngChunk> chunks;
  std::int64_t pos = kSignatureSize;
  std::array<std::uint8_t, kChunkHeaderSize> header{};
  // The bound check below keeps pos at or under n, so the subtraction cannot go negative. A tail
  // of 1 to 7 bytes ends the loop and counts as a missing IEND.
  while (kChunkHeaderSize <= n - pos) {
    if (!read(pos, std::span<std::uint8_t>(header))) return std::nullopt;
    // 64-bit so that a length field of 2^32 - 1 plus the overhead cannot wrap.
    const std::int64_t total = readBigEndian32(header.data()) + kChunkOverhead;
    if (total > n - pos) return std::nullopt;
    std::string type(reinterpret_cast<const char*>(header.data() + 4), 4);
    const bool isEnd = type == "IEND";
    chunks.push_back({std::move(type), pos, total});
    if (isEnd) {
      // An empty IEND has total 12, so exactly 12 bytes must remain here.
      if (total == n - pos) return chunks;
      return std::nullopt;  // bytes after IEND
    }
    pos += total;
  }
  return std::nullopt;  // ran out before IEND
}

}  // namespace

bool isPngMetadataChunkType(std::string_view type) {
  return std::ranges::find(kMetadataChunkTypes, type) != std::end(kMetadataChunkTypes);
}

std::optional<std::vector<PngChunk>> parsePngChunks(ByteSpan bytes) {
  const auto n = static_cast<std::int64_t>(bytes.size());
  auto read = [&](std::int64_t offset, std::span<std::uint8_t> out) {
    // An offset past the end makes n - offset negative, which refuses the read whatever its size.
    if (offset < 0 || static_cast<std::int64_t>(out.size()) > n - offset) return false;
    std::memcpy(out.data(), bytes.data() + offset, out.size());
    return true;
  };
  return walkChunks(read, n);
}

std::optional<std::vector<PngChunk>> parsePngChunksAt(const PngReadAt& readAt, std::int64_t totalSize) {
  // Calling an empty std::function would throw, so it is turned into an absent result first.
  if (!readAt) return std::nullopt;
  return walkChunks(readAt, totalSize);
}

std::int64_t pngMetadataBytes(ByteSpan bytes) {
  const auto chunks = parsePngChunks(bytes);
  if (!chunks) return 0;
  std::int64_t sum = 0;
  for (const auto& c : *chunks) {
    if (isPngMetadataChunkType(c.type)) sum += c.length;
  }
  return sum;
}

Bytes stripPngMetadata(ByteSpan bytes) {
  const auto chunks = parsePngChunks(bytes);
  if (!chunks) return Bytes(bytes.begin(), bytes.end());
  std::size_t kept = kSignatureSize;
  for (const auto& c : *chunks) {
    // The length already includes the 12 bytes around the data, so the sum is the exact output
    // size and the reserve below is the one allocation needed.
    if (!isPngMetadataChunkType(c.type)) kept += static_cast<std::size_t>(c.length);
  }
  Bytes out;
  out.reserve(kept);
  out.insert(out.end(), bytes.begin(), bytes.begin() + kSignatureSize);
  for (const auto& c : *chunks) {
    if (isPngMetadataChunkType(c.type)) continue;
    // The walk has checked that offset + length stays within the input, so these iterators need no
    // further check.
    const auto first = bytes.begin() + c.offset;
    out.insert(out.end(), first, first + c.length);
  }
  return out;
}

}  // namespace clarvo
