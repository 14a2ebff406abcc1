/*
 * Plans and carries out the removal of metadata items from a HEIF file without building the
 * cleaned file in memory. planHeifStrip asks heifMetadataItems what goes, works out which byte
 * ranges of the mdat and idat boxes disappear, and describes the result as a list of pieces, each
 * either a stretch of the source or bytes held in the plan's own buffer. The meta box is written
 * twice, first to learn its size and then with the offsets that follow from the layout. The plan
 * is returned only after the cleaned file, read back through its pieces, has been walked and
 * compared with the source. forEachKeptHeifRange turns a plan into callbacks, and
 * stripHeifMetadata collects those into one buffer.
 */
#include "heif_strip.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <set>

#include "heif_items.hpp"

namespace clarvo {
namespace {

using IdSet = std::set<std::uint32_t>;

// Half-open: `end` is the first byte after the range. Some lists hold file offsets and others idat
// payload offsets, so the two kinds must not be mixed.
struct Range {
  std::int64_t begin = 0;
  std::int64_t end = 0;
};

/// Sorted, joined where they touch or overlap.
std::vector<Range> joined(std::vector<Range> ranges) {
  std::ranges::sort(ranges, {}, &Range::begin);
  std::vector<Range> out;
  for (const Range& r : ranges) {
    // Empty ranges are dropped here, so every range in the result has at least one byte. For
    // example [0,10), [10,15) and [12,20) come out as the single range [0,20).
    if (r.end <= r.begin) continue;
    if (!out.empty() && r.begin <= out.back().end) {
      out.back().end = std::max(out.back().end, r.end);
    } else {
      out.push_back(r);
    }
  }
  return out;
}

/// `sorted` is joined: disjoint and in order.
bool overlaps(const std::vector<Range>& sorted, Range r) {
  // The first range ending after r begins is the only one that can reach into it.
  const auto it = std::ranges::upper_bound(sorted, r.begin, {}, &Range::end);
  // Touching is not overlapping: against [0,10) and [20,30), the range [10,20) finds [20,30),
  // whose begin is not below 20. An empty `r` overlaps nothing.
  return it != sorted.end() && it->begin < r.end && r.begin < r.end;
}

// Whether `v` can be stored in a field of that many bytes. Eight is answered first because
// shifting a 64-bit value by 64 is undefined; with zero bytes only the value 0 fits.
bool fits(std::uint64_t v, int bytes) {
  return bytes >= 8 || v < (std::uint64_t{1} << (8 * bytes));
}

/// The new values of one iloc entry.
struct NewLocation {
  std::uint64_t baseOffset = 0;
  std::vector<HeifExtent> extents;
};

/// Chooses a base offset and extent offsets for extents now starting at `starts`, in the field
/// sizes the file used: first keeping the extent offsets where the base can absorb the shift,
/// then a zero base, then the lowest start as the base.
std::optional<NewLocation> relocate(const HeifMeta& meta, const HeifLocation& loc,
                                    const std::vector<std::uint64_t>& starts) {
  // Candidates are tried in order and the first that every extent can be written with wins. With
  // base 5000, extent offsets 0 and 300, and new starts 4200 and 4500, the shift is 800, so base
  // 4200 keeps both extent offsets. With base 0 and extent offset 5000 the base cannot absorb 800,
  // and base 0 with offset 4200 is taken.
  std::vector<std::uint64_t> bases;
  if (!starts.empty()) {
    const std::uint64_t firstOld = loc.baseOffset + loc.extents.front().offset;
    const std::uint64_t shift = firstOld - starts.front();  // bytes only ever go, so starts shrink
    if (loc.baseOffset >= shift) bases.push_back(loc.baseOffset - shift);
    bases.push_back(0);
    bases.push_back(*std::ranges::min_element(starts));
  } else {
    // With no extents there is nothing to move, so the old base is kept.
    bases.push_back(loc.baseOffset);
  }
  for (const std::uint64_t base : bases) {
    if (!fits(base, meta.baseOffsetSize) || (meta.baseOffsetSize == 0 && base != 0)) continue;
    NewLocation out{base, loc.extents};
    bool ok = true;
    for (std::size_t i = 0; i < starts.size() && ok; ++i) {
      // With no offset field an extent can only start at the base itself, so its start must equal
      // the base.
      ok = starts[i] >= base && fits(starts[i] - base, meta.offsetSize) &&
           (meta.offsetSize > 0 || starts[i] == base);
      out.extents[i].offset = starts[i] - base;
    }
    if (ok) return out;
  }
  // No candidate fits the field widths. Widening them would change the size of iloc, so the caller
  // gives up instead.
  return std::nullopt;
}

/// The rewritten meta box. Children the strip does not change are copied byte for byte.
class MetaWriter {
 public:
  // Only references are kept: the file, the set of removed ids and the idat payload must outlive
  // the writer, and the payload must be complete before write() is called.
  MetaWriter(const HeifFile& file, const IdSet& removed, const Bytes& idatPayload)
      : file_(file), meta_(file.meta), bytes_(file.metaBytes), removed_(removed), idat_(idatPayload) {}

