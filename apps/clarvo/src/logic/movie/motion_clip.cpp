#include "motion_clip.hpp"

#include <algorithm>
#include <charconv>
#include <string>

#include "heif_items.hpp"
#include "heif_strip.hpp"
#include "movie.hpp"
#include "movie_items.hpp"

namespace clarvo {
namespace {

/// The value of `name="…"` (an attribute) or `<name>…</name>` (an element) from `from` on, and where
/// it ends; absent when neither follows before `limit`.
std::optional<std::pair<std::string_view, std::size_t>> valueOf(std::string_view xml, std::string_view name,
                                                                std::size_t from, std::size_t limit) {
  const std::size_t at = xml.find(name, from);
  if (at == std::string_view::npos || at >= limit) return std::nullopt;
  std::size_t p = at + name.size();
  while (p < xml.size() && (xml[p] == ' ' || xml[p] == '\t' || xml[p] == '\n' || xml[p] == '\r')) ++p;
  if (p < xml.size() && xml[p] == '=') {
    ++p;
    while (p < xml.size() && xml[p] == ' ') ++p;
    if (p >= xml.size() || (xml[p] != '"' && xml[p] != '\'')) return std::nullopt;
    const char quote = xml[p++];
    const std::size_t end = xml.find(quote, p);
    if (end == std::string_view::npos) return std::nullopt;
    return std::pair{xml.substr(p, end - p), end + 1};
  }
  if (p < xml.size() && xml[p] == '>') {
    const std::size_t end = xml.find('<', p + 1);
    if (end == std::string_view::npos) return std::nullopt;
    return std::pair{xml.substr(p + 1, end - p - 1), end};
  }
  return std::nullopt;
}

std::optional<std::int64_t> numberOf(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < 0) return std::nullopt;
  return v;
}

// A declaring packet is a few kilobytes; more is read of no item, and of all XMP items together
// at most a few times that, however many a file lists.
constexpr std::int64_t kMaxDeclaringXmp = 1 << 20;
constexpr std::int64_t kMaxDeclaringXmpPerFile = 4 * kMaxDeclaringXmp;
// Declarations looked at, each against every item's bytes: a photo has one.
constexpr int kMaxDeclarations = 4;

/// The clip sits where a photo leaves room for one: a file of its own appended after the photo's
/// boxes (from a second `ftyp` to the end of a top-level box), or inside the payload of an `mdat`.
bool placedAfterThePhoto(const HeifFile& file, const MotionClip& clip) {
  const BmffBox& meta = file.metaBox();
  if (clip.offset < meta.offset + meta.size) return false;
  const std::int64_t end = clip.offset + clip.length;
  const std::size_t photoBoxes = heifPhotoBoxCount(file.boxes);
  if (photoBoxes < file.boxes.size() && file.boxes[photoBoxes].offset == clip.offset)
    return std::ranges::any_of(file.boxes, [&](const BmffBox& b) { return b.offset + b.size == end; });
  return std::ranges::any_of(file.boxes, [&](const BmffBox& b) {
    return b.type == "mdat" && clip.offset >= b.offset + b.headerSize && end <= b.offset + b.size;
  });
}

}  // namespace

std::optional<MotionClip> heifMotionClip(std::span<const BmffBox> topLevel) {
  for (const BmffBox& box : topLevel)
    if (box.type == "mpvd") return MotionClip{box.offset + box.headerSize, box.size - box.headerSize};
  for (std::size_t i = 1; i < topLevel.size(); ++i) {
    if (topLevel[i].type != "ftyp") continue;
    const BmffBox& last = topLevel.back();
    return MotionClip{topLevel[i].offset, last.offset + last.size - topLevel[i].offset};
  }
  return std::nullopt;
}

bool heifClipStandsAlone(const HeifFile& file, const MotionClip& clip) {
  for (const HeifLocation& location : file.meta.locations) {
    const auto ranges = heifItemRanges(file, location);
    if (!ranges) {
      // Bytes this walk cannot place (another file's, or built from other items) are not the
      // clip's only if they are not in this file at all.
      if (location.dataReferenceIndex == 0 && location.constructionMethod == 0) return false;
      continue;
    }
    for (const HeifRange& r : *ranges)
      if (r.offset < clip.offset + clip.length && clip.offset < r.offset + r.length) return false;
  }
  return true;
}

std::optional<MotionClip> heifDeclaredMotionClip(const HeifFile& file, ByteSource& source) {
  std::int64_t budget = kMaxDeclaringXmpPerFile;
  int declarations = 0;
  for (const HeifItem& item : file.meta.items) {
    if (!isHeifXmpItem(item) || budget <= 0 || declarations >= kMaxDeclarations) continue;
    const auto xmp = readHeifItem(file, source, item.id, std::min(kMaxDeclaringXmp, budget));
    if (!xmp) {
      if (source.readFailed()) return std::nullopt;
      continue;
    }
    budget -= std::ssize(*xmp);
    const auto clip =
        jpegMotionClipFromXmp({reinterpret_cast<const char*>(xmp->data()), xmp->size()}, file.fileSize);
    if (!clip) continue;
    ++declarations;
    if (placedAfterThePhoto(file, *clip) && heifClipStandsAlone(file, *clip)) return clip;
  }
  return std::nullopt;
}

