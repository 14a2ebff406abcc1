#pragma once
/// Choices a strip run can make beyond the default removal. The defaults are the default strip:
/// a run given `StripOptions{}` writes exactly what a run without options writes.

namespace clarvo {

struct StripOptions {
  /// Also removes what the default leaves that can still identify a person, a device or a moment:
  /// APPn segments other than JFIF, ICC and Adobe, the multi-picture index and the images after
  /// the primary image, data after the end, comments and APPn between scans, and PNG tIME.
  bool thorough = false;
  /// A JPEG whose removed EXIF block had an Orientation other than 1 gets a minimal EXIF block
  /// holding that Orientation alone, so that viewers still turn the picture upright.
  bool keepOrientation = false;
  /// Reads each cleaned file (or the file left as it was) back and lists what it still carries
  /// in StripOutcome::left.
  bool reportLeft = false;

  /// True when the bytes written differ from the default strip's.
  bool changesOutput() const { return thorough || keepOrientation; }

  friend bool operator==(const StripOptions&, const StripOptions&) = default;
};

}  // namespace clarvo
