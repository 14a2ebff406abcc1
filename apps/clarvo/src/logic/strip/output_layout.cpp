#include "output_layout.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "heif.hpp"
#include "heif_items.hpp"
#include "heif_strip.hpp"
#include "jpeg.hpp"
#include "jpeg_scans.hpp"
#include "jpeg_tail.hpp"
#include "motion_clip.hpp"
#include "movie_strip.hpp"
#include "multi_picture.hpp"
#include "photo_format.hpp"
#include "png.hpp"
#include "rendering_xmp.hpp"
#include "strip_with_options.hpp"
#include "webp.hpp"

namespace clarvo::detail {
namespace {

constexpr int kScanDataMarker = -1;
constexpr int kCom = 0xFE;
// Compared a megabyte at a time: few reads, and two buffers that stay small.
constexpr std::int64_t kCompareChunk = 1 << 20;
// The walks of the proof step through whole scans: a larger window costs fewer reads.
constexpr std::size_t kWalkReadAhead = 65536;
// A cleaned file up to this size is read whole, once, for the whole proof: most phone photos.
// Larger ones are read a chunk at a time, as often as the proof's steps need. Each preparing
// thread keeps that much memory for it, so that a run on four stays well under 48 MB.
constexpr std::int64_t kHeldWhole = 8 << 20;

/// Where a span must start in the cleaned file.
enum class Where {
  at,       ///< at a given offset
  follows,  ///< right where the span before it ended
  after,    ///< anywhere after the span before it
};

/// Follows source spans through the layout in order: each must lie in the cleaned file whole and
/// in its place. What a strip must carry over unchanged (scan data, IDAT chunks) is checked this
/// way against walks of its own, not the strip's.
class SpanChain {
 public:
  explicit SpanChain(const OutputLayout& layout) : pieces_(layout.pieces()) {}

  /// The span [from, to) of the source.
  bool next(std::int64_t from, std::int64_t to, Where where, std::int64_t expectedAt = 0) {
    if (to < from) return false;
    if (to == from) {
      // Nothing to carry (scan data cut off where its header ends): what follows is measured from
      // where the cleaned file's own walk puts it.
      if (where == Where::at) end_ = expectedAt;
      return true;
    }
    const auto at = locate(from);
    if (!at) return false;
    if (where == Where::at && *at != expectedAt) return false;
    if (where == Where::follows && end_ && *at != *end_) return false;
    if (where == Where::after && end_ && *at < *end_) return false;
    // Whole: the pieces from there on follow each other in both files until `to`.
    std::int64_t covered = from;
    for (std::size_t i = index_; covered < to; ++i) {
      if (i >= pieces_.size()) return false;
      const auto& p = pieces_[i];
      if (p.from < 0 || covered < p.from || covered >= p.from + p.length) return false;
      if (i > index_ && (p.from != covered || p.at != pieces_[i - 1].at + pieces_[i - 1].length))
        return false;
      covered = std::min(to, p.from + p.length);
      index_ = i;
    }
    end_ = *at + (to - from);
    return true;
  }
  std::optional<std::int64_t> end() const { return end_; }

 private:
  /// Where source offset `from` lies in the cleaned file; searches forward from the last piece.
  std::optional<std::int64_t> locate(std::int64_t from) {
    for (std::size_t i = index_; i < pieces_.size(); ++i) {
      const auto& p = pieces_[i];
      if (p.from >= 0 && from >= p.from && from < p.from + p.length) {
        index_ = i;
        return p.at + (from - p.from);
      }
    }
    return std::nullopt;
  }

  std::span<const OutputLayout::Piece> pieces_;
  std::size_t index_ = 0;
  std::optional<std::int64_t> end_;
};

/// Memory a preparing thread keeps from one photo's proof to the next: fresh pages cost a fault
/// and a clearing each, about as much as the read that then fills them.
class Scratch {
 public:
  /// `count` bytes of undefined content; throws std::bad_alloc when they cannot be had.
  std::span<std::uint8_t> take(std::size_t count) {
    if (count > capacity_) {
      bytes_.reset();
      capacity_ = 0;
      bytes_ = std::make_unique_for_overwrite<std::uint8_t[]>(count);
      capacity_ = count;
    }
    return {bytes_.get(), count};
  }

