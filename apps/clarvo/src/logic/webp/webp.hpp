#pragma once
/// WebP chunk codec: walks the RIFF chunks of a WebP file, measures its metadata chunks (EXIF and
/// XMP) and produces the same file without them. Every other chunk moves whole, padding included;
/// only the RIFF size and the VP8X flags that named the removed chunks are written anew.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "byte_source.hpp"
#include "jpeg.hpp"  // WalkStatus, RangeSink
#include "strip_with_options.hpp"

namespace clarvo {

struct RiffChunk {
  std::string type;              ///< the four type bytes as characters, unvalidated
  std::int64_t offset = 0;       ///< first byte of the type field
  std::int64_t length = 0;       ///< type, size field, payload and its padding byte, if odd
  std::int64_t payloadSize = 0;  ///< the size field

  friend bool operator==(const RiffChunk&, const RiffChunk&) = default;
};

/// "EXIF" and "XMP ", compared case-sensitively: what the default strip removes.
bool isWebpMetadataChunkType(std::string_view type);

/// The chunks the WebP container defines besides the metadata: VP8X, VP8, VP8L, ALPH, ANIM, ANMF,
/// ICCP. Any other chunk is one the thorough strip removes and the residual report names.
bool isKnownWebpChunkType(std::string_view type);

/// Receives each chunk in file order with the bytes from its offset: type, size field and the first
/// payload bytes, up to 24 bytes, fewer only where the file ends. Only a complete walk vouches for
/// what its visitor saw.
using WebpVisitor = std::function<void(const RiffChunk&, ByteSpan start)>;

/// The walk over any source, holding no list. Absent unless the file is a RIFF WEBP form whose
/// RIFF size is the file's size less 8, whose first chunk is VP8, VP8L or VP8X, and whose chunks
/// (padding included) fill the form exactly.
WalkStatus walkWebpChunks(ByteSource& source, const WebpVisitor& visit);

std::optional<std::vector<RiffChunk>> parseWebpChunks(ByteSpan bytes);
std::int64_t webpMetadataBytes(ByteSpan bytes);

/// The picture's width and height as a chunk at the start of `start` gives them: the canvas of
/// VP8X, the frame of a VP8 key frame or of a VP8L bitstream; absent for other chunks.
std::optional<std::pair<std::int64_t, std::int64_t>> webpChunkPictureSize(const RiffChunk& chunk,
                                                                          ByteSpan start);

/// The kept ranges of a WebP under `options` (thorough: unknown chunks go too), with the new RIFF
/// header and VP8X flags as inserts, in the order of the cleaned file; nothing at all is handed
/// out when nothing would be removed (the file stays as it is). See forEachKeptJpegRange.
WalkStatus forEachKeptWebpRange(ByteSource& source, const StripOptions& options, const RangeSink& emit,
                                const InsertSink& insert);

/// The in-memory strip; an unchanged copy when the walk fails or nothing is removed.
Bytes stripWebpMetadata(ByteSpan bytes, const StripOptions& options = {});

/// Up to `limit` bytes of a chunk's payload, read through the source's window in pieces; absent
/// when a read fails.
std::optional<Bytes> readWebpPayload(ByteSource& source, const RiffChunk& chunk, std::size_t limit);

}  // namespace clarvo
