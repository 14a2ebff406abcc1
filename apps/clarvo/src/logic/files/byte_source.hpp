#pragma once
/// Random-access bytes for the container walks: a file held in memory, or a file on disk read at
/// chosen offsets through a small window, so that walking a file costs memory bounded by the
/// window, not by the file or by the number of segments in it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace clarvo {

using Bytes = std::vector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;

/// Fills `out` with the bytes at `offset`; false when it cannot (the file shrank, a read failed).
using ReadAt = std::function<bool(std::int64_t offset, std::span<std::uint8_t> out)>;

class ByteSource {
 public:
  /// The largest view asked for: a whole JPEG segment (a 16-bit length plus its marker).
  static constexpr std::size_t kMaxView = 65536 + 2;

  /// Bytes held by the caller, who keeps them alive while the source is used.
  static ByteSource memory(ByteSpan bytes);
  /// A miss reads at least this much, so that walking many small segments costs few reads while
  /// walking over large ones reads little more than their heads.
  static constexpr std::size_t kDefaultReadAhead = 4096;

  /// A file of `size` bytes reached through `read`.
  static ByteSource reader(ReadAt read, std::int64_t size, std::size_t readAhead = kDefaultReadAhead);

  std::int64_t size() const { return size_; }

  /// `count` (at most kMaxView) bytes at `offset`, valid until the next call; absent when they lie
  /// past the end or cannot be read. A read failure also sets readFailed().
  std::optional<ByteSpan> view(std::int64_t offset, std::size_t count);

  /// Like view, but shorter when the data ends first; absent only when a read fails.
  std::optional<ByteSpan> viewUpTo(std::int64_t offset, std::size_t count);

  /// Up to `count` bytes at `offset`: what the window already holds from there when it holds any
  /// (possibly fewer), else viewUpTo. A search through a file then costs one read per window,
  /// however many small views come between.
  std::optional<ByteSpan> viewHeld(std::int64_t offset, std::size_t count);

  /// Fills `out` with the bytes at `offset`, of any length, view by view; false where view would
  /// be absent. A ReadAt over this source, for a source of its own built on it.
  bool copyTo(std::int64_t offset, std::span<std::uint8_t> out);

  /// A read of the underlying file failed: the walk's answer says nothing about the data.
  bool readFailed() const { return readFailed_; }

 private:
  ByteSource(ByteSpan memory, ReadAt read, std::int64_t size, std::size_t readAhead)
      : memory_(memory), read_(std::move(read)), size_(size), readAhead_(readAhead) {}

  ByteSpan memory_;
  ReadAt read_;
  std::int64_t size_ = 0;
  std::size_t readAhead_ = kDefaultReadAhead;
  /// Only grows, and is never cleared: every byte of it that is seen was read from the file
  /// first, and clearing up to 64 KiB on each switch between a segment's head and a stretch of
  /// scan data cost more than the reads.
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t held_ = 0;  ///< bytes of buffer_ read from the file, from windowOffset_
  std::int64_t windowOffset_ = 0;
  bool readFailed_ = false;
};

}  // namespace clarvo
