#pragma once
/// JPEG segment codec: walks the marker segments at the head of a JPEG held in memory,
/// measures its metadata and produces the same file without it. Pure functions, no I/O.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace clarvo {

using Bytes = std::vector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;

/// One marker segment, or (marker -1) the opaque scan data after the first SOS header.
struct JpegSegment {
  int marker = 0;                   ///< byte after the 0xFF; -1 for the scan-data segment
  std::int64_t offset = 0;          ///< index of the segment's 0xFF (scan data: first byte after SOS)
  std::int64_t length = 0;          ///< bytes occupied, marker bytes included
  std::optional<std::string> head;  ///< printable head of the payload; absent for marker-only, SOS, scan data

  friend bool operator==(const JpegSegment&, const JpegSegment&) = default;
};

/// APP1 (EXIF, XMP), APP13 (Photoshop/IPTC) and COM: the only segments counted and removed.
inline constexpr int kJpegMetadataMarkers[] = {0xE1, 0xED, 0xFE};
bool isJpegMetadataMarker(int marker);

/// The walk; absent when the data is not a JPEG stream it can follow.
std::optional<std::vector<JpegSegment>> parseJpegSegments(ByteSpan bytes);

/// Sum of the lengths of the metadata segments; 0 when the walk fails.
std::int64_t jpegMetadataBytes(ByteSpan bytes);

/// The file without its metadata segments (and without skipped fill bytes);
/// an unchanged copy of the input when the walk fails.
Bytes stripJpegMetadata(ByteSpan bytes);

/// Result of walking a prefix of a file whose full size is known: either the walk's
/// answer, or how many leading bytes it needs before it can answer.
struct JpegPrefixWalk {
  std::optional<std::vector<JpegSegment>> segments;  ///< meaningful when needBytes == 0
  std::int64_t needBytes = 0;                        ///< > 0: call again with at least this many bytes
};

/// The same walk over the first bytes of a file of `totalSize` bytes, so that analysis can stop
/// reading at the first SOS header. With prefix.size() == totalSize it never asks for more.
/// When it answers with segments, every segment but the scan data lies whole inside the prefix.
JpegPrefixWalk parseJpegSegmentsPrefix(ByteSpan prefix, std::int64_t totalSize);

}  // namespace clarvo
