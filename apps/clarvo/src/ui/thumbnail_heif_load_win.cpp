// libheif is delay-loaded: the first call into it would load the DLL and, if that failed, raise an
// exception nothing catches. Loading it here first turns that into an answer.
#include <windows.h>

#include "thumbnail_heif_load.hpp"

namespace clarvo::thumbnail {

bool heifLibraryLoads() {
  // Kept loaded for the life of the process, so the delay-load finds it already there.
  static const bool loads = LoadLibraryW(L"libheif.dll") != nullptr;
  return loads;
}

}  // namespace clarvo::thumbnail
