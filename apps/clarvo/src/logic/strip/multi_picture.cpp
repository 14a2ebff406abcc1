/*
 * Finds the multi-picture index in a JPEG's header and corrects the primary image's size and the
 * later images' offsets once a strip has moved them. Each reader of an index goes through
 * `parseIndex`, whose bounds checks let the code after it read and write entries unchecked. The
 * streamed strip runs first into a list of pieces, which maps source positions to cleaned ones,
 * and is then replayed with the index segment swapped. The in-memory route locates the index in
 * both source and cleaned file and works out the shift from the two primary ends. Both share
 * `rewritten`, which keeps the payload's length, so that the correction itself moves nothing.
 */
#include "multi_picture.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "jpeg_scans.hpp"

namespace clarvo {
namespace {

constexpr int kApp2 = 0xE2;
// The marker value that stands for scan data in the segment walk; being negative, it cannot equal
// a real marker byte.
constexpr int kScanDataMarker = -1;
constexpr std::int64_t kSegmentHeader = 4;  // marker and length field
constexpr std::array<std::uint8_t, 4> kMpfHead = {'M', 'P', 'F', 0};
// The TIFF header follows "MPF" and its zero byte.
constexpr std::int64_t kTiffAt = kSegmentHeader + 4;
constexpr std::uint16_t kMpEntryTag = 0xB002;
// Of an entry's 16 bytes only two fields are used here: the image's size at +4 and its offset at
// +8.
constexpr std::size_t kMpEntrySize = 16;
constexpr std::size_t kIfdEntrySize = 12;

/// Where an index's entries lie in its segment's payload (after the length field).
struct Index {
  bool little = false;
  // Counted from "MPF", not from the TIFF header as the file's own offsets are, hence 4 more than
  // the value stored there.
  std::size_t entriesAt = 0;  ///< in the payload
  std::size_t count = 0;
};

// Reads numbers in the index's byte order. Nothing is checked against the end of `bytes`, so
// callers must have proved the range first.
struct Fields {
  ByteSpan bytes;
  bool little;
  std::uint32_t u16(std::size_t at) const {
    return little ? bytes[at] | bytes[at + 1] << 8 : bytes[at] << 8 | bytes[at + 1];
  }
  std::uint32_t u32(std::size_t at) const {
    return little ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2);
  }
};

// Writes the four bytes lowest first when `little`, with shifts 0, 8, 16, 24, and in the reverse
// order otherwise. The caller answers for `at + 4` lying inside `bytes`.
void put32(Bytes& bytes, std::size_t at, std::uint32_t v, bool little) {
  for (int i = 0; i < 4; ++i) {
    const int shift = little ? 8 * i : 8 * (3 - i);
    bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> shift);
  }
}

// Follows the TIFF header to its first directory and looks there for the entry tag. Absent when
// the head or byte order is wrong, when a directory or the entries reach past the payload, or when
// the tag is not there.
std::optional<Index> parseIndex(ByteSpan payload) {
  // The 8 bytes beyond "MPF" and its zero are the TIFF header, so the read of the directory's
  // offset at 4 below stays inside.
  if (payload.size() < kMpfHead.size() + 8 || !std::equal(kMpfHead.begin(), kMpfHead.end(), payload.begin()))
    return std::nullopt;
  const ByteSpan tiff = payload.subspan(kMpfHead.size());
  const bool little = tiff[0] == 'I' && tiff[1] == 'I';
  if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return std::nullopt;
  const Fields f{tiff, little};
  const std::size_t ifd = f.u32(4);
  // The offset is compared before it is subtracted: the sizes are unsigned, and a difference below
  // zero would wrap to a huge number and pass.
  if (ifd > tiff.size() || tiff.size() - ifd < 2) return std::nullopt;
  const std::size_t count = f.u16(ifd);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = ifd + 2 + i * kIfdEntrySize;
    if (entry > tiff.size() || tiff.size() - entry < kIfdEntrySize) return std::nullopt;
    if (f.u16(entry) != kMpEntryTag) continue;
    // The count field is taken as a number of bytes, whatever type the entry states.
    const std::size_t bytes = f.u32(entry + 4);
    const std::size_t at = f.u32(entry + 8);
    if (at > tiff.size() || bytes > tiff.size() - at) return std::nullopt;
    // Bytes short of a whole entry are ignored: with `at` 50 and `bytes` 50, the entries start at
    // 54 in the payload and number 50 / 16 = 3.
    return Index{little, kMpfHead.size() + at, bytes / kMpEntrySize};
  }
  return std::nullopt;
}

