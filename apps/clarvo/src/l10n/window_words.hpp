#pragma once
/// More of the window's words, in one language: EXIF values the card decodes beyond the common
/// ones, and the right-click entries' report.

#include <array>
#include <string_view>
#include <vector>

namespace clarvo {

struct WindowWords {
  /// EXIF LightSource 1, 2, 3, 4, 9, 10, 11, 12, 13, 14, 15, 16, then 24 (ISO studio tungsten).
  std::array<std::string_view, 13> lightSource;
  std::string_view standardLight;  ///< LightSource 17 to 19; "{x}" marks A, B or C
  /// EXIF SceneCaptureType 0 to 3.
  std::array<std::string_view, 4> sceneCaptureType;
  std::string_view normal;  ///< Contrast, Saturation and Sharpness 0
  std::string_view soft;    ///< Contrast and Sharpness 1
  std::string_view hard;    ///< Contrast and Sharpness 2
  std::string_view low;     ///< Saturation 1
  std::string_view high;    ///< Saturation 2
  /// EXIF GainControl 0 to 4.
  std::array<std::string_view, 5> gainControl;
  /// EXIF CustomRendered 0 and 1.
  std::array<std::string_view, 2> customRendered;
  /// EXIF YCbCrPositioning 1 and 2.
  std::array<std::string_view, 2> yCbCrPositioning;
  /// EXIF FileSource 1 to 3.
  std::array<std::string_view, 3> fileSource;
  std::string_view directlyPhotographed;  ///< SceneType 1

  // The report of a run started from a file manager's menu, as a desktop notification.
  std::string_view notifyCopies;    ///< its title after "Save clean copies"
  std::string_view notifyReplaced;  ///< its title after "Replace originals"
  std::string_view notifyBody;      ///< "{cleaned}", "{skipped}" and "{failed}" mark the counts
  std::string_view notifyShow;      ///< its action, which opens the window with the results
  // The window's menu entry that puts the two entries into GNOME Files (a script), and its note.
  std::string_view addToFiles;
  std::string_view addedToFiles;
  // The same for Thunar, whose custom actions are the user's own file.
  std::string_view addToThunar;
  std::string_view addedToThunar;
};

/// Every word of `words`, in member order: a language's table can be checked for gaps.
std::vector<std::string_view> allWindowWords(const WindowWords& words);

}  // namespace clarvo
