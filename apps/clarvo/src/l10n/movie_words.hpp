#pragma once
/// The words a video's metadata is read with, in one language.

#include <string_view>

namespace clarvo {

struct MovieWords {
  std::string_view groupVideo;     ///< the section of a video's own tags under "All details"
  std::string_view labelDuration;  ///< how long a video runs
  std::string_view locationTrack;  ///< the value of a timed track of positions
  // What a strip leaves: a motion photo's clip. "{seconds}" is its length, "{what}" the nouns below
  // joined with `listJoin`.
  std::string_view motionVideo;
  std::string_view motionVideoHolds;
  std::string_view nounPosition;
  std::string_view nounCamera;
  std::string_view nounDate;
  std::string_view listJoin;
  // What the default strip leaves in a video (the thorough one removes both).
  std::string_view residualHeaderTimes;
  std::string_view residualLocationTrack;
  std::string_view badgeVideoTags;  ///< a video's row: it carries user data, keys or items
};

}  // namespace clarvo