/// The index segment's payload with the primary image's size and the later images' offsets
/// as `sizeOf` and `offsetOf` give them (absent: as they were).
template <typename Size, typename Offset>
Bytes rewritten(ByteSpan payload, const Index& index, const Size& sizeOf, const Offset& offsetOf) {
  Bytes out(payload.begin(), payload.end());
  const Fields f{payload, index.little};
  for (std::size_t i = 0; i < index.count; ++i) {
    const std::size_t at = index.entriesAt + i * kMpEntrySize;
    const std::uint32_t size = f.u32(at + 4);
    const std::uint32_t offset = f.u32(at + 8);
    // An offset of 0 marks the primary image, wherever it stands in the list: only its size can
    // change. Other entries keep their size and can only get a new offset.
    if (offset == 0) {
      if (const auto now = sizeOf(size)) put32(out, at + 4, *now, index.little);
    } else if (const auto now = offsetOf(offset)) {
      put32(out, at + 8, *now, index.little);
    }
  }
  return out;
}

struct Found {
  WalkStatus status = WalkStatus::absent;
  std::optional<JpegSegment> index;
  std::int64_t primaryEnd = -1;  ///< just past the primary image's EOI; -1 when its scans have no end
};

/// The first index segment of the header, and where the primary image ends.
Found findIndex(ByteSource& source) {
  Found found;
  std::int64_t scans = -1;
  found.status = walkJpegSegments(source, [&](const JpegSegment& s, ByteSpan start) {
    if (s.marker == kScanDataMarker) scans = s.offset;
    // The length test comes first because `start` may hold less than the head. Once an index is
    // found, later ones are passed over.
    if (!found.index && s.marker == kApp2 && start.size() >= kTiffAt &&
        std::equal(kMpfHead.begin(), kMpfHead.end(), start.begin() + kSegmentHeader))
      found.index = s;
  });
  // Without an index there is nothing to correct, so the walk through the scans, needed only for
  // the primary image's end, is spared.
  if (found.status != WalkStatus::complete || !found.index || scans < 0) return found;
  const ScanWalk walk = walkJpegScans(source, scans, [](const JpegSegment&, ByteSpan, std::int64_t) {});
  // Only a failed read changes the status. Scans without an end leave it complete, with
  // `primaryEnd` at -1, which callers must test for.
  if (walk.status == WalkStatus::readFailed) found.status = WalkStatus::readFailed;
  if (walk.end) found.primaryEnd = *walk.end;
  return found;
}

// Whether a position or distance can be stored in the index's unsigned 32-bit fields, 0 to
// 4294967295.
bool fits(std::int64_t v) {
  return v >= 0 && v <= 0xFFFFFFFFLL;
}

}  // namespace

std::optional<MultiPictureIndex> parseMultiPictureIndex(ByteSpan payload) {
  const auto index = parseIndex(payload);
  if (!index) return std::nullopt;
  MultiPictureIndex out{index->little, {}};
  const Fields f{payload, index->little};
  for (std::size_t i = 0; i < index->count; ++i) {
    const std::size_t at = index->entriesAt + i * kMpEntrySize;
    out.entries.push_back({f.u32(at + 4), f.u32(at + 8), at});
  }
  return out;
}

// `payload` must have the layout `index` was parsed from, and `i` must be below its number of
// entries; neither is checked.
void setMultiPictureEntry(Bytes& payload, const MultiPictureIndex& index, std::size_t i, std::uint32_t size,
                          std::uint32_t offset) {
  put32(payload, index.entries[i].at + 4, size, index.little);
  put32(payload, index.entries[i].at + 8, offset, index.little);
}

MultiPictureFound findMultiPictureIndex(ByteSource& source) {
  const Found found = findIndex(source);
  return {found.status, found.index, found.primaryEnd};
}

