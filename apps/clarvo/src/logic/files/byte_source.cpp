/*
 * Serves short spans of bytes, either straight from the caller's memory or from one buffered
 * window over a read callback. view checks the bounds and does the only refill; copyTo and
 * viewUpTo go through it, while viewHeld first tries the window itself. Reader spans point into
 * the shared buffer, so a later refill overwrites or frees them.
 */
#include "byte_source.hpp"

#include <algorithm>

namespace clarvo {
ByteSource ByteSource::memory(ByteSpan bytes) {
  return ByteSource(bytes, nullptr, static_cast<std::int64_t>(bytes.size()), 0);
}

ByteSource ByteSource::reader(ReadAt read, std::int64_t size, std::size_t readAhead) {
  return ByteSource({}, std::move(read), size, readAhead);
}

std::optional<ByteSpan> ByteSource::view(std::int64_t offset, std::size_t count) {
  // Subtracting from size_ instead of adding to offset keeps a huge offset from overflowing the
  // check.
  if (offset < 0 || offset > size_ || static_cast<std::int64_t>(count) > size_ - offset || count > kMaxView)
    return std::nullopt;
  if (!read_) return memory_.subspan(static_cast<std::size_t>(offset), count);
  const auto have = static_cast<std::int64_t>(held_);
  if (offset >= windowOffset_ && static_cast<std::int64_t>(count) <= windowOffset_ + have - offset) {
    return ByteSpan(buffer_.get() + (offset - windowOffset_), count);
  }
  // Never below count, which is known to fit: 10 bytes at 9000 of 10000 with 4096 read-ahead reads
  // 1000.
  const auto want =
      static_cast<std::size_t>(std::min<std::int64_t>(std::max(count, readAhead_), size_ - offset));
  held_ = 0;  // nothing held until this read succeeds; a bigger buffer drops the old bytes too
  if (capacity_ < want) {
    buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(want);
    capacity_ = want;
  }
  windowOffset_ = offset;
  if (!read_(offset, std::span(buffer_.get(), want))) {
    readFailed_ = true;
    return std::nullopt;
  }
  held_ = want;
  return ByteSpan(buffer_.get(), count);
}

bool ByteSource::copyTo(std::int64_t offset, std::span<std::uint8_t> out) {
  for (std::size_t done = 0; done < out.size();) {
    const std::size_t step = std::min(out.size() - done, kMaxView);
    const auto part = view(offset + static_cast<std::int64_t>(done), step);
    if (!part) return false;
    // Copied before the next view can refill the buffer; after a failure, out keeps the parts
    // already copied.
    std::ranges::copy(*part, out.begin() + static_cast<std::ptrdiff_t>(done));
    done += step;
  }
  return true;
}

std::optional<ByteSpan> ByteSource::viewUpTo(std::int64_t offset, std::size_t count) {
  if (offset < 0 || offset > size_) return std::nullopt;
  // view still refuses a clipped count above kMaxView.
  return view(offset, static_cast<std::size_t>(
                          std::min<std::int64_t>(static_cast<std::int64_t>(count), size_ - offset)));
}

std::optional<ByteSpan> ByteSource::viewHeld(std::int64_t offset, std::size_t count) {
  const auto have = static_cast<std::int64_t>(held_);
  if (read_ && offset >= windowOffset_ && offset - windowOffset_ < have) {
    // With 4096 bytes held from 0, asking for 200 at 4000 gives 96 and reads nothing.
    const auto held = std::min<std::int64_t>({static_cast<std::int64_t>(std::min(count, kMaxView)),
                                              windowOffset_ + have - offset, size_ - offset});
    return ByteSpan(buffer_.get() + (offset - windowOffset_), static_cast<std::size_t>(held));
  }
  return viewUpTo(offset, std::min(count, kMaxView));
}

}  // namespace clarvo