 private:
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t capacity_ = 0;
};

thread_local Scratch tCompared;
thread_local Scratch tWritten;

/// The cleaned file is the layout byte for byte, and ends where it ends. `held`, when not empty,
/// is the whole cleaned file already read; otherwise it is read a chunk at a time.
bool sameBytes(const OutputLayout& layout, const ReadAt& source, const ReadAt& written, ByteSpan held) {
  const auto chunk =
      static_cast<std::size_t>(std::min(kCompareChunk, std::max<std::int64_t>(layout.size(), 1)));
  const auto buffers = tCompared.take(held.empty() ? 2 * chunk : chunk);
  const auto mine = buffers.first(chunk);
  const auto theirs = held.empty() ? buffers.subspan(chunk) : std::span<std::uint8_t>();
  for (const auto& p : layout.pieces()) {
    for (std::int64_t done = 0; done < p.length;) {
      const auto count =
          static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(chunk), p.length - done));
      ByteSpan got;
      if (held.empty()) {
        if (!written(p.at + done, theirs.first(count))) return false;
        got = theirs.first(count);
      } else {
        got = held.subspan(static_cast<std::size_t>(p.at + done), count);
      }
      if (p.from < 0) {
        const auto inserted =
            layout.insertedBytes().subspan(p.inserted + static_cast<std::size_t>(done), count);
        if (!std::equal(inserted.begin(), inserted.end(), got.begin())) return false;
      } else {
        const auto want = mine.first(count);
        if (!source(p.from + done, want)) return false;
        if (std::memcmp(want.data(), got.data(), count) != 0) return false;
      }
      done += static_cast<std::int64_t>(count);
    }
  }
  std::uint8_t beyond = 0;
  return !written(layout.size(), std::span(&beyond, 1));
}

/// The whole cleaned file read into the thread's scratch, when it is small enough to hold: the
/// comparison and the walks after it then read it once. Empty otherwise.
std::optional<ByteSpan> heldWhole(const OutputLayout& layout, const ReadAt& written) {
  if (layout.size() == 0 || layout.size() > kHeldWhole) return ByteSpan();
  std::span<std::uint8_t> held;
  try {
    held = tWritten.take(static_cast<std::size_t>(layout.size()));
  } catch (const std::bad_alloc&) {
    return ByteSpan();  // compared a chunk at a time instead
  }
  if (!written(0, held)) return std::nullopt;
  return held;
}

/// Where a JPEG image's scan data starts (just past its first SOS header); -1 for a picture without
/// scans; absent when its header does not walk.
std::optional<std::int64_t> scanStart(ByteSource& image) {
  std::int64_t scans = -1;
  if (walkJpegSegments(image, [&](const JpegSegment& s, ByteSpan) {
        if (s.marker == kScanDataMarker) scans = s.offset;
      }) != WalkStatus::complete)
    return std::nullopt;
  return scans;
}

/// The scan data of the source's image at [inAt, inAt + inLength), without the segments the
/// thorough strip takes out from between its scans, sits in the cleaned file whole and in order
/// from where the cleaned file's own walk of its image at outAt finds its scans; the end of what
/// it carried, or absent.
std::optional<std::int64_t> imageScansCarried(const OutputLayout& layout, ByteSource& in, ByteSource& out,
                                              std::int64_t inAt, std::int64_t inLength, std::int64_t outAt,
                                              std::int64_t outLength) {
  ByteSource was = partSource(in, inAt, inLength);
  ByteSource now = partSource(out, outAt, outLength);
  const auto sourceScans = scanStart(was), writtenScans = scanStart(now);
  if (!sourceScans || !writtenScans) return std::nullopt;
  // A picture without scans (an SOI and an EOI) has nothing to carry, and its cleaned one none.
  if (*sourceScans < 0 || *writtenScans < 0) {
    if (*sourceScans >= 0 || *writtenScans >= 0) return std::nullopt;
    return outAt + outLength;
  }
  SpanChain chain(layout);
  std::int64_t pos = *sourceScans;
  bool first = true, carried = true;
  const ScanWalk scans = walkJpegScans(was, pos, [&](const JpegSegment& s, ByteSpan, std::int64_t from) {
    if (s.marker != kCom && !isAppMarker(s.marker)) return;
    if (from > pos) {
      carried = carried && chain.next(inAt + pos, inAt + from, first ? Where::at : Where::follows,
                                      outAt + *writtenScans);
      first = false;
    }
    pos = s.offset + s.length;
  });
  if (scans.status != WalkStatus::complete || !carried) return std::nullopt;
  if (!chain.next(inAt + pos, inAt + scans.end.value_or(inLength), first ? Where::at : Where::follows,
                  outAt + *writtenScans))
    return std::nullopt;
  return chain.end();
}