  /// `locations` holds the new values of every kept location in iloc order (empty: as they were).
  std::optional<Bytes> write(const std::vector<NewLocation>& locations) const {
    // Children are written in their source order. The size of the result does not depend on the
    // values in `locations`, since every number goes into a field of the file's own width;
    // planHeifStrip relies on this when it writes the box twice.
    Bytes out;
    const std::size_t at = openBmffBox(out, "meta");
    putBmffBytes(out, span(file_.metaBox().headerSize, kBmffFullBoxField));
    for (const BmffBox& child : meta_.children) {
      if (child.type == "iinf") {
        writeIinf(out, child);
      } else if (child.type == "iloc") {
        if (!writeIloc(out, child, locations)) return std::nullopt;
      } else if (child.type == "iref") {
        writeIref(out, child);
      } else if (child.type == "iprp") {
        writeIprp(out, child);
      } else if (child.type == "idat") {
        const std::size_t box = openBmffBox(out, "idat");
        // The payload arrives already shortened and with rewritten XMP in place, so nothing is
        // left to work out here.
        putBmffBytes(out, idat_);
        if (!closeBmffBox(out, box)) return std::nullopt;
      } else {
        putBmffBytes(out, span(child.offset, child.size));
      }
    }
    if (!closeBmffBox(out, at)) return std::nullopt;
    return out;
  }

 private:
  ByteSpan span(std::int64_t offset, std::int64_t size) const {
    return ByteSpan(bytes_).subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
  }
  ByteSpan fullBoxField(const BmffBox& box) const {
    return span(box.offset + box.headerSize, kBmffFullBoxField);
  }

  void writeIinf(Bytes& out, const BmffBox& box) const {
    const std::size_t at = openBmffBox(out, "iinf");
    putBmffBytes(out, fullBoxField(box));
    std::vector<const HeifItem*> kept;
    for (const HeifItem& item : meta_.items)
      if (!removed_.contains(item.id)) kept.push_back(&item);
    // The entry count is 2 bytes wide in version 0 of iinf and 4 bytes in later ones; the entries
    // themselves are copied unchanged.
    putBmffBE(out, kept.size(), meta_.iinfVersion == 0 ? 2 : 4);
    for (const HeifItem* item : kept) putBmffBytes(out, span(item->offset, item->size));
    closeBmffBox(out, at);
  }

