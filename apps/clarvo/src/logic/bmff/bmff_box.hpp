#pragma once
/// The box layer of ISO base media files (HEIF images, MP4 and QuickTime movies): box headers,
/// a big-endian cursor over a box's payload, the children filling a container, and the writing of
/// boxes. Walkers of each file kind build on it; it knows no box type beyond the header's own.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "byte_source.hpp"

namespace clarvo {

inline constexpr std::int64_t kBmffBoxHeader = 8;       ///< size and type
inline constexpr std::int64_t kBmffLargeSizeField = 8;  ///< the 64-bit size after the type
inline constexpr std::int64_t kBmffUuidField = 16;      ///< a `uuid` box's own type
inline constexpr std::int64_t kBmffFullBoxField = 4;    ///< version and flags
/// Enough for any box header, the 64-bit size and a uuid included.
inline constexpr std::size_t kBmffMaxBoxHeader = 32;

/// A box as its header describes it; `offset` counts from the start of the buffer or file walked.
struct BmffBox {
  std::string type;  ///< the four type bytes as characters, unvalidated
  std::int64_t offset = 0;
  std::int64_t headerSize = 0;  ///< 8, 16 with a 64-bit size, +16 for a `uuid` box
  std::int64_t size = 0;        ///< the whole box, header included
  bool toEnd = false;           ///< the size field was 0: the box runs to the end of what holds it
  bool largeSize = false;       ///< the size was written in the 64-bit field

  friend bool operator==(const BmffBox&, const BmffBox&) = default;
};

/// Big-endian reads over [pos, end) of `bytes` that fail, once and for good, when the data ends.
class BmffCursor {
 public:
  BmffCursor(ByteSpan bytes, std::size_t pos, std::size_t end) : bytes_(bytes.first(end)), pos_(pos) {
    ok_ = pos <= end;
  }
  std::uint64_t read(std::size_t count) {
    if (!ok_ || count > bytes_.size() - pos_) {
      ok_ = false;
      return 0;
    }
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < count; ++i) v = (v << 8) | bytes_[pos_ + i];
    pos_ += count;
    return v;
  }
  std::uint8_t u8() { return static_cast<std::uint8_t>(read(1)); }
  std::uint16_t u16() { return static_cast<std::uint16_t>(read(2)); }
  std::uint32_t u32() { return static_cast<std::uint32_t>(read(4)); }
  std::string fourcc() {
    std::string s;
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(u8()));
    return s;
  }
  /// A zero-terminated string; one that runs to the end of the box is taken as it is.
  std::string text() {
    std::string s;
    while (ok_ && pos_ < bytes_.size() && bytes_[pos_] != 0) s.push_back(static_cast<char>(bytes_[pos_++]));
    if (pos_ < bytes_.size()) ++pos_;
    return s;
  }
  bool ok() const { return ok_; }
  std::size_t pos() const { return pos_; }
  bool atEnd() const { return pos_ == bytes_.size(); }

 private:
  ByteSpan bytes_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

/// The header of the box whose first bytes are `head`, at `pos` of a container ending at `end`.
std::optional<BmffBox> bmffBoxHeaderAt(ByteSpan head, std::int64_t pos, std::int64_t end);

/// Reads one box header at `pos` of `bytes`, which hold a container ending at `bytes.size()`.
std::optional<BmffBox> readBmffBoxHeader(ByteSpan bytes, std::size_t pos);

/// The boxes filling [begin, end) of `bytes` exactly; absent when they do not.
std::optional<std::vector<BmffBox>> bmffChildren(ByteSpan bytes, std::int64_t begin, std::int64_t end);

/// A full box's payload cursor (after version and flags), which are stored in `version` and `flags`.
BmffCursor bmffFullBoxCursor(ByteSpan bytes, const BmffBox& box, int& version, std::uint32_t& flags);

/// The top-level boxes of the file behind `source`, read header by header, so that no payload (a
/// movie's `mdat` above all) is ever read; a size-0 box runs to the end. Absent when a header is
/// malformed, a box runs past the end, more than `maxBoxes` are found, or a read fails (then
/// source.readFailed() says so).
std::optional<std::vector<BmffBox>> walkBmffTopLevel(ByteSource& source, std::size_t maxBoxes);

/// Reads `count` bytes at `offset` of the source into `out`, a view at a time.
bool readBmffBytes(ByteSource& source, std::int64_t offset, std::int64_t count, Bytes& out);

// Writing boxes.
void putBmffBE(Bytes& out, std::uint64_t v, int bytes);
void setBmffBE(Bytes& out, std::size_t at, std::uint64_t v, int bytes);
void putBmffBytes(Bytes& out, ByteSpan bytes);
/// Starts a box whose size is filled in by closeBmffBox.
std::size_t openBmffBox(Bytes& out, std::string_view type);
/// Writes the size of the box opened at `at`; false when it does not fit 32 bits.
bool closeBmffBox(Bytes& out, std::size_t at);

}  // namespace clarvo