/// The first standard XMP packet of a JPEG's header; empty when there is none, absent when the
/// header does not walk.
std::optional<std::string> firstXmpPacket(ByteSource& source) {
  std::optional<JpegSegment> xmp;
  if (walkJpegSegments(source, [&](const JpegSegment& s, ByteSpan) {
        if (!xmp && s.marker == 0xE1 && s.head && s.head->starts_with("http://ns.adobe.com/xap/1.0/"))
          xmp = s;
      }) != WalkStatus::complete)
    return std::nullopt;
  if (!xmp || xmp->length <= 4) return std::string();
  const auto payload = source.view(xmp->offset + 4, static_cast<std::size_t>(xmp->length - 4));
  if (!payload) return std::nullopt;
  const auto packet = xmpPacketOf(*payload);
  return packet ? std::string(*packet) : std::string();
}

/// The cleaned clip at `now` carries every kept sample of the source's clip at `was`, by walks of
/// both and the layout's pieces over it.
bool clipSamplesCarried(const OutputLayout& layout, ByteSource& in, ByteSource& out, const MotionClip& was,
                        const MotionClip& now) {
  ByteSource movieWas = partSource(in, was.offset, was.length);
  ByteSource movieNow = partSource(out, now.offset, now.length);
  MovieFile before, after;
  if (readMovieFile(movieWas, before) != WalkStatus::complete ||
      readMovieFile(movieNow, after) != WalkStatus::complete)
    return false;
  std::vector<MoviePiece> pieces;
  for (auto p : layout.pieces()) {
    if (p.at + p.length <= now.offset || p.at >= now.offset + now.length) continue;
    if (const std::int64_t cut = now.offset - p.at; cut > 0) {
      // The bytes before the clip and its first, adjacent in the source too.
      if (p.from < 0) return false;
      p = {now.offset, p.from + cut, p.length - cut, 0};
    }
    if (const std::int64_t over = p.at + p.length - (now.offset + now.length); over > 0) p.length -= over;
    const bool inClip = p.from >= was.offset && p.from - was.offset + p.length <= was.length;
    if (p.from >= 0 && !inClip) return false;
    pieces.push_back({p.at - now.offset, p.from >= 0 ? p.from - was.offset : -1, p.length, p.inserted});
  }
  return movieSamplesCarried(before, after, pieces, true);
}

