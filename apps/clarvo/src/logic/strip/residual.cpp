#include "residual.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "exif_reader.hpp"
#include "file_ops.hpp"
#include "heif.hpp"
#include "heif_items.hpp"
#include "inventory_detail.hpp"
#include "jpeg.hpp"
#include "jpeg_scans.hpp"
#include "motion_clip.hpp"
#include "movie.hpp"
#include "movie_items.hpp"
#include "photo_format.hpp"
#include "png.hpp"
#include "rendering_xmp.hpp"
#include "strip_with_options.hpp"
#include "webp.hpp"

namespace clarvo {
namespace {

constexpr int kScanDataMarker = -1;
constexpr int kApp0 = 0xE0;
constexpr int kApp1 = 0xE1;
constexpr int kApp2 = 0xE2;
// The head of an XMP APP1 segment, up to the namespace's version.
constexpr std::string_view kXmpHead = "http://ns.adobe.com/xap/";
constexpr int kApp6 = 0xE6;
constexpr std::string_view kSamsungBox = "sefd";
constexpr std::string_view kContentCredentialsChunk = "caBX";
constexpr const char* kContentCredentials = "Content Credentials (C2PA)";
constexpr std::size_t kUuidSize = 16;
constexpr std::array<std::uint8_t, 16> kC2paUuid = {0xD8, 0xFE, 0xC3, 0xD6, 0x1B, 0x0E, 0x48, 0x3C,
                                                    0x92, 0x97, 0x58, 0x28, 0x87, 0x7E, 0xC4, 0x81};
constexpr std::array<std::uint8_t, 16> kXmpUuid = {0xBE, 0x7A, 0xCF, 0xCB, 0x97, 0xA9, 0x42, 0xE8,
                                                   0x9C, 0x71, 0x99, 0x94, 0x91, 0xE3, 0xAF, 0xAC};
constexpr int kApp11 = 0xEB;
constexpr std::int64_t kSegmentHeader = 4;  // marker and length field
constexpr std::string_view kThumbnailHead = "JFXX";
constexpr std::string_view kMultiPictureHead = "MPF";
constexpr std::string_view kTimeChunk = "tIME";
constexpr std::string_view kGpsPrefix = "GPS";
constexpr std::string_view kGpsVersionKey = "GPS GPSVersionID";
// "MPF", a zero byte, then TIFF data whose offsets count from its own start.
constexpr std::size_t kMultiPictureHeaderSize = 4;
constexpr std::uint16_t kMpEntryTag = 0xB002;
constexpr std::size_t kMpEntrySize = 16;
constexpr std::size_t kIfdEntrySize = 12;
constexpr std::array<std::uint8_t, 5> kImageBoundary = {0xFF, 0xD9, 0xFF, 0xD8, 0xFF};
// Image types of the multi-picture format, in the low 24 bits of an entry's attribute.
constexpr std::uint32_t kMpTypeMask = 0x00FFFFFF;
constexpr std::uint32_t kMpLargeThumbnailVga = 0x010001;
constexpr std::uint32_t kMpLargeThumbnailFullHd = 0x010002;
constexpr std::uint32_t kMpPanorama = 0x020001;
constexpr std::uint32_t kMpDisparity = 0x020002;
constexpr std::uint32_t kMpMultiAngle = 0x020003;
constexpr std::size_t kMaxShownTag = 64;
struct AppendedTag {
  std::string_view key;
  std::string_view name;
  InventoryKind kind;
};
constexpr AppendedTag kAppendedImageTags[] = {
    {"Image Make", "Make", InventoryKind::camera},
    {"Image Model", "Model", InventoryKind::camera},
    {"EXIF DateTimeOriginal", "DateTimeOriginal", InventoryKind::date}};

/// The head of a segment, cut where its payload ends: the header walk's heads run on into the
/// next segment's bytes when a payload is short.
std::string nameOf(const JpegSegment& s) {
  std::string head = s.head.value_or("");
  // The segment length counts the marker and length field, so a length of 7 leaves 3 payload bytes
  // and a longer head is cut to 3 characters. The clamp keeps a length below 4 from turning into a
  // huge unsigned size.
  const auto payload = static_cast<std::size_t>(std::max<std::int64_t>(s.length - kSegmentHeader, 0));
  if (head.size() > payload) head.resize(payload);
  return head;
}

// Keeps the report bounded whatever the file holds: past kMaxResidualItems an item is only counted
// in `omitted`. It holds a reference, so the report must outlive it.
class Collector {
 public:
  explicit Collector(ResidualReport& report) : report_(report) {}
  void add(ResidualItem item) {
    if (report_.items.size() < kMaxResidualItems) {
      report_.items.push_back(std::move(item));
    } else {
      ++report_.omitted;
    }
  }
  // Lets the trailer and tail searches stop early instead of reading heads for items that would
  // only be counted.
  bool full() const { return report_.items.size() >= kMaxResidualItems; }

