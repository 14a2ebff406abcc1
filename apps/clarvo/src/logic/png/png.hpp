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
using PngReadAt = ReadAt;

/// The same walk over a file of `totalSize` bytes reached through `readAt`, visiting chunk
/// headers only.
std::optional<std::vector<PngChunk>> parsePngChunksAt(const PngReadAt& readAt, std::int64_t totalSize);

/// Receives each chunk in file order with the bytes from its offset: length field, type and the
/// first data bytes, up to 16 bytes, fewer only where the data ends. Only a complete walk vouches
/// for what its visitor saw.
using PngVisitor = std::function<void(const PngChunk&, ByteSpan start)>;

/// The walk over any source, holding no list: memory stays bounded whatever the chunk count.
WalkStatus walkPngChunks(ByteSource& source, const PngVisitor& visit);

/// The same walk, but bytes after IEND are allowed: `end` receives the offset just past IEND.
WalkStatus walkPngChunksToIend(ByteSource& source, const PngVisitor& visit, std::int64_t& end);

/// The ranges stripPngMetadata would copy, adjacent ones joined; see forEachKeptJpegRange.
WalkStatus forEachKeptPngRange(ByteSource& source, const RangeSink& emit);

}  // namespace clarvo