  bool writeIloc(Bytes& out, const BmffBox& box, const std::vector<NewLocation>& locations) const {
    const std::size_t at = openBmffBox(out, "iloc");
    putBmffBytes(out, fullBoxField(box));
    // Two 4-bit widths share each byte: an offset size of 4 and a length size of 4 give 0x44. They
    // are repeated as they were, because relocate chose its values to fit them.
    putBmffBE(out, static_cast<std::uint64_t>(meta_.offsetSize << 4 | meta_.lengthSize), 1);
    putBmffBE(out, static_cast<std::uint64_t>(meta_.baseOffsetSize << 4 | meta_.indexSize), 1);
    const int idSize = meta_.ilocVersion < 2 ? 2 : 4;
    std::size_t kept = 0;
    // The count precedes the entries, so the kept ones are counted in a pass of their own.
    for (const HeifLocation& loc : meta_.locations) kept += !removed_.contains(loc.itemId);
    putBmffBE(out, kept, idSize);
    std::size_t k = 0;
    for (const HeifLocation& loc : meta_.locations) {
      if (removed_.contains(loc.itemId)) continue;
      // `k` counts kept locations only, so `locations` must have one entry for each of them, in
      // the order of this loop.
      const NewLocation now = locations.empty() ? NewLocation{loc.baseOffset, loc.extents} : locations[k];
      ++k;
      putBmffBE(out, loc.itemId, idSize);
      if (meta_.ilocVersion >= 1) putBmffBE(out, static_cast<std::uint64_t>(loc.constructionMethod), 2);
      putBmffBE(out, loc.dataReferenceIndex, 2);
      putBmffBE(out, now.baseOffset, meta_.baseOffsetSize);
      putBmffBE(out, now.extents.size(), 2);
      for (const HeifExtent& e : now.extents) {
        if (meta_.ilocVersion >= 1) putBmffBE(out, e.index, meta_.indexSize);
        putBmffBE(out, e.offset, meta_.offsetSize);
        putBmffBE(out, e.length, meta_.lengthSize);
      }
    }
    return closeBmffBox(out, at);
  }

  void writeIref(Bytes& out, const BmffBox& box) const {
    const std::size_t at = openBmffBox(out, "iref");
    putBmffBytes(out, fullBoxField(box));
    // Item ids in iref are 2 bytes in version 0 and 4 bytes otherwise, both for the source of a
    // reference and for its targets.
    const int idSize = meta_.irefVersion == 0 ? 2 : 4;
    for (const HeifReference& ref : meta_.references) {
      if (removed_.contains(ref.from)) continue;
      std::vector<std::uint32_t> to;
      std::ranges::copy_if(ref.to, std::back_inserter(to),
                           [&](std::uint32_t id) { return !removed_.contains(id); });
      if (to.empty()) continue;  // a reference to nothing is no reference
      // No target was dropped, so the original bytes are still right. Otherwise the box is
      // rebuilt: a reference to items 1 and 2 where 2 is removed becomes one with a count of 1 and
      // item 1 alone.
      if (to.size() == ref.to.size()) {
        putBmffBytes(out, span(ref.offset, ref.size));
        continue;
      }
      const std::size_t r = openBmffBox(out, ref.type);
      putBmffBE(out, ref.from, idSize);
      putBmffBE(out, to.size(), 2);
      for (const std::uint32_t id : to) putBmffBE(out, id, idSize);
      closeBmffBox(out, r);
    }
    closeBmffBox(out, at);
  }

  void writeIprp(Bytes& out, const BmffBox& box) const {
    const std::size_t at = openBmffBox(out, "iprp");
    // Index of the next parsed map: the n-th ipma box met below belongs to the n-th entry of
    // propertyMaps.
    std::size_t maps = 0;
    const auto children = [&] {
      std::vector<BmffBox> list;
      for (std::int64_t pos = box.offset + box.headerSize; pos < box.offset + box.size;) {
        // The span begins at the start of the meta box, not of iprp, so that the offsets of the
        // children can be passed to span() directly. It ends with iprp, so that a header is not
        // read beyond it.
        const auto child =
            readBmffBoxHeader(ByteSpan(bytes_).first(static_cast<std::size_t>(box.offset + box.size)),
                              static_cast<std::size_t>(pos));
        if (!child) break;  // the walk already checked it
        list.push_back(*child);
        pos += child->size;
      }
      return list;
    }();
    for (const BmffBox& child : children) {
      if (child.type != "ipma" || maps >= meta_.propertyMaps.size()) {
        // Property boxes are copied whole, even those only a removed item used. Associations name
        // a property by its position, so dropping one would shift the numbers of those after it.
        putBmffBytes(out, span(child.offset, child.size));
        continue;
      }
      const HeifPropertyMap& map = meta_.propertyMaps[maps++];
      const std::size_t m = openBmffBox(out, "ipma");
      putBmffBytes(out, fullBoxField(child));
      std::size_t kept = 0;
      for (const HeifItemProperties& e : map.entries) kept += !removed_.contains(e.itemId);
      putBmffBE(out, kept, 4);
      // Each kept entry is copied with its associations untouched, which works because the
      // property numbering has not changed.
      for (const HeifItemProperties& e : map.entries)
        if (!removed_.contains(e.itemId)) putBmffBytes(out, span(e.offset, e.size));
      closeBmffBox(out, m);
    }
    closeBmffBox(out, at);
  }

