#pragma once
/// The constant table behind each language's catalogue, and the shared rules that read it.

#include <cstdint>
#include <string>
#include <string_view>

#include "app_strings.hpp"
#include "detail_words.hpp"
#include "movie_words.hpp"
#include "phone_words.hpp"
#include "surface_words.hpp"
#include "thorough_words.hpp"
#include "window_words.hpp"

namespace clarvo {

/// How a language chooses among the forms of a counted text.
enum class PluralRule {
  czech,      ///< one: 1; few: 2 to 4; other: the rest
  polish,     ///< one: 1; few: ends in 2 to 4 but not 12 to 14; other: the rest
  russian,    ///< one: ends in 1 but not 11; few: as Polish; other: the rest
  oneOther,   ///< one: 1; other: the rest, 0 included
  invariant,  ///< one text for every count
};

enum class PluralCategory { one, few, other };

PluralCategory pluralCategory(PluralRule rule, std::int64_t n);

/// The forms of one counted text; "{n}" marks where the count goes. An empty form falls back to `other`.
struct CountForms {
  std::string_view one = {};
  std::string_view few = {};
  std::string_view other = {};
};

/// `text` with every "{n}" replaced by `n` in plain ASCII digits, without grouping.
std::string fillCount(std::string_view text, std::int64_t n);

/// What a row says when replacing a photo met another program's newer save.
struct ReplacingWords {
  std::string_view failNewerKept;
};

/// One language's texts. The four badge names that every language shares are not here.
struct AppStringTable {
  PluralRule pluralRule;
  std::string_view filesHeader;
  std::string_view addFiles;
  std::string_view clearList;
  std::string_view emptyFiles;
  std::string_view modeCopy;
  std::string_view modeCopySub;
  std::string_view modeInPlace;
  std::string_view modeInPlaceSub;
  std::string_view infoText;
  std::string_view idleTitle;
  std::string_view idleSubtitle;
  std::string_view selectHint;
  std::string_view statusReplaced;
  std::string_view statusCopy;
  std::string_view statusFailed;
  std::string_view unsupportedNote;
  std::string_view missingNote;
  std::string_view badgeComment;
  std::string_view badgeText;
  std::string_view badgeClean;
  std::string_view remove;
  std::string_view gpsWarning;
  std::string_view labelCamera;
  std::string_view labelDate;
  std::string_view labelDimensions;
  std::string_view applyButtonOne;    ///< exactly one file
  std::string_view applyButtonOther;  ///< any other count, 0 included
  CountForms doneNote;
  CountForms failedNote;
  CountForms photosLine;

  // Run options, row results and the detail card's lists.
  std::string_view optionThorough;
  std::string_view optionKeepOrientation;
  std::string_view showInFolder;
  std::string_view removeFromList;
  std::string_view statusSkipped;
  std::string_view badgeResidual;
  std::string_view givesAwayTitle;
  std::string_view leavesTitle;
  std::string_view leavesNothing;
  std::string_view leavesHint;
  std::string_view leavesHintOn;
  std::string_view residualMaker;  ///< "{segment}" marks the segment's name
  std::string_view residualThumbnail;
  std::string_view residualAppendedImage;
  std::string_view residualAppendedExif;
  std::string_view residualAppendedGps;
  std::string_view residualDataAfterEnd;
  std::string_view residualBetweenScans;
  std::string_view residualTime;
  std::string_view residualRenderingXmp;
  std::string_view residualUnknownBox;  ///< "{box}" marks the box's type
  std::string_view readingDetail;
  std::string_view bytesRemoved;  ///< "{size}" marks the formatted size
  std::string_view savedAs;       ///< "{name}" marks the file name
  std::string_view unitByte;
  std::string_view unitKilo;
  std::string_view unitMega;
  std::string_view decimalSeparator;
  CountForms moreItems;
  std::string_view groupImage;
  std::string_view groupCapture;
  std::string_view groupLocation;
  std::string_view groupInterop;
  std::string_view groupThumbnail;
  std::string_view groupComments;
  std::string_view groupPngText;
  std::string_view labelPosition;
  std::string_view labelAltitude;
  std::string_view hemisphereNorth;
  std::string_view hemisphereSouth;
  std::string_view hemisphereEast;
  std::string_view hemisphereWest;
  std::string_view coordinate;  ///< "{deg}" and "{hemi}" mark the degrees and hemisphere
  std::string_view binaryValue;
  std::string_view compressedValue;

  // What a run did to a row when it removed nothing, and why a row failed.
  std::string_view statusNothing;
  std::string_view failNotAFile;
  std::string_view failPermission;
  std::string_view failNoSpace;
  std::string_view failNameTooLong;
  std::string_view failNoMemory;
  std::string_view failChanged;
  std::string_view failInUse;
  std::string_view failRead;
  std::string_view failWrite;
  std::string_view failVerify;
  std::string_view failReadOnlyDisk;
  std::string_view failMountPoint;

  // How the detail card reads a photo's metadata.
  DetailWords details;

  ReplacingWords replacing;
  // More of the card's values, and the right-click entries' report.
  WindowWords window;
  // How a video's metadata is read.
  MovieWords movies;
  // What phones and cameras keep beyond the headers; why a file is left as it is.
  PhoneWords phones;
  // Where videos meet the window: why one is left, the list heading, a video's length.
  SurfaceWords surfaces;
  // What the thorough strip keeps after a photo.
  ThoroughWords thorough;
};

}  // namespace clarvo
