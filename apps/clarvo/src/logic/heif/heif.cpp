/*
 * Reads the structure of a HEIF file and resolves where its items' bytes lie. readHeifFile checks
 * the brands, walks the top-level boxes, loads the meta box whole and hands it to parseHeifMeta,
 * which gives each known child to its own parser and then builds the ID indexes. A last pass
 * checks what no single box can show, such as items located outside the file. The range and item
 * readers then work on the finished HeifFile. Top-level boxes carry file offsets, while everything
 * parsed from the meta box carries offsets within the meta buffer.
 */
#include "heif.hpp"

#include <algorithm>
#include <array>
#include <set>

namespace clarvo {
namespace {

// A photo has a handful of top-level boxes; a file of millions of empty ones is not one.
constexpr std::size_t kMaxTopLevelBoxes = 4096;
// An `ftyp` box lists a few brands; one larger than a view is no photo's.
constexpr std::int64_t kMaxFtyp = 4096;
constexpr std::array<std::string_view, 10> kHeicBrands = {"heic", "heix", "heim", "heis", "hevc",
                                                          "hevx", "mif1", "msf1", "mif2", "miaf"};
constexpr std::array<std::string_view, 2> kAvifBrands = {"avif", "avis"};

// Fills meta.items from the infe boxes. A failure can leave some items behind, which does no harm
// because parseHeifMeta then drops the whole result.
bool parseIinf(ByteSpan bytes, const BmffBox& box, HeifMeta& meta) {
  std::uint32_t flags = 0;
  BmffCursor c = bmffFullBoxCursor(bytes, box, meta.iinfVersion, flags);
  // Version 0 counts the entries in 16 bits, later versions in 32. The infe boxes start right
  // after the count, and their number must match it exactly.
  const std::uint32_t count = meta.iinfVersion == 0 ? c.u16() : c.u32();
  if (!c.ok()) return false;
  const auto children = bmffChildren(bytes, static_cast<std::int64_t>(c.pos()), box.offset + box.size);
  if (!children || children->size() != count) return false;
  for (const BmffBox& infe : *children) {
    if (infe.type != "infe") return false;
    int version = 0;
    std::uint32_t infeFlags = 0;
    BmffCursor e = bmffFullBoxCursor(bytes, infe, version, infeFlags);
    HeifItem item;
    item.offset = infe.offset;
    item.size = infe.size;
    // Version 3 widened the item ID from 16 to 32 bits; a wrong width would shift every field
    // after it.
    item.id = version >= 3 ? e.u32() : e.u16();
    e.u16();  // protection index
    if (version >= 2) {
      item.type = e.fourcc();
      e.text();  // name
      if (item.type == "mime") item.contentType = e.text();
    } else {
      // Versions 0 and 1 type every item by its content: a name, the content type, then an
      // optional encoding (and in version 1 an extension) that says nothing of what it is.
      e.text();
      item.contentType = e.text();
    }
    // One check after the last field covers the reads above, so an entry cut short is not kept.
    if (!e.ok()) return false;
    meta.items.push_back(std::move(item));
  }
  return true;
}

/// The entries of `dinf`'s `dref`. A decoder that finds no such entry reads no such item, so an
/// unreadable table is kept as no entries: items naming one are then not in this file.
void parseDinf(ByteSpan bytes, const BmffBox& box, HeifMeta& meta) {
  const auto children = bmffChildren(bytes, box.offset + box.headerSize, box.offset + box.size);
  if (!children) return;
  const auto dref = std::ranges::find(*children, std::string("dref"), &BmffBox::type);
  if (dref == children->end()) return;
  int version = 0;
  std::uint32_t flags = 0;
  BmffCursor c = bmffFullBoxCursor(bytes, *dref, version, flags);
  const std::uint32_t count = c.u32();
  if (!c.ok()) return;
  const auto entries = bmffChildren(bytes, static_cast<std::int64_t>(c.pos()), dref->offset + dref->size);
  if (!entries || entries->size() != count) return;
  // Entries are gathered apart and moved into `meta` only when each one was read. A table that
  // breaks off halfway thus leaves no entries instead of a shortened list.
  std::vector<HeifDataReference> out;
  for (const BmffBox& entry : *entries) {
    HeifDataReference ref{entry.type, 0};
    int entryVersion = 0;
    BmffCursor e = bmffFullBoxCursor(bytes, entry, entryVersion, ref.flags);
    if (!e.ok()) return;
    out.push_back(std::move(ref));
  }
  meta.dataReferences = std::move(out);
}

// The field widths iloc may declare, in bytes; 0 means that the field is left out of the entries.
bool validFieldSize(int size) {
  return size == 0 || size == 4 || size == 8;
}

// Reads the item locations. The box declares the widths of its own fields first, so these must be
// read and checked before any entry.
bool parseIloc(ByteSpan bytes, const BmffBox& box, HeifMeta& meta) {
  std::uint32_t flags = 0;
  BmffCursor c = bmffFullBoxCursor(bytes, box, meta.ilocVersion, flags);
  if (meta.ilocVersion > 2) return false;
  // Each byte packs two widths, one per half: 0x44 gives 4-byte offsets and 4-byte lengths.
  const std::uint8_t sizes = c.u8();
  const std::uint8_t more = c.u8();
  meta.offsetSize = sizes >> 4;
  meta.lengthSize = sizes & 0x0F;
  meta.baseOffsetSize = more >> 4;
  // Version 0 has no extent index, so the low half of the second byte is ignored there.
  meta.indexSize = meta.ilocVersion >= 1 ? (more & 0x0F) : 0;
  if (!validFieldSize(meta.offsetSize) || !validFieldSize(meta.lengthSize) ||
      !validFieldSize(meta.baseOffsetSize) || !validFieldSize(meta.indexSize))
    return false;
  const std::uint32_t count = meta.ilocVersion < 2 ? c.u16() : c.u32();
  // Testing the cursor on each round ends the loop when the data runs out, whatever the count
  // claims; in version 2 that can be up to 32 bits.
  for (std::uint32_t i = 0; i < count && c.ok(); ++i) {
    HeifLocation loc;
    loc.itemId = meta.ilocVersion < 2 ? c.u16() : c.u32();
    // The method is in the low four bits of this field; versions without the field keep 0, offsets
    // in the file.
    if (meta.ilocVersion >= 1) loc.constructionMethod = c.u16() & 0x0F;
    loc.dataReferenceIndex = c.u16();
    loc.baseOffset = c.read(static_cast<std::size_t>(meta.baseOffsetSize));
    const std::uint16_t extents = c.u16();
    // Extents without fields of their own say nothing twice; more than one is a contradiction,
    // and would let a tiny box describe millions of them.
    const int extentBytes = meta.indexSize + meta.offsetSize + meta.lengthSize;
    if (extentBytes == 0 && extents > 1) return false;
    for (std::uint16_t k = 0; k < extents && c.ok(); ++k) {
      HeifExtent e;
      e.index = c.read(static_cast<std::size_t>(meta.indexSize));
      e.offset = c.read(static_cast<std::size_t>(meta.offsetSize));
      e.length = c.read(static_cast<std::size_t>(meta.lengthSize));
      loc.extents.push_back(e);
    }
    meta.locations.push_back(std::move(loc));
  }
  // Bytes left over after the last entry mean the widths or counts do not fit the box, so it is
  // refused.
  return c.ok() && c.atEnd();
}

// Reads the item references. The version sets the width of the IDs in each of the child boxes: 16
// bits in version 0, 32 in version 1.
bool parseIref(ByteSpan bytes, const BmffBox& box, HeifMeta& meta) {
  std::uint32_t flags = 0;
  BmffCursor c = bmffFullBoxCursor(bytes, box, meta.irefVersion, flags);
  if (!c.ok() || meta.irefVersion > 1) return false;
  const auto children = bmffChildren(bytes, static_cast<std::int64_t>(c.pos()), box.offset + box.size);
  if (!children) return false;
  const std::size_t idSize = meta.irefVersion == 0 ? 2 : 4;
  for (const BmffBox& child : *children) {
    // A reference box has no version and flags of its own, so reading starts straight after its
    // header.
    BmffCursor r(bytes, static_cast<std::size_t>(child.offset + child.headerSize),
                 static_cast<std::size_t>(child.offset + child.size));
    HeifReference ref;
    ref.type = child.type;
    ref.offset = child.offset;
    ref.size = child.size;
    ref.from = static_cast<std::uint32_t>(r.read(idSize));
    const std::uint16_t count = r.u16();
    for (std::uint16_t k = 0; k < count && r.ok(); ++k)
      ref.to.push_back(static_cast<std::uint32_t>(r.read(idSize)));
    // The targets must fill the box exactly: in version 0 a reference to two items has a payload
    // of 2 + 2 + 2 * 2 = 8 bytes.
    if (!r.ok() || !r.atEnd()) return false;
    meta.references.push_back(std::move(ref));
  }
  return true;
}

// Reads one ipma box into a map of its own, added to `meta` only once the box has been read to its
// last byte.
bool parseIpma(ByteSpan bytes, const BmffBox& box, HeifMeta& meta) {
  HeifPropertyMap map;
  map.box = box;
  BmffCursor c = bmffFullBoxCursor(bytes, box, map.version, map.flags);
  if (map.version > 1) return false;
  const std::uint32_t count = c.u32();
  for (std::uint32_t i = 0; i < count && c.ok(); ++i) {
    HeifItemProperties entry;
    // Where the entry starts; its size is taken from the cursor after the last association. With a
    // 16-bit ID and two one-byte associations that is 2 + 1 + 2 = 5 bytes.
    entry.offset = static_cast<std::int64_t>(c.pos());
    entry.itemId = map.version < 1 ? c.u16() : c.u32();
    const std::uint8_t associations = c.u8();
    for (std::uint8_t k = 0; k < associations && c.ok(); ++k) {
      HeifAssociation a;
      // Flag 1 makes each association two bytes instead of one. The top bit is the essential mark
      // and the rest the property index: 0x8003 in the wide form and 0x83 in the narrow one both
      // mean property 3, essential.
      if (map.flags & 1) {
        const std::uint16_t v = c.u16();
        a.essential = (v & 0x8000) != 0;
        a.property = v & 0x7FFF;
      } else {
        const std::uint8_t v = c.u8();
        a.essential = (v & 0x80) != 0;
        a.property = v & 0x7F;
      }
      entry.associations.push_back(a);
    }
    entry.size = static_cast<std::int64_t>(c.pos()) - entry.offset;
    map.entries.push_back(std::move(entry));
  }
  if (!c.ok() || !c.atEnd()) return false;
  meta.propertyMaps.push_back(std::move(map));
  return true;
}

// Takes one ipco at most but several ipma boxes. An ipma may come before the ipco, so its property
// indexes cannot be checked here; `consistent` does that once both are known.
bool parseIprp(ByteSpan bytes, const BmffBox& box, HeifMeta& meta) {
  const auto children = bmffChildren(bytes, box.offset + box.headerSize, box.offset + box.size);
  if (!children) return false;
  for (const BmffBox& child : *children) {
    if (child.type == "ipco") {
      if (meta.ipco) return false;
      meta.ipco = child;
      auto properties = bmffChildren(bytes, child.offset + child.headerSize, child.offset + child.size);
      if (!properties) return false;
      // Order is kept because associations name a property by its position, counted from 1.
      meta.properties = std::move(*properties);
    } else if (child.type == "ipma") {
      if (!parseIpma(bytes, child, meta)) return false;
    }
  }
  return true;
}

/// Sets `slot` to `box` the first time; a second box of a kind the file may hold once is a
/// contradiction.
bool once(std::optional<BmffBox>& slot, const BmffBox& box) {
  if (slot) return false;
  slot = box;
  return true;
}

// `ftyp` must hold at least 12 bytes, as the major brand is read without a check; heifBrandOf asks
// for 16.
bool hasBrand(ByteSpan ftyp, std::span<const std::string_view> brands) {
  // Major brand at 8, minor version at 12, compatible brands from 16.
  const auto is = [&](std::size_t at) {
    const std::string_view b(reinterpret_cast<const char*>(ftyp.data() + at), 4);
    return std::ranges::find(brands, b) != brands.end();
  };
  if (is(8)) return true;
  for (std::size_t at = 16; at + 4 <= ftyp.size(); at += 4)
    if (is(at)) return true;
  return false;
}

/// The file's own rules beyond each box: items and locations unique, every located byte inside
/// the file.
bool consistent(const HeifFile& file) {
  // Comparing neighbours is enough because parseHeifMeta sorted both indexes by ID, which puts
  // equal IDs side by side.
  const auto unique = [](const std::vector<std::pair<std::uint32_t, std::size_t>>& index) {
    return std::ranges::adjacent_find(index, {}, &std::pair<std::uint32_t, std::size_t>::first) ==
           index.end();
  };
  if (!unique(file.meta.itemIndex) || !unique(file.meta.locationIndex)) return false;
  for (const HeifLocation& loc : file.meta.locations) {
    // Items kept in another file, or built from other items, have no ranges to check here and are
    // accepted. Method 3 and above is refused even when the data lies elsewhere.
    const bool here = heifLocationHere(file.meta, loc) && loc.constructionMethod <= 1;
    if (loc.constructionMethod > 2) return false;
    if (here && !heifItemRanges(file, loc)) return false;
  }
  // Index 0 means no property and passes. With five properties, 1 to 5 are valid and 6 is refused.
  for (const HeifPropertyMap& map : file.meta.propertyMaps)
    for (const HeifItemProperties& entry : map.entries)
      for (const HeifAssociation& a : entry.associations)
        if (a.property > file.meta.properties.size()) return false;
  return true;
}

}  // namespace

namespace {

// Binary search by ID, giving null for an unknown one. It needs an index sorted by indexOf and
// positions that still fit `list`; the pointer points into `list` and lasts no longer than its
// elements stay in place.
template <typename T>
const T* lookUp(const std::vector<std::pair<std::uint32_t, std::size_t>>& index, const std::vector<T>& list,
                std::uint32_t id) {
  const auto it = std::ranges::lower_bound(index, id, {}, &std::pair<std::uint32_t, std::size_t>::first);
  return it == index.end() || it->first != id ? nullptr : &list[it->second];
}

// Pairs each ID with its position in `list` and sorts by ID: IDs 5 and 2 give (2, 1), (5, 0).
// Duplicates are kept, so that `consistent` can find them.
template <typename T, typename Id>
std::vector<std::pair<std::uint32_t, std::size_t>> indexOf(const std::vector<T>& list, Id id) {
  std::vector<std::pair<std::uint32_t, std::size_t>> index;
  index.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) index.emplace_back(list[i].*id, i);
  std::ranges::sort(index);
  return index;
}

}  // namespace

