#pragma once
/// Why a file is left as it is: not a photo at all, a video, a HEIF file whose boxes contradict
/// each other, or a HEIF layout this version does not read. Asked only of files the walks decline,
/// so the common path pays nothing for it.

#include <optional>
#include <string>

#include "byte_source.hpp"
#include "movie.hpp"
#include "photo_format.hpp"

namespace clarvo {

enum class DeclineKind {
  none,        ///< not declined
  notAPhoto,   ///< no JPEG, PNG, WebP, HEIC or AVIF the walks can follow
  video,       ///< a movie container (MP4, QuickTime, 3GP, AVI, Matroska)
  heifLayout,  ///< the low-overhead HEIF layout (`mif3` brand, `mini` box)
  // A HEIC or AVIF whose boxes contradict each other:
  heifBoxes,   ///< a top-level box runs past the end, a meta box is missing, repeated or too large
  heifTables,  ///< the meta box's item tables cannot be read
  heifItems,   ///< an item lies outside the file, or is listed twice
  heifShared,  ///< metadata bytes shared with the picture, or outside any mdat: no strip can part them
};

struct Decline {
  DeclineKind kind = DeclineKind::none;
  PhotoFormat container = PhotoFormat::other;  ///< the HEIF flavour a damaged file names
  /// Of a video: what the movie walk could not follow (none for a container it does not read).
  MovieDecline movie = MovieDecline::none;

  friend bool operator==(const Decline&, const Decline&) = default;
};

/// Why the walks decline the file in `source`; DeclineKind::none when they do not. Absent when a
/// read fails. Reads the head and, for a HEIF file, its top-level boxes and meta box.
std::optional<Decline> whyDeclined(ByteSource& source);

/// An ISO base media file whose brands or boxes make it a movie and no picture, an AVI or a
/// Matroska/WebM file. Apart from the rest, so that a walker of videos takes its formats back.
bool isVideoContainer(ByteSource& source);

/// The plain-English reason the command line prints ("a video it cannot follow: a fragmented
/// movie…", "a video, not a photo", "damaged HEIC: …").
std::string declineText(const Decline& decline);

}  // namespace clarvo