 private:
  ResidualReport& report_;
};

struct Span64 {
  std::int64_t offset = 0;
  std::int64_t size = 0;
  std::uint32_t attribute = 0;  ///< the index's attribute word of the image: its type in the low 24 bits
};

/// The images a multi-picture index lists besides the first (offsets from the start of the file),
/// at most kMaxResidualItems of them, each lying inside the file.
std::vector<Span64> multiPictureImages(ByteSpan payload, std::int64_t payloadOffset, std::int64_t fileSize) {
  std::vector<Span64> images;
  if (payload.size() < kMultiPictureHeaderSize + 8) return images;
  const ByteSpan tiff = payload.subspan(kMultiPictureHeaderSize);
  const std::int64_t tiffOffset = payloadOffset + static_cast<std::int64_t>(kMultiPictureHeaderSize);
  const bool little = tiff[0] == 'I' && tiff[1] == 'I';
  if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return images;
  const auto u16 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(little ? tiff[at] | tiff[at + 1] << 8 : tiff[at] << 8 | tiff[at + 1]);
  };
  const auto u32 = [&](std::size_t at) {
    return little ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2);
  };
  const std::size_t ifd = u32(4);
  if (ifd > tiff.size() || tiff.size() - ifd < 2) return images;
  const std::size_t count = u16(ifd);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = ifd + 2 + i * kIfdEntrySize;
    if (entry > tiff.size() || tiff.size() - entry < kIfdEntrySize) return images;
    if (u16(entry) != kMpEntryTag) continue;
    const std::size_t bytes = u32(entry + 4);
    const std::size_t at = u32(entry + 8);
    if (at > tiff.size() || bytes > tiff.size() - at) return images;
    for (std::size_t k = 0; k + kMpEntrySize <= bytes && images.size() < kMaxResidualItems;
         k += kMpEntrySize) {
      const std::int64_t size = u32(at + k + 4);
      const std::int64_t offset = u32(at + k + 8);
      if (offset == 0) continue;  // the primary image
      const std::int64_t start = tiffOffset + offset;
      if (start >= fileSize || size > fileSize - start) continue;
      images.push_back({start, size, u32(at + k)});
    }
    break;
  }
  // Each image once: an index may name one offset many times.
  std::ranges::sort(images, {}, &Span64::offset);
  // std::unique, not the ranges form: clang 15 (the fuzz build) cannot compile that one here.
  images.erase(std::unique(images.begin(), images.end(),
                           [](const Span64& a, const Span64& b) { return a.offset == b.offset; }),
               images.end());
  return images;
}

/// An appended image's item, its head read for an EXIF block and a GPS position in it.
/// What an image after the primary one is for: by its own XMP (an HDR gain map, a depth map), else
/// by the type the multi-picture index gives it; empty when neither says.
std::string roleOf(ByteSource& source, const ImageHead& head, std::uint32_t attribute, bool& failed) {
  if (head.xmp) {
    const auto payload = source.view(head.xmp->offset + kSegmentHeader,
                                     static_cast<std::size_t>(head.xmp->length - kSegmentHeader));
    if (!payload) {
      failed = source.readFailed();
      return {};
    }
    const std::string_view text(reinterpret_cast<const char*>(payload->data()), payload->size());
    if (text.find("hdr-gain-map") != std::string_view::npos ||
        text.find("HDRGainMap") != std::string_view::npos)
      return "gain map";
    if (text.find("GDepth") != std::string_view::npos || text.find("DepthMap") != std::string_view::npos)
      return "depth map";
  }
  switch (attribute & kMpTypeMask) {
    case kMpLargeThumbnailVga:
    case kMpLargeThumbnailFullHd:
      return "preview";
    case kMpDisparity:
      return "stereo view";
    case kMpPanorama:
      return "panorama frame";
    case kMpMultiAngle:
      return "multi-angle view";
    default:
      return {};
  }
}