/// After the cleaned primary image, from `at`: each image the cleaned file's index lists, in its
/// place one after the other, carrying the scans of the image the source's index lists in the
/// same entry; then the clip the cleaned file's XMP declares, to the end, with every kept sample
/// of the source's clip where its own tables say.
bool jpegTailCarried(const OutputLayout& layout, ByteSource& in, ByteSource& out, std::int64_t at) {
  const MultiPictureFound was = findMultiPictureIndex(in), now = findMultiPictureIndex(out);
  if (was.status != WalkStatus::complete || now.status != WalkStatus::complete) return false;
  if (now.index) {
    if (!was.index || now.primaryEnd != at) return false;
    const auto entriesOf = [](ByteSource& source,
                              const JpegSegment& index) -> std::optional<MultiPictureIndex> {
      const auto view = source.view(index.offset + 4, static_cast<std::size_t>(index.length - 4));
      if (!view) return std::nullopt;
      return parseMultiPictureIndex(Bytes(view->begin(), view->end()));
    };
    const auto before = entriesOf(in, *was.index), after = entriesOf(out, *now.index);
    if (!before || !after || before->entries.size() != after->entries.size()) return false;
    struct Image {
      std::int64_t outAt, outLength, inAt, inLength;
    };
    std::vector<Image> images;
    for (std::size_t i = 1; i < after->entries.size(); ++i) {
      const MultiPictureEntry &b = before->entries[i], &a = after->entries[i];
      if (a.offset == 0 && a.size == 0) {
        if (b.offset != 0 || b.size != 0) return false;
        continue;
      }
      const std::int64_t outAt = now.index->offset + kMultiPictureTiffAt + a.offset;
      const std::int64_t inAt = was.index->offset + kMultiPictureTiffAt + b.offset;
      if (a.offset == 0 || b.offset == 0 || a.size > out.size() - outAt || b.size > in.size() - inAt)
        return false;
      images.push_back({outAt, a.size, inAt, b.size});
    }
    std::ranges::sort(images, {}, &Image::outAt);
    for (const Image& image : images) {
      if (image.outAt != at) return false;
      const auto end =
          imageScansCarried(layout, in, out, image.inAt, image.inLength, image.outAt, image.outLength);
      // The cleaned image ends with its scans: nothing rides along after its EOI.
      if (!end || *end != image.outAt + image.outLength) return false;
      at = *end;
    }
  }
  if (at == layout.size()) return true;
  // What is left is the clip, declared as the source declared its own: in the XMP, or in Samsung's
  // trailer, whose directory then lists it alone and ends the file.
  const auto packetNow = firstXmpPacket(out), packetWas = firstXmpPacket(in);
  if (!packetNow || !packetWas) return false;
  auto clipNow = jpegMotionClipFromXmp(*packetNow, out.size());
  auto clipWas = jpegMotionClipFromXmp(*packetWas, in.size());
  std::int64_t clipEnd = layout.size();
  if (!clipNow) {
    const auto entryNow = samsungMotionEntry(out), entryWas = samsungMotionEntry(in);
    if (!entryNow || !entryWas || entryNow->data != at) return false;
    clipNow = MotionClip{entryNow->clip.offset, entryNow->clip.length};
    clipWas = MotionClip{entryWas->clip.offset, entryWas->clip.length};
    clipEnd = layout.size() - std::ssize(entryNow->directory);
    // The entry's head is the source's, byte for byte.
    SpanChain head(layout);
    if (!head.next(entryWas->data, entryWas->clip.offset, Where::at, at) || clipNow->offset != head.end())
      return false;
  } else if (clipNow->offset != at) {
    return false;
  }
  if (!clipWas || clipNow->offset + clipNow->length != clipEnd || clipWas->length != clipNow->length)
    return false;
  return clipSamplesCarried(layout, in, out, *clipWas, *clipNow);
}

}  // namespace

bool jpegScansCarried(const OutputLayout& layout, ByteSource& in, ByteSource& out,
                      const StripOptions& options) {
  if (!options.thorough) {
    const auto sourceScans = scanStart(in), writtenScans = scanStart(out);
    if (!sourceScans || !writtenScans) return false;
    if (*sourceScans < 0 || *writtenScans < 0) return *sourceScans < 0 && *writtenScans < 0;
    SpanChain chain(layout);
    return chain.next(*sourceScans, in.size(), Where::at, *writtenScans) && chain.end() == layout.size();
  }
  const auto end = imageScansCarried(layout, in, out, 0, in.size(), 0, out.size());
  if (!end) return false;
  return *end == layout.size() || jpegTailCarried(layout, in, out, *end);
}

