#include "jpeg.hpp"

#include <algorithm>

namespace clarvo {
namespace {

constexpr int kMarkerPrefix = 0xFF;
constexpr int kSoi = 0xD8;
constexpr int kEoi = 0xD9;
constexpr int kSos = 0xDA;
constexpr int kTem = 0x01;
constexpr int kRst0 = 0xD0;
constexpr int kRst7 = 0xD7;
constexpr int kScanDataMarker = -1;
// SOI plus one marker: anything shorter cannot hold a segment.
constexpr std::int64_t kMinJpegSize = 4;
// Bytes of the 0xFF and the marker code.
constexpr std::int64_t kMarkerSize = 2;
// The length field counts itself, so anything below its own two bytes is corrupt.
constexpr std::int64_t kMinLengthField = 2;
// Enough of a payload to tell "Exif", "Photoshop 3.0" and the XMP namespace apart.
constexpr std::int64_t kHeadLimit = 30;

bool isMarkerOnly(int m) {
  return m == kTem || (m >= kRst0 && m <= kRst7) || m == kSoi;
}

/// The head of the payload starting at `payload`, which runs to the end of the data (or 30
/// bytes), not of the segment: a short payload's head spills into the next segment's bytes.
std::string asciiHead(ByteSpan payload) {
  std::string head;
  for (const std::uint8_t b : payload.first(std::min<std::size_t>(payload.size(), kHeadLimit))) {
    if (b == 0x00) break;
    head.push_back(b >= 0x20 && b <= 0x7E ? static_cast<char>(b) : '.');
  }
  return head;
}

}  // namespace

bool isJpegMetadataMarker(int marker) {
  return std::ranges::find(kJpegMetadataMarkers, marker) != std::end(kJpegMetadataMarkers);
}

WalkStatus walkJpegSegments(ByteSource& source, const JpegVisitor& visit) {
  const std::int64_t n = source.size();
  const auto failed = [&] { return source.readFailed() ? WalkStatus::readFailed : WalkStatus::absent; };
  if (n < kMinJpegSize) return WalkStatus::absent;
  const auto soi = source.view(0, kMarkerSize);
  if (!soi) return failed();
  if ((*soi)[0] != kMarkerPrefix || (*soi)[1] != kSoi) return WalkStatus::absent;

  std::int64_t i = 2;
  while (kMarkerSize <= n - i) {
    // Marker, length field and head in one view; at least the marker, since two bytes remain.
    const auto start = source.viewUpTo(i, kMarkerSize + 2 + kHeadLimit);
    if (!start) return failed();
    const ByteSpan b = *start;
    if (b[0] != kMarkerPrefix) return WalkStatus::absent;
    const int m = b[1];
    if (m == kMarkerPrefix) {
      ++i;  // fill byte: belongs to no segment
      continue;
    }
    if (isMarkerOnly(m)) {
      visit({m, i, kMarkerSize, std::nullopt}, b);
      i += kMarkerSize;
      continue;
    }
    if (m == kEoi) {
      if (kMarkerSize != n - i) return WalkStatus::absent;  // bytes after the EOI
      visit({m, i, kMarkerSize, std::nullopt}, b);
      return WalkStatus::complete;
    }
    if (b.size() < kMarkerSize + 2) return WalkStatus::absent;  // length field cut off
    const std::int64_t len = b[2] * 256 + b[3];
    if (len < kMinLengthField) return WalkStatus::absent;
    if (len > n - i - kMarkerSize) return WalkStatus::absent;  // runs past the end
    const std::int64_t end = i + kMarkerSize + len;
    if (m == kSos) {
      visit({m, i, len + kMarkerSize, std::nullopt}, b);
      visit({kScanDataMarker, end, n - end, std::nullopt}, {});
      return WalkStatus::complete;
    }
    visit({m, i, len + kMarkerSize, asciiHead(b.subspan(kMarkerSize + 2))}, b);
    i = end;
  }
  return WalkStatus::absent;  // ran out before EOI or SOS
}

std::optional<std::vector<JpegSegment>> parseJpegSegments(ByteSpan bytes) {
  ByteSource source = ByteSource::memory(bytes);
  std::vector<JpegSegment> segments;
  const auto status =
      walkJpegSegments(source, [&](const JpegSegment& s, ByteSpan) { segments.push_back(s); });
  if (status != WalkStatus::complete) return std::nullopt;
  return segments;
}

WalkStatus forEachKeptJpegRange(ByteSource& source, const RangeSink& emit) {
  // Joined while walking, so that a run of kept segments costs one copy call.
  std::int64_t pendingOffset = 0, pendingLength = 2;  // SOI
  const auto status = walkJpegSegments(source, [&](const JpegSegment& s, ByteSpan) {
    if (isJpegMetadataMarker(s.marker)) return;
    if (s.offset == pendingOffset + pendingLength) {
      pendingLength += s.length;
      return;
    }
    emit(pendingOffset, pendingLength);
    pendingOffset = s.offset;
    pendingLength = s.length;
  });
  if (status == WalkStatus::complete && pendingLength > 0) emit(pendingOffset, pendingLength);
  return status;
}

std::int64_t jpegMetadataBytes(ByteSpan bytes) {
  ByteSource source = ByteSource::memory(bytes);
  std::int64_t sum = 0;
  const auto status = walkJpegSegments(source, [&](const JpegSegment& s, ByteSpan) {
    if (isJpegMetadataMarker(s.marker)) sum += s.length;
  });
  return status == WalkStatus::complete ? sum : 0;
}

Bytes stripJpegMetadata(ByteSpan bytes) {
  const auto segments = parseJpegSegments(bytes);
  if (!segments) return Bytes(bytes.begin(), bytes.end());
  std::size_t kept = 2;
  for (const auto& s : *segments) {
    if (!isJpegMetadataMarker(s.marker)) kept += static_cast<std::size_t>(s.length);
  }
  Bytes out;
  out.reserve(kept);
  out.insert(out.end(), bytes.begin(), bytes.begin() + 2);
  for (const auto& s : *segments) {
    if (isJpegMetadataMarker(s.marker)) continue;
    const auto first = bytes.begin() + s.offset;
    out.insert(out.end(), first, first + s.length);
  }
  return out;
}

}  // namespace clarvo
