// The EXIF part of the photo inventory: every tag of every directory, as text this program formats
// itself (libexif's own texts follow the process's language and would mix languages in a card).
#include <libexif/exif-data.h>
#include <libexif/exif-entry.h>
#include <libexif/exif-tag.h>
#include <libexif/exif-utils.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "exif_reader.hpp"
#include "inventory_detail.hpp"

namespace clarvo::detail {
namespace {

// Lets std::unique_ptr own the ExifData that listExif creates, so it is released on every way out.
// Entries, contents and byte views taken from it point into its memory and must not outlive it.
struct ExifDataDeleter {
  void operator()(ExifData* data) const { exif_data_unref(data); }
};

// Pairs libexif's directory index with the group its items are listed under. listExif walks the
// table from top to bottom, so the order of the rows is what keeps the EXIF items in
// InventoryGroup order; a new row belongs at the place its group has in that enum.
struct Directory {
  ExifIfd ifd;
  InventoryGroup group;
};
// In the order the list shows them.
constexpr Directory kDirectories[] = {
    {EXIF_IFD_0, InventoryGroup::exifImage},
    {EXIF_IFD_EXIF, InventoryGroup::exifPhoto},
    {EXIF_IFD_GPS, InventoryGroup::exifGps},
    {EXIF_IFD_INTEROPERABILITY, InventoryGroup::exifInteroperability},
    {EXIF_IFD_1, InventoryGroup::exifThumbnail},
};

// These three numbers are matched by value, because the way their data is read depends on the tag
// and not only on the format stored with it.
constexpr std::uint16_t kMakerNote = 0x927C;
constexpr std::uint16_t kUserComment = 0x9286;
constexpr std::uint16_t kThumbnailOffset = 0x0201;  // JPEGInterchangeFormat
// Windows' XPTitle to XPSubject: UTF-16LE in BYTE tags.
constexpr std::uint16_t kFirstWindowsText = 0x9C9B, kLastWindowsText = 0x9C9F;
// The GPS directory numbers its tags on its own, from 0 up, so these values mean something only
// together with that directory. In the interoperability directory 0x0001 is a different tag.
constexpr std::uint16_t kGpsLatitudeRef = 0x0001, kGpsLatitude = 0x0002, kGpsLongitudeRef = 0x0003,
                        kGpsLongitude = 0x0004, kGpsAltitudeRef = 0x0005, kGpsAltitude = 0x0006;
constexpr std::uint16_t kGpsVersion = 0x0000, kGpsTimeStamp = 0x0007, kGpsDateStamp = 0x001D;
// A short array of bytes reads as numbers (a version, a few flags); a longer one is data.
constexpr unsigned kMaxByteNumbers = 16;
// The character-code head of a UserComment.
constexpr std::size_t kCharacterCodeSize = 8;

// The group is looked at before the number, since a GPS tag number says nothing outside its
// directory. Within GPS everything but the version, the time and the date counts as a location,
// including tags that hold no coordinate, such as a direction or an altitude. In the other
// directories only the numbers listed get a kind.
InventoryKind kindOfTag(std::uint16_t tag, InventoryGroup group) {
  if (group == InventoryGroup::exifGps) {
    if (tag == kGpsVersion) return InventoryKind::other;
    if (tag == kGpsTimeStamp || tag == kGpsDateStamp) return InventoryKind::date;
    return InventoryKind::location;
  }
  switch (tag) {
    case 0x010F:  // Make
    case 0x0110:  // Model
      return InventoryKind::camera;
    case 0xA432:  // LensSpecification
    case 0xA433:  // LensMake
    case 0xA434:  // LensModel
      return InventoryKind::lens;
    case 0xA431:  // BodySerialNumber
    case 0xA435:  // LensSerialNumber
    case 0xA420:  // ImageUniqueID
      return InventoryKind::serial;
    case 0x013B:  // Artist
    case 0x8298:  // Copyright
    case 0xA430:  // CameraOwnerName
    case 0x9C9D:  // XPAuthor
      return InventoryKind::owner;
    case 0x0131:  // Software
    case 0x013C:  // HostComputer
      return InventoryKind::software;
    case 0x0132:  // DateTime
    case 0x9003:  // DateTimeOriginal
    case 0x9004:  // DateTimeDigitized
    case 0x9010:  // OffsetTime
    case 0x9011:  // OffsetTimeOriginal
    case 0x9012:  // OffsetTimeDigitized
    case 0x9290:  // SubSecTime
    case 0x9291:  // SubSecTimeOriginal
    case 0x9292:  // SubSecTimeDigitized
      return InventoryKind::date;
    case kMakerNote:
      return InventoryKind::makerNote;
    default:
      return InventoryKind::other;
  }
}

/// EXIF names of tags the reader's own table lacks (newer versions of the standard, and tags the
/// desktop's own tools write), for the main and EXIF directories.
std::string_view extraTagName(std::uint16_t tag) {
  struct Named {
    std::uint16_t tag;
    std::string_view name;
  };
  static constexpr Named kNames[] = {
      {0x013C, "HostComputer"},
      {0x4746, "Rating"},
      {0x4749, "RatingPercent"},
      {0x9400, "AmbientTemperature"},
      {0x9401, "Humidity"},
      {0x9402, "Pressure"},
      {0x9403, "WaterDepth"},
      {0x9404, "Acceleration"},
      {0x9405, "CameraElevationAngle"},
      {0xA436, "ImageTitle"},
      {0xA437, "Photographer"},
      {0xA438, "ImageEditor"},
      {0xA439, "CameraFirmware"},
      {0xA43A, "RAWDevelopingSoftware"},
      {0xA43B, "ImageEditingSoftware"},
      {0xA43C, "MetadataEditingSoftware"},
      {0xEA1D, "OffsetSchema"},
  };
  for (const Named& n : kNames)
    if (n.tag == tag) return n.name;
  return {};
}

// Tries libexif's table for this directory first, then the extra names, then the bare number. The
// extra names are kept to IFD0, IFD1 and the Exif directory, because the same number in the GPS or
// interoperability directory would be another tag. The last step means a name is never empty:
// 0xC4A5 without a name becomes "Tag 0xC4A5", and 0x0001 is padded to "Tag 0x0001".
std::string tagName(ExifTag tag, ExifIfd ifd) {
  if (const char* name = exif_tag_get_name_in_ifd(tag, ifd)) return name;
  if (ifd == EXIF_IFD_0 || ifd == EXIF_IFD_1 || ifd == EXIF_IFD_EXIF) {
    if (const std::string_view name = extraTagName(static_cast<std::uint16_t>(tag)); !name.empty())
      return std::string(name);
  }
  std::array<char, 16> unknown{};
  std::snprintf(unknown.data(), unknown.size(), "Tag 0x%04X", static_cast<unsigned>(tag));
  return unknown.data();
}

// A view into the entry's own memory, nothing copied; an entry without data gives an empty view,
// so callers need no null check.
std::string_view bytesOf(const ExifEntry& e) {
  return e.data ? std::string_view(reinterpret_cast<const char*>(e.data), e.size) : std::string_view();
}

// Without a zero byte find gives npos and substr keeps the whole view, so a value that lacks its
// terminator is still read in full.
std::string_view upToZero(std::string_view s) {
  return s.substr(0, s.find('\0'));
}

/// Text, in one of the UTF-16 byte orders, as UTF-8; unpaired surrogates become U+FFFD.
std::string utf16ToUtf8(std::string_view bytes, bool littleEndian) {
  std::string out;
  // Reads two bytes at i, so callers must make sure that i + 1 is inside the text. The bytes are
  // taken as unsigned first; a negative char would otherwise spread its sign over the upper half
  // of the unit.
  auto unit = [&](std::size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    return littleEndian ? (b << 8 | a) : (a << 8 | b);
  };
  // The bound drops an odd last byte instead of reading past the end, and a zero unit ends the
  // text early.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const char32_t u = unit(i);
    if (u == 0) break;
    // A high surrogate needs two more bytes for its partner, hence the check of i + 3. With D83D
    // DE00 the sum is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and the extra i += 2 skips the low
    // half. Without a fitting partner the unit falls through to appendCodePoint, which turns it
    // into U+FFFD, and the next unit is read afresh.
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
      const char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        appendCodePoint(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    appendCodePoint(out, u);
  }
  return out;
}

/// Printable ASCII or valid UTF-8 without control characters (a zero byte ends it).
bool looksLikeText(std::string_view s) {
  if (s.empty() || !isValidUtf8(s)) return false;
  for (const char c : s) {
    // Where char is signed, bytes of 0x80 and above would be negative and fall below 0x20, so
    // every accented letter would look like a control character without this cast.
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 && c != '\n' && c != '\r' && c != '\t') return false;
  }
  return true;
}

// The order of the tests decides the form: 10/1 gives "10", 1/125 stays "1/125", and 28/10 gives
// "2.8". Zero over anything but zero passes the remainder test and gives "0". The zero denominator
// has to be caught first, as the remainder would divide by it.
std::string formatRational(std::uint32_t n, std::uint32_t d) {
  std::array<char, 48> buf{};
  if (d == 0) {
    std::snprintf(buf.data(), buf.size(), "%u/0", n);
  } else if (n % d == 0) {
    std::snprintf(buf.data(), buf.size(), "%u", n / d);
  } else if (n == 1) {
    std::snprintf(buf.data(), buf.size(), "1/%u", d);  // exposure times read this way
  } else {
    std::snprintf(buf.data(), buf.size(), "%.6g", static_cast<double>(n) / d);
  }
  return buf.data();
}

// Divides as doubles only, with no integer quotient or remainder, because the lowest 32-bit value
// divided by -1 overflows in integers. -1/3 gives "-0.333333".
std::string formatSignedRational(std::int32_t n, std::int32_t d) {
  std::array<char, 48> buf{};
  if (d == 0) {
    std::snprintf(buf.data(), buf.size(), "%d/0", n);
  } else {
    std::snprintf(buf.data(), buf.size(), "%.6g", static_cast<double>(n) / d);
  }
  return buf.data();
}

/// The numbers of a numeric tag joined with ", ", stopping once the text is longer than shown.
std::string formatNumbers(const ExifEntry& e, ExifByteOrder order) {
  // libexif gives size 0 for a format it does not know; returning here also keeps the division
  // below from dividing by zero.
  const unsigned size = exif_format_get_size(e.format);
  if (size == 0 || !e.data) return {};
  // The component count is the file's own claim, so it is capped by how many whole values fit in
  // the bytes held. An entry that claims 100 shorts but has 6 bytes gives 3 numbers.
  const unsigned long count = std::min<unsigned long>(e.components, e.size / size);
  std::string out;
  // The comparison has to allow a text of exactly the limit. One more number then pushes it past
  // 240 bytes, so addText shortens it and marks it; stopping at exactly 240 would make a cut list
  // look complete.
  for (unsigned long i = 0; i < count && out.size() <= kMaxInventoryValueBytes; ++i) {
    const unsigned char* p = e.data + i * size;
    if (i) out += ", ";
    std::array<char, 48> buf{};
    switch (e.format) {
      case EXIF_FORMAT_BYTE:
        std::snprintf(buf.data(), buf.size(), "%u", static_cast<unsigned>(*p));
        break;
      case EXIF_FORMAT_SBYTE:
        std::snprintf(buf.data(), buf.size(), "%d", static_cast<int>(static_cast<signed char>(*p)));
        break;
      case EXIF_FORMAT_SHORT:
        std::snprintf(buf.data(), buf.size(), "%u", static_cast<unsigned>(exif_get_short(p, order)));
        break;
      case EXIF_FORMAT_SSHORT:
        std::snprintf(buf.data(), buf.size(), "%d", static_cast<int>(exif_get_sshort(p, order)));
        break;
      case EXIF_FORMAT_LONG:
        std::snprintf(buf.data(), buf.size(), "%lu", static_cast<unsigned long>(exif_get_long(p, order)));
        break;
      case EXIF_FORMAT_SLONG:
        std::snprintf(buf.data(), buf.size(), "%ld", static_cast<long>(exif_get_slong(p, order)));
        break;
      case EXIF_FORMAT_RATIONAL: {
        const ::ExifRational r = exif_get_rational(p, order);
        // Rationals format themselves and go straight to the next value; the append after the
        // switch is for the cases that fill buf.
        out += formatRational(r.numerator, r.denominator);
        continue;
      }
      case EXIF_FORMAT_SRATIONAL: {
        const ExifSRational r = exif_get_srational(p, order);
        out += formatSignedRational(r.numerator, r.denominator);
        continue;
      }
      case EXIF_FORMAT_FLOAT: {
        float f = 0;
        // The four bytes are read as an integer so that the block's byte order is applied, and
        // then copied bit for bit into the float. A cast would convert the number instead of
        // keeping its bits.
        std::uint32_t bits = exif_get_long(p, order);
        std::memcpy(&f, &bits, sizeof f);
        std::snprintf(buf.data(), buf.size(), "%.6g", static_cast<double>(f));
        break;
      }
      case EXIF_FORMAT_DOUBLE: {
        std::uint64_t bits = 0;
        for (int k = 0; k < 8; ++k) {
          // Collects the eight bytes from the most significant down. In Intel order that one is
          // stored last, so k = 0 takes byte 7; in Motorola order it takes byte 0.
          const int at = order == EXIF_BYTE_ORDER_INTEL ? 7 - k : k;
          bits = bits << 8 | p[at];
        }
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        std::snprintf(buf.data(), buf.size(), "%.10g", d);
        break;
      }
      default:
        break;
    }
    out += buf.data();
  }
  return out;
}

/// A UserComment: an 8-byte character code, then the text in that code.
std::optional<std::string> userComment(std::string_view bytes, ExifByteOrder order) {
  // Too short to hold even the character code: the empty result makes addEntry list the tag as
  // binary.
  if (bytes.size() < kCharacterCodeSize) return std::nullopt;
  const std::string_view code = bytes.substr(0, kCharacterCodeSize);
  const std::string_view text = bytes.substr(kCharacterCodeSize);
  // Only the seven letters are compared, so the eighth byte of the code may be anything. The
  // UTF-16 text is taken in the byte order of the EXIF block itself.
  if (code.starts_with("UNICODE")) return utf16ToUtf8(text, order == EXIF_BYTE_ORDER_INTEL);
  // ASCII, JIS and the undefined code: what is not UTF-8 reads best as Latin-1.
  std::string_view trimmed = upToZero(text);
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
  return legacyTextToUtf8(trimmed);
}

// A zero denominator ("unknown" in a lens specification): not finite, yet equal to itself, so two
// readings of one file still compare equal.
constexpr double kNoQuotient = std::numeric_limits<double>::infinity();

/// The values of a numeric tag as numbers, for the window to decode; a short byte or UNDEFINED block
/// (a version, the components) gives its bytes.
std::vector<double> numbersOf(const ExifEntry& e, ExifByteOrder order) {
  std::vector<double> out;
  const bool bytes = e.format == EXIF_FORMAT_BYTE || e.format == EXIF_FORMAT_UNDEFINED;
  // UNDEFINED has its bytes taken one by one, just like BYTE. ASCII has to be ruled out by name on
  // the next line, as its size is not zero.
  const unsigned size = bytes ? 1 : exif_format_get_size(e.format);
  if (size == 0 || !e.data || e.format == EXIF_FORMAT_ASCII) return out;
  // A longer byte block gives no numbers at all instead of its first 16, since a part of a data
  // block would read like a complete value. Other formats are cut to the first 16 below.
  if (bytes && e.size > kMaxInventoryNumbers) return out;
  // For byte blocks the length is the size held; for the rest it is the claimed count, again
  // capped by the whole values present so that no read passes the end of the data.
  const unsigned long count =
      std::min<unsigned long>({bytes ? e.size : e.components, e.size / size, kMaxInventoryNumbers});
  for (unsigned long i = 0; i < count; ++i) {
    const unsigned char* p = e.data + i * size;
    switch (e.format) {
      case EXIF_FORMAT_BYTE:
      case EXIF_FORMAT_UNDEFINED:
        out.push_back(*p);
        break;
      case EXIF_FORMAT_SBYTE:
        out.push_back(static_cast<signed char>(*p));
        break;
      case EXIF_FORMAT_SHORT:
        out.push_back(exif_get_short(p, order));
        break;
      case EXIF_FORMAT_SSHORT:
        out.push_back(exif_get_sshort(p, order));
        break;
      case EXIF_FORMAT_LONG:
        out.push_back(exif_get_long(p, order));
        break;
      case EXIF_FORMAT_SLONG:
        out.push_back(exif_get_slong(p, order));
        break;
      case EXIF_FORMAT_RATIONAL: {
        const ::ExifRational r = exif_get_rational(p, order);
        out.push_back(r.denominator ? static_cast<double>(r.numerator) / r.denominator : kNoQuotient);
        break;
      }
      case EXIF_FORMAT_SRATIONAL: {
        const ExifSRational r = exif_get_srational(p, order);
        out.push_back(r.denominator ? static_cast<double>(r.numerator) / r.denominator : kNoQuotient);
        break;
      }
      default:
        return {};  // floats and doubles: shown as the file holds them
    }
  }
  return out;
}

// Decides by tag and format how the value is shown: as text, as numbers or as an opaque block with
// only its size. Whatever leaves the switch with break is written by formatNumbers. The result is
// null when the list is full, and the collector's limit is thus the only one this function relies
// on.
InventoryItem* addEntry(const ExifEntry& e, InventoryGroup group, InventoryKind kind, const std::string& name,
                        ExifByteOrder order, InventoryCollector& out) {
  const auto tag = static_cast<std::uint16_t>(e.tag);
  const std::string_view bytes = bytesOf(e);
  const auto size = static_cast<std::int64_t>(bytes.size());
  // Tested before the format, so a maker note is never printed, even when its bytes would pass for
  // text or numbers.
  if (group != InventoryGroup::exifGps && tag == kMakerNote) {
    return out.addOpaque(group, kind, name, InventoryValueForm::binary, size);
  }
  switch (e.format) {
    case EXIF_FORMAT_ASCII:
      return out.addText(group, kind, name, legacyTextToUtf8(upToZero(bytes)));
    case EXIF_FORMAT_UNDEFINED:
      // A UserComment goes by its character code and not by looksLikeText, because UTF-16 text has
      // zero bytes in it. If it is too short for a code it ends in the same binary item as
      // UNDEFINED data that is no text. A version stored as the characters 0232 passes as text,
      // while the bytes 1 2 3 0 hold control characters and become binary.
      if (group != InventoryGroup::exifGps && tag == kUserComment) {
        if (const auto text = userComment(bytes, order)) return out.addText(group, kind, name, *text);
      } else if (looksLikeText(upToZero(bytes))) {
        return out.addText(group, kind, name, upToZero(bytes));
      }
      return out.addOpaque(group, kind, name, InventoryValueForm::binary, size);
    case EXIF_FORMAT_BYTE:
      if (group != InventoryGroup::exifGps && tag >= kFirstWindowsText && tag <= kLastWindowsText) {
        // Always little-endian, whatever the byte order of the block, as Windows writes these tags
        // that way.
        return out.addText(group, kind, name, utf16ToUtf8(bytes, true));
      }
      // Up to 16 bytes go on to formatNumbers; 4 bytes 2 3 0 0 read "2, 3, 0, 0".
      if (e.components > kMaxByteNumbers) {
        return out.addOpaque(group, kind, name, InventoryValueForm::binary, size);
      }
      break;
    default:
      break;
  }
  return out.addText(group, kind, name, formatNumbers(e, order));
}

// Adds the item first and then fills in what the collector's calls do not take: the tag number and
// the numeric values. With a full list there is no item to fill, and the entry is left at being
// counted.
void listEntry(const ExifEntry& e, ExifIfd ifd, InventoryGroup group, ExifByteOrder order,
               InventoryCollector& out) {
  const auto tag = static_cast<std::uint16_t>(e.tag);
  InventoryItem* item = addEntry(e, group, kindOfTag(tag, group), tagName(e.tag, ifd), order, out);
  if (!item) return;
  item->tag = tag;
  const bool windowsText =
      group != InventoryGroup::exifGps && tag >= kFirstWindowsText && tag <= kLastWindowsText;
  // These tags can have BYTE or UNDEFINED data short enough for numbersOf, which would then return
  // the bytes of a text or of a maker note as if they were numbers.
  if (!windowsText && tag != kMakerNote && tag != kUserComment) item->numbers = numbersOf(e, order);
}

// A result that is present is never null and has data, which is why the callers dereference it
// twice without another check. The entry still belongs to libexif.
std::optional<ExifEntry*> entryOf(ExifContent* content, std::uint16_t tag) {
  ExifEntry* e = content ? exif_content_get_entry(content, static_cast<ExifTag>(tag)) : nullptr;
  if (!e || !e->data) return std::nullopt;
  return e;
}

// Brings both rational formats to the unsigned form the decoders take, at most three of them:
// degrees, minutes, seconds. An empty result means that the tag cannot be a position. Zero
// denominators are passed on, and the decoders refuse them.
std::vector<Rational> rationalsOf(const ExifEntry& e, ExifByteOrder order) {
  std::vector<Rational> out;
  // Some phones store the position as signed rationals; a negative part is no position at all.
  if (e.format != EXIF_FORMAT_RATIONAL && e.format != EXIF_FORMAT_SRATIONAL) return out;
  constexpr unsigned kRationalSize = 8;
  const unsigned long count = std::min<unsigned long>({e.components, e.size / kRationalSize, 3});
  for (unsigned long i = 0; i < count; ++i) {
    const unsigned char* at = e.data + i * kRationalSize;
    if (e.format == EXIF_FORMAT_RATIONAL) {
      const ::ExifRational r = exif_get_rational(at, order);
      out.push_back({r.numerator, r.denominator});
      continue;
    }
    const ExifSRational r = exif_get_srational(at, order);
    // Moves a negative denominator's sign to the numerator, so -33/-1 counts as 33/1 while 33/-1
    // is refused. The 64-bit type matters: negating the lowest 32-bit value gives 2147483648,
    // which fits the unsigned result but not a signed 32-bit one.
    const std::int64_t sign = r.denominator < 0 ? -1 : 1;
    const std::int64_t numerator = sign * r.numerator, denominator = sign * r.denominator;
    if (numerator < 0) return {};
    out.push_back({static_cast<std::uint32_t>(numerator), static_cast<std::uint32_t>(denominator)});
  }
  return out;
}

// Needs both tags, since a value without its hemisphere letter could lie on either side. The
// reference is cut at its zero byte, so one that begins with zero is empty and is refused by
// decodeGpsCoordinate.
std::optional<GpsCoordinate> coordinateOf(ExifContent* gps, std::uint16_t refTag, std::uint16_t valueTag,
                                          bool latitude, ExifByteOrder order) {
  const auto ref = entryOf(gps, refTag);
  const auto value = entryOf(gps, valueTag);
  if (!ref || !value) return std::nullopt;
  const auto rationals = rationalsOf(**value, order);
  return decodeGpsCoordinate(rationals, upToZero(bytesOf(**ref)), latitude);
}

// Each part is decoded on its own, so a broken longitude does not cost the latitude or the
// altitude. Only when all three are missing is there no position, which leaves the inventory's
// field free for the XMP reader.
std::optional<GpsPosition> gpsPositionOf(ExifContent* gps, ExifByteOrder order) {
  GpsPosition position;
  position.latitude = coordinateOf(gps, kGpsLatitudeRef, kGpsLatitude, true, order);
  position.longitude = coordinateOf(gps, kGpsLongitudeRef, kGpsLongitude, false, order);
  if (const auto altitude = entryOf(gps, kGpsAltitude)) {
    const auto rationals = rationalsOf(**altitude, order);
    std::optional<std::uint8_t> ref;
    if (const auto r = entryOf(gps, kGpsAltitudeRef); r && (*r)->size >= 1) ref = (*r)->data[0];
    if (!rationals.empty()) position.altitudeMetres = decodeGpsAltitude(rationals.front(), ref);
  }
  if (!position.latitude && !position.longitude && !position.altitudeMetres) return std::nullopt;
  return position;
}

}  // namespace

