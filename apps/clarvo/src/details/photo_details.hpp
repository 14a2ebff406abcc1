#pragma once
/// A photo's metadata as a person reads it: first what identifies it (camera, lens, serial numbers,
/// people, software, moments, position, place) in plain words, then every item grouped, with the
/// common EXIF values decoded the way a photographer reads them. The window's card and
/// `clarvo-cli inspect --details` show the same list.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "l10n/app_strings.hpp"
#include "logic/inventory/inventory.hpp"
#include "visible_text.hpp"

namespace clarvo {

/// Items listed at most under "All details"; the rest is one "N more" line, so a hostile file's
/// hundreds of tags stay out of the window's layout.
inline constexpr std::size_t kMaxDetailLines = 200;

/// The group of the lines that lead the card.
inline constexpr std::string_view kSummaryGroup = "summary";

struct DetailItem {
  /// `kSummaryGroup` for a leading line, else the code of the file's group ("exif.image",
  /// "exif.photo", "exif.gps", "exif.interop", "exif.thumbnail", "xmp", "iptc", "comment", "png.text").
  std::string group;
  /// A leading line's key ("camera", "lens", "cameraSerial", "position", …); else the item's name as
  /// the file gives it ("FNumber", "dc:creator", "By-line").
  std::string tag;
  std::string label;  ///< what the card shows at the left, in the catalogue's language where it is a word
  std::string
      value;  ///< decoded, in the catalogue's language; controls and direction marks shown as "[U+202E]"
  bool identifying = false;  ///< ties the photo to a device, a person, a place or a moment

  friend bool operator==(const DetailItem&, const DetailItem&) = default;
};

struct DetailGroup {
  std::string code;   ///< as DetailItem::group
  std::string title;  ///< in the catalogue's language
  std::vector<DetailItem> items;

  friend bool operator==(const DetailGroup&, const DetailGroup&) = default;
};

struct PhotoDetails {
  std::vector<DetailItem> summary;  ///< what identifies the photo, in plain words; may be empty
  std::vector<DetailGroup> groups;  ///< "All details", in the inventory's group order
  std::size_t omitted = 0;          ///< items found but not listed (the inventory's and this list's limits)

  friend bool operator==(const PhotoDetails&, const PhotoDetails&) = default;
};

/// Both parts of the list, in the language of `strings`.
PhotoDetails photoDetails(const AppStrings& strings, const PhotoInventory& inventory);

/// A make and a model as one name: the make once ("Canon" and "Canon EOS 40D" give "Canon EOS 40D",
/// "NIKON CORPORATION" and "NIKON D750" give "NIKON D750"); either may be empty.
std::string cameraText(std::string_view make, std::string_view model);

/// A moment as "2024-05-17 09:30:00", from the EXIF form ("2024:05:17 09:30:00") or the XMP one
/// ("2024-05-17T09:30:00+02:00"), with its offset from UTC after it when known; other text as it is.
/// Absent for an empty or all-zero date.
std::optional<std::string> momentText(std::string_view date, std::string_view offset = {});

/// The decoded value of an EXIF item (orientation, flash, 1/125 s, f/2.8, ISO 100, 50 mm, …);
/// absent when the tag has no decoding here or its numbers make no sense.
std::optional<std::string> decodedExifValue(const AppStrings& strings, const InventoryItem& item);

/// The section title of a group: EXIF directories as "EXIF · <word>".
std::string groupTitle(const AppStrings& strings, InventoryGroup group);
std::string_view groupCode(InventoryGroup group);

/// What a motion photo's clip is and holds, in a sentence: "Motion photo video, 3.1 s, holds a
/// position, a camera, a date".
std::string motionVideoText(const AppStrings& strings, std::optional<double> seconds, bool position,
                            bool camera, bool date);

}  // namespace clarvo
