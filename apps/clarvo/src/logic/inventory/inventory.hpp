#pragma once
/// What a photo carries, item by item, for a person to read: every EXIF tag by directory, XMP
/// properties, IPTC fields, JPEG comments and PNG text, with the items that identify a device, a
/// person, a place or a moment marked. Bounded in items, in bytes read and in time, whatever the
/// file holds. Groups and kinds are codes: the window gives them their words.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "byte_source.hpp"

namespace clarvo {

/// Where an item comes from; the list holds the groups in this order.
enum class InventoryGroup {
  exifImage,             ///< EXIF primary image directory (IFD0)
  exifPhoto,             ///< EXIF "Exif" sub-directory: exposure, dates, lens, serials
  exifGps,               ///< EXIF GPS directory
  exifInteroperability,  ///< EXIF interoperability directory
  exifThumbnail,         ///< EXIF thumbnail directory (IFD1)
  xmp,                   ///< XMP properties (JPEG APP1, PNG iTXt "XML:com.adobe.xmp", WebP XMP)
  iptc,                  ///< IPTC IIM fields (JPEG APP13 Photoshop resource 0x0404)
  comment,               ///< JPEG COM segments
  pngText,               ///< PNG tEXt, zTXt and iTXt keywords
  movie,                 ///< a video's user data, keys and items, header times, tracks of positions
};

/// What an item gives away, for the window to highlight; `other` for the rest.
enum class InventoryKind {
  other,
  camera,     ///< camera make or model
  lens,       ///< lens make, model or specification
  serial,     ///< a body or lens serial number, an image or device unique id
  owner,      ///< a person: artist, author, creator, copyright, owner name
  software,   ///< the software or device firmware that wrote the file
  date,       ///< a date or time of capture, digitising or change
  location,   ///< a GPS value or a named place
  makerNote,  ///< the camera maker's private block: named, never dumped
};

/// How `value` is to be read.
enum class InventoryValueForm {
  text,        ///< `value` is printable UTF-8
  binary,      ///< data that is no text (a maker note, a binary tag): `value` is empty, see `size`
  compressed,  ///< compressed PNG text that does not inflate within bounds: `value` is empty
};

struct InventoryItem {
  InventoryGroup group = InventoryGroup::exifImage;
  InventoryKind kind = InventoryKind::other;
  /// As the file names it: an EXIF tag name ("Make", "Tag 0xC4A5" when unnamed), an XMP property
  /// ("dc:creator", a struct's field as "Iptc4xmpCore:CreatorContactInfo/Iptc4xmpCore:CiAdrCity"),
  /// an IPTC dataset ("By-line", "2:200" when unnamed), a PNG keyword; empty for a JPEG comment.
  /// Valid UTF-8 without control characters.
  std::string name;
  /// The value as readable text, valid UTF-8 without control characters; a list ("rdf:Bag",
  /// repeated IPTC keywords) joined with ", "; at most kMaxInventoryValueBytes bytes plus "…".
  std::string value;
  InventoryValueForm form = InventoryValueForm::text;
  bool shortened = false;  ///< `value` was cut and ends in "…"
  std::int64_t size = 0;   ///< bytes the value takes in the file (for binary and compressed values)
  /// The tag's number in its EXIF directory; 0 for an item from elsewhere.
  std::uint16_t tag = 0;
  /// The values of a numeric EXIF tag (a short byte or UNDEFINED block too), rationals as quotients
  /// (infinity for a zero denominator); at most kMaxInventoryNumbers. Empty for text and for other items.
  std::vector<double> numbers{};

  friend bool operator==(const InventoryItem&, const InventoryItem&) = default;
};

enum class Hemisphere { north, south, east, west };

struct GpsCoordinate {
  double degrees = 0;  ///< 0 to 90 (latitude) or 0 to 180 (longitude), never negative
  Hemisphere hemisphere = Hemisphere::north;

  /// Negative south and west, as maps take it.
  double signedDegrees() const {
    return hemisphere == Hemisphere::south || hemisphere == Hemisphere::west ? -degrees : degrees;
  }
  friend bool operator==(const GpsCoordinate&, const GpsCoordinate&) = default;
};

/// The GPS position, decoded; a part is absent when the file lacks it or it cannot be
/// decoded (a zero denominator, no hemisphere, a value out of range).
struct GpsPosition {
  std::optional<GpsCoordinate> latitude;
  std::optional<GpsCoordinate> longitude;
  std::optional<double> altitudeMetres;  ///< negative below sea level

  friend bool operator==(const GpsPosition&, const GpsPosition&) = default;
};

/// Items listed at most: enough for any camera's EXIF with XMP and IPTC, while a hostile file of
/// thousands of tags still gives a list a window shows at once.
inline constexpr std::size_t kMaxInventoryItems = 400;
/// Bytes of a value kept before it is shortened: about three lines of a card.
inline constexpr std::size_t kMaxInventoryValueBytes = 240;
/// Numbers kept of one EXIF tag: a GPS coordinate, a lens specification, a version or components.
inline constexpr std::size_t kMaxInventoryNumbers = 16;
/// Bytes read of one PNG chunk (an XMP packet or an eXIf block); the rest is left unread.
inline constexpr std::size_t kMaxInventoryChunkBytes = 1 << 20;

struct PhotoInventory {
  /// By group in InventoryGroup order, in file order within a group; at most kMaxInventoryItems.
  std::vector<InventoryItem> items{};
  std::size_t omitted = 0;  ///< items found beyond the list's limit
  /// Present when the EXIF GPS directory gives any part, or else XMP's exif:GPS properties do.
  std::optional<GpsPosition> gps{};
  /// A video's length in seconds, by its movie header.
  std::optional<double> durationSeconds{};

  friend bool operator==(const PhotoInventory&, const PhotoInventory&) = default;
};

/// The inventory of a JPEG, PNG, WebP, HEIC, AVIF, MP4 or MOV; empty for anything the walks cannot follow;
/// absent when a read fails. Reads the header area of a JPEG (up to its first scan), the text chunks of a PNG
/// and the EXIF and XMP chunks of a WebP, each through the source's small window. Never throws.
std::optional<PhotoInventory> listPhotoMetadata(ByteSource& source);

/// The same for a whole file held in memory.
PhotoInventory listPhotoMetadataBytes(ByteSpan bytes);

/// The same for the file at `path`; absent when it cannot be opened or read.
std::optional<PhotoInventory> listPhotoMetadataFile(const std::string& path);

}  // namespace clarvo
