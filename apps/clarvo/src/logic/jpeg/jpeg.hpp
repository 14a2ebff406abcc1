#pragma once
/// JPEG segment codec: walks the marker segments at the head of a JPEG held in memory,
/// measures its metadata and produces the same file without it. Pure functions, no I/O.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "byte_source.hpp"

namespace clarvo {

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

/// How a walk over a source ended.
enum class WalkStatus {
  complete,    ///< the data is a stream the walk follows to its end
  absent,      ///< the data is not such a stream
  readFailed,  ///< the source could not be read: nothing is known about the data
};

/// Receives each segment in file order, with the bytes from its offset: its marker, length field
/// and head, up to 34 bytes, fewer only where the data ends (empty for the scan data). Only a
/// complete walk vouches for what its visitor saw.
using JpegVisitor = std::function<void(const JpegSegment&, ByteSpan start)>;

/// The walk over any source, holding no list: memory stays bounded whatever the segment count.
WalkStatus walkJpegSegments(ByteSource& source, const JpegVisitor& visit);

/// Receives byte ranges (offset, length) in file order.
using RangeSink = std::function<void(std::int64_t offset, std::int64_t length)>;

/// The ranges stripJpegMetadata would copy, adjacent ones joined, for a strip that copies file to
/// file; the caller acts on them only once a complete walk has vouched for the file.
WalkStatus forEachKeptJpegRange(ByteSource& source, const RangeSink& emit);

}  // namespace clarvo
