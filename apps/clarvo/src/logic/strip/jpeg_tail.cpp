#include "jpeg_tail.hpp"

#include <algorithm>
#include <string>

#include "jpeg_scans.hpp"
#include "motion_clip.hpp"
#include "movie.hpp"
#include "movie_strip.hpp"
#include "multi_picture.hpp"
#include "output_layout.hpp"
#include "rendering_xmp.hpp"

namespace clarvo {
namespace {

constexpr int kApp1 = 0xE1;
constexpr int kScanDataMarker = -1;
constexpr std::int64_t kSegmentHeader = 4;  // marker and length field
const StripOptions kPartOptions{.thorough = true};

/// The first standard XMP packet of a JPEG header; no packet when there is none.
struct HeaderXmp {
  WalkStatus status = WalkStatus::absent;
  std::optional<std::string> packet;
};

HeaderXmp headerXmp(ByteSource& source) {
  HeaderXmp result;
  std::optional<JpegSegment> xmp;
  result.status = walkJpegSegments(source, [&](const JpegSegment& s, ByteSpan start) {
    if (xmp || s.marker != kApp1 || start.size() < kSegmentHeader) return;
    if (s.head && s.head->starts_with("http://ns.adobe.com/xap/1.0/")) xmp = s;
  });
  if (result.status != WalkStatus::complete || !xmp || xmp->length <= kSegmentHeader) return result;
  const auto payload = source.view(xmp->offset + kSegmentHeader, static_cast<std::size_t>(xmp->length - 4));
  if (!payload) {
    result.status = WalkStatus::readFailed;
    return result;
  }
  if (const auto packet = xmpPacketOf(*payload)) result.packet = std::string(*packet);
  return result;
}

/// Whether the XMP says the photo moves: then its clip must stay, or nothing may say so. A
/// MotionPhoto of 0 (an edited photo that no longer moves) declares no clip.
bool declaresClip(std::string_view packet) {
  constexpr std::string_view kMoving[] = {"GCamera:MotionPhoto=\"1\"",
                                          "GCamera:MotionPhoto='1'",
                                          "GCamera:MotionPhoto>1<",
                                          "GCamera:MicroVideo=\"1\"",
                                          "GCamera:MicroVideo='1'",
                                          "GCamera:MicroVideo>1<",
                                          "GCamera:MicroVideoOffset",
                                          "\"MotionPhoto\"",
                                          "'MotionPhoto'",
                                          ">MotionPhoto<"};
  return std::ranges::any_of(kMoving,
                             [&](std::string_view s) { return packet.find(s) != std::string_view::npos; });
}

/// The image strip of one part, its offsets in the source.
WalkStatus planImage(ByteSource& source, JpegTailPart& part) {
  ByteSource image = partSource(source, part.offset, part.length);
  const WalkStatus status = forEachKeptJpegImageRange(
      image, kPartOptions, {.rendering = true},
      [&](std::int64_t from, std::int64_t length) {
        part.pieces.push_back({part.offset + from, length, 0});
        part.size += length;
      },
      [&](ByteSpan bytes) {
        part.pieces.push_back({-1, std::ssize(bytes), part.own.size()});
        part.own.insert(part.own.end(), bytes.begin(), bytes.end());
        part.size += std::ssize(bytes);
      });
  if (status == WalkStatus::readFailed || source.readFailed()) return WalkStatus::readFailed;
  return status;
}

/// The clip cleaned in place at its length, or kept as it is when it is clean already.
WalkStatus planClip(ByteSource& source, JpegTailPart& part) {
  ByteSource clip = partSource(source, part.offset, part.length);
  MovieFile file;
  const WalkStatus walked = readMovieFile(clip, file);
  if (walked != WalkStatus::complete)
    return source.readFailed() ? WalkStatus::readFailed : WalkStatus::absent;
  const auto plan = planMovieStrip(file, clip, true, MovieLayout::keepOffsets);
  if (!plan || plan->size != part.length)
    return source.readFailed() ? WalkStatus::readFailed : WalkStatus::absent;
  const auto identity = isIdentityPlan(*plan, clip);
  if (!identity) return WalkStatus::readFailed;
  if (*identity) {
    part.pieces.push_back({part.offset, part.length, 0});
  } else {
    for (const MoviePiece& p : plan->pieces)
      part.pieces.push_back({p.from >= 0 ? part.offset + p.from : -1, p.length, p.own});
    part.own = plan->own;
  }
  part.size = part.length;
  return WalkStatus::complete;
}

constexpr std::string_view kSamsungEnd = "SEFT";
constexpr std::string_view kSamsungDirectory = "SEFH";
constexpr std::string_view kSamsungMotion = "MotionPhoto_Data";
// "SEFH", version, entry count; then per entry its type, the data's distance back from the
// directory and its length. An entry's data: its type, the name's length, the name, the value.
constexpr std::size_t kSamsungDirectoryHead = 12;
constexpr std::size_t kSamsungEntrySize = 12;
constexpr std::size_t kSamsungEntryHead = 8;
// The directory's length field and "SEFT" close the file.
constexpr std::size_t kSamsungEnding = 8;
// A directory lists a few dozen entries at most.
constexpr std::size_t kMaxSamsungDirectory = 4096;
constexpr std::size_t kMaxSamsungName = 256;

std::uint32_t le32(ByteSpan b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16) |
         static_cast<std::uint32_t>(b[at + 3]) << 24;
}

void putLe32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

bool textIs(ByteSpan b, std::string_view text) {
  return b.size() == text.size() && std::equal(b.begin(), b.end(), text.begin());
}

/// Samsung's trailer from its motion-photo entry on, kept: the entry's head, its clip cleaned in
/// place, then a directory listing it alone (the trailer's own bytes when they are that already).
WalkStatus planSamsung(ByteSource& source, const SamsungMotionEntry& entry, JpegTailPart& part) {
  JpegTailPart clip;
  clip.offset = entry.clip.offset;
  clip.length = entry.clip.length;
  const WalkStatus status = planClip(source, clip);
  if (status != WalkStatus::complete) return status;
  part.pieces.push_back({entry.data, entry.clip.offset - entry.data, 0});
  for (const JpegTailPiece& p : clip.pieces) part.pieces.push_back({p.from, p.length, p.own});
  part.own = clip.own;
  const std::int64_t end = entry.clip.offset + entry.clip.length;
  const auto rest = source.size() - end == std::ssize(entry.directory)
                        ? source.view(end, entry.directory.size())
                        : std::optional<ByteSpan>();
  if (!rest && source.readFailed()) return WalkStatus::readFailed;
  if (rest && std::ranges::equal(*rest, entry.directory)) {
    part.pieces.push_back({end, std::ssize(entry.directory), 0});
  } else {
    part.pieces.push_back({-1, std::ssize(entry.directory), part.own.size()});
    part.own.insert(part.own.end(), entry.directory.begin(), entry.directory.end());
  }
  part.size = entry.clip.offset - entry.data + entry.clip.length + std::ssize(entry.directory);
  return WalkStatus::complete;
}

/// The images the index lists after the primary image; absent when an entry points at something
/// that cannot be one (then no image is kept).
std::optional<std::vector<JpegTailPart>> listedImages(ByteSource& source, const JpegSegment& index,
                                                      std::int64_t primaryEnd, bool& readFailed, bool& read) {
  const auto view = source.view(index.offset + kSegmentHeader, static_cast<std::size_t>(index.length - 4));
  if (!view) {
    readFailed = source.readFailed();
    return std::nullopt;
  }
  const Bytes payload(view->begin(), view->end());
  const auto parsed = parseMultiPictureIndex(payload);
  if (!parsed) return std::vector<JpegTailPart>{};  // an index no reader follows: it goes, as before
  read = true;
  const std::int64_t tiffAt = index.offset + kMultiPictureTiffAt;
  std::vector<JpegTailPart> images;
  for (std::size_t i = 1; i < parsed->entries.size(); ++i) {
    const MultiPictureEntry& e = parsed->entries[i];
    if (e.offset == 0 && e.size == 0) continue;  // an image the file does not hold
    const std::int64_t start = tiffAt + e.offset;
    if (e.offset == 0 || start < primaryEnd || e.size == 0 || e.size > source.size() - start)
      return std::nullopt;
    JpegTailPart image;
    image.offset = start;
    image.length = e.size;
    images.push_back(std::move(image));
  }
  return images;
}

}  // namespace

