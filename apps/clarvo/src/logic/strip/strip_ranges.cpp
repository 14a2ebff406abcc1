#include "strip_ranges.hpp"

#include "heif_strip.hpp"
#include "multi_picture.hpp"
#include "png.hpp"
#include "webp.hpp"

namespace clarvo {

KeptRanges forEachKeptRange(ByteSource& source, const RangeSink& emit) {
  return forEachKeptRange(source, emit, {}, {});
}

KeptRanges forEachKeptRange(ByteSource& source, const RangeSink& emit, const StripOptions& options,
                            const InsertSink& insert) {
  KeptRanges result;
  const auto format = detectPhotoFormat(source);
  if (!format) {
    result.status = WalkStatus::readFailed;
    return result;
  }
  if (!isWalkableFormat(*format)) return result;
  result.format = *format;
  const RangeSink count = [&](std::int64_t offset, std::int64_t length) {
    result.keptBytes += length;
    if (emit) emit(offset, length);
  };
  const InsertSink put = [&](ByteSpan bytes) {
    result.keptBytes += std::ssize(bytes);
    if (insert) insert(bytes);
  };
  switch (*format) {
    case PhotoFormat::jpeg:
      result.status = forEachKeptJpegRangeWithIndex(source, options, count, put);
      break;
    case PhotoFormat::png:
      result.status = forEachKeptPngRangeWith(source, options, count, put);
      break;
    case PhotoFormat::webp:
      result.status = forEachKeptWebpRange(source, options, count, put);
      break;
    case PhotoFormat::heic:
    case PhotoFormat::avif:
      // Thorough: also the top-level boxes that only identify; thumbnails and auxiliary pictures
      // are the picture's and stay.
      result.status = forEachKeptHeifRange(source, count, put, options.thorough);
      break;
    default:
      break;
  }
  return result;
}

}  // namespace clarvo