WalkStatus forEachKeptJpegRangeWithIndex(ByteSource& source, const StripOptions& options,
                                         const RangeSink& emit, const InsertSink& insert) {
  const Found found = findIndex(source);
  if (found.status == WalkStatus::readFailed) return found.status;
  if (found.status != WalkStatus::complete || !found.index || found.primaryEnd < 0)
    return forEachKeptJpegRangeWith(source, options, emit, insert);

  // The cleaned file as pieces, to know where each kept byte of the source now lies.
  struct Piece {
    std::int64_t from;  ///< -1 for inserted bytes
    std::int64_t length;
    std::size_t inserted;
  };
  std::vector<Piece> pieces;
  Bytes inserts;
  // The ranges are only recorded here. Inserted bytes are copied into `inserts`, since they are
  // handed on after this call has ended.
  const WalkStatus status = forEachKeptJpegRangeWith(
      source, options,
      [&](std::int64_t offset, std::int64_t length) {
        pieces.push_back({offset, length, 0});
      },
      [&](ByteSpan bytes) {
        pieces.push_back({-1, std::ssize(bytes), inserts.size()});
        inserts.insert(inserts.end(), bytes.begin(), bytes.end());
      });
  // Nothing has reached `emit` or `insert` yet, so a strip that fails here leaves the caller with
  // no output at all.
  if (status != WalkStatus::complete) return status;
  const auto replay = [&](const std::optional<Bytes>& index) {
    const std::int64_t at = found.index->offset, end = at + found.index->length;
    for (const Piece& p : pieces) {
      if (p.from < 0) {
        if (insert) insert(ByteSpan(inserts).subspan(p.inserted, static_cast<std::size_t>(p.length)));
      } else if (index && p.from <= at && end <= p.from + p.length) {
        if (at > p.from && emit) emit(p.from, at - p.from);
        if (insert) insert(*index);
        if (p.from + p.length > end && emit) emit(end, p.from + p.length - end);
      } else if (emit) {
        emit(p.from, p.length);
      }
    }
    return WalkStatus::complete;
  };
  // Where a byte of the source lies in the cleaned file; absent when it is not kept.
  const auto moved = [&](std::int64_t x) -> std::optional<std::int64_t> {
    // Adds up the lengths of the pieces before the one holding `x`. With 0 to 100 and 300 to 1000
    // kept, source byte 400 lies at 100 + 100 = 200.
    std::int64_t out = 0;
    for (const Piece& p : pieces) {
      if (p.from >= 0 && p.from <= x && x < p.from + p.length) return out + (x - p.from);
      out += p.length;
    }
    // The end of the source is in no piece, yet it is the primary image's end when nothing follows
    // that image; it maps to the cleaned file's length.
    return x == source.size() ? std::optional(out) : std::nullopt;
  };
  const auto tiff = moved(found.index->offset + kTiffAt);
  const auto primaryEnd = moved(found.primaryEnd);
  // Either the index was dropped or what followed the primary image was: there is no new place to
  // point to, and the strip's output goes out as recorded.
  if (!tiff || !primaryEnd) return replay(std::nullopt);

  const auto view = source.view(found.index->offset + kSegmentHeader,
                                static_cast<std::size_t>(found.index->length - kSegmentHeader));
  if (!view) return source.readFailed() ? WalkStatus::readFailed : replay(std::nullopt);
  const Bytes payload(view->begin(), view->end());
  const auto index = parseIndex(payload);
  if (!index) return replay(std::nullopt);
  const std::int64_t tiffAt = found.index->offset + kTiffAt;
  const Bytes now = rewritten(
      payload, *index,
      [&](std::uint32_t size) -> std::optional<std::uint32_t> {
        // The primary image's size, when the index told it right.
        if (size != found.primaryEnd || !fits(*primaryEnd)) return std::nullopt;
        return static_cast<std::uint32_t>(*primaryEnd);
      },
      [&](std::uint32_t offset) -> std::optional<std::uint32_t> {
        // An image after the primary one, copied as it was: it moved as the primary image's end did.
        const std::int64_t at = tiffAt + offset;
        // An offset that leads into the primary image or past the file names no later image, and
        // stays as it was.
        if (at < found.primaryEnd || at >= source.size()) return std::nullopt;
        const auto there = moved(at);
        if (!there || !fits(*there - *tiff)) return std::nullopt;
        // Only bytes removed between the index and the image count. With the TIFF header at 208
        // and offset 5000, the image is at 5208; if 150 bytes go before the index and 50 after it,
        // they move to 58 and 5008, and the offset becomes 4950.
        return static_cast<std::uint32_t>(*there - *tiff);
      });
  if (now == payload) return replay(std::nullopt);
  // The marker and length field are taken from the source unchanged, which holds because the new
  // payload is as long as the old one.
  Bytes segment(kSegmentHeader);
  const auto head = source.view(found.index->offset, kSegmentHeader);
  if (!head) return WalkStatus::readFailed;
  std::copy(head->begin(), head->end(), segment.begin());
  segment.insert(segment.end(), now.begin(), now.end());
  return replay(segment);
}

