#pragma once
/// The strip with options: the thorough removal and the kept orientation, as kept byte ranges for
/// the file-to-file strip and as an in-memory strip that is their reference. With default options
/// both are the default strip's own functions.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "byte_source.hpp"
#include "jpeg.hpp"
#include "strip_options.hpp"

namespace clarvo {

/// Receives bytes that are not in the source (the kept orientation), in their place among the
/// kept ranges: calls to it and to the RangeSink come in the order of the cleaned file.
using InsertSink = std::function<void(ByteSpan bytes)>;

/// The APPn segments the thorough strip keeps: JFIF APP0, ICC profile APP2 and Adobe APP14 (which
/// tells decoders how to convert its colours); the multi-picture index too where the images it
/// lists stay.
bool isKeptAppSegment(int marker, std::string_view head);

/// APP0 to APP15.
bool isAppMarker(int marker);

/// The Orientation (1 to 8) in the primary directory of an APP1 EXIF payload ("Exif", two zero
/// bytes, TIFF data); absent when there is none or it is not a valid SHORT.
std::optional<int> exifOrientation(ByteSpan exifPayload);

/// The same for a bare EXIF block as PNG's eXIf and WebP's EXIF chunk hold it: TIFF data, with or
/// without the "Exif" and two zero bytes that some writers put in front.
std::optional<int> exifBlockOrientation(ByteSpan block);

/// TIFF data (little-endian) whose primary directory holds the Orientation and nothing else.
Bytes orientationTiff(int orientation);

/// An APP1 segment, marker included, whose EXIF block holds the Orientation and nothing else.
Bytes orientationSegment(int orientation);

/// A PNG eXIf chunk, length, type and CRC included, holding orientationTiff.
Bytes orientationPngChunk(int orientation);

/// A WebP EXIF chunk, type and size included, holding orientationTiff.
Bytes orientationWebpChunk(int orientation);

/// EXIF read for its Orientation at most: the primary directory comes first in every writer's
/// block, and a block that puts it further is not worth reading whole for one tag.
inline constexpr std::size_t kOrientationReadLimit = 65536;

/// The Orientation a PNG's first eXIf chunk or a WebP's first EXIF chunk holds (which Qt's readers
/// do not apply); absent for other files, when there is none, or when a read fails.
std::optional<int> pngOrWebpOrientation(ByteSource& source);

/// What stays of one image of a JPEG besides what `options` keep.
struct JpegImageKeep {
  /// Its rendering XMP, written back where its XMP was.
  bool rendering = true;
  /// The new Item:Length of its directory's items (see renderingXmpPacket); none: as they were.
  std::span<const std::int64_t> lengths{};
  /// Under thorough, where its multi-picture index starts, which then stays (the default strip
  /// keeps it anyway); -1 for none.
  std::int64_t indexAt = -1;
};

/// The kept ranges of one JPEG image as `source` holds it, without anything after its EOI under
/// thorough; the primary image of a file, or an image the index lists read through a source of
/// its own.
WalkStatus forEachKeptJpegImageRange(ByteSource& source, const StripOptions& options,
                                     const JpegImageKeep& keep, const RangeSink& emit,
                                     const InsertSink& insert);

/// The in-memory reference of forEachKeptJpegImageRange.
Bytes stripJpegImageWith(ByteSpan bytes, const StripOptions& options, const JpegImageKeep& keep);

/// The kept ranges of a JPEG under `options`; see forEachKeptJpegRange. The thorough strip keeps
/// the images the multi-picture index lists and a motion photo's clip, each cleaned (see
/// planJpegTail).
WalkStatus forEachKeptJpegRangeWith(ByteSource& source, const StripOptions& options, const RangeSink& emit,
                                    const InsertSink& insert);

/// The kept ranges of a PNG under `options`, with a kept orientation as an insert where the first
/// eXIf chunk was; see forEachKeptPngRange.
WalkStatus forEachKeptPngRangeWith(ByteSource& source, const StripOptions& options, const RangeSink& emit,
                                   const InsertSink& insert);

/// The in-memory strips under `options`; unchanged copies when the walk fails.
Bytes stripJpegWith(ByteSpan bytes, const StripOptions& options);
Bytes stripPngWith(ByteSpan bytes, const StripOptions& options);

}  // namespace clarvo
