/*
 * Decompresses a zlib stream into a string, or gives nothing at all when a check fails.
 * inflateZlib checks the header and works out an output cap, Inflater runs block after block until
 * one is marked last, and the trailing checksum is compared at the end. The two Huffman-coded
 * block kinds share codes, which turns symbols into literals and copies of earlier output. All
 * deflate input passes through one Bits reader, whose position afterwards shows where the checksum
 * begins.
 */
#include "inflate.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace clarvo::detail {

namespace {

constexpr int kMaxCodeBits = 15;
constexpr int kLiteralCodes = 288;
constexpr int kDistanceCodes = 30;
constexpr int kEndOfBlock = 256;
// A few bytes of output whatever the input: the tiniest streams still inflate.
constexpr std::size_t kRatioAllowance = 256;

// Base and extra bits pair up by index: symbol 265 is index 8, so base 11 and one extra bit give a
// length of 11 or 12.
constexpr std::array<std::uint16_t, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                       15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                       67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block sends the code lengths of its code-length code.
constexpr std::array<std::uint8_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                           11, 4,  12, 3, 13, 2, 14, 1, 15};

/// Bits from the stream, least significant first, as deflate packs them.
class Bits {
 public:
  explicit Bits(ByteSpan in) : in_(in) {}

  // Bytes are loaded only while too few bits are held, so fewer than 8 remain afterwards: with 3
  // held, taking 13 loads two bytes and leaves 6. Taking 0 reads nothing and gives 0.
  std::optional<std::uint32_t> take(int n) {
    while (count_ < n) {
      if (pos_ >= in_.size()) return std::nullopt;
      buffer_ |= static_cast<std::uint32_t>(in_[pos_++]) << count_;
      count_ += 8;
    }
    const std::uint32_t value = buffer_ & ((1u << n) - 1);
    buffer_ >>= n;
    count_ -= n;
    return value;
  }
  /// Drops the rest of the current byte; fewer than 8 bits are ever held, so the next byte is whole.
  void align() {
    buffer_ = 0;
    count_ = 0;
  }
  std::size_t position() const { return pos_; }
  std::size_t remaining() const { return in_.size() - pos_; }
  std::uint8_t byteAt(std::size_t i) const { return in_[i]; }
  void skip(std::size_t n) { pos_ += n; }

 private:
  ByteSpan in_;
  std::size_t pos_ = 0;
  std::uint32_t buffer_ = 0;
  int count_ = 0;
};

/// A canonical Huffman code: how many codes each length has, and the symbols in code order.
struct Code {
  std::array<std::uint16_t, kMaxCodeBits + 1> count{};
  std::array<std::uint16_t, kLiteralCodes> symbol{};
};

/// False for lengths that ask for more codes than there are (an incomplete code is allowed; a
/// symbol outside it fails when met).
bool build(Code& code, const std::uint8_t* lengths, int n) {
  code.count.fill(0);
  for (int i = 0; i < n; ++i) ++code.count[lengths[i]];
  // left counts the free codes at each length. Lengths 1, 2, 2 give 1 and then 0, a complete code;
  // three codes of length 1 give 2 - 3 = -1 and fail.
  int left = 1;
  for (int len = 1; len <= kMaxCodeBits; ++len) {
    left = left * 2 - code.count[len];
    if (left < 0) return false;
  }
  std::array<std::uint16_t, kMaxCodeBits + 2> offset{};
  // Each length gets its own stretch of symbol, filled in rising symbol order, which is what
  // decode counts on.
  for (int len = 1; len <= kMaxCodeBits; ++len) offset[len + 1] = offset[len] + code.count[len];
  for (int i = 0; i < n; ++i)
    if (lengths[i] != 0) code.symbol[offset[lengths[i]]++] = static_cast<std::uint16_t>(i);
  return true;
}

std::optional<int> decode(Bits& bits, const Code& code) {
  int value = 0, first = 0, index = 0;
  // Codes arrive highest bit first, hence one bit at a time. Lengths 1, 2, 2 and bits 1, 0: at
  // first 1 - 0 is not below 1, so index becomes 1, first 2 and value 2; then 2 - 2 = 0 is below
  // 2, and symbol[1] is the answer.
  for (int len = 1; len <= kMaxCodeBits; ++len) {
    const auto bit = bits.take(1);
    if (!bit) return std::nullopt;
    value |= static_cast<int>(*bit);
    const int count = code.count[len];
    if (value - first < count) return code.symbol[index + value - first];
    index += count;
    first = (first + count) * 2;
    value *= 2;
  }
  return std::nullopt;
}

