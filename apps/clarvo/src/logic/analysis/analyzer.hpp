#pragma once
/// Photo analysis: what kind of photo a file is, its size, and which metadata it carries.

#include <cstdint>
#include <optional>
#include <string>

#include "decline.hpp"
#include "jpeg.hpp"
#include "photo_format.hpp"

namespace clarvo {

struct PhotoMetadata {
  bool unsupported = false;
  bool isJpeg = false;
  bool isPng = false;
  bool hasExif = false;
  bool hasXmp = false;
  bool hasIptc = false;
  bool hasComment = false;
  bool hasText = false;
  std::optional<std::string> cameraMake;
  std::optional<std::string> cameraModel;
  std::optional<std::string> dateTaken;
  bool hasGps = false;
  std::optional<std::int64_t> width;
  std::optional<std::int64_t> height;
  std::int64_t metadataBytes = 0;
  /// A movie's length in seconds; absent for photos.
  std::optional<double> durationSeconds;
  /// The container; isJpeg and isPng stay for those who read them.
  PhotoFormat format = PhotoFormat::other;
  /// The only metadata is one EXIF block holding the Orientation and nothing else: what a strip
  /// that keeps the orientation leaves, which identifies nothing.
  bool renderingOnly = false;
  /// Why an unsupported file is one: DeclineKind::notAPhoto unless something more is known (a
  /// video, a damaged HEIC); DeclineKind::none for every other file.
  Decline decline{};

  friend bool operator==(const PhotoMetadata&, const PhotoMetadata&) = default;
};

/// No photo the walks can follow (JPEG, PNG, WebP); also stored for files that cannot be read.
extern const PhotoMetadata unsupportedMetadata;

/// Analyses a whole file held in memory. Never throws, never prints.
PhotoMetadata analyzePhotoBytes(ByteSpan bytes);

/// Analyses the file at `path`, reading only what the analysis needs: a JPEG up to its first SOS
/// header, a PNG's or a WebP's chunk headers and its EXIF block, a HEIF file's box headers, meta box
/// and metadata items. Same result as analyzePhotoBytes on the whole file; absent when the file
/// cannot be opened or read (the caller then stores unsupportedMetadata).
std::optional<PhotoMetadata> analyzePhotoFile(const std::string& path);

}  // namespace clarvo