std::optional<ResidualItem> appendedImage(ByteSource& source, std::int64_t offset, std::int64_t size,
                                          const ImageHead& head, std::uint32_t attribute = 0) {
  ResidualItem item{ResidualKind::appendedImage, 0, "JPEG", offset, size};
  bool failed = false;
  item.owner = roleOf(source, head, attribute, failed);
  if (failed) return std::nullopt;
  if (!head.exif) return item;
  item.hasExif = true;
  const auto payload = source.view(head.exif->offset + kSegmentHeader,
                                   static_cast<std::size_t>(head.exif->length - kSegmentHeader));
  if (!payload) return source.readFailed() ? std::nullopt : std::optional(item);
  try {
    const auto tags = detail::readExifTags(*payload);
    item.hasGps = std::ranges::any_of(tags, [](const auto& entry) {
      return entry.first.starts_with(kGpsPrefix) && entry.first != kGpsVersionKey;
    });
    // What its own EXIF says of the camera and the moment.
    for (const auto& [key, name, kind] : kAppendedImageTags) {
      const auto it = tags.find(key);
      if (it == tags.end() || !it->second || it->second->empty()) continue;
      item.holds.push_back({std::string(name), detail::readableText(*it->second, kMaxShownTag).text, kind});
    }
    item.identifying = item.hasGps || !item.holds.empty();
  } catch (...) {
    item.hasGps = false;
  }
  return item;
}

/// The known owners of the header's APPn segments, and what they hold; false when a read fails.
bool nameOwners(ByteSource& source, ResidualReport& report) {
  for (ResidualItem& item : report.items) {
    if (item.kind != ResidualKind::makerSegment || (item.marker != kApp6 && item.marker != kApp11)) continue;
    const auto payload =
        source.view(item.offset + kSegmentHeader, static_cast<std::size_t>(item.size - kSegmentHeader));
    if (!payload) return false;
    const auto owner = describeAppSegment(item.marker, *payload);
    if (!owner) continue;
    item.owner = owner->owner;
    item.holds = owner->holds;
    item.contentCredentials = owner->contentCredentials;
    item.identifying =
        std::ranges::any_of(item.holds, [](const TrailerEntry& e) { return e.kind != InventoryKind::other; });
  }
  return true;
}

/// Data after the end, named by its writer and what it holds when the writer is known.
bool addAfterEnd(ByteSource& source, std::int64_t offset, std::int64_t size, Collector& out) {
  ResidualItem item{ResidualKind::dataAfterEnd, 0, "", offset, size};
  const auto words = describeTrailer(source, offset, size);
  if (!words) return false;
  item.name = trailerKindName(words->kind);
  item.holds = words->entries;
  item.identifying =
      std::ranges::any_of(item.holds, [](const TrailerEntry& e) { return e.kind != InventoryKind::other; });
  out.add(std::move(item));
  return true;
}

/// Everything after the primary image's end: images one after the other, with whatever lies
/// between or after them as data after the end. False when a read fails.
bool reportTrailer(ByteSource& source, std::int64_t pos, const std::vector<Span64>& listed, Collector& out) {
  const std::int64_t n = source.size();
  while (pos < n) {
    if (out.full()) return addAfterEnd(source, pos, n - pos, out);
    const auto head = readJpegImageHead(source, pos);
    if (source.readFailed()) return false;
    if (!head) {
      // Padding before an image the index lists is data after the end of its own.
      const auto next = std::ranges::find_if(listed, [&](const Span64& s) { return s.offset > pos; });
      const std::int64_t stop = next == listed.end() ? n : next->offset;
      if (!addAfterEnd(source, pos, stop - pos, out)) return false;
      pos = stop;
      continue;
    }
    const ScanWalk scans =
        walkJpegScans(source, head->scanStart, [](const JpegSegment&, ByteSpan, std::int64_t) {});
    if (scans.status == WalkStatus::readFailed) return false;
    const std::int64_t end = scans.end.value_or(n);
    const auto listedAs = std::ranges::find(listed, pos, &Span64::offset);
    const auto item =
        appendedImage(source, pos, end - pos, *head, listedAs == listed.end() ? 0 : listedAs->attribute);
    if (!item) return false;
    out.add(*item);
    pos = end;
  }
  return true;
}