// Goes by itemIndex alone, so a change to `items` after parsing needs the index built again.
const HeifItem* HeifMeta::item(std::uint32_t id) const {
  return lookUp(itemIndex, items, id);
}

const HeifLocation* HeifMeta::location(std::uint32_t id) const {
  return lookUp(locationIndex, locations, id);
}

// `start` must hold the whole ftyp box, not just its header, since the brands are read up to the
// box's declared size.
std::optional<HeifBrand> heifBrandOf(ByteSpan start) {
  const auto box = readBmffBoxHeader(start, 0);
  // The brand positions 8 and 16 count from an 8-byte header, so a box with the longer 64-bit size
  // is refused. The minimum of 16 covers the major brand and minor version.
  if (!box || box->type != "ftyp" || box->largeSize || box->size < 16) return std::nullopt;
  const ByteSpan ftyp = start.first(static_cast<std::size_t>(box->size));
  // AVIF is asked first: an AVIF file often lists mif1 as well, which is among the HEIC brands and
  // would win in the other order.
  if (hasBrand(ftyp, kAvifBrands)) return HeifBrand::avif;
  if (hasBrand(ftyp, kHeicBrands)) return HeifBrand::heic;
  return std::nullopt;
}

// The box must fill `bytes` exactly. Parsing needs no source, and checks that depend on the file
// as a whole are left to readHeifFile.
std::optional<HeifMeta> parseHeifMeta(ByteSpan bytes) {
  const auto box = readBmffBoxHeader(bytes, 0);
  if (!box || box->type != "meta" || box->size != std::ssize(bytes)) return std::nullopt;
  // The version and flags must fit before the children, which start behind them, can be listed.
  if (kBmffFullBoxField > box->size - box->headerSize) return std::nullopt;
  auto children = bmffChildren(bytes, box->headerSize + kBmffFullBoxField, box->size);
  if (!children) return std::nullopt;
  HeifMeta meta;
  meta.children = std::move(*children);
  // These two slots exist just to catch a second hdlr or pitm; what the boxes say goes into
  // `meta`.
  std::optional<BmffBox> hdlr, pitm;
  // The parsers fill `meta` while this loop runs over its children, so none of them may change
  // that list.
  for (const BmffBox& child : meta.children) {
    // A child of a type not named below stays in meta.children and does not fail the parse.
    bool ok = true;
    if (child.type == "hdlr") {
      ok = once(hdlr, child);
      int version = 0;
      std::uint32_t flags = 0;
      BmffCursor c = bmffFullBoxCursor(bytes, child, version, flags);
      c.u32();  // pre_defined
      meta.handler = c.fourcc();
      ok = ok && c.ok();
    } else if (child.type == "pitm") {
      ok = once(pitm, child);
      int version = 0;
      std::uint32_t flags = 0;
      BmffCursor c = bmffFullBoxCursor(bytes, child, version, flags);
      // The primary item's ID is 16 bits wide in version 0 and 32 bits after that. Whether such an
      // item exists is not checked here.
      meta.primary = version == 0 ? c.u16() : c.u32();
      ok = ok && c.ok();
    } else if (child.type == "iinf") {
      ok = once(meta.iinf, child) && parseIinf(bytes, child, meta);
    } else if (child.type == "iloc") {
      ok = once(meta.iloc, child) && parseIloc(bytes, child, meta);
    } else if (child.type == "iref") {
      ok = once(meta.iref, child) && parseIref(bytes, child, meta);
    } else if (child.type == "iprp") {
      ok = once(meta.iprp, child) && parseIprp(bytes, child, meta);
    } else if (child.type == "idat") {
      ok = once(meta.idat, child);
    } else if (child.type == "dinf") {
      // A second dinf fails the parse, but an unreadable one does not, which is why parseDinf
      // returns nothing.
      ok = once(meta.dinf, child);
      if (ok) parseDinf(bytes, child, meta);
    }
    if (!ok) return std::nullopt;
  }
  // Built after the loop, when both lists are final, since the indexes hold positions in them.
  meta.itemIndex = indexOf(meta.items, &HeifItem::id);
  meta.locationIndex = indexOf(meta.locations, &HeifLocation::itemId);
  return meta;
}

