#pragma once
/// PNG chunk codec: splits a PNG held in memory into chunks, measures its metadata chunks and
/// produces the same file without them. Chunks move whole, CRCs included; nothing is recomputed.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "jpeg.hpp"  // Bytes, ByteSpan

namespace clarvo {

struct PngChunk {
  std::string type;         ///< the four type bytes as characters, unvalidated
  std::int64_t offset = 0;  ///< first byte of the length field
  std::int64_t length = 0;  ///< length field + 12; 64-bit because the field alone may be 2^32 - 1

  friend bool operator==(const PngChunk&, const PngChunk&) = default;
};

/// tEXt, iTXt, zTXt and eXIf, compared case-sensitively.
bool isPngMetadataChunkType(std::string_view type);

std::optional<std::vector<PngChunk>> parsePngChunks(ByteSpan bytes);
std::int64_t pngMetadataBytes(ByteSpan bytes);
Bytes stripPngMetadata(ByteSpan bytes);

/// Reads `count` bytes at `offset` of a file of known size into `out`; false when it cannot.
/// Lets the walk visit chunk headers of a file on disk without reading the chunk data.
using PngReadAt = std::function<bool(std::int64_t offset, std::span<std::uint8_t> out)>;

/// The same walk over a file of `totalSize` bytes reached through `readAt`.
std::optional<std::vector<PngChunk>> parsePngChunksAt(const PngReadAt& readAt, std::int64_t totalSize);

}  // namespace clarvo