class Inflater {
 public:
  Inflater(ByteSpan deflate, std::size_t cap) : bits_(deflate), cap_(cap) {}

  std::optional<std::string> run() {
    // The low bit of the head marks the last block and the upper two give the kind: 5 is a last
    // block of kind 2. Kind 3 leaves ok false.
    for (bool last = false; !last;) {
      const auto head = bits_.take(3);
      if (!head) return std::nullopt;
      last = (*head & 1) != 0;
      bool ok = false;
      switch (*head >> 1) {
        case 0:
          ok = stored();
          break;
        case 1:
          ok = fixed();
          break;
        case 2:
          ok = dynamic();
          break;
        default:
          break;
      }
      if (!ok) return std::nullopt;
    }
    bits_.align();
    return std::move(out_);
  }
  Bits& bits() { return bits_; }

 private:
  bool emit(char c) {
    // A full output is a failure, not a cut: the caller never gets part of the text.
    if (out_.size() >= cap_) return false;
    out_ += c;
    return true;
  }

  bool stored() {
    bits_.align();
    if (bits_.remaining() < 4) return false;
    const std::size_t at = bits_.position();
    const unsigned len = bits_.byteAt(at) | (bits_.byteAt(at + 1) << 8);
    const unsigned check = bits_.byteAt(at + 2) | (bits_.byteAt(at + 3) << 8);
    // The length is sent twice, the second time with its bits flipped: 5 comes with 0xFFFA. The
    // mask drops the high bits that ~ sets in a wider unsigned.
    if (len != (~check & 0xFFFFu)) return false;
    bits_.skip(4);
    if (len > bits_.remaining()) return false;
    for (unsigned i = 0; i < len; ++i)
      if (!emit(static_cast<char>(bits_.byteAt(bits_.position() + i)))) return false;
    bits_.skip(len);
    return true;
  }

  bool fixed() {
    std::array<std::uint8_t, kLiteralCodes> lengths{};
    // These lengths fill the code exactly: 128 - 24 = 104 free after length 7, 208 - 152 = 56
    // after 8, 112 - 112 = 0 after 9, so build cannot fail here. Symbols 286 and 287 only complete
    // the code and are refused in codes.
    for (int i = 0; i < kLiteralCodes; ++i) lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    Code literals, distances;
    build(literals, lengths.data(), kLiteralCodes);
    lengths.fill(5);
    build(distances, lengths.data(), kDistanceCodes);
    return codes(literals, distances);
  }

  bool dynamic() {
    const auto nlen = bits_.take(5), ndist = bits_.take(5), ncode = bits_.take(4);
    if (!nlen || !ndist || !ncode) return false;
    const int literalsCount = static_cast<int>(*nlen) + 257;
    const int distancesCount = static_cast<int>(*ndist) + 1;
    if (literalsCount > 286 || distancesCount > kDistanceCodes) return false;
    std::array<std::uint8_t, 19> codeLengths{};
    for (int i = 0; i < static_cast<int>(*ncode) + 4; ++i) {
      const auto len = bits_.take(3);
      if (!len) return false;
      codeLengths[kCodeLengthOrder[i]] = static_cast<std::uint8_t>(*len);
    }
    Code lengthCode;
    if (!build(lengthCode, codeLengths.data(), 19)) return false;
    // Literal and distance lengths form one list, because a repeat may run from the first part
    // into the second.
    std::array<std::uint8_t, 286 + kDistanceCodes> lengths{};
    for (int i = 0; i < literalsCount + distancesCount;) {
      const auto symbol = decode(bits_, lengthCode);
      if (!symbol) return false;
      if (*symbol < 16) {
        lengths[i++] = static_cast<std::uint8_t>(*symbol);
        continue;
      }
      std::uint8_t value = 0;
      std::optional<std::uint32_t> extra;
      int repeat = 0;
      if (*symbol == 16) {
        if (i == 0) return false;  // nothing to repeat
        value = lengths[i - 1];
        extra = bits_.take(2);
        repeat = 3;
      } else if (*symbol == 17) {
        extra = bits_.take(3);
        repeat = 3;
      } else {
        extra = bits_.take(7);
        repeat = 11;
      }
      if (!extra) return false;
      repeat += static_cast<int>(*extra);
      if (repeat > literalsCount + distancesCount - i) return false;
      while (repeat-- > 0) lengths[i++] = value;
    }
    if (lengths[kEndOfBlock] == 0) return false;  // a block that cannot end
    Code literals, distances;
    if (!build(literals, lengths.data(), literalsCount)) return false;
    if (!build(distances, lengths.data() + literalsCount, distancesCount)) return false;
    return codes(literals, distances);
  }