std::optional<SamsungMotionEntry> samsungMotionEntry(ByteSource& source) {
  const std::int64_t n = source.size();
  if (n < static_cast<std::int64_t>(kSamsungEnding + kSamsungDirectoryHead)) return std::nullopt;
  const auto ending = source.view(n - static_cast<std::int64_t>(kSamsungEnding), kSamsungEnding);
  if (!ending || !textIs(ending->subspan(4), kSamsungEnd)) return std::nullopt;
  const std::size_t dirLength = le32(*ending, 0);
  if (dirLength < kSamsungDirectoryHead || dirLength > kMaxSamsungDirectory ||
      static_cast<std::int64_t>(dirLength) > n - static_cast<std::int64_t>(kSamsungEnding))
    return std::nullopt;
  const std::int64_t dirAt = n - static_cast<std::int64_t>(kSamsungEnding + dirLength);
  const auto view = source.view(dirAt, dirLength);
  if (!view) return std::nullopt;
  const Bytes dir(view->begin(), view->end());
  if (!textIs(ByteSpan(dir).first(4), kSamsungDirectory)) return std::nullopt;
  const std::size_t count = le32(dir, 8);
  for (std::size_t i = 0; i < count && i < (dirLength - kSamsungDirectoryHead) / kSamsungEntrySize; ++i) {
    const std::size_t at = kSamsungDirectoryHead + i * kSamsungEntrySize;
    const std::int64_t back = le32(dir, at + 4), length = le32(dir, at + 8);
    if (back > dirAt || length < static_cast<std::int64_t>(kSamsungEntryHead) || length > back) continue;
    const std::int64_t data = dirAt - back;
    const auto head = source.view(data, kSamsungEntryHead);
    if (!head) return std::nullopt;
    const std::size_t nameLength = le32(*head, 4);
    if (nameLength != kSamsungMotion.size() ||
        static_cast<std::int64_t>(kSamsungEntryHead + nameLength) >= length)
      continue;
    const auto name = source.view(data + static_cast<std::int64_t>(kSamsungEntryHead), nameLength);
    if (!name) return std::nullopt;
    if (!textIs(*name, kSamsungMotion)) continue;
    SamsungMotionEntry entry;
    entry.data = data;
    const std::int64_t value = data + static_cast<std::int64_t>(kSamsungEntryHead + nameLength);
    entry.clip = {value, data + length - value};
    // The entry's own record, right before the directory that lists it alone.
    entry.directory.assign(dir.begin(), dir.begin() + 8);  // "SEFH" and the version
    putLe32(entry.directory, 1);
    entry.directory.insert(entry.directory.end(), dir.begin() + static_cast<std::ptrdiff_t>(at),
                           dir.begin() + static_cast<std::ptrdiff_t>(at + 4));
    putLe32(entry.directory, static_cast<std::uint32_t>(length));
    putLe32(entry.directory, static_cast<std::uint32_t>(length));
    putLe32(entry.directory, static_cast<std::uint32_t>(kSamsungDirectoryHead + kSamsungEntrySize));
    entry.directory.insert(entry.directory.end(), kSamsungEnd.begin(), kSamsungEnd.end());
    return entry;
  }
  return std::nullopt;
}

