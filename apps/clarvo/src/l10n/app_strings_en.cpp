/// English texts of the main screen.

#include "app_string_table.hpp"

namespace clarvo {
namespace {

// Provides the English wording as constant data behind a shared, read-only catalogue. The strings
// are fixed at compile time; the catalogue object is the one thing set up at run time, on the
// first call of instance(). From there table() leads to the data, and the reader applies
// pluralRule and fills the placeholders.
constexpr AppStringTable kTable{
    .pluralRule = PluralRule::oneOther,
    .filesHeader = "Photos",
    .addFiles = "Add photos…",
    .clearList = "Clear list",
    .emptyFiles = "Add photos to check and clean their metadata",
    .modeCopy = "Save clean copies",
    .modeCopySub = "A new file next to each original — originals stay untouched",
    .modeInPlace = "Replace originals",
    .modeInPlaceSub = "Rewrite the photo files in place; make back-ups if unsure",
    .infoText =
        "Stripping is lossless: the pixels are copied byte-for-byte — only EXIF, XMP, IPTC, comments and "
        "text chunks are removed. Image quality never changes.",
    .idleTitle = "Remove photo metadata safely",
    .idleSubtitle =
        "EXIF camera data, location, timestamps and text chunks — removed without re-compressing the image.",
    .selectHint = "Select a photo to see what it contains",
    .statusReplaced = "cleaned",
    .statusCopy = "clean copy",
    .statusFailed = "failed",
    .unsupportedNote = "Not a JPEG, PNG, WebP, HEIC or AVIF — skipped",
    .missingNote = "File not found — moved or deleted",
    .badgeComment = "Comment",
    .badgeText = "Text",
    .badgeClean = "no metadata",
    .remove = "Remove",
    .gpsWarning = "This photo contains GPS coordinates — worth removing before sharing.",
    .labelCamera = "Camera",
    .labelDate = "Taken",
    .labelDimensions = "Dimensions",
    .applyButtonOne = "Remove metadata",
    .applyButtonOther = "Remove metadata ({n})",
    .doneNote = {.one = "Metadata removed from 1 photo", .other = "Metadata removed from {n} photos"},
    .failedNote = {.one = "1 photo could not be processed", .other = "{n} photos could not be processed"},
    .photosLine = {.one = "1 photo", .other = "{n} photos"},
    .optionThorough = "Also remove maker data, thumbnails and extra images",
    .optionKeepOrientation = "Keep the photo's rotation",
    .showInFolder = "Show in folder",
    .removeFromList = "Remove from list",
    .statusSkipped = "skipped",
    .badgeResidual = "leftovers",
    .givesAwayTitle = "What the photo gives away",
    .leavesTitle = "What cleaning leaves",
    .leavesNothing = "Nothing — cleaning removes it all",
    .leavesHint = "“Also remove maker data, thumbnails and extra images” removes these too.",
    .leavesHintOn = "“Also remove maker data, thumbnails and extra images” is on: these go too.",
    .residualMaker = "{segment}: camera maker data (settings, dates, serial numbers)",
    .residualThumbnail = "A thumbnail: a small copy of the picture",
    .residualAppendedImage = "A second image after the photo",
    .residualAppendedExif = "A second image after the photo, with its own EXIF data",
    .residualAppendedGps = "A second image after the photo, with its own GPS position",
    .residualDataAfterEnd = "Unknown data after the end of the image",
    .residualBetweenScans = "A comment or data block inside the image data",
    .residualTime = "When the picture was last changed",
    .residualRenderingXmp = "How to show the HDR or depth picture, kept so that the photo looks the same",
    .residualUnknownBox = "{box}: a data block of unknown use, kept as it is",
    .readingDetail = "Reading…",
    .bytesRemoved = "{size} removed",
    .savedAs = "Saved as {name}",
    .unitByte = "B",
    .unitKilo = "KB",
    .unitMega = "MB",
    .decimalSeparator = ".",
    .moreItems = {.other = "{n} more"},
    .groupImage = "Image",
    .groupCapture = "Capture",
    .groupLocation = "Location",
    .groupInterop = "Interoperability",
    .groupThumbnail = "Thumbnail",
    .groupComments = "Comments",
    .groupPngText = "PNG text",
    .labelPosition = "Position",
    .labelAltitude = "Altitude",
    .hemisphereNorth = "N",
    .hemisphereSouth = "S",
    .hemisphereEast = "E",
    .hemisphereWest = "W",
    .coordinate = "{deg}° {hemi}",
    .binaryValue = "{size} of binary data",
    .compressedValue = "Compressed text, {size}",
};

}  // namespace

// Safe to call from several threads at once, because it just refers to data that is constant from
// compile time on.
const AppStringTable& AppStringsEn::table() const {
  // Returned by reference, so a caller that stores the result in a plain AppStringTable variable
  // makes a full copy; bind it to a const reference instead.
  return kTable;
}

// Later calls skip the construction and go straight to the existing object.
const AppStringsEn& AppStringsEn::instance() {
  // Dropping static would create a new object per call and leave the returned reference dangling.
  static const AppStringsEn catalogue;
  // The object lasts until static objects are destroyed at program exit, so code that runs later
  // than that must not use the reference.
  return catalogue;
}

}  // namespace clarvo