std::optional<MotionClip> findHeifMotionClip(const HeifFile& file, ByteSource& source) {
  const bool boxed = std::ranges::any_of(file.boxes, [](const BmffBox& b) { return b.type == "mpvd"; });
  std::optional<MotionClip> clip;
  if (!boxed) clip = heifDeclaredMotionClip(file, source);
  if (source.readFailed()) return std::nullopt;
  if (!clip) clip = heifMotionClip(file.boxes);
  if (!clip || !heifClipStandsAlone(file, *clip)) return std::nullopt;
  return clip;
}

std::optional<MotionClip> jpegMotionClipFromXmp(std::string_view xmp, std::int64_t fileSize) {
  // Container:Directory lists the items in file order; the primary image comes first and its
  // length is the rest of the file less the others. The clip is the MotionPhoto item, and what
  // follows it (a gain map, say) sits after it with its padding.
  struct Item {
    std::string_view semantic;
    std::int64_t length = 0, padding = 0;
  };
  std::vector<Item> items;
  for (std::size_t pos = 0;;) {
    const std::size_t at = xmp.find("Container:Item", pos);
    if (at == std::string_view::npos) break;
    // One item's fields lie before the next item starts.
    const std::size_t next = std::min(xmp.find("Container:Item", at + 14), xmp.size());
    Item item;
    if (const auto s = valueOf(xmp, "Item:Semantic", at, next)) item.semantic = s->first;
    if (const auto l = valueOf(xmp, "Item:Length", at, next)) item.length = numberOf(l->first).value_or(-1);
    if (const auto p = valueOf(xmp, "Item:Padding", at, next)) item.padding = numberOf(p->first).value_or(-1);
    if (item.length < 0 || item.padding < 0) return std::nullopt;
    if (!item.semantic.empty()) items.push_back(item);
    pos = at + 14;
    if (items.size() > 64) return std::nullopt;  // a directory lists a handful
  }
  const auto clip = std::ranges::find(items, std::string_view("MotionPhoto"), &Item::semantic);
  if (clip != items.end()) {
    // Bytes after the clip: its own padding is before it; the later items and their padding after.
    std::int64_t after = 0;
    for (auto it = clip + 1; it != items.end(); ++it) {
      if (it->length > fileSize || it->padding > fileSize) return std::nullopt;
      after += it->length + it->padding;
      if (after > fileSize) return std::nullopt;
    }
    if (clip->length <= 0 || clip->length > fileSize - after) return std::nullopt;
    return MotionClip{fileSize - after - clip->length, clip->length};
  }
  if (const auto offset = valueOf(xmp, "GCamera:MicroVideoOffset", 0, xmp.size())) {
    const auto length = numberOf(offset->first);
    if (!length || *length <= 0 || *length > fileSize) return std::nullopt;
    return MotionClip{fileSize - *length, *length};
  }
  return std::nullopt;
}

ByteSource motionClipSource(ByteSource& source, const MotionClip& clip) {
  return ByteSource::reader(
      [&source, clip](std::int64_t offset, std::span<std::uint8_t> out) {
        if (offset < 0 || offset > clip.length || std::ssize(out) > clip.length - offset) return false;
        return source.copyTo(clip.offset + offset, out);
      },
      clip.length);
}

std::optional<MotionClipSummary> summarizeMotionClip(ByteSource& source, const MotionClip& clip) {
  ByteSource inner = motionClipSource(source, clip);
  MovieFile file;
  if (readMovieFile(inner, file) != WalkStatus::complete) return std::nullopt;
  const MovieSummary s = summarizeMovie(file);
  MotionClipSummary out;
  out.seconds = s.durationSeconds;
  out.position = s.position.has_value() || s.hasLocationTrack;
  out.camera = s.make.has_value() || s.model.has_value();
  out.date = s.date.has_value();
  return out;
}

std::optional<MovieStripPlan> planMotionClipInPlace(ByteSource& source, const MotionClip& clip) {
  ByteSource inner = motionClipSource(source, clip);
  MovieFile file;
  if (readMovieFile(inner, file) != WalkStatus::complete) return std::nullopt;
  auto plan = planMovieStrip(file, inner, true, MovieLayout::keepOffsets);
  if (!plan || plan->size != clip.length) return std::nullopt;
  // A clip already clean needs no splice.
  if (isIdentityPlan(*plan, inner).value_or(true)) return std::nullopt;
  return plan;
}

void MotionClipSplice::range(std::int64_t from, std::int64_t length) {
  const std::int64_t clipEnd = clip_.offset + clip_.length;
  const std::int64_t end = from + length;
  if (end <= clip_.offset || from >= clipEnd) {
    if (emit_) emit_(from, length);
    return;
  }
  if (from < clip_.offset && emit_) emit_(from, clip_.offset - from);
  // The part of the clip this range covers, through the plan's pieces.
  const std::int64_t lo = std::max(from, clip_.offset) - clip_.offset;
  const std::int64_t hi = std::min(end, clipEnd) - clip_.offset;
  for (const MoviePiece& p : plan_.pieces) {
    const std::int64_t a = std::max(lo, p.at), b = std::min(hi, p.at + p.length);
    if (a >= b) continue;
    if (p.from >= 0) {
      if (emit_) emit_(clip_.offset + p.from + (a - p.at), b - a);
    } else if (insert_) {
      insert_(ByteSpan(plan_.own).subspan(p.own + static_cast<std::size_t>(a - p.at),
                                          static_cast<std::size_t>(b - a)));
    }
  }
  if (end > clipEnd && emit_) emit_(clipEnd, end - clipEnd);
}

}  // namespace clarvo