/// The bounded search of the file's last bytes: images that start there after an EOI, and bytes
/// after the last EOI. Images the index listed are reported already.
bool reportTail(ByteSource& source, std::int64_t scanStart, const std::vector<Span64>& listed,
                Collector& out) {
  const std::int64_t n = source.size();
  const std::int64_t tailStart = std::max(scanStart, n - kResidualTailWindow);
  const auto view = source.view(tailStart, static_cast<std::size_t>(n - tailStart));
  if (!view) return false;
  const Bytes tail(view->begin(), view->end());  // the views below replace the window
  std::int64_t lastEnd = -1;
  for (std::size_t i = tail.size(); i >= 2; --i) {
    if (tail[i - 2] == 0xFF && tail[i - 1] == 0xD9) {
      lastEnd = tailStart + static_cast<std::int64_t>(i);
      break;
    }
  }
  if (lastEnd < 0) return true;  // no end in sight: a file cut short, or a very long trailer
  std::vector<std::int64_t> starts;
  for (auto it = tail.begin();
       (it = std::search(it, tail.end(), kImageBoundary.begin(), kImageBoundary.end())) != tail.end(); ++it) {
    starts.push_back(tailStart + (it - tail.begin()) + 2);
  }
  for (std::size_t i = 0; i < starts.size() && !out.full(); ++i) {
    const std::int64_t start = starts[i];
    if (start >= lastEnd) break;
    if (std::ranges::any_of(listed, [&](const Span64& s) { return s.offset == start; })) continue;
    const auto head = readJpegImageHead(source, start);
    if (source.readFailed()) return false;
    if (!head) continue;
    const std::int64_t end = i + 1 < starts.size() ? std::min(starts[i + 1], lastEnd) : lastEnd;
    const auto item = appendedImage(source, start, end - start, *head);
    if (!item) return false;
    out.add(*item);
  }
  if (lastEnd < n) return addAfterEnd(source, lastEnd, n - lastEnd, out);
  return true;
}

/// A motion photo's clip after the image, found by what the XMP declares or, without a
/// declaration, by a trailer that walks as a movie: the trailer items inside it (data after the
/// end, images a search for FF D8 thought it saw) give way to one item of its true extent.
bool nameMotionClip(ByteSource& source, const std::optional<JpegSegment>& xmp, ResidualReport& report) {
  std::optional<MotionClip> clip;
  if (xmp) {
    const auto payload =
        source.view(xmp->offset + kSegmentHeader, static_cast<std::size_t>(xmp->length - kSegmentHeader));
    if (!payload) return false;
    clip = jpegMotionClipFromXmp({reinterpret_cast<const char*>(payload->data()), payload->size()},
                                 source.size());
  }
  std::optional<MotionClipSummary> summary;
  if (clip) summary = summarizeMotionClip(source, *clip);
  for (const ResidualItem& item : report.items) {
    if (summary || item.kind != ResidualKind::dataAfterEnd) continue;
    clip = MotionClip{item.offset, item.size};
    summary = summarizeMotionClip(source, *clip);
  }
  if (source.readFailed()) return false;
  if (!summary) return true;
  const std::int64_t start = clip->offset, end = clip->offset + clip->length;
  auto& items = report.items;
  std::erase_if(items, [&](const ResidualItem& i) {
    const bool trailer = i.kind == ResidualKind::dataAfterEnd || i.kind == ResidualKind::appendedImage;
    return trailer && i.offset >= start && i.offset < end;
  });
  for (ResidualItem& i : items)
    if (i.kind == ResidualKind::dataAfterEnd && i.offset < start && i.offset + i.size > start)
      i.size = start - i.offset;
  ResidualItem item{ResidualKind::motionVideo, 0, "", start, clip->length};
  item.seconds = summary->seconds;
  item.hasGps = summary->position;
  item.hasCamera = summary->camera;
  item.hasDate = summary->date;
  if (items.size() < kMaxResidualItems) items.push_back(std::move(item));
  return true;
}

