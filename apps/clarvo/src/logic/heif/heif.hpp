#pragma once
/// HEIF container walk (HEIC, AVIF and their relatives): the top-level boxes of an ISO base media
/// file and, inside its `meta` box, the items, where their bytes lie, how they refer to each other
/// and which properties they carry. Reads the top level box by box and only the `meta` box whole,
/// so memory stays bounded by the meta box, never by the picture data.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bmff_box.hpp"
#include "byte_source.hpp"
#include "jpeg.hpp"  // WalkStatus

namespace clarvo {

enum class HeifBrand { heic, avif };

struct HeifExtent {
  std::uint64_t index = 0;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;  ///< 0: up to the end of the file (or of idat)
};

/// One `iloc` entry.
struct HeifLocation {
  std::uint32_t itemId = 0;
  int constructionMethod = 0;  ///< 0: offsets in the file; 1: in idat; 2: through other items
  std::uint16_t dataReferenceIndex = 0;
  std::uint64_t baseOffset = 0;
  std::vector<HeifExtent> extents;
};

/// One entry of `dref`: where the bytes of items naming it lie.
struct HeifDataReference {
  std::string type;  ///< "url ", "urn ", ...
  std::uint32_t flags = 0;

  /// Flag 1 says the data is in this very file.
  bool here() const { return (type == "url " || type == "urn ") && (flags & 1) != 0; }
};

/// One `infe` entry (versions 2 and 3 carry a type; earlier ones read as type "" and give their
/// content type).
struct HeifItem {
  std::uint32_t id = 0;
  std::string type;         ///< "hvc1", "av01", "grid", "Exif", "mime", ...; "" before version 2
  std::string contentType;  ///< of a `mime` item, and of every item before version 2
  std::int64_t offset = 0;  ///< the infe box, in the meta buffer
  std::int64_t size = 0;
};

/// One reference box inside `iref`: `from` refers to each of `to` by `type` ("cdsc", "thmb", ...).
struct HeifReference {
  std::string type;
  std::uint32_t from = 0;
  std::vector<std::uint32_t> to;
  std::int64_t offset = 0;  ///< the reference box, in the meta buffer
  std::int64_t size = 0;
};

struct HeifAssociation {
  bool essential = false;
  std::uint16_t property = 0;  ///< 1-based index into ipco; 0 means none
};

/// The associations of one item in one `ipma` box.
struct HeifItemProperties {
  std::uint32_t itemId = 0;
  std::vector<HeifAssociation> associations;
  std::int64_t offset = 0;  ///< the entry's bytes, in the meta buffer
  std::int64_t size = 0;
};

struct HeifPropertyMap {
  BmffBox box;  ///< in the meta buffer
  int version = 0;
  std::uint32_t flags = 0;
  std::vector<HeifItemProperties> entries;
};

/// What the `meta` box says. Offsets of boxes and entries are within the meta buffer parsed.
struct HeifMeta {
  std::string handler;  ///< "pict" for an image file
  std::optional<std::uint32_t> primary;
  std::vector<BmffBox> children;  ///< the meta box's own children, in order
  // iinf
  std::optional<BmffBox> iinf;
  int iinfVersion = 0;
  std::vector<HeifItem> items;
  // iloc
  std::optional<BmffBox> iloc;
  int ilocVersion = 0;
  int offsetSize = 0, lengthSize = 0, baseOffsetSize = 0, indexSize = 0;
  std::vector<HeifLocation> locations;
  // iref
  std::optional<BmffBox> iref;
  int irefVersion = 0;
  std::vector<HeifReference> references;
  // iprp: ipco's properties in order (index 1 is the first), and every ipma
  std::optional<BmffBox> iprp;
  std::optional<BmffBox> ipco;
  std::vector<BmffBox> properties;
  std::vector<HeifPropertyMap> propertyMaps;
  // idat
  std::optional<BmffBox> idat;
  // dinf: the entries of its dref, in order (index 1 is the first); empty when unreadable
  std::optional<BmffBox> dinf;
  std::vector<HeifDataReference> dataReferences;

  /// Found through indexes sorted by ID: a hostile file may list hundreds of thousands of items.
  const HeifItem* item(std::uint32_t id) const;
  const HeifLocation* location(std::uint32_t id) const;

  std::vector<std::pair<std::uint32_t, std::size_t>> itemIndex;      ///< (ID, index into items)
  std::vector<std::pair<std::uint32_t, std::size_t>> locationIndex;  ///< (ID, index into locations)
};

/// A HEIF file's top level and its parsed meta box.
struct HeifFile {
  HeifBrand brand = HeifBrand::heic;
  std::vector<BmffBox> boxes;  ///< top-level boxes in file order, in file offsets
  std::size_t metaIndex = 0;   ///< which of `boxes` is the meta box
  Bytes metaBytes;             ///< the meta box, header included
  HeifMeta meta;
  std::int64_t fileSize = 0;

  const BmffBox& metaBox() const { return boxes[metaIndex]; }
};

/// The largest meta box read: a 200-megapixel grid of tiles describes itself in well under a
/// megabyte, and anything much larger is not a photo's.
inline constexpr std::int64_t kMaxHeifMetaBytes = 4LL * 1024 * 1024;

/// The file starts with an `ftyp` box whose brands name a HEIF image (HEIC or AVIF flavours).
std::optional<HeifBrand> heifBrandOf(ByteSpan start);

/// The walk of a HEIF file: absent when it is not one, or when its boxes contradict each other
/// (sizes past the end, items located outside the file, duplicate boxes, ...), readFailed when a
/// read failed. `out` is filled only when complete.
WalkStatus readHeifFile(ByteSource& source, HeifFile& out);

/// Parses a meta box held in `bytes` (header included); absent when it contradicts itself.
std::optional<HeifMeta> parseHeifMeta(ByteSpan bytes);

/// The entry's bytes are in this file by its data reference: index 0, or a `dref` entry flagged
/// as this file. Says nothing of construction through other items.
bool heifLocationHere(const HeifMeta& meta, const HeifLocation& location);

/// Where an item's bytes lie in the file: absolute ranges in order, lengths resolved. Absent for
/// items whose bytes are not in this file (other data references, references to no entry,
/// construction through other items) or that point outside it. `idatOffset` is where idat's payload starts in
/// the file.
struct HeifRange {
  std::int64_t offset = 0;
  std::int64_t length = 0;
  friend bool operator==(const HeifRange&, const HeifRange&) = default;
};
std::optional<std::vector<HeifRange>> heifItemRanges(const HeifFile& file, const HeifLocation& location);

/// The payload of idat in file offsets, when there is one.
std::optional<HeifRange> heifIdatPayload(const HeifFile& file);

/// The EXIF item read for the analysis; a camera's, maker notes included, is far smaller.
inline constexpr std::int64_t kMaxHeifExifBytes = 4LL * 1024 * 1024;

/// An item's bytes, when they are in the file and at most `limit` long.
std::optional<Bytes> readHeifItem(const HeifFile& file, ByteSource& source, std::uint32_t id,
                                  std::int64_t limit);

}  // namespace clarvo