// The letter must fit the axis: 'E' given for a latitude is refused, not reinterpreted. Both
// letter cases are accepted.
std::optional<GpsCoordinate> gpsCoordinateOf(double degrees, char letter, bool latitude) {
  Hemisphere hemisphere{};
  if (latitude && (letter == 'N' || letter == 'n')) {
    hemisphere = Hemisphere::north;
  } else if (latitude && (letter == 'S' || letter == 's')) {
    hemisphere = Hemisphere::south;
  } else if (!latitude && (letter == 'E' || letter == 'e')) {
    hemisphere = Hemisphere::east;
  } else if (!latitude && (letter == 'W' || letter == 'w')) {
    hemisphere = Hemisphere::west;
  } else {
    return std::nullopt;
  }
  // The finite test is needed for NaN, which would slip through both comparisons because each is
  // false for it. The limits themselves, 90 and 180, are allowed.
  if (!std::isfinite(degrees) || degrees < 0 || degrees > (latitude ? 90.0 : 180.0)) return std::nullopt;
  return GpsCoordinate{degrees, hemisphere};
}

std::optional<GpsCoordinate> decodeGpsCoordinate(std::span<const Rational> dms, std::string_view ref,
                                                 bool latitude) {
  if (dms.empty() || dms.size() > 3 || ref.empty()) return std::nullopt;
  double degrees = 0;
  double unit = 1;
  // Each part is divided by a unit that grows by 60: 48/1, 51/1 and 2964/100 add up to 48 + 51/60
  // + 29.64/3600, about 48.85823. Minutes or seconds of 60 and more are not refused by themselves;
  // only the sum is checked against the range. One zero denominator drops the whole coordinate.
  for (const Rational& r : dms) {
    if (r.denominator == 0) return std::nullopt;
    degrees += static_cast<double>(r.numerator) / r.denominator / unit;
    unit *= 60;
  }
  return gpsCoordinateOf(degrees, ref.front(), latitude);
}

