#pragma once
/// The words for what phones and cameras keep beyond the headers, in one language: why a file is
/// left as it is (a video, a damaged HEIC, a HEIF layout not read).

#include <string_view>

namespace clarvo {

struct PhoneWords {
  std::string_view declineVideo;
  std::string_view declineHeifLayout;
  std::string_view declineDamaged;  ///< "{format}" marks HEIC or AVIF, "{why}" one of the four below
  std::string_view damagedBoxes;    ///< boxes past the end, the meta box missing or repeated
  std::string_view damagedTables;   ///< the item tables cannot be read
  std::string_view damagedItems;    ///< items pointing outside the file or at each other twice
  std::string_view damagedShared;   ///< metadata outside the media data or sharing the picture's bytes
};

}  // namespace clarvo