ByteSource partSource(ByteSource& source, std::int64_t offset, std::int64_t length) {
  return motionClipSource(source, MotionClip{offset, length});
}

JpegTail planJpegTail(ByteSource& source) {
  JpegTail tail;
  // The XMP first: a photo with neither an index nor a clip declared needs no pass over its scans.
  const HeaderXmp xmp = headerXmp(source);
  tail.status = xmp.status;
  if (xmp.status != WalkStatus::complete) return tail;
  const std::string_view packet = xmp.packet ? std::string_view(*xmp.packet) : std::string_view();
  const auto clip = jpegMotionClipFromXmp(packet, source.size());
  const MultiPictureFound found = findMultiPictureIndex(source);
  tail.status = found.status;
  if (found.status != WalkStatus::complete) return tail;
  std::int64_t primaryEnd = found.primaryEnd;
  if (!found.index) {
    if (!clip && !samsungMotionEntry(source)) {
      if (source.readFailed()) tail.status = WalkStatus::readFailed;
      return tail;
    }
    // Only a clip can follow: where the primary image ends is for the scans to say.
    std::int64_t scans = -1;
    tail.status = walkJpegSegments(source, [&](const JpegSegment& s, ByteSpan) {
      if (s.marker == kScanDataMarker) scans = s.offset;
    });
    if (tail.status != WalkStatus::complete || scans < 0) return tail;
    const ScanWalk walk = walkJpegScans(source, scans, [](const JpegSegment&, ByteSpan, std::int64_t) {});
    if (walk.status == WalkStatus::readFailed) tail.status = WalkStatus::readFailed;
    primaryEnd = walk.end.value_or(-1);
  }
  if (tail.status != WalkStatus::complete || primaryEnd < 0 || primaryEnd >= source.size()) return tail;

  std::vector<JpegTailPart> parts;
  bool indexRead = false;
  if (found.index) {
    bool readFailed = false;
    auto images = listedImages(source, *found.index, primaryEnd, readFailed, indexRead);
    if (readFailed) tail.status = WalkStatus::readFailed;
    if (!images) return tail;
    parts = std::move(*images);
  }
  if (clip) {
    if (clip->offset < primaryEnd) return tail;
    JpegTailPart part;
    part.offset = clip->offset;
    part.length = clip->length;
    part.clip = true;
    parts.push_back(std::move(part));
  } else if (declaresClip(packet)) {
    return tail;
  } else if (const auto entry = samsungMotionEntry(source)) {
    // Samsung's own declaration of its clip, where the XMP declares none.
    if (entry->data < primaryEnd) return tail;
    JpegTailPart part;
    part.offset = entry->data;
    part.length = source.size() - entry->data;
    part.samsung = true;
    parts.push_back(std::move(part));
  } else if (source.readFailed()) {
    tail.status = WalkStatus::readFailed;
    return tail;
  }
  std::ranges::sort(parts, {}, &JpegTailPart::offset);
  for (std::size_t i = 1; i < parts.size(); ++i)
    if (parts[i].offset < parts[i - 1].offset + parts[i - 1].length) return tail;

  // A directory lists the primary image (without a length) and then each part, in file order;
  // Samsung's trailer, always last, is its own declaration.
  const std::size_t listed = parts.size() - (!parts.empty() && parts.back().samsung ? 1 : 0);
  const auto declared = renderingDirectoryLengths(packet);
  const bool primaryLength = !declared.empty() && declared.front().has_value();
  if (!declared.empty()) {
    if ((primaryLength && *declared.front() != 0) || declared.size() != listed + 1) return tail;
    for (std::size_t i = 0; i < listed; ++i)
      if (declared[i + 1] != parts[i].length) return tail;
  }
  for (JpegTailPart& part : parts) {
    WalkStatus status = WalkStatus::absent;
    if (part.samsung) {
      const auto entry = samsungMotionEntry(source);
      status = entry ? planSamsung(source, *entry, part) : WalkStatus::readFailed;
    } else {
      status = part.clip ? planClip(source, part) : planImage(source, part);
    }
    if (status == WalkStatus::readFailed) tail.status = status;
    if (status != WalkStatus::complete) return tail;
  }
  if (!declared.empty()) {
    if (primaryLength) tail.lengths.push_back(0);
    for (std::size_t i = 0; i < listed; ++i) tail.lengths.push_back(parts[i].size);
  }
  // The packet written must declare the clip where it will lie, counted from the end as a gallery
  // counts: a declaration the packet cannot carry (a value it leaves out) would leave the clip
  // undeclared.
  if (const auto moving = std::ranges::find_if(parts, &JpegTailPart::clip); moving != parts.end()) {
    std::int64_t total = source.size(), after = 0;
    for (auto it = parts.begin(); it != parts.end(); ++it) {
      total += it->size;
      if (it > moving) after += it->size;
    }
    const auto written = renderingXmpPacket(packet, tail.lengths);
    const auto found = written ? jpegMotionClipFromXmp(*written, total) : std::nullopt;
    if (!found || found->length != moving->size || found->offset != total - after - moving->size) return tail;
  }
  if (indexRead) tail.index = found.index;
  tail.parts = std::move(parts);
  return tail;
}