// Returns `cleaned` untouched unless both files have an index and a primary image whose end is
// known.
Bytes withMultiPictureIndexRewritten(ByteSpan source, Bytes cleaned) {
  ByteSource was = ByteSource::memory(source);
  const Found before = findIndex(was);
  if (before.status != WalkStatus::complete || !before.index || before.primaryEnd < 0) return cleaned;
  ByteSource is = ByteSource::memory(cleaned);
  const Found after = findIndex(is);
  if (after.status != WalkStatus::complete || !after.index || after.primaryEnd < 0) return cleaned;
  const auto payloadOf = [](ByteSpan bytes, const JpegSegment& s) {
    return bytes.subspan(static_cast<std::size_t>(s.offset + kSegmentHeader),
                         static_cast<std::size_t>(s.length - kSegmentHeader));
  };
  const ByteSpan payload = payloadOf(source, *before.index);
  const auto index = parseIndex(payload);
  // The same index, kept whole: the strip never changes one.
  if (!index || !std::ranges::equal(payload, payloadOf(cleaned, *after.index))) return cleaned;
  const std::int64_t tiffBefore = before.index->offset + kTiffAt, tiffAfter = after.index->offset + kTiffAt;
  const Bytes now = rewritten(
      payload, *index,
      [&](std::uint32_t size) -> std::optional<std::uint32_t> {
        if (size != before.primaryEnd || !fits(after.primaryEnd)) return std::nullopt;
        return static_cast<std::uint32_t>(after.primaryEnd);
      },
      [&](std::uint32_t offset) -> std::optional<std::uint32_t> {
        const std::int64_t at = tiffBefore + offset;
        if (at < before.primaryEnd || at >= std::ssize(source)) return std::nullopt;
        // Everything after the primary image is copied as it was, right after its end.
        const std::int64_t there = at - before.primaryEnd + after.primaryEnd;
        // The image must also lie inside the cleaned file: where the strip dropped it, its entry
        // is left alone.
        if (there >= std::ssize(cleaned) || !fits(there - tiffAfter)) return std::nullopt;
        return static_cast<std::uint32_t>(there - tiffAfter);
      });
  // Overwrites the payload in place, so the positions just worked out still hold.
  std::copy(now.begin(), now.end(), cleaned.begin() + after.index->offset + kSegmentHeader);
  return cleaned;
}

// Needs only the index itself, so it also answers for a JPEG whose scans have no end.
std::optional<std::vector<std::pair<std::uint32_t, std::uint32_t>>> multiPictureEntries(ByteSpan jpeg) {
  ByteSource source = ByteSource::memory(jpeg);
  const Found found = findIndex(source);
  if (found.status != WalkStatus::complete || !found.index) return std::nullopt;
  const ByteSpan payload = jpeg.subspan(static_cast<std::size_t>(found.index->offset + kSegmentHeader),
                                        static_cast<std::size_t>(found.index->length - kSegmentHeader));
  const auto index = parseIndex(payload);
  if (!index) return std::nullopt;
  const Fields f{payload, index->little};
  std::vector<std::pair<std::uint32_t, std::uint32_t>> entries;
  for (std::size_t i = 0; i < index->count; ++i) {
    const std::size_t at = index->entriesAt + i * kMpEntrySize;
    entries.emplace_back(f.u32(at + 4), f.u32(at + 8));
  }
  return entries;
}

}  // namespace clarvo
