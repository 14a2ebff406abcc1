/*
 * Works out which bytes of a photo or video make up its cleaned copy, without building that copy.
 * The leading bytes choose a codec, whose walk hands ranges and inserted bytes to two wrappers;
 * these add up the output size and watch for any change before passing each call on. Callers must
 * read the status at the end, since ranges may already have been handed out when a walk fails.
 */
#include "strip_ranges.hpp"

#include "heif_strip.hpp"
#include "motion_clip.hpp"
#include "movie_strip.hpp"
#include "multi_picture.hpp"
#include "png.hpp"
#include "webp.hpp"

namespace clarvo {
namespace {

/// The clip of a HEIF motion photo, by the file's own walk.
std::optional<MotionClip> heifMotionClipOf(ByteSource& source) {
  HeifFile file;
  if (readHeifFile(source, file) != WalkStatus::complete) return std::nullopt;
  return findHeifMotionClip(file, source);
}

}  // namespace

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
    // Ranges come in output order, so while nothing is dropped or inserted each starts at the
    // total so far. Keeping 2 bytes at 0 and then a range at 10 compares 10 with 2 and marks a
    // change.
    if (offset != result.keptBytes) result.unchanged = false;
    result.keptBytes += length;
    if (emit) emit(offset, length);
  };
  const InsertSink put = [&](ByteSpan bytes) {
    if (!bytes.empty()) result.unchanged = false;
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
      // Thorough: also the top-level boxes that only identify, and a motion photo's clip cleaned in
      // place at its length; thumbnails and auxiliary pictures are the picture's and stay.
      if (options.thorough) {
        if (const auto clip = heifMotionClipOf(source)) {
          if (const auto plan = planMotionClipInPlace(source, *clip)) {
            MotionClipSplice splice(*clip, *plan, count, put);
            result.status = forEachKeptHeifRange(
                source, [&](std::int64_t from, std::int64_t length) { splice.range(from, length); },
                [&](ByteSpan bytes) { splice.insert(bytes); }, true);
            break;
          }
        }
        // A failed read can also end the search above without a clip or a plan, so it is told
        // apart here; otherwise the file would be stripped as if it had no clip.
        if (source.readFailed()) {
          result.status = WalkStatus::readFailed;
          break;
        }
      }
      result.status = forEachKeptHeifRange(source, count, put, options.thorough);
      break;
    case PhotoFormat::mp4:
    case PhotoFormat::mov:
      result.status = forEachKeptMovieRange(source, options.thorough, count, put);
      break;
    default:
      break;
  }
  // A cut at the very end is followed by no range that would show the gap: 90 bytes kept from the
  // start of 100 differ only in size.
  if (result.keptBytes != source.size()) result.unchanged = false;
  return result;
}

}  // namespace clarvo