  const HeifFile& file_;
  const HeifMeta& meta_;
  const Bytes& bytes_;
  const IdSet& removed_;
  const Bytes& idat_;
};

/// Builds the piece list, joining source pieces that follow each other.
class PieceList {
 public:
  // Appends a stretch of the source at the current end of the cleaned file. Empty gaps are
  // ignored, so callers need not test for them. Joining neighbours matters to mapped(), which
  // finds an extent only when it lies within one piece.
  void source(std::int64_t from, std::int64_t length) {
    if (length <= 0) return;
    if (!pieces_.empty() && pieces_.back().from >= 0 && pieces_.back().from + pieces_.back().length == from) {
      pieces_.back().length += length;
    } else {
      pieces_.push_back({size_, from, length, 0});
    }
    size_ += length;
  }
  /// Returns where the bytes start in `own`.
  std::size_t own(Bytes& own, ByteSpan bytes) {
    // An index is kept rather than a pointer because the buffer may be reallocated as later pieces
    // are added. A `from` of -1 marks the piece as the strip's own bytes.
    const std::size_t at = own.size();
    own.insert(own.end(), bytes.begin(), bytes.end());
    pieces_.push_back({size_, -1, std::ssize(bytes), at});
    size_ += std::ssize(bytes);
    return at;
  }
  std::vector<HeifPiece>& pieces() { return pieces_; }
  std::int64_t size() const { return size_; }

