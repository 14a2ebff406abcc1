/*
 * Reads and writes the box headers of ISO base media data. Both the in-memory walk and the file
 * walk get their headers from bmffBoxHeaderAt and step forward by the size it returns, which is
 * never smaller than the header, so a walk cannot stall. To write a box, open it, append its
 * payload, then close it with the position that opening returned.
 */
#include "bmff_box.hpp"

#include <algorithm>
#include <limits>

namespace clarvo {

std::optional<BmffBox> bmffBoxHeaderAt(ByteSpan head, std::int64_t pos, std::int64_t end) {
  if (pos < 0 || pos > end || kBmffBoxHeader > end - pos || std::ssize(head) < kBmffBoxHeader)
    return std::nullopt;
  BmffCursor c(head, 0, head.size());
  BmffBox box;
  box.offset = pos;
  const std::uint64_t size32 = c.u32();
  box.type = c.fourcc();
  box.headerSize = kBmffBoxHeader;
  std::uint64_t size = size32;
  if (size32 == 1) {
    // A 32-bit size of 1 means the real size follows the type, so 16 bytes must remain.
    if (kBmffBoxHeader + kBmffLargeSizeField > end - pos) return std::nullopt;
    size = c.read(kBmffLargeSizeField);
    if (!c.ok()) return std::nullopt;
    box.headerSize += kBmffLargeSizeField;
    box.largeSize = true;
  } else if (size32 == 0) {
    size = static_cast<std::uint64_t>(end - pos);
    box.toEnd = true;
  }
  if (box.type == "uuid") box.headerSize += kBmffUuidField;
  // Compared while unsigned, because a 64-bit size with its top bit set would turn negative if
  // converted first. With `pos` 40 and `end` 100, a size of 60 passes and 61 is refused.
  if (size > static_cast<std::uint64_t>(end - pos) || size < static_cast<std::uint64_t>(box.headerSize))
    return std::nullopt;
  box.size = static_cast<std::int64_t>(size);
  return box;
}

std::optional<BmffBox> readBmffBoxHeader(ByteSpan bytes, std::size_t pos) {
  if (pos > bytes.size()) return std::nullopt;
  const ByteSpan head = bytes.subspan(pos, std::min(kBmffMaxBoxHeader, bytes.size() - pos));
  return bmffBoxHeaderAt(head, static_cast<std::int64_t>(pos), std::ssize(bytes));
}

std::optional<std::vector<BmffBox>> bmffChildren(ByteSpan bytes, std::int64_t begin, std::int64_t end) {
  std::vector<BmffBox> boxes;
  // Cutting the view at `end` makes a size-0 child stop with its container, while offsets still
  // count from the start of `bytes`.
  const ByteSpan container = bytes.first(static_cast<std::size_t>(end));
  for (std::int64_t pos = begin; pos < end;) {
    auto box = readBmffBoxHeader(container, static_cast<std::size_t>(pos));
    if (!box) return std::nullopt;
    pos += box->size;
    boxes.push_back(std::move(*box));
  }
  return boxes;
}

// A payload under four bytes leaves the cursor failed and the unread fields 0, so check ok()
// before relying on them.
BmffCursor bmffFullBoxCursor(ByteSpan bytes, const BmffBox& box, int& version, std::uint32_t& flags) {
  BmffCursor c(bytes, static_cast<std::size_t>(box.offset + box.headerSize),
               static_cast<std::size_t>(box.offset + box.size));
  version = c.u8();
  flags = static_cast<std::uint32_t>(c.read(3));
  return c;
}

std::optional<std::vector<BmffBox>> walkBmffTopLevel(ByteSource& source, std::size_t maxBoxes) {
  std::vector<BmffBox> boxes;
  const std::int64_t n = source.size();
  for (std::int64_t pos = 0; pos < n;) {
    if (boxes.size() >= maxBoxes) return std::nullopt;
    const auto head = source.viewUpTo(pos, kBmffMaxBoxHeader);
    if (!head) return std::nullopt;
    auto box = bmffBoxHeaderAt(*head, pos, n);
    if (!box) return std::nullopt;
    pos += box->size;
    boxes.push_back(std::move(*box));
  }
  return boxes;
}

// Memory for `count` bytes is reserved before any read, so bound it first. After a failure `out`
// may hold a partial copy.
bool readBmffBytes(ByteSource& source, std::int64_t offset, std::int64_t count, Bytes& out) {
  out.clear();
  out.reserve(static_cast<std::size_t>(count));
  for (std::int64_t done = 0; done < count;) {
    const auto step = static_cast<std::size_t>(std::min<std::int64_t>(count - done, ByteSource::kMaxView));
    const auto part = source.view(offset + done, step);
    if (!part) return false;
    out.insert(out.end(), part->begin(), part->end());
    done += static_cast<std::int64_t>(step);
  }
  return true;
}

void putBmffBE(Bytes& out, std::uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void setBmffBE(Bytes& out, std::size_t at, std::uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i)
    out[at + static_cast<std::size_t>(bytes - 1 - i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

void putBmffBytes(Bytes& out, ByteSpan bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// Returns an index, which stays valid when `out` reallocates.
std::size_t openBmffBox(Bytes& out, std::string_view type) {
  const std::size_t at = out.size();
  putBmffBE(out, 0, 4);
  out.insert(out.end(), type.begin(), type.end());
  return at;
}

// Everything appended since the opening counts: opened at 100 with `out` now 120 long gives 20.
// Close inner boxes before adding their siblings.
bool closeBmffBox(Bytes& out, std::size_t at) {
  const std::size_t size = out.size() - at;
  if (size > std::numeric_limits<std::uint32_t>::max()) return false;
  setBmffBE(out, at, size, 4);
  return true;
}

}  // namespace clarvo
