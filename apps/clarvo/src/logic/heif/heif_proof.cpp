// The proof of a cleaned HEIF file against its source, and reads through the pieces of a plan.
#include "heif_strip.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "heif_items.hpp"

namespace clarvo {
namespace {

// Compared a piece at a time where a kept item's bytes are the strip's own (idat).
constexpr std::size_t kCompareChunk = 65536;
// Bytes compared by reading, over all items: idat holds small items, and a file whose items point
// at the same bytes again and again must not make the proof read them without end.
constexpr std::int64_t kMaxComparedBytes = 64LL * 1024 * 1024;

using IdSet = std::set<std::uint32_t>;

/// The pieces a cleaned stretch [at, at + length) is made of, handed to `visit(piece, within, count)`.
template <typename Visit>
bool forEachPieceOf(std::span<const HeifPiece> pieces, std::int64_t at, std::int64_t length,
                    const Visit& visit) {
  auto it = std::upper_bound(pieces.begin(), pieces.end(), at,
                             [](std::int64_t a, const HeifPiece& p) { return a < p.at; });
  if (it == pieces.begin()) return length == 0;
  for (--it; length > 0; ++it) {
    if (it == pieces.end()) return false;
    const std::int64_t within = at - it->at;
    if (within < 0 || within >= it->length) return false;
    const std::int64_t count = std::min(length, it->length - within);
    if (!visit(*it, within, count)) return false;
    at += count;
    length -= count;
  }
  return true;
}

/// An XMP item written over in place: one extent of the same length as before, holding exactly
/// what heifDeclarationInPlace makes of the source's bytes.
bool declarationWrittenOver(const std::vector<HeifRange>& was, const std::vector<HeifRange>& now,
                            std::span<const HeifPiece> pieces, ByteSpan own, const ReadAt& readSource,
                            std::int64_t& budget) {
  if (was.size() != 1 || now.size() != 1 || was[0].length != now[0].length) return false;
  if (2 * was[0].length > budget) return false;
  budget -= 2 * was[0].length;
  Bytes before(static_cast<std::size_t>(was[0].length)), after(before.size());
  if (!readSource(was[0].offset, before) || !readHeifPieces(pieces, own, readSource, now[0].offset, after))
    return false;
  const auto expected = heifDeclarationInPlace(before);
  return expected && *expected == after;
}

/// The bytes of one item in both files are the same: where the cleaned bytes are source bytes,
/// the same source bytes; where they are the strip's own, equal to the source's.
bool sameItemBytes(const std::vector<HeifRange>& was, const std::vector<HeifRange>& now,
                   std::span<const HeifPiece> pieces, ByteSpan own, const ReadAt& readSource,
                   std::int64_t& budget) {
  std::int64_t total = 0, totalNow = 0;
  for (const HeifRange& r : was) total += r.length;
  for (const HeifRange& r : now) totalNow += r.length;
  if (total != totalNow) return false;
  std::size_t wi = 0;
  std::int64_t wpos = 0;  // within was[wi]
  Bytes buffer;
  for (const HeifRange& r : now) {
    const bool ok = forEachPieceOf(
        pieces, r.offset, r.length, [&](const HeifPiece& p, std::int64_t within, std::int64_t count) {
          while (count > 0) {
            while (wi < was.size() && wpos == was[wi].length) {
              ++wi;
              wpos = 0;
            }
            if (wi >= was.size()) return false;
            const std::int64_t step = std::min(count, was[wi].length - wpos);
            const std::int64_t source = was[wi].offset + wpos;
            if (p.from >= 0) {
              if (p.from + within != source) return false;
            } else {
              if (step > budget) return false;
              budget -= step;
              for (std::int64_t done = 0; done < step;) {
                const auto n = static_cast<std::size_t>(std::min<std::int64_t>(step - done, kCompareChunk));
                buffer.resize(n);
                if (!readSource(source + done, buffer)) return false;
                const auto mine = own.subspan(p.own + static_cast<std::size_t>(within + done), n);
                if (!std::equal(mine.begin(), mine.end(), buffer.begin())) return false;
                done += static_cast<std::int64_t>(n);
              }
            }
            within += step;
            wpos += step;
            count -= step;
          }
          return true;
        });
    if (!ok) return false;
  }
  return true;
}

ByteSpan metaSpan(const HeifFile& file, std::int64_t offset, std::int64_t size) {
  return ByteSpan(file.metaBytes).subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
}

/// Every item's associations, over all ipma boxes in order.
std::map<std::uint32_t, std::vector<HeifAssociation>> associationsOf(const HeifMeta& meta) {
  std::map<std::uint32_t, std::vector<HeifAssociation>> out;
  for (const HeifPropertyMap& map : meta.propertyMaps)
    for (const HeifItemProperties& e : map.entries) {
      auto& list = out[e.itemId];
      list.insert(list.end(), e.associations.begin(), e.associations.end());
    }
  return out;
}

bool sameAssociations(const std::vector<HeifAssociation>& a, const std::vector<HeifAssociation>& b) {
  return std::ranges::equal(a, b, [](const HeifAssociation& x, const HeifAssociation& y) {
    return x.essential == y.essential && x.property == y.property;
  });
}

struct Reference {
  std::string type;
  std::uint32_t from = 0;
  std::vector<std::uint32_t> to;
  friend bool operator==(const Reference&, const Reference&) = default;
};

}  // namespace

bool readHeifPieces(std::span<const HeifPiece> pieces, ByteSpan own, const ReadAt& source,
                    std::int64_t offset, std::span<std::uint8_t> out) {
  std::size_t done = 0;
  return forEachPieceOf(
      pieces, offset, std::ssize(out), [&](const HeifPiece& p, std::int64_t within, std::int64_t count) {
        const auto part = out.subspan(done, static_cast<std::size_t>(count));
        done += part.size();
        if (p.from >= 0) return source(p.from + within, part);
        const auto mine = own.subspan(p.own + static_cast<std::size_t>(within), part.size());
        std::ranges::copy(mine, part.begin());
        return true;
      });
}

bool heifItemsCarried(const HeifFile& source, const HeifFile& cleaned, std::span<const HeifPiece> pieces,
                      ByteSpan own, const ReadAt& readSource, std::span<const std::uint32_t> removedIds,
                      bool thorough) {
  const IdSet removed(removedIds.begin(), removedIds.end());
  const HeifMeta& was = source.meta;
  const HeifMeta& now = cleaned.meta;
  if (source.boxes.size() < cleaned.boxes.size()) return false;
  if (was.primary != now.primary || was.handler != now.handler) return false;
  // Top-level boxes: the same, in order; only an mdat that held nothing but metadata may go, and
  // under the thorough strip the boxes that only identify.
  std::size_t k = 0;
  const std::size_t photoBoxes = heifPhotoBoxCount(source.boxes);
  for (std::size_t i = 0; i < source.boxes.size(); ++i) {
    const BmffBox& box = source.boxes[i];
    if (thorough && i < photoBoxes && box.type != "meta" && box.type != "mdat" &&
        isThoroughlyRemovedHeifBox(box, readSource))
      continue;
    if (k < cleaned.boxes.size() && cleaned.boxes[k].type == box.type) {
      ++k;
    } else if (box.type != "mdat") {
      return false;
    }
  }
  if (k != cleaned.boxes.size()) return false;
  // Items: every kept one with its entry unchanged, in order, and nothing of the removed ones.
  std::vector<const HeifItem*> keptItems;
  for (const HeifItem& item : was.items)
    if (!removed.contains(item.id)) keptItems.push_back(&item);
  if (keptItems.size() != now.items.size()) return false;
  for (std::size_t i = 0; i < keptItems.size(); ++i) {
    if (!std::ranges::equal(metaSpan(source, keptItems[i]->offset, keptItems[i]->size),
                            metaSpan(cleaned, now.items[i].offset, now.items[i].size)))
      return false;
  }
  // Properties: the same boxes, and each item associated with the same ones.
  if (was.properties.size() != now.properties.size()) return false;
  for (std::size_t i = 0; i < was.properties.size(); ++i) {
    if (!std::ranges::equal(metaSpan(source, was.properties[i].offset, was.properties[i].size),
                            metaSpan(cleaned, now.properties[i].offset, now.properties[i].size)))
      return false;
  }
  for (const HeifPropertyMap& map : now.propertyMaps)
    for (const HeifItemProperties& e : map.entries)
      if (removed.contains(e.itemId)) return false;
  const auto before = associationsOf(was), after = associationsOf(now);
  for (const HeifItem* item : keptItems) {
    const auto a = before.find(item->id), b = after.find(item->id);
    const std::vector<HeifAssociation> none;
    if (!sameAssociations(a == before.end() ? none : a->second, b == after.end() ? none : b->second))
      return false;
  }
  // References: the source's, less the removed items.
  std::vector<Reference> expected, found;
  for (const HeifReference& ref : was.references) {
    if (removed.contains(ref.from)) continue;
    Reference r{ref.type, ref.from, {}};
    std::ranges::copy_if(ref.to, std::back_inserter(r.to),
                         [&](std::uint32_t id) { return !removed.contains(id); });
    if (!r.to.empty()) expected.push_back(std::move(r));
  }
  for (const HeifReference& ref : now.references) found.push_back({ref.type, ref.from, ref.to});
  if (expected != found) return false;
  // Data references: the same table, so an entry unchanged names the same file.
  if (was.dinf.has_value() != now.dinf.has_value() ||
      (was.dinf && !std::ranges::equal(metaSpan(source, was.dinf->offset, was.dinf->size),
                                       metaSpan(cleaned, now.dinf->offset, now.dinf->size))))
    return false;
  // Locations and bytes.
  std::size_t keptLocations = 0;
  std::int64_t budget = kMaxComparedBytes;
  for (const HeifLocation& loc : was.locations) {
    if (removed.contains(loc.itemId)) continue;
    ++keptLocations;
    const HeifLocation* moved = now.location(loc.itemId);
    if (!moved || moved->constructionMethod != loc.constructionMethod ||
        moved->dataReferenceIndex != loc.dataReferenceIndex || moved->extents.size() != loc.extents.size())
      return false;
    const bool elsewhere = loc.constructionMethod <= 1 && !heifLocationHere(was, loc);
    if (elsewhere && heifLocationHere(now, *moved)) return false;
    if (loc.constructionMethod == 2 || elsewhere) {
      // Made of other items, or in another file: the entry itself must be unchanged.
      if (moved->baseOffset != loc.baseOffset) return false;
      for (std::size_t i = 0; i < loc.extents.size(); ++i)
        if (moved->extents[i].offset != loc.extents[i].offset ||
            moved->extents[i].length != loc.extents[i].length ||
            moved->extents[i].index != loc.extents[i].index)
          return false;
      continue;
    }
    // Where a decoder reads each kept item, by the cleaned file's own iloc and dref: bytes it
    // cannot find in the file are never proved carried.
    const auto before = heifItemRanges(source, loc);
    const auto after = heifItemRanges(cleaned, *moved);
    if (!before || !after) return false;
    if (sameItemBytes(*before, *after, pieces, own, readSource, budget)) continue;
    const HeifItem* item = was.item(loc.itemId);
    if (!item || !isHeifXmpItem(*item) ||
        !declarationWrittenOver(*before, *after, pieces, own, readSource, budget))
      return false;
  }
  return keptLocations == now.locations.size();
}

}  // namespace clarvo
