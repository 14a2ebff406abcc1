#pragma once
/// Internals of the photo inventory, open to tests: the readers of each kind of block.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "inventory.hpp"

namespace clarvo::detail {

/// Readable form of a value: valid UTF-8, tabs, line breaks and NUL as spaces (other controls kept,
/// for the screen to show visibly), white space trimmed at
/// both ends, cut at a character boundary to at most `limit` bytes with "…" added.
struct ReadableText {
  std::string text;
  bool shortened = false;
};
ReadableText readableText(std::string_view utf8, std::size_t limit = kMaxInventoryValueBytes);

/// Text of unknown encoding, as older writers leave it: UTF-8 when it is valid, else Latin-1.
std::string legacyTextToUtf8(std::string_view bytes);

/// Appends one code point as UTF-8; zero, surrogates and values past U+10FFFF become U+FFFD.
void appendCodePoint(std::string& out, std::uint32_t c);

/// Gathers items up to kMaxInventoryItems and counts the rest.
class InventoryCollector {
 public:
  explicit InventoryCollector(PhotoInventory& inventory) : inventory_(inventory) {}
  /// A text item; `utf8` is made readable and shortened here. Each returns the item added, or
  /// null once the list is full.
  InventoryItem* addText(InventoryGroup group, InventoryKind kind, std::string_view name,
                         std::string_view utf8);
  /// An item whose value is not shown: binary data or compressed text of `size` bytes.
  InventoryItem* addOpaque(InventoryGroup group, InventoryKind kind, std::string_view name,
                           InventoryValueForm form, std::int64_t size);
  /// Items that are known to exist but were not read.
  void omit(std::size_t count) { inventory_.omitted += count; }
  bool full() const { return inventory_.items.size() >= kMaxInventoryItems; }
  PhotoInventory& inventory() { return inventory_; }

 private:
  InventoryItem* add(InventoryItem item);
  PhotoInventory& inventory_;
};

struct Rational {
  std::uint32_t numerator = 0;
  std::uint32_t denominator = 0;
};

/// Degrees, minutes and seconds (one to three of them) with the reference letter of the EXIF
/// GPS directory; absent for a zero denominator, an unknown reference or a value out of range.
std::optional<GpsCoordinate> decodeGpsCoordinate(std::span<const Rational> dms, std::string_view ref,
                                                 bool latitude);

/// A coordinate from degrees and its hemisphere letter (N, S for a latitude; E, W for a longitude);
/// absent for another letter or degrees out of range.
std::optional<GpsCoordinate> gpsCoordinateOf(double degrees, char letter, bool latitude);

/// An XMP GPS coordinate, "DDD,MM,SSk" or "DDD,MM.mmk" with k the hemisphere letter; absent when
/// malformed or out of range.
std::optional<GpsCoordinate> decodeXmpGpsCoordinate(std::string_view text, bool latitude);

/// Metres from GPSAltitude and GPSAltitudeRef (0 above sea level, 1 below; absent means above).
std::optional<double> decodeGpsAltitude(Rational altitude, std::optional<std::uint8_t> ref);

/// Every tag of an EXIF block ("Exif", two zero bytes and TIFF data), by directory, and the
/// decoded GPS position.
void listExif(ByteSpan exifPayload, InventoryCollector& out);

/// The properties of an XMP packet: attributes and simple elements of each rdf:Description, the
/// items of rdf:Seq, rdf:Bag and rdf:Alt joined, the fields of structures under "outer/inner".
/// Its exif:GPS position gives the inventory's when no EXIF block gave one.
void listXmp(std::string_view packet, InventoryCollector& out);

/// The IPTC fields of a Photoshop image-resource block (what follows "Photoshop 3.0" and its
/// zero byte in an APP13 segment); an XMP packet kept there as resource 0x0424 is listed too.
void listPhotoshopResources(ByteSpan resources, InventoryCollector& out);

/// The IPTC IIM records of resource 0x0404: each application-record field by name.
void listIptc(ByteSpan records, InventoryCollector& out);

/// A movie's tags, header moments, tracks of positions and XMP, with the position of its first
/// ISO 6709 tag; false when a read fails.
bool listMovie(ByteSource& source, InventoryCollector& out);

}  // namespace clarvo::detail