std::optional<ResidualReport> reportJpeg(ByteSource& source, ResidualScope scope) {
  ResidualReport report;
  Collector out(report);
  std::optional<JpegSegment> multiPicture;
  std::optional<JpegSegment> xmp;
  std::int64_t scanStart = -1;
  const auto status = walkJpegSegments(source, [&](const JpegSegment& s, ByteSpan) {
    if (s.marker == kScanDataMarker) scanStart = s.offset;
    if (!xmp && s.marker == kApp1 && s.head && s.head->starts_with(kXmpHead)) xmp = s;
    if (!isAppMarker(s.marker) || isJpegMetadataMarker(s.marker)) return;
    if (isKeptAppSegment(s.marker, s.head.value_or(""))) return;
    const std::string head = nameOf(s);
    const bool thumbnail = s.marker == kApp0 && head.starts_with(kThumbnailHead);
    out.add({thumbnail ? ResidualKind::thumbnail : ResidualKind::makerSegment, s.marker, head, s.offset,
             s.length});
    if (!multiPicture && s.marker == kApp2 && head == kMultiPictureHead) multiPicture = s;
  });
  if (status == WalkStatus::readFailed) return std::nullopt;
  if (status == WalkStatus::absent || scanStart < 0) return report;
  if (!nameOwners(source, report)) return std::nullopt;
  // The declaration a strip writes back so that a motion photo plays and a gain map renders.
  if (xmp && xmp->length > kSegmentHeader) {
    const auto payload =
        source.view(xmp->offset + kSegmentHeader, static_cast<std::size_t>(xmp->length - kSegmentHeader));
    if (!payload) return std::nullopt;
    if (isRenderingOnlyXmp(*payload))
      out.add({ResidualKind::renderingXmp, kApp1, "XMP", xmp->offset, xmp->length});
  }

  std::vector<Span64> listed;
  if (multiPicture) {
    const std::int64_t payloadOffset = multiPicture->offset + kSegmentHeader;
    const auto payload =
        source.view(payloadOffset, static_cast<std::size_t>(multiPicture->length - kSegmentHeader));
    if (!payload) return std::nullopt;
    listed = multiPictureImages(*payload, payloadOffset, source.size());
  }
  const bool wholeScans =
      scope == ResidualScope::wholeFile || source.size() - scanStart <= kResidualTailWindow;
  if (wholeScans) {
    report.scansRead = true;
    const ScanWalk scans =
        walkJpegScans(source, scanStart, [&](const JpegSegment& s, ByteSpan, std::int64_t) {
          if (s.marker == 0xFE || isAppMarker(s.marker))
            out.add({ResidualKind::betweenScans, s.marker, nameOf(s), s.offset, s.length});
        });
    if (scans.status == WalkStatus::readFailed) return std::nullopt;
    if (scans.end && !reportTrailer(source, *scans.end, listed, out)) return std::nullopt;
    if (!nameMotionClip(source, xmp, report)) return std::nullopt;
    return report;
  }
  for (const Span64& image : listed) {
    // Only images after the primary image's header: an entry pointing into it, or at no image,
    // names nothing the strip would leave.
    if (image.offset < scanStart) continue;
    const auto head = readJpegImageHead(source, image.offset);
    if (source.readFailed()) return std::nullopt;
    if (!head) continue;
    const auto item = appendedImage(source, image.offset, image.size, *head, image.attribute);
    if (!item) return std::nullopt;
    out.add(*item);
  }
  if (!reportTail(source, scanStart, listed, out)) return std::nullopt;
  if (!nameMotionClip(source, xmp, report)) return std::nullopt;
  return report;
}

std::optional<ResidualReport> reportPng(ByteSource& source) {
  ResidualReport report;
  report.scansRead = true;
  Collector out(report);
  std::int64_t end = 0;
  const auto status = walkPngChunksToIend(
      source,
      [&](const PngChunk& c, ByteSpan) {
        if (c.type == kTimeChunk) out.add({ResidualKind::timeChunk, 0, c.type, c.offset, c.length});
        if (c.type == kContentCredentialsChunk) {
          ResidualItem item{ResidualKind::unknownChunk, 0, c.type, c.offset, c.length};
          item.owner = kContentCredentials;
          item.contentCredentials = item.identifying = true;  // signer, device and edits
          out.add(std::move(item));
        }
      },
      end);
  if (status == WalkStatus::readFailed) return std::nullopt;
  if (status == WalkStatus::absent) return ResidualReport{};
  if (end < source.size()) out.add({ResidualKind::dataAfterEnd, 0, "", end, source.size() - end});
  return report;
}