namespace {

struct Piece {
  std::int64_t from;  ///< -1 for bytes of the strip's own
  std::int64_t length;
  std::size_t own;
};

/// The cleaned file as pieces, and its own bytes.
struct Layout {
  std::vector<Piece> pieces;
  Bytes own;
  std::int64_t size = 0;
  void range(std::int64_t from, std::int64_t length) {
    if (length <= 0) return;
    if (!pieces.empty() && pieces.back().from >= 0 && pieces.back().from + pieces.back().length == from) {
      pieces.back().length += length;
    } else {
      pieces.push_back({from, length, 0});
    }
    size += length;
  }
  void insert(ByteSpan bytes) {
    if (bytes.empty()) return;
    pieces.push_back({-1, std::ssize(bytes), own.size()});
    own.insert(own.end(), bytes.begin(), bytes.end());
    size += std::ssize(bytes);
  }
  /// Where source byte `x` lies in the cleaned file.
  std::optional<std::int64_t> where(std::int64_t x) const {
    std::int64_t out = 0;
    for (const Piece& p : pieces) {
      if (p.from >= 0 && p.from <= x && x < p.from + p.length) return out + (x - p.from);
      out += p.length;
    }
    return std::nullopt;
  }
};

bool fits(std::int64_t v) {
  return v >= 0 && v <= 0xFFFFFFFFLL;
}

/// The index's payload with every entry where the cleaned file has its image; absent when an
/// entry cannot be told.
std::optional<Bytes> rewrittenIndex(ByteSpan payload, std::int64_t tiffAt, std::int64_t primarySize,
                                    std::int64_t tiffNow, const JpegTail& tail) {
  const auto index = parseMultiPictureIndex(payload);
  if (!index || !fits(primarySize)) return std::nullopt;
  Bytes out(payload.begin(), payload.end());
  for (std::size_t i = 0; i < index->entries.size(); ++i) {
    const MultiPictureEntry& e = index->entries[i];
    if (i == 0) {
      setMultiPictureEntry(out, *index, i, static_cast<std::uint32_t>(primarySize), e.offset);
      continue;
    }
    if (e.offset == 0 && e.size == 0) continue;
    std::int64_t at = primarySize;
    bool placed = false;
    for (const JpegTailPart& part : tail.parts) {
      if (!part.clip && part.offset == tiffAt + e.offset) {
        if (!fits(at - tiffNow) || !fits(part.size)) return std::nullopt;
        setMultiPictureEntry(out, *index, i, static_cast<std::uint32_t>(part.size),
                             static_cast<std::uint32_t>(at - tiffNow));
        placed = true;
        break;
      }
      at += part.size;
    }
    if (!placed) return std::nullopt;
  }
  return out;
}

/// The cleaned file of a JPEG with its tail, as a layout; absent when its index cannot be rewritten.
std::optional<Layout> layoutWithTail(ByteSource& source, const StripOptions& options, const JpegTail& tail,
                                     WalkStatus& status) {
  Layout primary;
  status = forEachKeptJpegImageRange(
      source, options,
      {.rendering = true, .lengths = tail.lengths, .indexAt = tail.index ? tail.index->offset : -1},
      [&](std::int64_t from, std::int64_t length) { primary.range(from, length); },
      [&](ByteSpan bytes) { primary.insert(bytes); });
  if (status != WalkStatus::complete) return std::nullopt;
  Layout out;
  std::optional<Bytes> index;
  if (tail.index) {
    const auto tiffNow = primary.where(tail.index->offset + kMultiPictureTiffAt);
    const auto view =
        source.view(tail.index->offset + kSegmentHeader, static_cast<std::size_t>(tail.index->length - 4));
    if (!view) {
      status = source.readFailed() ? WalkStatus::readFailed : WalkStatus::absent;
      return std::nullopt;
    }
    if (!tiffNow) return std::nullopt;
    const Bytes payload(view->begin(), view->end());
    const auto now =
        rewrittenIndex(payload, tail.index->offset + kMultiPictureTiffAt, primary.size, *tiffNow, tail);
    if (!now) return std::nullopt;
    if (*now != payload) {
      index = Bytes{0xFF, 0xE2, static_cast<std::uint8_t>((tail.index->length - 2) >> 8),
                    static_cast<std::uint8_t>(tail.index->length - 2)};
      index->insert(index->end(), now->begin(), now->end());
    }
  }
  const std::int64_t at = tail.index ? tail.index->offset : -1;
  const std::int64_t end = tail.index ? at + tail.index->length : -1;
  for (const Piece& p : primary.pieces) {
    if (p.from < 0) {
      out.insert(ByteSpan(primary.own).subspan(p.own, static_cast<std::size_t>(p.length)));
    } else if (index && p.from <= at && end <= p.from + p.length) {
      out.range(p.from, at - p.from);
      out.insert(*index);
      out.range(end, p.from + p.length - end);
    } else {
      out.range(p.from, p.length);
    }
  }
  for (const JpegTailPart& part : tail.parts) {
    for (const JpegTailPiece& p : part.pieces) {
      if (p.from >= 0)
        out.range(p.from, p.length);
      else
        out.insert(ByteSpan(part.own).subspan(p.own, static_cast<std::size_t>(p.length)));
    }
  }
  return out;
}

/// The layout proved by walks of the source and of the cleaned file read through it: the primary
/// image's scans and each listed image's, where the cleaned file's own index puts it, and the clip.
bool provedBeforeUse(ByteSource& source, const StripOptions& options, const Layout& layout) {
  const ReadAt read = [&source](std::int64_t offset, std::span<std::uint8_t> out) {
    return source.copyTo(offset, out);
  };
  detail::OutputLayout proved;
  for (const Piece& p : layout.pieces) {
    if (p.from >= 0)
      proved.addRange(p.from, p.length);
    else
      proved.addInsert(ByteSpan(layout.own).subspan(p.own, static_cast<std::size_t>(p.length)));
  }
  if (!proved.whole()) return false;
  ByteSource in = ByteSource::reader(read, source.size());
  ByteSource out = ByteSource::reader(
      [&](std::int64_t offset, std::span<std::uint8_t> bytes) { return proved.readAt(read, offset, bytes); },
      proved.size());
  return detail::jpegScansCarried(proved, in, out, options);
}

}  // namespace

