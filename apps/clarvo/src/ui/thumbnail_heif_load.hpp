#pragma once

namespace clarvo::thumbnail {

/// Whether libheif can be used. Where it is loaded on first use (Windows), a missing or broken DLL
/// beside the program then leaves HEIF rows with the format's icon instead of ending the program.
bool heifLibraryLoads();

}  // namespace clarvo::thumbnail
