#include "strip_ranges.hpp"

#include "heif.hpp"
#include "heif_strip.hpp"
#include "png.hpp"

namespace clarvo {
namespace {

constexpr std::size_t kJpegProbe = 2;  // FF D8
constexpr std::int64_t kPngProbe = 8;  // a whole signature's worth; the codec checks it all
constexpr std::size_t kHeifProbe = 8;  // a box's size and its type, "ftyp"

}  // namespace

KeptRanges forEachKeptRange(ByteSource& source, const RangeSink& emit) {
  return forEachKeptRange(source, emit, {}, {});
}

KeptRanges forEachKeptRange(ByteSource& source, const RangeSink& emit, const StripOptions& options,
                            const InsertSink& insert) {
  KeptRanges result;
  const std::int64_t n = source.size();
  if (n < static_cast<std::int64_t>(kJpegProbe)) return result;
  const auto probe = source.view(0, kJpegProbe);
  if (!probe) {
    result.status = WalkStatus::readFailed;
    return result;
  }
  const bool jpeg = (*probe)[0] == 0xFF && (*probe)[1] == 0xD8;
  const bool png = !jpeg && n >= kPngProbe && (*probe)[0] == 0x89 && (*probe)[1] == 0x50;
  bool heif = false;
  if (!jpeg && !png) {
    const auto head = source.viewUpTo(0, kHeifProbe);
    if (!head) {
      result.status = WalkStatus::readFailed;
      return result;
    }
    heif = looksLikeHeif(*head);
    if (!heif) return result;
  }
  result.format = jpeg ? PhotoFormat::jpeg : png ? PhotoFormat::png : PhotoFormat::heif;
  const RangeSink count = [&](std::int64_t offset, std::int64_t length) {
    result.keptBytes += length;
    if (emit) emit(offset, length);
  };
  const InsertSink put = [&](ByteSpan bytes) {
    result.keptBytes += std::ssize(bytes);
    if (insert) insert(bytes);
  };
  if (heif) {
    result.status = forEachKeptHeifRange(source, count, put);
    if (result.status == WalkStatus::absent) result.format = PhotoFormat::other;
    return result;
  }
  result.status = jpeg ? forEachKeptJpegRangeWith(source, options, count, put)
                       : forEachKeptPngRangeWith(source, options, count);
  return result;
}

}  // namespace clarvo