std::optional<bool> jpegThoroughDropsItsTail(ByteSource& source) {
  const HeaderXmp xmp = headerXmp(source);
  if (xmp.status == WalkStatus::readFailed) return std::nullopt;
  if (xmp.status != WalkStatus::complete) return false;
  const std::string_view packet = xmp.packet ? std::string_view(*xmp.packet) : std::string_view();
  bool declared = declaresClip(packet) || jpegMotionClipFromXmp(packet, source.size()).has_value() ||
                  samsungMotionEntry(source).has_value();
  if (source.readFailed()) return std::nullopt;
  if (!declared) {
    const MultiPictureFound found = findMultiPictureIndex(source);
    if (found.status == WalkStatus::readFailed) return std::nullopt;
    if (found.status != WalkStatus::complete || !found.index) return false;
    const auto view =
        source.view(found.index->offset + kSegmentHeader, static_cast<std::size_t>(found.index->length - 4));
    if (!view) return source.readFailed() ? std::nullopt : std::optional(false);
    const auto index = parseMultiPictureIndex(Bytes(view->begin(), view->end()));
    // Any image besides the primary one (a plain loop: views of ranges are missing on one compiler).
    declared = index && index->entries.size() > 1 &&
               std::any_of(index->entries.begin() + 1, index->entries.end(),
                           [](const MultiPictureEntry& e) { return e.offset != 0 || e.size != 0; });
  }
  if (!declared) return false;
  const JpegTail tail = planJpegTail(source);
  if (tail.status == WalkStatus::readFailed) return std::nullopt;
  // A plan that keeps its parts is proved when it is used; it fails only on a fault of the strip.
  return tail.status == WalkStatus::complete && tail.parts.empty();
}

