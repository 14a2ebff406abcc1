#pragma once
/// The words a video's metadata is read with, in one language.

#include <string_view>

namespace clarvo {

struct MovieWords {
  std::string_view groupVideo;     ///< the section of a video's own tags under "All details"
  std::string_view labelDuration;  ///< how long a video runs
  std::string_view locationTrack;  ///< the value of a timed track of positions
};

}  // namespace clarvo
