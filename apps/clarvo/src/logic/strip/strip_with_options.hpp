#pragma once
/// The strip with options: the thorough removal and the kept orientation, as kept byte ranges for
/// the file-to-file strip and as an in-memory strip that is their reference. With default options
/// both are the default strip's own functions.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "byte_source.hpp"
#include "jpeg.hpp"
#include "strip_options.hpp"

namespace clarvo {

/// Receives bytes that are not in the source (the kept orientation), in their place among the
/// kept ranges: calls to it and to the RangeSink come in the order of the cleaned file.
using InsertSink = std::function<void(ByteSpan bytes)>;

/// The APPn segments the thorough strip keeps: JFIF APP0, ICC profile APP2 and Adobe APP14 (which
/// tells decoders how to convert its colours).
bool isKeptAppSegment(int marker, std::string_view head);

/// APP0 to APP15.
bool isAppMarker(int marker);

/// The Orientation (1 to 8) in the primary directory of an APP1 EXIF payload ("Exif", two zero
/// bytes, TIFF data); absent when there is none or it is not a valid SHORT.
std::optional<int> exifOrientation(ByteSpan exifPayload);

/// An APP1 segment, marker included, whose EXIF block holds the Orientation and nothing else.
Bytes orientationSegment(int orientation);

/// The kept ranges of a JPEG under `options`; see forEachKeptJpegRange.
WalkStatus forEachKeptJpegRangeWith(ByteSource& source, const StripOptions& options, const RangeSink& emit,
                                    const InsertSink& insert);

/// The kept ranges of a PNG under `options`; see forEachKeptPngRange.
WalkStatus forEachKeptPngRangeWith(ByteSource& source, const StripOptions& options, const RangeSink& emit);

/// The in-memory strips under `options`; unchanged copies when the walk fails.
Bytes stripJpegWith(ByteSpan bytes, const StripOptions& options);
Bytes stripPngWith(ByteSpan bytes, const StripOptions& options);

}  // namespace clarvo