std::optional<double> decodeGpsAltitude(Rational altitude, std::optional<std::uint8_t> ref) {
  if (altitude.denominator == 0) return std::nullopt;
  // A reference other than 0 or 1 leaves the sign unknown, so no altitude is given. A missing
  // reference passes here and compares unequal to 1 below, which makes the height positive:
  // 1234/10 gives 123.4, and -123.4 with reference 1.
  if (ref && *ref > 1) return std::nullopt;
  const double metres = static_cast<double>(altitude.numerator) / altitude.denominator;
  return ref == 1 ? -metres : metres;
}

// Loads the block with libexif, lists the entries directory by directory, adds the embedded
// thumbnail and at last decodes the position. An empty block, or a failed allocation, adds
// nothing.
void listExif(ByteSpan exifPayload, InventoryCollector& out) {
  if (exifPayload.empty()) return;
  std::unique_ptr<ExifData, ExifDataDeleter> data(exif_data_new());
  if (!data) return;
  // Left on, libexif "repairs" the block and reports tags the file does not have.
  exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  // Also on in a fresh ExifData. Cleared, it keeps the tags libexif has no name for, which tagName
  // then names. Both options act while the data is loaded, so they must be cleared before the next
  // call.
  exif_data_unset_option(data.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
  exif_data_load_data(data.get(), exifPayload.data(), static_cast<unsigned int>(exifPayload.size()));
  // Entries keep their values as the raw bytes of the file, so each reader of numbers below needs
  // this order.
  const ExifByteOrder order = exif_data_get_byte_order(data.get());
  for (const Directory& d : kDirectories) {
    const ExifContent* content = data->ifd[d.ifd];
    if (!content) continue;
    // The loop does not stop when the list is full, because the collector has to see every entry
    // to count those left out.
    for (unsigned int i = 0; i < content->count; ++i) {
      if (const ExifEntry* entry = content->entries[i]) listEntry(*entry, d.ifd, d.group, order, out);
    }
  }
  // libexif takes the thumbnail's offset and length tags out of the directory and keeps the image;
  // the picture it shows (perhaps one from before a crop) is what matters.
  if (data->data && data->size > 0) {
    if (InventoryItem* thumbnail =
            out.addOpaque(InventoryGroup::exifThumbnail, InventoryKind::other, "JPEGInterchangeFormat",
                          InventoryValueForm::binary, data->size))
      thumbnail->tag = kThumbnailOffset;
  }
  // Read from the directory and not from the listed items, so the position is found even when the
  // list filled up before the GPS tags. A position already set by an earlier block is kept.
  if (!out.inventory().gps) out.inventory().gps = gpsPositionOf(data->ifd[EXIF_IFD_GPS], order);
}

}  // namespace clarvo::detail