// Everything is gathered in a local file and moved to `out` at the end, so an early return leaves
// `out` as it was.
WalkStatus readHeifFile(ByteSource& source, HeifFile& out) {
  // For use after a read that gave nothing: it tells a failing source from a file that simply is
  // not HEIF.
  const auto failed = [&] { return source.readFailed() ? WalkStatus::readFailed : WalkStatus::absent; };
  const std::int64_t n = source.size();
  if (n < kBmffBoxHeader) return WalkStatus::absent;
  HeifFile file;
  file.fileSize = n;
  {
    const auto head = source.view(0, kBmffBoxHeader);
    if (!head) return failed();
    const auto ftyp = bmffBoxHeaderAt(*head, 0, n);
    // The size is bounded before the whole box is viewed, so a false ftyp cannot ask for a large
    // view.
    if (!ftyp || ftyp->type != "ftyp" || ftyp->size > kMaxFtyp) return WalkStatus::absent;
    const auto whole = source.view(0, static_cast<std::size_t>(ftyp->size));
    if (!whole) return failed();
    const auto brand = heifBrandOf(*whole);
    if (!brand) return WalkStatus::absent;
    file.brand = *brand;
  }
  std::optional<std::size_t> meta;
  // Each header must be readable where the box before it ended, so the boxes have to cover the
  // file without a gap; stray bytes at the end make it absent. Picture data is stepped over, not
  // read.
  for (std::int64_t pos = 0; pos < n;) {
    if (file.boxes.size() >= kMaxTopLevelBoxes) return WalkStatus::absent;
    // The last box may be shorter than the longest header, so fewer bytes are accepted here.
    const auto head = source.viewUpTo(pos, kBmffMaxBoxHeader);
    if (!head) return failed();
    auto box = bmffBoxHeaderAt(*head, pos, n);
    if (!box) return WalkStatus::absent;
    if (box->type == "meta") {
      if (meta) return WalkStatus::absent;
      meta = file.boxes.size();
    }
    pos += box->size;
    file.boxes.push_back(std::move(*box));
  }
  if (!meta) return WalkStatus::absent;
  file.metaIndex = *meta;
  const BmffBox& metaBox = file.boxes[*meta];
  // Checked before the read, as the declared size decides how much memory metaBytes takes.
  if (metaBox.size > kMaxHeifMetaBytes) return WalkStatus::absent;
  if (!readBmffBytes(source, metaBox.offset, metaBox.size, file.metaBytes)) return failed();
  auto parsed = parseHeifMeta(file.metaBytes);
  if (!parsed || parsed->handler != "pict") return WalkStatus::absent;
  file.meta = std::move(*parsed);
  // Must come after boxes, metaIndex, fileSize and meta are set: resolving the item ranges uses
  // each of them.
  if (!consistent(file)) return WalkStatus::absent;
  out = std::move(file);
  return WalkStatus::complete;
}