/// A chunk type as a name to print: its characters, '?' for any that is not printable ASCII.
std::string printableType(std::string_view type) {
  std::string name(type);
  // Bytes from 0x80 up become '?' whether char is signed or not: they are negative and below 0x20,
  // or above 0x7E.
  for (char& c : name)
    if (c < 0x20 || c > 0x7E) c = '?';
  return name;
}

std::optional<ResidualReport> reportWebp(ByteSource& source) {
  ResidualReport report;
  report.scansRead = true;  // the walk sees every chunk
  Collector out(report);
  const auto status = walkWebpChunks(source, [&](const RiffChunk& c, ByteSpan) {
    // Metadata chunks are not listed here; verifyWritten looks for them in its own walk and
    // rejects a cleaned file that holds one.
    if (!isWebpMetadataChunkType(c.type) && !isKnownWebpChunkType(c.type))
      out.add({ResidualKind::unknownChunk, 0, printableType(c.type), c.offset, c.length});
  });
  if (status == WalkStatus::readFailed) return std::nullopt;
  if (status == WalkStatus::absent) return ResidualReport{};
  return report;
}

std::optional<ResidualReport> reportHeif(ByteSource& source) {
  ResidualReport report;
  report.scansRead = true;
  HeifFile file;
  const auto status = readHeifFile(source, file);
  if (status == WalkStatus::readFailed) return std::nullopt;
  if (status == WalkStatus::absent) return report;
  Collector out(report);
  const auto clip = findHeifMotionClip(file, source);
  if (source.readFailed()) return std::nullopt;
  bool named = false;
  for (const HeifLeftover& left : heifLeftovers(file, source)) {
    // A motion photo's clip is named for what it is and holds, not as a box of unknown use.
    if (clip && !left.renderingXmp && left.name == "mpvd" &&
        left.offset + left.size == clip->offset + clip->length) {
      ResidualItem item{ResidualKind::motionVideo, 0, left.name, left.offset, left.size};
      if (const auto s = summarizeMotionClip(source, *clip)) {
        item.seconds = s->seconds;
        item.hasGps = s->position;
        item.hasCamera = s->camera;
        item.hasDate = s->date;
        item.identifying = s->position || s->camera || s->date;
      }
      named = true;
      out.add(std::move(item));
      continue;
    }
    ResidualItem item{left.renderingXmp ? ResidualKind::renderingXmp : ResidualKind::unknownBox, 0, left.name,
                      left.offset, left.size};
    // A uuid box says by its own type what it holds: Content Credentials, or an XMP packet.
    if (left.name == "uuid" && left.size >= kBmffBoxHeader + static_cast<std::int64_t>(kUuidSize)) {
      const auto type = source.view(left.offset + kBmffBoxHeader, kUuidSize);
      if (!type) return std::nullopt;
      if (std::ranges::equal(*type, kC2paUuid)) {
        item.owner = kContentCredentials;
        item.contentCredentials = item.identifying = true;
      } else if (std::ranges::equal(*type, kXmpUuid)) {
        item.owner = "XMP";
        item.identifying = true;
      }
    }
    // Samsung's phones keep in a top-level box the directory their JPEGs carry after the image.
    if (left.name == kSamsungBox && left.size > kBmffBoxHeader) {
      const auto words = describeTrailer(source, left.offset + kBmffBoxHeader, left.size - kBmffBoxHeader);
      if (!words) return std::nullopt;
      if (words->kind == TrailerKind::samsung) {
        item.owner = trailerKindName(words->kind);
        item.holds = words->entries;
        item.identifying = std::ranges::any_of(
            item.holds, [](const TrailerEntry& e) { return e.kind != InventoryKind::other; });
      }
    }
    out.add(std::move(item));
  }
  // A movie appended after the photo's boxes, or in an mdat where the XMP declares it: named only
  // when it walks as one.
  if (clip && !named) {
    if (const auto s = summarizeMotionClip(source, *clip)) {
      const auto where = std::ranges::find_if(file.boxes, [&](const BmffBox& b) {
        return b.offset <= clip->offset && clip->offset < b.offset + b.size;
      });
      ResidualItem item{ResidualKind::motionVideo, 0, where != file.boxes.end() ? where->type : "ftyp",
                        clip->offset, clip->length};
      item.seconds = s->seconds;
      item.hasGps = s->position;
      item.hasCamera = s->camera;
      item.hasDate = s->date;
      item.identifying = s->position || s->camera || s->date;
      out.add(std::move(item));
    }
  }
  if (source.readFailed()) return std::nullopt;
  return report;
}

