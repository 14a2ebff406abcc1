#pragma once
/// Choices a strip run can make beyond the default removal. The defaults are the default strip:
/// a run given `StripOptions{}` writes exactly what a run without options writes.

namespace clarvo {

struct StripOptions {
  /// Also removes what the default leaves that can still identify a person, a device or a moment:
  /// APPn segments other than JFIF, ICC and Adobe, data after the end, comments and APPn between
  /// scans, and PNG tIME. The images a JPEG's multi-picture index lists and a motion photo's clip
  /// stay, each cleaned the same way, where they can be followed and proved; else they go too.
  bool thorough = false;
  /// A JPEG whose removed EXIF block had an Orientation other than 1 gets a minimal EXIF block
  /// holding that Orientation alone, so that viewers still turn the picture upright.
  bool keepOrientation = false;
  /// Lists what each file still carries in StripOutcome::left: for a cleaned file from what the
  /// strip already knows (the source's structure, the ranges kept) and the bounded report, without
  /// reading the written file; for a file left as it is, by the bounded report of it.
  bool reportLeft = false;
  /// Reads each written file back and proves it before it takes its name: exactly the ranges kept
  /// of the source, the scan data (JPEG) or IDAT chunks (PNG) the source's, and a complete `left`
  /// (every scan searched). A file that fails the proof fails ("verification failed"); in place
  /// the photo stays as it was.
  bool verify = false;

  /// True when the bytes written differ from the default strip's.
  bool changesOutput() const { return thorough || keepOrientation; }

  friend bool operator==(const StripOptions&, const StripOptions&) = default;
};

}  // namespace clarvo