  bool codes(const Code& literals, const Code& distances) {
    for (;;) {
      const auto symbol = decode(bits_, literals);
      if (!symbol) return false;
      if (*symbol < kEndOfBlock) {
        if (!emit(static_cast<char>(*symbol))) return false;
        continue;
      }
      if (*symbol == kEndOfBlock) return true;
      const int index = *symbol - 257;
      if (index >= static_cast<int>(kLengthBase.size())) return false;
      const auto lengthExtra = bits_.take(kLengthExtra[index]);
      const auto distanceSymbol = decode(bits_, distances);
      if (!lengthExtra || !distanceSymbol || *distanceSymbol >= kDistanceCodes) return false;
      const auto distanceExtra = bits_.take(kDistanceExtra[*distanceSymbol]);
      if (!distanceExtra) return false;
      const std::size_t length = kLengthBase[index] + *lengthExtra;
      const std::size_t distance = kDistanceBase[*distanceSymbol] + *distanceExtra;
      // A copy may not reach back before the first output byte. With one byte of output, distance
      // 1 and length 4 repeat it to make five.
      if (distance > out_.size()) return false;
      // Byte by byte: a copy may overlap what it writes (a run of one byte repeated).
      for (std::size_t i = 0; i < length; ++i)
        if (!emit(out_[out_.size() - distance])) return false;
    }
  }

  Bits bits_;
  std::size_t cap_;
  std::string out_;
};

// The sum starts at a = 1, so empty data gives 1; the single byte 97 gives a = 98, b = 98 and
// 0x00620062.
std::uint32_t adler32(const std::string& data) {
  constexpr std::uint32_t kModulus = 65521;
  std::uint32_t a = 1, b = 0;
  for (const char c : data) {
    a = (a + static_cast<unsigned char>(c)) % kModulus;
    b = (b + a) % kModulus;
  }
  return (b << 16) | a;
}

}  // namespace

std::optional<std::string> inflateZlib(ByteSpan stream, InflateLimits limits) {
  // Header: deflate (method 8) with a window of at most 32 KB, a check that makes it a multiple of
  // 31, and no preset dictionary.
  if (stream.size() < 2 + 4) return std::nullopt;
  // For example 0x78 0x9C: method 8, window code 7, and 0x789C = 30876 = 31 * 996.
  const unsigned method = stream[0], flags = stream[1];
  if ((method & 0x0F) != 8 || (method >> 4) > 7 || ((method << 8) | flags) % 31 != 0 || (flags & 0x20) != 0)
    return std::nullopt;
  // The bomb guard as an output cap: text does not expand a hundredfold.
  std::size_t cap = limits.maxOutput;
  // Dividing avoids an overflow in the product. With maxOutput 1000000 and maxRatio 100, a stream
  // of 50 bytes is capped at 50 * 100 + 256 = 5256; from 10000 bytes on maxOutput alone rules. A
  // maxRatio of 0 turns the guard off.
  if (limits.maxRatio != 0 && stream.size() < cap / limits.maxRatio)
    cap = std::min(cap, stream.size() * limits.maxRatio + kRatioAllowance);
  // Nothing in the header tells where the deflate data ends, so Inflater is also given the
  // checksum and stops before it.
  Inflater inflater(stream.subspan(2), cap);
  auto out = inflater.run();
  if (!out) return std::nullopt;
  Bits& bits = inflater.bits();
  if (bits.remaining() < 4) return std::nullopt;
  const std::size_t at = bits.position();
  // Unlike the lengths inside deflate, the checksum is stored highest byte first.
  const std::uint32_t check = (std::uint32_t(bits.byteAt(at)) << 24) |
                              (std::uint32_t(bits.byteAt(at + 1)) << 16) |
                              (std::uint32_t(bits.byteAt(at + 2)) << 8) | bits.byteAt(at + 3);
  if (check != adler32(*out)) return std::nullopt;
  return out;
}

}  // namespace clarvo::detail