 private:
  std::vector<HeifPiece> pieces_;
  std::int64_t size_ = 0;
};

/// Where source offset `from` (with the `length` bytes after it) lies in the cleaned file, when
/// all of them are one piece of the source. `sourcePieces` are the plan's source pieces, which
/// follow the source's order.
std::optional<std::int64_t> mapped(const std::vector<HeifPiece>& sourcePieces, std::int64_t from,
                                   std::int64_t length) {
  // Finds the last piece that starts at or before `from`. If a piece takes source bytes 1000 to
  // 1500 to offset 700, then 100 bytes from 1200 map to 900, while 400 bytes from 1200 run past
  // the piece and are absent. A length of 0 is accepted even at the very end of a piece.
  auto it = std::ranges::upper_bound(sourcePieces, from, {}, &HeifPiece::from);
  if (it == sourcePieces.begin()) return std::nullopt;
  --it;
  if (from - it->from > it->length || length > it->length - (from - it->from)) return std::nullopt;
  return it->at + (from - it->from);
}

// `offset` counts from the start of the meta box, so a file offset must first have the box's own
// offset taken off.
ByteSpan metaSpan(const HeifFile& file, std::int64_t offset, std::int64_t size) {
  return ByteSpan(file.metaBytes).subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
}

/// Bytes removed from idat before `pos` (in idat payload offsets); absent when `pos` is removed.
std::optional<std::int64_t> idatShift(const std::vector<Range>& removed, std::int64_t pos) {
  // With [20,50) removed, position 60 gives 30, position 30 is absent, and position 20 gives 0,
  // since the start of a range counts as lying before it. The ranges must be disjoint, or bytes
  // would be counted twice.
  std::int64_t shift = 0;
  for (const Range& r : removed) {
    if (pos >= r.end) {
      shift += r.end - r.begin;
    } else if (pos > r.begin) {
      return std::nullopt;
    }
  }
  return shift;
}

}  // namespace

// Matches a box by its type, or for a uuid box by the 16-byte identifier that ends its header. A
// failed read gives false, the same as no match, so a caller has to check the source for read
// failures itself.
bool isThoroughlyRemovedHeifBox(const BmffBox& box, const ReadAt& read) {
  static constexpr std::array<std::uint8_t, 16> kC2pa = {0xD8, 0xFE, 0xC3, 0xD6, 0x1B, 0x0E, 0x48, 0x3C,
                                                         0x92, 0x97, 0x58, 0x28, 0x87, 0x7E, 0xC4, 0x81};
  static constexpr std::array<std::uint8_t, 16> kXmp = {0xBE, 0x7A, 0xCF, 0xCB, 0x97, 0xA9, 0x42, 0xE8,
                                                        0x9C, 0x71, 0x99, 0x94, 0x91, 0xE3, 0xAF, 0xAC};
  if (box.type == "sefd") return true;
  // The header must be long enough to hold the identifier, because the read below counts back from
  // the header's end.
  if (box.type != "uuid" || box.headerSize < kBmffBoxHeader + kBmffUuidField) return false;
  std::array<std::uint8_t, 16> type{};
  if (!read(box.offset + box.headerSize - kBmffUuidField, type)) return false;
  return type == kC2pa || type == kXmp;
}

// Counts the boxes before a second ftyp, which begins another file appended to the photo. The
// search starts at index 1 to pass the photo's own ftyp: for ftyp, meta, mdat, ftyp, moov the
// answer is 3.
std::size_t heifPhotoBoxCount(std::span<const BmffBox> topLevel) {
  for (std::size_t i = 1; i < topLevel.size(); ++i)
    if (topLevel[i].type == "ftyp") return i;
  return topLevel.size();
}

// Absent means that no plan could be made or proved and the file should be left as it is, or that
// reading failed; the caller tells the two apart with source.readFailed().
std::optional<HeifStripPlan> planHeifStrip(const HeifFile& file, ByteSource& source, bool thorough) {
  HeifStripPlan plan;
  const HeifMetadataItems items = heifMetadataItems(file, source);
  // An XMP item that cannot be read is classed as metadata, so after a failed read the lists may
  // name items that ought to be kept.
  if (source.readFailed()) return std::nullopt;
  plan.removed = items.removed;
  plan.keptRenderingXmp = items.keptRenderingXmp;
  // Top-level boxes the thorough strip takes out whole.
  std::set<std::int64_t> dropped;
  if (thorough) {
    const ReadAt read = [&source](std::int64_t offset, std::span<std::uint8_t> out) {
      const auto part = source.view(offset, out.size());
      if (!part) return false;
      std::ranges::copy(*part, out.begin());
      return true;
    };
    // Boxes after the photo's own are not considered. An offset identifies a box uniquely, which
    // its type would not.
    for (const BmffBox& box : std::span(file.boxes).first(heifPhotoBoxCount(file.boxes)))
      if (box.type != "meta" && box.type != "mdat" && isThoroughlyRemovedHeifBox(box, read))
        dropped.insert(box.offset);
    // A failed read looks like a box that does not match, which would otherwise stay in the file
    // unnoticed.
    if (source.readFailed()) return std::nullopt;
  }
  PieceList list;
  // Nothing changes, so the whole file becomes one source piece and neither a new meta box nor the
  // proof is needed.
  if (plan.removed.empty() && dropped.empty() && items.rewritten.empty()) {
    list.source(0, file.fileSize);
    plan.pieces = std::move(list.pieces());
    plan.size = list.size();
    return plan;
  }
  const IdSet removed(plan.removed.begin(), plan.removed.end());
  const HeifMeta& meta = file.meta;
  // A file whose primary item would go has no picture left to show, so it is not stripped.
  if (meta.primary && removed.contains(*meta.primary)) return std::nullopt;
  // Bytes in another file, or behind a reference to no entry, cannot be told from this file's
  // own: which of them a shorter meta box moves is unknown, so such a file is left as it is.
  for (const HeifLocation& loc : meta.locations)
    if (loc.constructionMethod <= 1 && !heifLocationHere(meta, loc)) return std::nullopt;

  // What goes: file ranges (each inside an mdat's payload) and idat ranges (in payload offsets).
  const auto idat = heifIdatPayload(file);
  std::vector<Range> fileGone, idatGone, fileKept, idatKept;
  for (const HeifLocation& loc : meta.locations) {
    const auto ranges = heifItemRanges(file, loc);
    if (!ranges) continue;
    const bool inIdat = loc.constructionMethod == 1;
    auto& bucket =
        removed.contains(loc.itemId) ? (inIdat ? idatGone : fileGone) : (inIdat ? idatKept : fileKept);
    for (const HeifRange& r : *ranges) {
      // heifItemRanges gives file offsets for idat items too; here they become payload offsets.
      // With idat's payload at 400, a range at 420 is recorded as 20.
      const std::int64_t base = inIdat ? idat->offset : 0;
      bucket.push_back({r.offset - base, r.offset - base + r.length});
    }
  }
  fileGone = joined(std::move(fileGone));
  idatGone = joined(std::move(idatGone));
  // A removed item may share bytes with a kept one. Cutting them would damage the kept item, so
  // the strip is refused.
  for (const Range& r : fileKept)
    if (overlaps(fileGone, r)) return std::nullopt;
  for (const Range& r : idatKept)
    if (overlaps(idatGone, r)) return std::nullopt;
  // Only the payload of an mdat can be shortened below. A range that reaches into a header or
  // another box cannot be cut out.
  for (const Range& r : fileGone) {
    const bool inMdat = std::ranges::any_of(file.boxes, [&](const BmffBox& b) {
      return b.type == "mdat" && r.begin >= b.offset + b.headerSize && r.end <= b.offset + b.size;
    });
    if (!inMdat) return std::nullopt;
  }

  Bytes idatPayload;
  if (idat) {
    const auto payload = metaSpan(file, idat->offset - file.metaBox().offset, idat->length);
    // Copies what lies between the removed ranges: 100 bytes with [20,50) gone leave [0,20) and
    // [50,100), 70 bytes in all.
    std::int64_t pos = 0;
    for (const Range& r : idatGone) {
      idatPayload.insert(idatPayload.end(), payload.begin() + pos, payload.begin() + r.begin);
      pos = r.end;
    }
    idatPayload.insert(idatPayload.end(), payload.begin() + pos, payload.end());
    // XMP written over in place keeps its length, so only the bytes change, where they now lie.
    for (const HeifRewrittenXmp& x : items.rewritten) {
      const std::int64_t at = x.range.offset - idat->offset;
      if (at < 0 || x.range.length > idat->length - at) continue;  // in an mdat
      const auto shift = idatShift(idatGone, at);
      if (!shift) return std::nullopt;
      // The removed bytes are already out of the payload, so the position moves back by what went
      // before it: XMP at 60 with [20,50) gone is written at 30.
      std::ranges::copy(x.bytes, idatPayload.begin() + (at - *shift));
    }
  }
  const MetaWriter writer(file, removed, idatPayload);
  // A first pass with the old offsets, made only for its size. The size of meta decides where the
  // boxes after it land, and those places are needed before the real offsets can be written.
  const auto sizedMeta = writer.write({});
  if (!sizedMeta) return std::nullopt;

  // The layout, with the meta box at its new size; its offsets are written once the layout is known.
  std::size_t metaOwn = 0;
  std::map<std::uint32_t, std::int64_t> rewrittenAt;  // where XMP written over lies in the cleaned file
  for (const BmffBox& box : file.boxes) {
    if (dropped.contains(box.offset)) continue;
    if (box.type == "meta") {
      // The position of the box within plan.own is remembered so that the final version can be
      // copied over this one.
      metaOwn = list.own(plan.own, *sizedMeta);
      continue;
    }
    std::vector<Range> gone;
    std::vector<const HeifRewrittenXmp*> over;  // XMP written over in place, at its length
    if (box.type == "mdat") {
      for (const Range& r : fileGone)
        if (r.begin >= box.offset && r.end <= box.offset + box.size) gone.push_back(r);
      for (const HeifRewrittenXmp& x : items.rewritten)
        if (x.range.offset >= box.offset && x.range.offset + x.range.length <= box.offset + box.size)
          over.push_back(&x);
      std::ranges::sort(over, {}, [](const HeifRewrittenXmp* x) { return x->range.offset; });
    }
    // An untouched box is taken from the source with its header, whatever its type.
    if (gone.empty() && over.empty()) {
      list.source(box.offset, box.size);
      continue;
    }
    std::int64_t goneBytes = 0;
    for (const Range& r : gone) goneBytes += r.end - r.begin;
    if (goneBytes == box.size - box.headerSize) continue;  // an mdat of metadata alone goes whole
    Bytes header;
    // The header keeps its form and so its length, which is why subtracting the removed bytes
    // gives the new size: 1000 bytes with 200 gone become 800.
    const std::int64_t newSize = box.size - goneBytes;
    if (box.largeSize) {
      // A size of 1 says that the real size follows the type as 64 bits.
      putBmffBE(header, 1, 4);
      header.insert(header.end(), {'m', 'd', 'a', 't'});
      putBmffBE(header, static_cast<std::uint64_t>(newSize), 8);
    } else {
      // A size of 0 says that the box runs to the end of the file, which needs no new number.
      putBmffBE(header, box.toEnd ? 0 : static_cast<std::uint64_t>(newSize), 4);
      header.insert(header.end(), {'m', 'd', 'a', 't'});
    }
    list.own(plan.own, header);
    std::int64_t pos = box.offset + box.headerSize;
    std::size_t next = 0;
    // Merges rewritten items with the removed ranges in file order; `next` and `pos` carry on
    // between calls. With the payload at 1000, a 100-byte item at 1200 and [1500,1600) gone, the
    // pieces are source 1000 to 1200, 100 own bytes, source 1300 to 1500, then source from 1600.
    const auto writeOverUpTo = [&](std::int64_t end) {
      for (; next < over.size() && over[next]->range.offset < end; ++next) {
        const HeifRewrittenXmp& x = *over[next];
        list.source(pos, x.range.offset - pos);
        // Taken before the bytes are added, while the size of the list is still the offset at
        // which the item will start.
        rewrittenAt[x.id] = list.size();
        list.own(plan.own, x.bytes);
        pos = x.range.offset + x.range.length;
      }
    };
    for (const Range& r : gone) {
      writeOverUpTo(r.begin);
      list.source(pos, r.begin - pos);
      pos = r.end;
    }
    writeOverUpTo(box.offset + box.size);
    list.source(pos, box.offset + box.size - pos);
  }
  plan.pieces = std::move(list.pieces());
  plan.size = list.size();

  // Every kept extent at its new place, in the fields the file used.
  std::vector<HeifPiece> sourcePieces;
  // Own pieces are left out because their `from` of -1 would break the ascending order that the
  // binary search in mapped() needs.
  std::ranges::copy_if(plan.pieces, std::back_inserter(sourcePieces),
                       [](const HeifPiece& p) { return p.from >= 0; });
  std::vector<NewLocation> locations;
  for (const HeifLocation& loc : meta.locations) {
    if (removed.contains(loc.itemId)) continue;
    const auto ranges = heifItemRanges(file, loc);
    if (!ranges) {
      // Without ranges there is nothing to map, so the entry keeps its values; it must still be
      // added to keep the list in step with writeIloc.
      locations.push_back({loc.baseOffset, loc.extents});
      continue;
    }
    std::vector<std::uint64_t> starts;
    // The bytes of such an item come from plan.own, so mapped() could not find them among the
    // source pieces. XMP rewritten inside idat is not in this map and takes the ordinary idat path
    // below.
    if (const auto it = rewrittenAt.find(loc.itemId); it != rewrittenAt.end()) {
      starts.push_back(static_cast<std::uint64_t>(it->second));
      auto moved = relocate(meta, loc, starts);
      if (!moved) return std::nullopt;
      locations.push_back(std::move(*moved));
      continue;
    }
    for (std::size_t i = 0; i < ranges->size(); ++i) {
      const HeifRange& r = (*ranges)[i];
      if (loc.constructionMethod == 1) {
        const std::int64_t pos = r.offset - idat->offset;
        const auto shift = idatShift(idatGone, pos);
        if (!shift) return std::nullopt;
        // Offsets for construction method 1 count from the start of the idat payload, so the place
        // of the meta box in the file plays no part.
        starts.push_back(static_cast<std::uint64_t>(pos - *shift));
      } else {
        // An extent stored with length 0 is placed by its start alone; any other must lie whole
        // within one source piece.
        const auto at = mapped(sourcePieces, r.offset, loc.extents[i].length == 0 ? 0 : r.length);
        if (!at) return std::nullopt;
        starts.push_back(static_cast<std::uint64_t>(*at));
      }
    }
    auto moved = relocate(meta, loc, starts);
    if (!moved) return std::nullopt;
    locations.push_back(std::move(*moved));
  }
  const auto finalMeta = writer.write(locations);
  // The layout was computed from the first version's size, so a different size would make every
  // offset wrong. Equal sizes let the bytes be replaced without touching the piece list.
  if (!finalMeta || finalMeta->size() != sizedMeta->size()) return std::nullopt;
  std::ranges::copy(*finalMeta, plan.own.begin() + static_cast<std::ptrdiff_t>(metaOwn));

  // The proof, on the cleaned file as an independent walk reads it.
  const ReadAt readSource = [&source](std::int64_t offset, std::span<std::uint8_t> out) {
    return source.copyTo(offset, out);
  };
  // The cleaned file is read on demand through its pieces, with kept picture data still coming
  // from the source. The reader refers to `plan` and `readSource`, so both must stay unchanged
  // while it is used.
  ByteSource cleanedSource = ByteSource::reader(
      [&](std::int64_t offset, std::span<std::uint8_t> out) {
        return readHeifPieces(plan.pieces, plan.own, readSource, offset, out);
      },
      plan.size);
  HeifFile cleaned;
  if (readHeifFile(cleanedSource, cleaned) != WalkStatus::complete) return std::nullopt;
  // Readable alone is not enough: the kept items, properties, references and bytes must also match
  // the source, or no plan is returned.
  if (!heifItemsCarried(file, cleaned, plan.pieces, plan.own, readSource, plan.removed, thorough))
    return std::nullopt;
  return plan;
}

// When the walk or the plan fails, the input comes back byte for byte, metadata included.
Bytes stripHeifMetadata(ByteSpan bytes, bool thorough) {
  ByteSource source = ByteSource::memory(bytes);
  Bytes out;
  const auto status = forEachKeptHeifRange(
      source,
      [&](std::int64_t offset, std::int64_t length) {
        out.insert(out.end(), bytes.begin() + offset, bytes.begin() + offset + length);
      },
      [&](ByteSpan own) { out.insert(out.end(), own.begin(), own.end()); }, thorough);
  if (status != WalkStatus::complete) return Bytes(bytes.begin(), bytes.end());
  return out;
}

// Emits the cleaned file in order, so appending what both callbacks receive reproduces it. No
// callback runs before the plan is complete and proved, so a failure leaves nothing half written.
// An empty callback means its pieces are skipped.
WalkStatus forEachKeptHeifRange(ByteSource& source,
                                const std::function<void(std::int64_t, std::int64_t)>& emit,
                                const std::function<void(ByteSpan)>& insert, bool thorough) {
  HeifFile file;
  const WalkStatus status = readHeifFile(source, file);
  if (status != WalkStatus::complete) return status;
  const auto plan = planHeifStrip(file, source, thorough);
  // A failed read is reported as such; any other refusal becomes `absent`.
  if (!plan) return source.readFailed() ? WalkStatus::readFailed : WalkStatus::absent;
  for (const HeifPiece& p : plan->pieces) {
    if (p.from >= 0) {
      if (emit) emit(p.from, p.length);
    } else if (insert) {
      // The span points into the local plan, so the receiver must copy the bytes if it needs them
      // after this function returns.
      insert(ByteSpan(plan->own).subspan(p.own, static_cast<std::size_t>(p.length)));
    }
  }
  return WalkStatus::complete;
}

}  // namespace clarvo
