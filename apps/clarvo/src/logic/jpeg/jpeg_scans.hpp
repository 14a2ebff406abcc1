#pragma once
/// The part of a JPEG the header walk never looks at: the scans after the first SOS header, the
/// segments between them, and where the primary image ends. Reading it costs a pass over the
/// whole scan data, through the source's small window.

#include <cstdint>
#include <functional>
#include <optional>

#include "byte_source.hpp"
#include "jpeg.hpp"

namespace clarvo {

struct ScanWalk {
  WalkStatus status = WalkStatus::absent;  ///< readFailed: nothing is known; otherwise complete
  /// Just past the primary image's EOI; absent when the scans could not be followed to one (a
  /// file cut short, a damaged segment): from `stoppedAt` on, nothing is known.
  std::optional<std::int64_t> end;
  std::int64_t stoppedAt = 0;
};

/// Receives a segment found between scans as a JpegVisitor does, and `from`: where the fill bytes
/// (0xFF) in front of its marker begin, or its own offset when it has none. Fill bytes belong to
/// the marker they precede: a segment removed without them would leave a 0xFF that makes a new
/// marker of the byte after the gap.
using ScanVisitor = std::function<void(const JpegSegment& segment, ByteSpan start, std::int64_t from)>;

/// Walks from `start` (the first byte after an SOS header) to the EOI, visiting every segment with
/// a length field found between scans (SOS, DHT, DQT, DRI, COM, APPn, ...), with up to 34 bytes
/// from its offset as walkJpegSegments gives them. Entropy-coded bytes, restart markers and fill
/// bytes are passed over.
ScanWalk walkJpegScans(ByteSource& source, std::int64_t start, const ScanVisitor& visit);

/// What the header of a JPEG that starts at `offset` (an image appended to another) tells: whether
/// it carries an EXIF block and where its scan data starts. Absent when no SOI is there or the
/// header cannot be followed to an SOS within 1,024 segments.
struct ImageHead {
  std::optional<JpegSegment> exif;  ///< the first APP1 whose payload is an EXIF block
  std::optional<JpegSegment> xmp;   ///< the first APP1 whose payload is standard XMP
  std::int64_t scanStart = 0;       ///< first byte after the SOS header
};
std::optional<ImageHead> readJpegImageHead(ByteSource& source, std::int64_t offset);

/// True when the segment at `start` (marker, length field, payload) is an APP1 with an EXIF block.
bool isExifSegment(const JpegSegment& segment, ByteSpan start);

}  // namespace clarvo
