#pragma once
/// The words the detail card reads a photo's metadata with: the labels of what identifies it and the
/// decoded values of the common EXIF tags, in one language. Tag names themselves stay as the file
/// names them.

#include <array>
#include <string_view>
#include <vector>

namespace clarvo {

struct DetailWords {
  std::string_view allDetails;  ///< heading of the full, grouped list

  // Labels of the lines that lead the card: what ties the photo to a device, a person, a place or a
  // moment. Camera, taken, position and altitude have their labels in the main catalogue.
  std::string_view labelLens;
  std::string_view labelCameraSerial;
  std::string_view labelLensSerial;
  std::string_view labelImageId;
  std::string_view labelOwner;   ///< the camera's registered owner
  std::string_view labelAuthor;  ///< artist, creator, by-line
  std::string_view labelCopyright;
  std::string_view labelSoftware;
  std::string_view labelComputer;  ///< the computer or phone that wrote the file
  std::string_view labelHistory;   ///< the programs an edit history names
  std::string_view labelDigitised;
  std::string_view labelModified;
  std::string_view labelPlace;  ///< a named place: city, region, country
  std::string_view labelThumbnail;

  // Decoded values.
  std::string_view thumbnailValue;  ///< "{size}" marks the size
  std::string_view makerNoteValue;  ///< "{size}" marks the size
  /// EXIF Orientation 1 to 8: what a viewer does to show the picture upright.
  std::array<std::string_view, 8> orientation;
  std::string_view flashFired;
  std::string_view flashNotFired;
  std::string_view flashAlwaysOn;  ///< compulsory firing mode
  std::string_view flashOff;       ///< compulsory suppression mode
  std::string_view flashAutoMode;
  std::string_view flashRedEye;
  std::string_view flashNone;  ///< the camera has no flash function
  /// EXIF ExposureProgram 0 to 8.
  std::array<std::string_view, 9> exposureProgram;
  /// EXIF MeteringMode 0 to 6; 255 is `meteringOther`.
  std::array<std::string_view, 7> meteringMode;
  std::string_view meteringOther;
  std::string_view wordAuto;  ///< white balance, exposure mode
  std::string_view wordManual;
  std::string_view autoBracket;
  std::string_view uncalibrated;     ///< colour space 0xFFFF
  std::string_view unitInches;       ///< resolution unit 2
  std::string_view unitCentimetres;  ///< resolution unit 3
  std::string_view aboveSeaLevel;
  std::string_view belowSeaLevel;
};

/// Every word of `words`, in member order: a language's table can be checked for gaps.
std::vector<std::string_view> allDetailWords(const DetailWords& words);

}  // namespace clarvo