// The idat box is known by its offset in the meta buffer, so the meta box's place in the file is
// added. Meta at 32 and idat at 200 with an 8-byte header and size 108 give offset 240, length
// 100.
std::optional<HeifRange> heifIdatPayload(const HeifFile& file) {
  if (!file.meta.idat) return std::nullopt;
  const BmffBox& idat = *file.meta.idat;
  return HeifRange{file.metaBox().offset + idat.offset + idat.headerSize, idat.size - idat.headerSize};
}

// Data references count from 1, hence `index - 1`; the size test comes first, so an index past the
// table gives false instead of reading outside it.
bool heifLocationHere(const HeifMeta& meta, const HeifLocation& location) {
  const std::size_t index = location.dataReferenceIndex;
  return index == 0 || (index <= meta.dataReferences.size() && meta.dataReferences[index - 1].here());
}

// An item without extents gives an empty list, not an absent result. One extent out of bounds
// makes the whole item absent.
std::optional<std::vector<HeifRange>> heifItemRanges(const HeifFile& file, const HeifLocation& location) {
  if (!heifLocationHere(file.meta, location) || location.constructionMethod > 1) return std::nullopt;
  // Offsets count from the start of the file, or from idat's payload for method 1; `within` is
  // also the limit that extents must not pass.
  HeifRange within{0, file.fileSize};
  if (location.constructionMethod == 1) {
    const auto idat = heifIdatPayload(file);
    if (!idat) return std::nullopt;
    within = *idat;
  }
  const auto limit = static_cast<std::uint64_t>(within.length);
  std::vector<HeifRange> ranges;
  for (const HeifExtent& e : location.extents) {
    // The checks subtract from the limit instead of adding, because a sum of two 64-bit values
    // from the file could wrap and look small. The base is tested first, so that `limit -
    // baseOffset` cannot wrap either.
    if (location.baseOffset > limit || e.offset > limit - location.baseOffset) return std::nullopt;
    const std::uint64_t start = location.baseOffset + e.offset;
    if (e.length > limit - start) return std::nullopt;
    // Length 0 runs to the limit: with limit 1000, base 100 and offset 50 it starts at 150 and is
    // 850 long.
    const std::uint64_t length = e.length == 0 ? limit - start : e.length;
    ranges.push_back({within.offset + static_cast<std::int64_t>(start), static_cast<std::int64_t>(length)});
  }
  return ranges;
}

// Joins the item's extents in their listed order. Absent stands for an unknown item, one not in
// this file, one over the limit and a failed read alike.
std::optional<Bytes> readHeifItem(const HeifFile& file, ByteSource& source, std::uint32_t id,
                                  std::int64_t limit) {
  const HeifLocation* loc = file.meta.location(id);
  if (!loc) return std::nullopt;
  const auto ranges = heifItemRanges(file, *loc);
  if (!ranges) return std::nullopt;
  std::int64_t total = 0;
  for (const HeifRange& r : *ranges) {
    // The sum is checked before anything is allocated or read. Extents that overlap count each
    // time, so many copies of one range cannot get past the limit.
    if (r.length > limit - total) return std::nullopt;
    total += r.length;
  }
  Bytes out, part;
  out.reserve(static_cast<std::size_t>(total));
  for (const HeifRange& r : *ranges) {
    if (!readBmffBytes(source, r.offset, r.length, part)) return std::nullopt;
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

}  // namespace clarvo
