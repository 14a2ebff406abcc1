// libheif is linked as usual: the program does not start without it.
#include "thumbnail_heif_load.hpp"

namespace clarvo::thumbnail {

bool heifLibraryLoads() {
  return true;
}

}  // namespace clarvo::thumbnail