namespace {

/// Every IDAT chunk of the source sits in the cleaned file whole and in order, and the cleaned
/// file holds as many.
bool pngImageDataCarried(const OutputLayout& layout, ByteSource& in, ByteSource& out) {
  SpanChain chain(layout);
  std::size_t sourceChunks = 0, writtenChunks = 0;
  bool carried = true;
  std::optional<std::int64_t> lastEnd;
  std::int64_t end = 0;
  if (walkPngChunksToIend(
          in,
          [&](const PngChunk& c, ByteSpan) {
            if (c.type != "IDAT") return;
            ++sourceChunks;
            // Consecutive chunks stay consecutive; others keep their order.
            const bool adjacent = lastEnd && *lastEnd == c.offset;
            carried = carried &&
                      chain.next(c.offset, c.offset + c.length, adjacent ? Where::follows : Where::after);
            lastEnd = c.offset + c.length;
          },
          end) != WalkStatus::complete ||
      !carried)
    return false;
  if (walkPngChunks(out, [&](const PngChunk& c, ByteSpan) { writtenChunks += c.type == "IDAT"; }) !=
      WalkStatus::complete)
    return false;
  return sourceChunks == writtenChunks;
}

/// Every chunk of the source that is picture (image data, alpha, frames, animation, colour
/// profile: all but VP8X, whose flags may be rewritten, and what the strip removes) sits in the
/// cleaned file whole and in order, and the cleaned file holds as many.
bool webpPictureCarried(const OutputLayout& layout, ByteSource& in, ByteSource& out,
                        const StripOptions& options) {
  const auto isPicture = [&](const RiffChunk& c) { return c.type != "VP8X" && isKnownWebpChunkType(c.type); };
  SpanChain chain(layout);
  std::size_t sourceChunks = 0, writtenChunks = 0;
  bool carried = true;
  std::optional<std::int64_t> lastEnd;
  if (walkWebpChunks(in,
                     [&](const RiffChunk& c, ByteSpan) {
                       if (!isPicture(c)) return;
                       ++sourceChunks;
                       const bool adjacent = lastEnd && *lastEnd == c.offset;
                       carried = carried && chain.next(c.offset, c.offset + c.length,
                                                       adjacent ? Where::follows : Where::after);
                       lastEnd = c.offset + c.length;
                     }) != WalkStatus::complete ||
      !carried)
    return false;
  bool removedLeft = false;
  std::optional<RiffChunk> exif;
  if (walkWebpChunks(out, [&](const RiffChunk& c, ByteSpan) {
        writtenChunks += isPicture(c);
        // A kept orientation is the one EXIF chunk allowed, and only as the strip writes it.
        const bool orientation = options.keepOrientation && c.type == "EXIF" && !exif;
        if (orientation) exif = c;
        removedLeft = removedLeft || (isWebpMetadataChunkType(c.type) && !orientation) ||
                      (options.thorough && !isKnownWebpChunkType(c.type));
      }) != WalkStatus::complete)
    return false;
  if (exif) {
    const auto block = readWebpPayload(out, *exif, kOrientationReadLimit);
    const auto value = block ? exifBlockOrientation(*block) : std::nullopt;
    if (!value || *block != orientationTiff(*value)) return false;
  }
  return sourceChunks == writtenChunks && !removedLeft;
}

/// Every item the source keeps sits in the cleaned file with the same bytes, properties and
/// references, by the cleaned file's own tables, and the removed ones are gone from them.
bool heifItemsCarriedThrough(const OutputLayout& layout, ByteSource& in, ByteSource& out,
                             const ReadAt& source, bool thorough) {
  HeifFile was, now;
  if (readHeifFile(in, was) != WalkStatus::complete || readHeifFile(out, now) != WalkStatus::complete)
    return false;
  const HeifMetadataItems items = heifMetadataItems(was, in);
  if (in.readFailed()) return false;
  std::vector<HeifPiece> pieces;
  pieces.reserve(layout.pieces().size());
  for (const auto& p : layout.pieces()) pieces.push_back({p.at, p.from, p.length, p.inserted});
  return heifItemsCarried(was, now, pieces, layout.insertedBytes(), source, items.removed, thorough);
}

/// Every kept track's samples sit in the cleaned file where its own tables say, and nothing the
/// strip removes is left, by walks of both files.
bool movieSamplesCarriedThrough(const OutputLayout& layout, ByteSource& in, ByteSource& out,
                                const StripOptions& options) {
  MovieFile was, now;
  if (readMovieFile(in, was) != WalkStatus::complete || readMovieFile(out, now) != WalkStatus::complete)
    return false;
  std::vector<MoviePiece> pieces;
  pieces.reserve(layout.pieces().size());
  for (const auto& p : layout.pieces()) pieces.push_back({p.at, p.from, p.length, p.inserted});
  return movieSamplesCarried(was, now, pieces, options.thorough);
}

}  // namespace