WalkStatus forEachKeptJpegRangeWithTail(ByteSource& source, const StripOptions& options, const JpegTail& tail,
                                        const RangeSink& emit, const InsertSink& insert) {
  WalkStatus status = WalkStatus::complete;
  const auto layout = layoutWithTail(source, options, tail, status);
  if (status != WalkStatus::complete) return status;
  if (!layout || !provedBeforeUse(source, options, *layout)) {
    if (source.readFailed()) return WalkStatus::readFailed;
    return forEachKeptJpegImageRange(source, options, {.rendering = false}, emit, insert);
  }
  for (const Piece& p : layout->pieces) {
    if (p.from >= 0) {
      if (emit) emit(p.from, p.length);
    } else if (insert) {
      insert(ByteSpan(layout->own).subspan(p.own, static_cast<std::size_t>(p.length)));
    }
  }
  return WalkStatus::complete;
}

namespace {

/// The scan data of a JPEG image in memory without the segments the thorough strip takes out from
/// between its scans, up to its EOI: what a cleaned image must carry unchanged.
std::optional<Bytes> scanBytes(ByteSpan image) {
  ByteSource source = ByteSource::memory(image);
  std::int64_t scans = -1;
  if (walkJpegSegments(source, [&](const JpegSegment& s, ByteSpan) {
        if (s.marker == kScanDataMarker) scans = s.offset;
      }) != WalkStatus::complete)
    return std::nullopt;
  if (scans < 0) return Bytes{};
  Bytes out;
  std::int64_t pos = scans;
  const ScanWalk walk = walkJpegScans(source, scans, [&](const JpegSegment& s, ByteSpan, std::int64_t from) {
    if (s.marker != 0xFE && !isAppMarker(s.marker)) return;
    out.insert(out.end(), image.begin() + pos, image.begin() + from);
    pos = s.offset + s.length;
  });
  const std::int64_t end = walk.end.value_or(std::ssize(image));
  out.insert(out.end(), image.begin() + pos, image.begin() + end);
  return out;
}

}  // namespace

