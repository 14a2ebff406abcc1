#include "jpeg_scans.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace clarvo {
namespace {

constexpr int kApp1Marker = 0xE1;
constexpr std::string_view kXmpHeadText = "http://ns.adobe.com/xap/1.0/";

constexpr std::uint8_t kMarkerPrefix = 0xFF;
constexpr int kSoi = 0xD8;
constexpr int kEoi = 0xD9;
constexpr int kSos = 0xDA;
constexpr int kApp1 = 0xE1;
// Marker bytes plus the length field.
constexpr std::int64_t kSegmentHeader = 4;
// What a visitor sees of a segment, as in the header walk: marker, length field and a 30-byte head.
constexpr std::size_t kSegmentView = 4 + 30;
constexpr std::size_t kHeadLimit = 30;
// Scan data is searched for markers this much at a time: one view of the source's largest size.
constexpr std::size_t kScanChunk = 65536;
constexpr std::array<std::uint8_t, 6> kExifPayloadStart = {'E', 'x', 'i', 'f', 0, 0};
// An appended image's header is read only to tell what it carries; cameras write a dozen
// segments, and a file listing the same image many times must not make each read long.
constexpr int kMaxImageHeadSegments = 1024;

/// Markers without a length field: TEM, the restart markers and a stray SOI.
bool isStandalone(int m) {
  return m == 0x01 || (m >= 0xD0 && m <= kSoi);
}

std::optional<std::string> headOf(ByteSpan start) {
  if (start.size() <= kSegmentHeader) return std::string();
  std::string head;
  for (const std::uint8_t b : start.subspan(kSegmentHeader)
                                  .first(std::min<std::size_t>(start.size() - kSegmentHeader, kHeadLimit))) {
    if (b == 0x00) break;
    head.push_back(b >= 0x20 && b <= 0x7E ? static_cast<char>(b) : '.');
  }
  return head;
}

}  // namespace

bool isExifSegment(const JpegSegment& segment, ByteSpan start) {
  const auto payloadStart = static_cast<std::size_t>(kSegmentHeader);
  return segment.marker == kApp1 && segment.length >= kSegmentHeader + std::ssize(kExifPayloadStart) &&
         start.size() >= payloadStart + kExifPayloadStart.size() &&
         std::equal(kExifPayloadStart.begin(), kExifPayloadStart.end(), start.begin() + payloadStart);
}

ScanWalk walkJpegScans(ByteSource& source, std::int64_t start, const ScanVisitor& visit) {
  ScanWalk result;
  result.status = WalkStatus::complete;
  const std::int64_t n = source.size();
  std::int64_t pos = std::clamp<std::int64_t>(start, 0, n);
  std::int64_t fillFrom = -1;  // the first of the fill bytes seen right before this point
  while (pos < n) {
    auto chunk = source.viewHeld(pos, kScanChunk);
    // A marker needs two bytes: at a window's last byte, read on from there.
    if (chunk && chunk->size() < 2 && n - pos >= 2) chunk = source.viewUpTo(pos, kScanChunk);
    if (!chunk) {
      result.status = WalkStatus::readFailed;
      return result;
    }
    // Everything up to the next segment is searched in this view: stuffed bytes and restart
    // markers come every few hundred bytes, and each new read would cost a window.
    const ByteSpan c = *chunk;
    const auto size = std::ssize(c);
    std::int64_t k = 0;
    std::int64_t next = pos + size;  // where the next view starts
    while (k < size) {
      // memchr: the C library's search takes many bytes a step, where a loop here takes one.
      const void* found = std::memchr(c.data() + k, kMarkerPrefix, static_cast<std::size_t>(size - k));
      const std::int64_t hit = found ? static_cast<const std::uint8_t*>(found) - c.data() : size;
      if (hit != k) fillFrom = -1;  // other bytes came between
      if (!found) break;
      k = hit;
      if (k + 1 == size) {
        // The marker code lies past this view: look again from the 0xFF, unless the data ends here.
        next = pos + k + 1 == n ? n : pos + k;
        break;
      }
      const int m = c[static_cast<std::size_t>(k) + 1];
      if (m == 0x00 || isStandalone(m)) {  // stuffed byte, restart marker
        fillFrom = -1;
        k += 2;
        continue;
      }
      if (m == kMarkerPrefix) {  // fill byte
        if (fillFrom < 0) fillFrom = pos + k;
        k += 1;
        continue;
      }
      const std::int64_t at = pos + k;
      if (m == kEoi) {
        result.end = at + 2;
        result.stoppedAt = at + 2;
        return result;
      }
      const auto segment = source.viewUpTo(at, kSegmentView);
      if (!segment) {
        result.status = WalkStatus::readFailed;
        return result;
      }
      const ByteSpan b = *segment;
      const std::int64_t len = b.size() >= kSegmentHeader ? b[2] * 256 + b[3] : 0;
      // A length cut off, below its own size or past the end: nothing after it can be trusted.
      if (len < 2 || len > n - at - 2) {
        result.stoppedAt = at;
        return result;
      }
      visit({m, at, len + 2, m == kSos ? std::nullopt : headOf(b)}, b, fillFrom < 0 ? at : fillFrom);
      fillFrom = -1;
      next = at + 2 + len;  // the segment's view replaced this one
      break;
    }
    pos = next;
  }
  result.stoppedAt = n;
  return result;
}

std::optional<ImageHead> readJpegImageHead(ByteSource& source, std::int64_t offset) {
  const std::int64_t n = source.size();
  const auto soi = source.view(offset, 2);
  if (!soi || (*soi)[0] != kMarkerPrefix || (*soi)[1] != kSoi) return std::nullopt;
  ImageHead head;
  std::int64_t pos = offset + 2;
  for (int segments = 0; 2 <= n - pos && segments < kMaxImageHeadSegments;) {
    const auto start = source.viewUpTo(pos, kSegmentView);
    if (!start || (*start)[0] != kMarkerPrefix) return std::nullopt;
    const ByteSpan b = *start;
    const int m = b[1];
    if (m == kMarkerPrefix) {
      ++pos;
      continue;
    }
    if (isStandalone(m)) {
      pos += 2;
      continue;
    }
    if (m == kEoi || b.size() < kSegmentHeader) return std::nullopt;
    const std::int64_t len = b[2] * 256 + b[3];
    if (len < 2 || len > n - pos - 2) return std::nullopt;
    const JpegSegment segment{m, pos, len + 2, headOf(b)};
    if (!head.exif && isExifSegment(segment, b)) head.exif = segment;
    if (!head.xmp && m == kApp1Marker && segment.head && segment.head->starts_with(kXmpHeadText))
      head.xmp = segment;
    pos += 2 + len;
    ++segments;
    if (m == kSos) {
      head.scanStart = pos;
      return head;
    }
  }
  return std::nullopt;
}

}  // namespace clarvo