void OutputLayout::addRange(std::int64_t from, std::int64_t length) {
  if (length <= 0) return;
  size_ += length;
  if (!pieces_.empty() && pieces_.back().from >= 0 && pieces_.back().from + pieces_.back().length == from) {
    pieces_.back().length += length;
    return;
  }
  if (pieces_.size() >= kMaxPieces) {
    overflowed_ = true;
    return;
  }
  pieces_.push_back({size_ - length, from, length, 0});
}

void OutputLayout::addInsert(ByteSpan bytes) {
  if (bytes.empty()) return;
  size_ += std::ssize(bytes);
  if (pieces_.size() >= kMaxPieces) {
    overflowed_ = true;
    return;
  }
  pieces_.push_back({size_ - std::ssize(bytes), -1, std::ssize(bytes), inserted_.size()});
  inserted_.insert(inserted_.end(), bytes.begin(), bytes.end());
}

bool OutputLayout::readAt(const ReadAt& source, std::int64_t offset, std::span<std::uint8_t> out) const {
  if (overflowed_ || offset < 0 || offset > size_ || std::ssize(out) > size_ - offset) return false;
  if (out.empty()) return true;
  auto it = std::upper_bound(pieces_.begin(), pieces_.end(), offset,
                             [](std::int64_t at, const Piece& p) { return at < p.at; });
  std::size_t done = 0;
  for (--it; done < out.size(); ++it) {
    const std::int64_t within = offset + static_cast<std::int64_t>(done) - it->at;
    const auto count = static_cast<std::size_t>(
        std::min<std::int64_t>(it->length - within, static_cast<std::int64_t>(out.size() - done)));
    const auto part = out.subspan(done, count);
    if (it->from < 0) {
      std::copy_n(
          inserted_.begin() + static_cast<std::ptrdiff_t>(it->inserted + static_cast<std::size_t>(within)),
          count, part.begin());
    } else if (!source(it->from + within, part)) {
      return false;
    }
    done += count;
  }
  return true;
}

std::optional<std::vector<ResidualItem>> leftThroughLayout(const OutputLayout& layout, const ReadAt& source) {
  if (!layout.whole()) return std::nullopt;
  ByteSource cleaned = ByteSource::reader(
      [&](std::int64_t offset, std::span<std::uint8_t> out) { return layout.readAt(source, offset, out); },
      layout.size());
  auto report = readResidual(cleaned, ResidualScope::headerAndTail);
  if (!report) return std::nullopt;
  return std::move(report->items);
}

bool verifyWritten(const OutputLayout& layout, const ReadAt& source, std::int64_t sourceSize,
                   const ReadAt& written, const StripOptions& options, std::vector<ResidualItem>& left) {
  try {
    if (!layout.whole()) return false;
    const auto held = heldWhole(layout, written);
    if (!held || !sameBytes(layout, source, written, *held)) return false;
    ByteSource in = ByteSource::reader(source, sourceSize, kWalkReadAhead);
    ByteSource out = held->empty() ? ByteSource::reader(written, layout.size(), kWalkReadAhead)
                                   : ByteSource::memory(*held);
    const auto format = detectPhotoFormat(in);
    if (!format) return false;
    bool carried = false;
    switch (*format) {
      case PhotoFormat::jpeg:
        carried = jpegScansCarried(layout, in, out, options);
        break;
      case PhotoFormat::png:
        carried = pngImageDataCarried(layout, in, out);
        break;
      case PhotoFormat::webp:
        carried = webpPictureCarried(layout, in, out, options);
        break;
      case PhotoFormat::heic:
      case PhotoFormat::avif:
        carried = heifItemsCarriedThrough(layout, in, out, source, options.thorough);
        break;
      case PhotoFormat::mp4:
      case PhotoFormat::mov:
        carried = movieSamplesCarriedThrough(layout, in, out, options);
        break;
      default:
        break;
    }
    if (!carried) return false;
    auto report = readResidual(out, ResidualScope::wholeFile);
    if (!report) return false;
    left = std::move(report->items);
    return true;
  } catch (...) {
    return false;  // out of memory for the buffers: nothing proved
  }
}

}  // namespace clarvo::detail