Bytes stripJpegWithTail(ByteSpan bytes, const StripOptions& options, const JpegTail& tail) {
  const auto alone = [&] { return stripJpegImageWith(bytes, options, {.rendering = false}); };
  std::vector<Bytes> parts;
  ByteSource whole = ByteSource::memory(bytes);
  for (const JpegTailPart& part : tail.parts) {
    const ByteSpan was =
        bytes.subspan(static_cast<std::size_t>(part.offset), static_cast<std::size_t>(part.length));
    if (!part.clip && !part.samsung) {
      Bytes image = stripJpegImageWith(was, kPartOptions, {});
      // Proved: the cleaned image carries the scans of the source's.
      const auto before = scanBytes(was), after = scanBytes(image);
      if (!before || !after || *before != *after) return alone();
      parts.push_back(std::move(image));
      continue;
    }
    if (part.samsung) {
      // The entry as it was, its clip cleaned, and a directory of it alone.
      const auto entry = samsungMotionEntry(whole);
      if (!entry) return alone();
      const MotionClip inner{entry->clip.offset, entry->clip.length};
      Bytes kept(bytes.begin() + entry->data, bytes.begin() + inner.offset);
      const auto plan = planMotionClipInPlace(whole, inner);
      Bytes clip(bytes.begin() + inner.offset, bytes.begin() + inner.offset + inner.length);
      if (plan) {
        clip.clear();
        for (const MoviePiece& p : plan->pieces) {
          const ByteSpan from = p.from >= 0 ? bytes.subspan(static_cast<std::size_t>(inner.offset + p.from))
                                            : ByteSpan(plan->own).subspan(p.own);
          clip.insert(clip.end(), from.begin(), from.begin() + p.length);
        }
      }
      kept.insert(kept.end(), clip.begin(), clip.end());
      kept.insert(kept.end(), entry->directory.begin(), entry->directory.end());
      parts.push_back(std::move(kept));
      continue;
    }
    const auto plan = planMotionClipInPlace(whole, MotionClip{part.offset, part.length});
    Bytes clip(was.begin(), was.end());
    if (plan) {
      clip.clear();
      for (const MoviePiece& p : plan->pieces) {
        const ByteSpan from =
            p.from >= 0 ? was.subspan(static_cast<std::size_t>(p.from)) : ByteSpan(plan->own).subspan(p.own);
        clip.insert(clip.end(), from.begin(), from.begin() + p.length);
      }
    }
    parts.push_back(std::move(clip));
  }
  std::vector<std::int64_t> lengths;
  if (!tail.lengths.empty()) {
    const std::size_t listed = parts.size() - (tail.parts.back().samsung ? 1 : 0);
    if (tail.lengths.size() > listed) lengths.push_back(0);
    for (std::size_t i = 0; i < listed; ++i) lengths.push_back(std::ssize(parts[i]));
  }
  Bytes out = stripJpegImageWith(
      bytes, options,
      {.rendering = true, .lengths = lengths, .indexAt = tail.index ? tail.index->offset : -1});
  const std::int64_t primarySize = std::ssize(out);
  if (const auto before = scanBytes(bytes), after = scanBytes(out); !before || !after || *before != *after)
    return alone();
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  if (!tail.index) return out;
  // The index, found in the cleaned file by its own walk, lists each image where it now lies.
  const auto segments = parseJpegSegments(out);
  if (!segments) return alone();
  const auto index = std::ranges::find_if(*segments, [&](const JpegSegment& s) {
    return s.marker == 0xE2 && s.length == tail.index->length && s.head && s.head->starts_with("MPF");
  });
  if (index == segments->end()) return alone();
  const auto payloadAt = static_cast<std::size_t>(index->offset + kSegmentHeader);
  Bytes payload(out.begin() + static_cast<std::ptrdiff_t>(payloadAt),
                out.begin() + static_cast<std::ptrdiff_t>(index->offset + index->length));
  const auto parsed = parseMultiPictureIndex(payload);
  if (!parsed) return alone();
  const std::int64_t tiffBefore = tail.index->offset + kMultiPictureTiffAt;
  const std::int64_t tiffAfter = index->offset + kMultiPictureTiffAt;
  for (std::size_t i = 0; i < parsed->entries.size(); ++i) {
    const MultiPictureEntry& e = parsed->entries[i];
    if (i == 0) {
      setMultiPictureEntry(payload, *parsed, 0, static_cast<std::uint32_t>(primarySize), e.offset);
      continue;
    }
    if (e.offset == 0 && e.size == 0) continue;
    std::int64_t at = primarySize;
    for (std::size_t k = 0; k < tail.parts.size(); ++k) {
      if (!tail.parts[k].clip && tail.parts[k].offset == tiffBefore + e.offset) {
        setMultiPictureEntry(payload, *parsed, i, static_cast<std::uint32_t>(parts[k].size()),
                             static_cast<std::uint32_t>(at - tiffAfter));
        break;
      }
      at += std::ssize(parts[k]);
    }
  }
  std::ranges::copy(payload, out.begin() + static_cast<std::ptrdiff_t>(payloadAt));
  return out;
}

}  // namespace clarvo
