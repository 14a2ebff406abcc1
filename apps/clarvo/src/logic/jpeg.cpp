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

/// The head runs to the end of the data, not of the segment, so a short payload's head spills
/// into the next segment's bytes. Absent when it needs bytes beyond those given.
std::optional<std::string> asciiHead(ByteSpan bytes, std::int64_t start, std::int64_t totalSize) {
  const std::int64_t end = std::min(start + kHeadLimit, totalSize);
  const auto have = static_cast<std::int64_t>(bytes.size());
  std::string head;
  for (std::int64_t i = start; i < end; ++i) {
    if (i >= have) return std::nullopt;
    const std::uint8_t b = bytes[static_cast<std::size_t>(i)];
    if (b == 0x00) break;
    head.push_back(b >= 0x20 && b <= 0x7E ? static_cast<char>(b) : '.');
  }
  return head;
}

JpegPrefixWalk absent() {
  return {};
}
JpegPrefixWalk needMore(std::int64_t bytes) {
  return {std::nullopt, bytes};
}

}  // namespace

bool isJpegMetadataMarker(int marker) {
  return std::ranges::find(kJpegMetadataMarkers, marker) != std::end(kJpegMetadataMarkers);
}

JpegPrefixWalk parseJpegSegmentsPrefix(ByteSpan prefix, std::int64_t totalSize) {
  const auto have = static_cast<std::int64_t>(prefix.size());
  const std::int64_t n = totalSize;
  if (have > n) return absent();  // a prefix cannot be longer than its file
  if (n < kMinJpegSize) return absent();
  if (have < kMinJpegSize) return needMore(kMinJpegSize);
  if (prefix[0] != kMarkerPrefix || prefix[1] != kSoi) return absent();

  auto at = [&](std::int64_t i) -> int { return prefix[static_cast<std::size_t>(i)]; };
  std::vector<JpegSegment> segments;
  std::int64_t i = 2;
  while (kMarkerSize <= n - i) {
    if (i + kMarkerSize > have) return needMore(i + kMarkerSize);
    if (at(i) != kMarkerPrefix) return absent();
    const int m = at(i + 1);
    if (m == kMarkerPrefix) {
      ++i;  // fill byte: belongs to no segment
      continue;
    }
    if (isMarkerOnly(m)) {
      segments.push_back({m, i, kMarkerSize, std::nullopt});
      i += kMarkerSize;
      continue;
    }
    if (m == kEoi) {
      segments.push_back({m, i, kMarkerSize, std::nullopt});
      if (i + kMarkerSize == n) return {std::move(segments), 0};
      return absent();
    }
    if (kMarkerSize + 2 > n - i) return absent();  // length field cut off
    if (i + kMarkerSize + 2 > have) return needMore(i + kMarkerSize + 2);
    const std::int64_t len = at(i + 2) * 256 + at(i + 3);
    if (len < kMinLengthField) return absent();
    if (len > n - i - kMarkerSize) return absent();  // runs past the end
    // Every segment before the scan data is read whole, so callers can look inside it.
    const std::int64_t end = i + kMarkerSize + len;
    if (m == kSos) {
      if (end > have) return needMore(end);
      segments.push_back({m, i, len + kMarkerSize, std::nullopt});
      segments.push_back({kScanDataMarker, end, n - end, std::nullopt});
      return {std::move(segments), 0};
    }
    if (end > have) return needMore(end);
    auto head = asciiHead(prefix, i + 4, n);
    if (!head) return needMore(std::min(i + 4 + kHeadLimit, n));
    segments.push_back({m, i, len + kMarkerSize, std::move(head)});
    i = end;
  }
  return absent();  // ran out before EOI or SOS
}

std::optional<std::vector<JpegSegment>> parseJpegSegments(ByteSpan bytes) {
  return parseJpegSegmentsPrefix(bytes, static_cast<std::int64_t>(bytes.size())).segments;
}

std::int64_t jpegMetadataBytes(ByteSpan bytes) {
  const auto segments = parseJpegSegments(bytes);
  if (!segments) return 0;
  std::int64_t sum = 0;
  for (const auto& s : *segments) {
    if (isJpegMetadataMarker(s.marker)) sum += s.length;
  }
  return sum;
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
