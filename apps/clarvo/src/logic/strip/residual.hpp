#pragma once
/// What the default strip leaves in a photo that can still identify a person, a device or a
/// moment: a report beside PhotoMetadata, read without loading the file.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app_owners.hpp"
#include "byte_source.hpp"
#include "trailer.hpp"

namespace clarvo {

enum class ResidualKind {
  makerSegment,   ///< an APPn segment other than JFIF, ICC, Adobe (and the APP1 the default removes)
  thumbnail,      ///< a JFXX APP0: a thumbnail that may show what a crop removed
  appendedImage,  ///< a whole image after the primary image's end (multi-picture, concatenated)
  dataAfterEnd,   ///< bytes after the end that are no image
  betweenScans,   ///< a comment or APPn segment after the first scan
  timeChunk,      ///< a PNG tIME chunk: when the picture was last changed
  unknownChunk,   ///< a WebP chunk the container does not define: anyone's data (the thorough strip removes
                  ///< it)
  renderingXmp,   ///< HEIF: XMP kept because it tells how to render a gain map or depth map
  unknownBox,     ///< HEIF: a box or item of unknown use, copied unchanged
  motionVideo,  ///< a motion photo's video clip, found by its declared extent (the thorough strip cleans it)
  headerTimes,  ///< a video: creation or change times in its movie, track or media headers
  locationTrack,  ///< a video: a timed track of positions
};

/// "makerSegment", "thumbnail", ...: the names the command line prints.
const char* residualKindName(ResidualKind kind);

struct ResidualItem {
  ResidualKind kind = ResidualKind::makerSegment;
  int marker = 0;    ///< the JPEG marker code of a segment; 0 for anything else
  std::string name;  ///< the segment's head (printable ASCII, as the header walk reads it) or chunk type
  std::int64_t offset = 0;  ///< first byte, from the start of the file
  std::int64_t size = 0;    ///< bytes, marker or chunk framing included
  bool hasExif = false;     ///< an appended image with its own EXIF block
  bool hasGps = false;      ///< ... whose EXIF block holds a GPS position; a motion video: a position
  /// A motion video's length in seconds, and whether it names a camera or a moment.
  std::optional<double> seconds{};
  bool hasCamera = false;
  bool hasDate = false;
  /// Data after the end whose writer is known (`name` says which): what it holds, entry by entry.
  std::vector<TrailerEntry> holds{};
  /// It names a device, a person, a place or a moment, as far as its entries tell.
  bool identifying = false;
  /// An APPn segment's known owner ("GoPro", "Content Credentials (C2PA)", "JPEG XT"); empty when unknown.
  std::string owner{};
  /// Content Credentials: signed over the file's bytes, so no cleaning can keep them valid.
  bool contentCredentials = false;

  friend bool operator==(const ResidualItem&, const ResidualItem&) = default;
};

/// Items listed at most; a hostile file can hold thousands of tiny segments.
inline constexpr std::size_t kMaxResidualItems = 64;
/// How much of a file's end the bounded report reads.
inline constexpr std::int64_t kResidualTailWindow = 65536;

enum class ResidualScope {
  /// The header area, the heads of images the multi-picture index lists, and the last 64 KiB:
  /// segments between scans are looked for only when the scan data fits in that window.
  headerAndTail,
  /// Also every scan: reads the whole file, through the same small window.
  wholeFile,
};

struct ResidualReport {
  std::vector<ResidualItem> items{};  ///< in file order for each kind of search, at most kMaxResidualItems
  std::size_t omitted = 0;            ///< items found beyond the list's limit
  bool scansRead = false;             ///< every scan was searched for segments between scans

  friend bool operator==(const ResidualReport&, const ResidualReport&) = default;
};

/// The report of a JPEG, PNG, WebP, HEIF, MP4 or MOV file; empty for anything the walks cannot follow; absent
/// when a read fails. Never throws.
std::optional<ResidualReport> readResidual(ByteSource& source, ResidualScope scope);

/// The report of a file; absent when it cannot be opened or read.
std::optional<ResidualReport> residualOfFile(const std::string& path,
                                             ResidualScope scope = ResidualScope::headerAndTail);

}  // namespace clarvo