/// What the default strip leaves in a video: its header times (one item, at the movie header) and
/// its tracks of positions. A cleaned one reports the same; after the thorough strip, nothing.
std::optional<ResidualReport> reportMovie(ByteSource& source) {
  ResidualReport report;
  report.scansRead = true;
  MovieFile file;
  const auto status = readMovieFile(source, file);
  if (status == WalkStatus::readFailed) return std::nullopt;
  if (status == WalkStatus::absent) return report;
  Collector out(report);
  const auto set = [](const std::optional<MovieTimes>& t) {
    return t && (t->created != 0 || t->modified != 0);
  };
  bool times = set(file.movieTimes);
  for (const MovieTrack& t : file.tracks) times = times || set(t.headerTimes) || set(t.mediaTimes);
  const std::int64_t moovAt = file.moovBox().offset;
  // Both name a moment or a place.
  if (times && file.movieTimes) {
    const auto mvhd = readBmffBoxHeader(file.moovBytes, static_cast<std::size_t>(file.movieTimes->box));
    ResidualItem item{ResidualKind::headerTimes, 0, "mvhd", moovAt + file.movieTimes->box,
                      mvhd ? mvhd->size : 0};
    item.identifying = true;
    out.add(std::move(item));
  }
  for (const MovieTrack& t : file.tracks)
    if (carriesPositions(t)) {
      ResidualItem item{ResidualKind::locationTrack, 0, t.sampleEntry, moovAt + t.trak.offset, t.trak.size};
      item.identifying = true;
      out.add(std::move(item));
    }
  return report;
}

}  // namespace

const char* residualKindName(ResidualKind kind) {
  switch (kind) {
    case ResidualKind::makerSegment:
      return "makerSegment";
    case ResidualKind::thumbnail:
      return "thumbnail";
    case ResidualKind::appendedImage:
      return "appendedImage";
    case ResidualKind::dataAfterEnd:
      return "dataAfterEnd";
    case ResidualKind::betweenScans:
      return "betweenScans";
    case ResidualKind::timeChunk:
      return "timeChunk";
    case ResidualKind::unknownChunk:
      return "unknownChunk";
    case ResidualKind::renderingXmp:
      return "renderingXmp";
    case ResidualKind::unknownBox:
      return "unknownBox";
    case ResidualKind::motionVideo:
      return "motionVideo";
    case ResidualKind::headerTimes:
      return "headerTimes";
    case ResidualKind::locationTrack:
      return "locationTrack";
  }
  return "makerSegment";
}

std::optional<ResidualReport> readResidual(ByteSource& source, ResidualScope scope) {
  try {
    const auto format = detectPhotoFormat(source);
    if (!format) return std::nullopt;
    switch (*format) {
      case PhotoFormat::jpeg:
        return reportJpeg(source, scope);
      case PhotoFormat::png:
        return reportPng(source);
      case PhotoFormat::webp:
        return reportWebp(source);
      case PhotoFormat::heic:
      case PhotoFormat::avif:
        return reportHeif(source);
      case PhotoFormat::mp4:
      case PhotoFormat::mov:
        return reportMovie(source);
      default:
        return ResidualReport{};
    }
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<ResidualReport> residualOfFile(const std::string& path, ResidualScope scope) {
  try {
    const auto file = detail::ReadOnlyFile::open(path);
    if (!file) return std::nullopt;
    ByteSource source = file->reader();
    return readResidual(source, scope);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace clarvo
