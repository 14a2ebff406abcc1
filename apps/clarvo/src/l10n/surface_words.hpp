#pragma once
/// The words where videos meet the window, in one language: why a video is left as it is, how
/// the list heading counts videos beside photos, how a video's length reads on the card.

#include <string_view>

namespace clarvo {

struct SurfaceWords {
  std::string_view declineMovie;     ///< "{why}" marks one of the four below
  std::string_view movieFragmented;  ///< samples described outside the movie box (`moof`)
  std::string_view movieNoMovieBox;  ///< no `moov`, or more than one
  std::string_view movieLarge;       ///< a `moov` larger than the program reads
  std::string_view movieMalformed;   ///< boxes or tables that contradict each other

  // The list heading: "{n}" videos, by the language's plural forms, and both counts together.
  std::string_view videosOne = {};  ///< empty where the language has one form for every count
  std::string_view videosFew = {};  ///< empty where the language has no such form
  std::string_view videosOther;
  std::string_view photosAndVideos;  ///< "{photos}" and "{videos}" mark the two counts

  std::string_view durationValue;  ///< "{seconds}" marks a video's length in seconds
  /// What a strip leaves of a motion photo's XMP: the declaration of its clip, so that it plays.
  std::string_view residualMotionDeclaration;
  /// The card's warning for a video that holds a position, as the photo's for a photo.
  std::string_view videoGpsWarning;
};

}  // namespace clarvo
