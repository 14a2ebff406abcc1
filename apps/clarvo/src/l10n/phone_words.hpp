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

  // What the leftovers hold, where the engine names it in English.
  std::string_view labelSigner;    ///< who signed Content Credentials
  std::string_view mobileCountry;  ///< "{code}" marks the mobile country code
  std::string_view roleGainMap;    ///< roles of the images after the primary one
  std::string_view roleDepthMap;
  std::string_view rolePreview;
  std::string_view roleStereo;
  std::string_view rolePanorama;
  std::string_view roleMultiAngle;
  std::string_view credentialsNote;  ///< said of Content Credentials, which no cleaning leaves valid
};

}  // namespace clarvo
