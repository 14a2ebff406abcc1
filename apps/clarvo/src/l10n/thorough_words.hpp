#pragma once
/// The words for what the thorough strip keeps after a photo, in one language.

#include <string_view>

namespace clarvo {

struct ThoroughWords {
  /// A cleaned row whose motion photo's clip or gain map the thorough strip could not clean and
  /// so removed, with what declared it.
  std::string_view droppedAfterImage;
};

}  // namespace clarvo
