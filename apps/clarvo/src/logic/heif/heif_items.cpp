#include "heif_items.hpp"

#include <algorithm>
#include <array>
#include <set>

#include "rendering_xmp.hpp"

namespace clarvo {
namespace {

std::uint64_t bigEndian(ByteSpan bytes) {
  std::uint64_t v = 0;
  for (const std::uint8_t b : bytes) v = (v << 8) | b;
  return v;
}
// The XMP read to tell rendering parameters from metadata; larger is never just parameters.
constexpr std::int64_t kMaxXmpRead = 1 << 20;
// XMP read per file: a file of many XMP items pointing at the same bytes is not read without end;
// past it, XMP items count as metadata.
constexpr std::int64_t kMaxXmpReadPerFile = 4 * kMaxXmpRead;
constexpr std::string_view kXmpContentType = "application/rdf+xml";
// A photo declares its clip once; past a few declaring items (each checked against every other
// item's bytes), the rest are metadata like any XMP.
constexpr int kMaxDeclaringXmpItems = 4;
constexpr std::size_t kExifOffsetField = 4;
constexpr std::string_view kExifHeader{"Exif\0\0", 6};
// ispe: version and flags, then width and height.
constexpr std::int64_t kIspePayload = 12;

// Boxes whose content the strip knows: the file's frame, its pictures and their description.
constexpr std::array<std::string_view, 7> kKnownTopLevelBoxes = {"ftyp", "meta", "mdat", "free",
                                                                 "skip", "moov", "wide"};
constexpr std::array<std::string_view, 10> kKnownMetaBoxes = {"hdlr", "pitm", "iinf", "iloc", "iref",
                                                              "iprp", "idat", "dinf", "grpl", "free"};
// Item types that are pictures or describe how to assemble them.
constexpr std::array<std::string_view, 11> kPictureItems = {"hvc1", "av01", "grid", "iovl", "iden", "jpeg",
                                                            "tmap", "unci", "j2k1", "avc1", "vvc1"};

// Namespaces of the XMP packet and of RDF itself, which every packet declares.
constexpr std::array<std::string_view, 2> kXmpFrameNamespaces = {
    "adobe:ns:meta/", "http://www.w3.org/1999/02/22-rdf-syntax-ns#"};
// Namespaces that only tell how to render an auxiliary picture: gain-map parameters, the encoding
// of a depth map or matte.
// Compared whole: a later version may say more, and is then treated as metadata.
constexpr std::array<std::string_view, 5> kRenderingNamespaces = {
    "http://ns.adobe.com/hdr-gain-map/1.0/", "http://ns.apple.com/HDRGainMap/1.0/",
    "http://ns.apple.com/pixeldatainfo/1.0/", "http://ns.apple.com/depthData/1.0/",
    "http://ns.google.com/photos/1.0/depthmap/"};

}  // namespace

bool isHeifExifItem(const HeifItem& item) {
  return item.type == "Exif";
}

bool isHeifXmpItem(const HeifItem& item) {
  // An entry before version 2 has no type: its content type alone says what it is.
  return (item.type == "mime" || item.type.empty()) && item.contentType == kXmpContentType;
}

bool isRenderingOnlyXmp(std::string_view xmp) {
  constexpr std::string_view kDeclaration = "xmlns";
  bool rendering = false;
  for (std::size_t at = xmp.find(kDeclaration); at != std::string_view::npos;
       at = xmp.find(kDeclaration, at + 1)) {
    // xmlns:prefix="uri" or xmlns='uri'
    std::size_t eq = xmp.find('=', at);
    if (eq == std::string_view::npos || eq + 1 >= xmp.size()) return false;
    const char quote = xmp[eq + 1];
    if (quote != '"' && quote != '\'') return false;
    const std::size_t close = xmp.find(quote, eq + 2);
    if (close == std::string_view::npos) return false;
    const std::string_view uri = xmp.substr(eq + 2, close - eq - 2);
    if (std::ranges::find(kRenderingNamespaces, uri) != kRenderingNamespaces.end()) {
      rendering = true;
    } else if (std::ranges::find(kXmpFrameNamespaces, uri) == kXmpFrameNamespaces.end()) {
      return false;
    }
    at = close;
  }
  return rendering;
}

namespace {

/// Where an item can be written over in place: its one extent, inside an mdat's payload or in
/// idat, in this file, sharing no byte with any other item.
std::optional<HeifRange> rewritableRange(const HeifFile& file, std::uint32_t id) {
  const HeifLocation* loc = file.meta.location(id);
  if (!loc || loc->constructionMethod > 1 || loc->extents.size() != 1 || !heifLocationHere(file.meta, *loc))
    return std::nullopt;
  const auto ranges = heifItemRanges(file, *loc);
  if (!ranges || ranges->size() != 1 || ranges->front().length <= 0) return std::nullopt;
  const HeifRange r = ranges->front();
  const auto inside = [&](std::int64_t from, std::int64_t to) {
    return r.offset >= from && r.offset + r.length <= to;
  };
  if (loc->constructionMethod == 1) {
    const auto idat = heifIdatPayload(file);
    if (!idat || !inside(idat->offset, idat->offset + idat->length)) return std::nullopt;
  } else if (!std::ranges::any_of(file.boxes, [&](const BmffBox& b) {
               return b.type == "mdat" && inside(b.offset + b.headerSize, b.offset + b.size);
             })) {
    return std::nullopt;
  }
  for (const HeifLocation& other : file.meta.locations) {
    if (other.itemId == id) continue;
    const auto theirs = heifItemRanges(file, other);
    if (!theirs) {
      if (other.constructionMethod == 0) return std::nullopt;  // bytes this walk cannot place
      continue;
    }
    for (const HeifRange& o : *theirs)
      if (o.offset < r.offset + r.length && r.offset < o.offset + o.length) return std::nullopt;
  }
  return r;
}

/// Types and content types come from the file: shown as printable ASCII, and not at any length.
std::string printable(std::string_view text) {
  constexpr std::size_t kMaxName = 64;
  std::string out;
  for (const char c : text.substr(0, kMaxName)) out.push_back(c >= 0x20 && c <= 0x7E ? c : '.');
  return out;
}

}  // namespace

std::vector<HeifLeftover> heifLeftovers(const HeifFile& file, ByteSource& source) {
  std::vector<HeifLeftover> out;
  const auto known = [](std::span<const std::string_view> list, std::string_view type) {
    return std::ranges::find(list, type) != list.end();
  };
  for (const BmffBox& box : file.boxes)
    if (!known(kKnownTopLevelBoxes, box.type))
      out.push_back({false, printable(box.type), box.offset, box.size});
  const std::int64_t metaAt = file.metaBox().offset;
  for (const BmffBox& box : file.meta.children)
    if (!known(kKnownMetaBoxes, box.type))
      out.push_back({false, printable(box.type), metaAt + box.offset, box.size});
  const auto placed = [&](const HeifItem& item, bool rendering, std::string name) {
    HeifLeftover left{rendering, std::move(name), 0, 0};
    // From its first byte to its last: extents may repeat or overlap, so their sum could run past
    // the file's end.
    if (const HeifLocation* loc = file.meta.location(item.id))
      if (const auto ranges = heifItemRanges(file, *loc); ranges && !ranges->empty()) {
        const auto first = std::ranges::min(*ranges, {}, &HeifRange::offset).offset;
        std::int64_t end = first;
        for (const HeifRange& r : *ranges) end = std::max(end, r.offset + r.length);
        left.offset = first;
        left.size = end - first;
      }
    out.push_back(std::move(left));
  };
  const HeifMetadataItems metadata = heifMetadataItems(file, source);
  for (const HeifItem& item : file.meta.items) {
    if (isHeifExifItem(item) || isHeifXmpItem(item) || known(kPictureItems, item.type)) continue;
    const std::string name = item.contentType.empty() ? item.type
                             : item.type.empty()      ? item.contentType
                                                      : item.type + " " + item.contentType;
    placed(item, false, printable(name));
  }
  for (const std::uint32_t id : metadata.keptRenderingXmp)
    if (const HeifItem* item = file.meta.item(id)) placed(*item, true, "XMP");
  for (const HeifRewrittenXmp& x : metadata.rewritten)
    if (const HeifItem* item = file.meta.item(x.id)) placed(*item, true, "XMP");
  return out;
}

std::optional<ByteSpan> heifExifTiff(ByteSpan item) {
  if (item.size() < kExifOffsetField) return std::nullopt;
  const std::uint64_t offset = bigEndian(item.first(kExifOffsetField));
  ByteSpan rest = item.subspan(kExifOffsetField);
  if (offset > rest.size()) return std::nullopt;
  rest = rest.subspan(static_cast<std::size_t>(offset));
  if (rest.size() >= kExifHeader.size() && std::equal(kExifHeader.begin(), kExifHeader.end(), rest.begin()))
    rest = rest.subspan(kExifHeader.size());
  return rest;
}

HeifSummary summarizeHeif(const HeifFile& file, ByteSource& source) {
  HeifSummary s;
  const HeifMeta& meta = file.meta;
  const HeifMetadataItems items = heifMetadataItems(file, source);
  std::set<std::uint32_t> exifItems;
  std::vector<HeifRange> placed;
  for (const std::uint32_t id : items.removed) {
    const HeifItem* item = meta.item(id);
    if (!item) continue;
    if (isHeifExifItem(*item)) {
      s.hasExif = true;
      exifItems.insert(id);
    } else {
      s.hasXmp = true;
    }
    if (const HeifLocation* loc = meta.location(id))
      if (const auto ranges = heifItemRanges(file, *loc))
        placed.insert(placed.end(), ranges->begin(), ranges->end());
  }
  // XMP written over in place holds more than its declaration; no byte of it goes.
  if (!items.rewritten.empty()) s.hasXmp = true;
  // Each byte once: items (or one item's extents) may share bytes.
  std::ranges::sort(placed, {}, &HeifRange::offset);
  std::int64_t covered = 0;
  for (const HeifRange& r : placed) {
    const std::int64_t from = std::max(r.offset, covered);
    if (r.offset + r.length > from) s.metadataBytes += r.offset + r.length - from;
    covered = std::max(covered, r.offset + r.length);
  }
  // The primary's own EXIF item, else the only one there is.
  for (const HeifReference& ref : meta.references)
    if (ref.type == "cdsc" && meta.primary && exifItems.contains(ref.from) &&
        std::ranges::find(ref.to, *meta.primary) != ref.to.end() && !s.primaryExif)
      s.primaryExif = ref.from;
  if (!s.primaryExif && exifItems.size() == 1) s.primaryExif = *exifItems.begin();
  if (meta.primary) {
    for (const HeifPropertyMap& map : meta.propertyMaps)
      for (const HeifItemProperties& e : map.entries) {
        if (e.itemId != *meta.primary) continue;
        for (const HeifAssociation& a : e.associations) {
          if (a.property == 0 || s.width) continue;
          const BmffBox& p = meta.properties[a.property - 1];
          if (p.type != "ispe" || p.size - p.headerSize < kIspePayload) continue;
          const auto ispe =
              ByteSpan(file.metaBytes)
                  .subspan(static_cast<std::size_t>(p.offset + p.headerSize + kBmffFullBoxField), 8);
          s.width = static_cast<std::int64_t>(bigEndian(ispe.first(4)));
          s.height = static_cast<std::int64_t>(bigEndian(ispe.subspan(4)));
        }
      }
  }
  return s;
}

std::optional<Bytes> heifDeclarationInPlace(ByteSpan xmp) {
  constexpr std::string_view kPacketEnd = "<?xpacket end=\"w\"?>";
  const auto packet =
      renderingXmpPacket(std::string_view(reinterpret_cast<const char*>(xmp.data()), xmp.size()));
  if (!packet || packet->size() > xmp.size()) return std::nullopt;
  std::string out = *packet;
  // Whitespace before the packet's end is the room XMP leaves for writing over in place.
  const std::size_t at = out.ends_with(kPacketEnd) ? out.size() - kPacketEnd.size() : out.size();
  out.insert(at, xmp.size() - out.size(), ' ');
  return Bytes(out.begin(), out.end());
}

HeifMetadataItems heifMetadataItems(const HeifFile& file, ByteSource& source) {
  HeifMetadataItems result;
  const HeifMeta& meta = file.meta;
  // The primary picture and its thumbnails: what identifies the person is described here.
  std::set<std::uint32_t> pictures;
  if (meta.primary) {
    pictures.insert(*meta.primary);
    for (const HeifReference& ref : meta.references)
      if (ref.type == "thmb" && std::ranges::find(ref.to, *meta.primary) != ref.to.end())
        pictures.insert(ref.from);
  }
  std::set<std::uint32_t> describingPictures;
  for (const HeifReference& ref : meta.references)
    if (ref.type == "cdsc" &&
        std::ranges::any_of(ref.to, [&](std::uint32_t to) { return pictures.contains(to); }))
      describingPictures.insert(ref.from);
  std::int64_t budget = kMaxXmpReadPerFile;
  int declaring = 0;
  for (const HeifItem& item : meta.items) {
    if (isHeifExifItem(item)) {
      result.removed.push_back(item.id);
      continue;
    }
    if (!isHeifXmpItem(item)) continue;
    const auto xmp = readHeifItem(file, source, item.id, std::min(kMaxXmpRead, budget));
    if (xmp) budget -= std::ssize(*xmp);
    const std::string_view text =
        xmp ? std::string_view(reinterpret_cast<const char*>(xmp->data()), xmp->size()) : std::string_view();
    if (xmp && !describingPictures.contains(item.id) && isRenderingOnlyXmp(text)) {
      result.keptRenderingXmp.push_back(item.id);
      continue;
    }
    // A declaration of how the photo plays stays where it is, written over at its length.
    auto declaration = xmp && declaring < kMaxDeclaringXmpItems ? heifDeclarationInPlace(*xmp) : std::nullopt;
    if (declaration) ++declaring;
    const auto range = declaration ? rewritableRange(file, item.id) : std::nullopt;
    if (!range) {
      result.removed.push_back(item.id);
    } else if (*declaration == *xmp) {
      result.keptRenderingXmp.push_back(item.id);  // written over before: nothing else in it
    } else {
      result.rewritten.push_back({item.id, *range, std::move(*declaration)});
    }
  }
  return result;
}

}  // namespace clarvo
