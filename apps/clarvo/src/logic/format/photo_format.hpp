#pragma once
/// Which container a photo is, told by its content (never by its name), and which file names the
/// folder walks take for photos. Every walk (analysis, strip, residual report, inventory) chooses
/// its codec here.

#include <cstdint>
#include <optional>
#include <string_view>

#include "byte_source.hpp"

namespace clarvo {

enum class PhotoFormat {
  other,  ///< none of the containers below, or too short to tell
  jpeg,
  png,
  webp,  ///< RIFF with the WEBP form type
  heic,  ///< ISOBMFF with a HEIF brand (heic, heix, mif1, ...)
  avif,  ///< ISOBMFF with an AVIF brand
  mp4,   ///< an ISO base media movie (MP4, M4V, 3GP)
  mov,   ///< a QuickTime movie
};

/// "jpeg", "png", "webp", "heic", "avif", "mp4", "mov": the names the command line prints; empty for `other`.
std::string_view photoFormatName(PhotoFormat format);

/// Bytes of a file's start that detectPhotoFormat looks at: enough for an ISOBMFF `ftyp` box with
/// a few compatible brands.
inline constexpr std::size_t kFormatProbeBytes = 64;

/// The format of a file of `totalSize` bytes whose first bytes are `head` (up to kFormatProbeBytes).
PhotoFormat detectPhotoFormat(ByteSpan head, std::int64_t totalSize);

/// The same, reading the head through `source`; absent when the read fails.
std::optional<PhotoFormat> detectPhotoFormat(ByteSource& source);

/// True for the formats whose container this program can walk, strip and prove; a file of another
/// format is left as it is.
bool isWalkableFormat(PhotoFormat format);

/// True for file names a folder stands for: .jpg, .jpeg, .png, .webp, .heic, .heif, .hif and
/// .avif, and the videos .mp4, .m4v, .mov and .3gp, in any letter case.
bool hasPhotoExtension(std::string_view fileName);

/// True for the movie formats.
bool isMovieFormat(PhotoFormat format);

}  // namespace clarvo
