#pragma once
// Hand-made JPEG, PNG, WebP and EXIF bytes for the engine's tests.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jpeg.hpp"

namespace clarvo::testing {

inline Bytes bytesOf(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

inline void append(Bytes& out, const Bytes& more) {
  out.insert(out.end(), more.begin(), more.end());
}

/// A JPEG put together segment by segment, starting with SOI.
class JpegBuilder {
 public:
  JpegBuilder() : bytes_{0xFF, 0xD8} {}

  /// A segment with a length field around `payload`.
  JpegBuilder& segment(int marker, const Bytes& payload) {
    const std::size_t len = payload.size() + 2;
    append(bytes_, {0xFF, static_cast<std::uint8_t>(marker), static_cast<std::uint8_t>(len >> 8),
                    static_cast<std::uint8_t>(len & 0xFF)});
    append(bytes_, payload);
    return *this;
  }
  JpegBuilder& segment(int marker, std::string_view payload) { return segment(marker, bytesOf(payload)); }
  /// A segment whose payload is `text` padded with zero bytes to `size` bytes.
  JpegBuilder& padded(int marker, std::string_view text, std::size_t size) {
    Bytes payload = bytesOf(text);
    payload.resize(size, 0x00);
    return segment(marker, payload);
  }
  JpegBuilder& markerOnly(int marker) {
    append(bytes_, {0xFF, static_cast<std::uint8_t>(marker)});
    return *this;
  }
  JpegBuilder& raw(const Bytes& more) {
    append(bytes_, more);
    return *this;
  }
  /// A baseline frame header for a picture of the given size, one component.
  JpegBuilder& frame(int width, int height, int marker = 0xC0) {
    return segment(marker, Bytes{0x08, static_cast<std::uint8_t>(height >> 8),
                                 static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(width >> 8),
                                 static_cast<std::uint8_t>(width), 0x01, 0x01, 0x11, 0x00});
  }
  /// An SOS header followed by `scanBytes` of entropy-coded stand-in data and an EOI.
  JpegBuilder& scan(std::size_t scanBytes = 16) {
    segment(0xDA, Bytes{0x01, 0x01, 0x00, 0x00, 0x3F, 0x00});
    for (std::size_t i = 0; i < scanBytes; ++i) bytes_.push_back(static_cast<std::uint8_t>(0x11 + i % 0x60));
    return markerOnly(0xD9);
  }
  Bytes build() const { return bytes_; }

 private:
  static void append(Bytes& out, std::initializer_list<std::uint8_t> more) { out.insert(out.end(), more); }
  static void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }
  Bytes bytes_;
};

/// A PNG put together chunk by chunk after the signature; CRCs are stand-ins (nothing checks them).
class PngBuilder {
 public:
  PngBuilder() : bytes_{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A} {}

  PngBuilder& chunk(std::string_view type, const Bytes& data) {
    putBigEndian32(static_cast<std::uint32_t>(data.size()));
    bytes_.insert(bytes_.end(), type.begin(), type.end());
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    putBigEndian32(0xC0FFEE00u + static_cast<std::uint32_t>(bytes_.size()));
    return *this;
  }
  PngBuilder& chunk(std::string_view type, std::string_view data) { return chunk(type, bytesOf(data)); }
  PngBuilder& ihdr(std::uint32_t width, std::uint32_t height) {
    Bytes data;
    for (const std::uint32_t v : {width, height}) {
      for (int shift = 24; shift >= 0; shift -= 8) data.push_back(static_cast<std::uint8_t>(v >> shift));
    }
    append(data, {0x08, 0x02, 0x00, 0x00, 0x00});
    return chunk("IHDR", data);
  }
  PngBuilder& iend() { return chunk("IEND", Bytes{}); }
  PngBuilder& raw(const Bytes& more) {
    append(bytes_, more);
    return *this;
  }
  Bytes build() const { return bytes_; }

 private:
  void putBigEndian32(std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes_.push_back(static_cast<std::uint8_t>(v >> shift));
  }
  Bytes bytes_;
};

/// A WebP put together chunk by chunk; build() writes the RIFF header with the size of what it holds
/// (or `riffSize` when given, to make a damaged one).
class WebpBuilder {
 public:
  /// A chunk with its size field, its data and a padding byte when the data is odd.
  WebpBuilder& chunk(std::string_view type, const Bytes& data) {
    return chunkSized(type, static_cast<std::uint32_t>(data.size()), data, data.size() % 2 == 1);
  }
  WebpBuilder& chunk(std::string_view type, std::string_view data) { return chunk(type, bytesOf(data)); }
  /// A chunk whose size field says `size` whatever its data, with or without the padding byte.
  WebpBuilder& chunkSized(std::string_view type, std::uint32_t size, const Bytes& data, bool pad) {
    body_.insert(body_.end(), type.begin(), type.end());
    putLittleEndian(body_, size, 4);
    append(body_, data);
    if (pad) body_.push_back(0x00);
    return *this;
  }
  /// VP8X with `flags` and a canvas of `width` x `height`.
  WebpBuilder& vp8x(std::uint8_t flags, std::uint32_t width, std::uint32_t height) {
    Bytes data{flags, 0, 0, 0};
    putLittleEndian(data, width - 1, 3);
    putLittleEndian(data, height - 1, 3);
    return chunk("VP8X", data);
  }
  /// A VP8 key frame header of `width` x `height`, then some stand-in frame bytes.
  WebpBuilder& vp8(std::uint16_t width, std::uint16_t height, std::size_t extra = 20) {
    Bytes data{0x50, 0x02, 0x00, 0x9D, 0x01, 0x2A};
    putLittleEndian(data, width, 2);
    putLittleEndian(data, height, 2);
    for (std::size_t i = 0; i < extra; ++i) data.push_back(static_cast<std::uint8_t>(i * 37 + 11));
    return chunk("VP8 ", data);
  }
  /// A VP8L header of `width` x `height`, then some stand-in bitstream bytes.
  WebpBuilder& vp8l(std::uint32_t width, std::uint32_t height, std::size_t extra = 15) {
    Bytes data{0x2F};
    putLittleEndian(data, (width - 1) | (height - 1) << 14, 4);
    for (std::size_t i = 0; i < extra; ++i) data.push_back(static_cast<std::uint8_t>(i * 53 + 7));
    return chunk("VP8L", data);
  }
  WebpBuilder& riffSize(std::uint32_t size) {
    riffSize_ = size;
    return *this;
  }
  Bytes build() const {
    Bytes out = bytesOf("RIFF");
    putLittleEndian(out, riffSize_ ? *riffSize_ : static_cast<std::uint32_t>(body_.size() + 4), 4);
    append(out, bytesOf("WEBP"));
    append(out, body_);
    return out;
  }

 private:
  static void putLittleEndian(Bytes& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  Bytes body_;
  std::optional<std::uint32_t> riffSize_;
};

/// One TIFF directory entry; `value` holds the value bytes (little-endian).
struct TiffEntry {
  std::uint16_t tag;
  std::uint16_t type;
  std::uint32_t count;
  Bytes value;
};

inline constexpr std::uint16_t kTiffByte = 1, kTiffAscii = 2, kTiffLong = 4, kTiffRational = 5;

inline TiffEntry asciiEntry(std::uint16_t tag, std::string_view text) {
  Bytes value = bytesOf(text);
  value.push_back(0x00);
  return {tag, kTiffAscii, static_cast<std::uint32_t>(value.size()), value};
}

/// An APP1 EXIF payload ("Exif", two zero bytes, little-endian TIFF) with the primary directory
/// and optional Exif and GPS sub-directories.
inline Bytes exifPayload(std::vector<TiffEntry> image, const std::vector<TiffEntry>& exif = {},
                         const std::vector<TiffEntry>& gps = {}) {
  constexpr std::uint16_t kExifPointer = 0x8769, kGpsPointer = 0x8825;
  auto dataSize = [](const std::vector<TiffEntry>& d) {
    std::size_t n = 0;
    for (const auto& e : d) n += e.value.size() > 4 ? (e.value.size() + 1) / 2 * 2 : 0;
    return n;
  };
  auto dirSize = [&](const std::vector<TiffEntry>& d) { return 2 + 12 * d.size() + 4 + dataSize(d); };
  if (!exif.empty()) image.push_back({kExifPointer, kTiffLong, 1, Bytes(4)});
  if (!gps.empty()) image.push_back({kGpsPointer, kTiffLong, 1, Bytes(4)});
  const std::uint32_t imageAt = 8;
  const auto exifAt = static_cast<std::uint32_t>(imageAt + dirSize(image));
  const auto gpsAt = static_cast<std::uint32_t>(exifAt + (exif.empty() ? 0 : dirSize(exif)));
  auto le32 = [](std::uint32_t v) {
    return Bytes{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                 static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
  };
  for (auto& e : image) {
    if (e.tag == kExifPointer) e.value = le32(exifAt);
    if (e.tag == kGpsPointer) e.value = le32(gpsAt);
  }

  Bytes tiff = {'I', 'I', 0x2A, 0x00, 0x08, 0x00, 0x00, 0x00};
  auto putDirectory = [&](const std::vector<TiffEntry>& d, std::uint32_t at) {
    auto put16 = [&](std::uint16_t v) {
      append(tiff, {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
    };
    std::uint32_t dataAt = at + 2 + 12 * static_cast<std::uint32_t>(d.size()) + 4;
    Bytes data;
    put16(static_cast<std::uint16_t>(d.size()));
    for (const auto& e : d) {
      put16(e.tag);
      put16(e.type);
      append(tiff, le32(e.count));
      if (e.value.size() <= 4) {
        Bytes inline4 = e.value;
        inline4.resize(4, 0x00);
        append(tiff, inline4);
      } else {
        append(tiff, le32(dataAt + static_cast<std::uint32_t>(data.size())));
        append(data, e.value);
        if (data.size() % 2) data.push_back(0x00);
      }
    }
    append(tiff, le32(0));  // no next directory
    append(tiff, data);
  };
  putDirectory(image, imageAt);
  if (!exif.empty()) putDirectory(exif, exifAt);
  if (!gps.empty()) putDirectory(gps, gpsAt);

  Bytes payload = {'E', 'x', 'i', 'f', 0x00, 0x00};
  append(payload, tiff);
  return payload;
}

inline TiffEntry gpsVersion() {
  return {0x0000, kTiffByte, 4, Bytes{2, 3, 0, 0}};
}
inline TiffEntry gpsLatitude() {
  Bytes v;
  for (std::uint32_t x : {48u, 1u, 8u, 1u, 30u, 1u}) {
    for (int s = 0; s < 32; s += 8) v.push_back(static_cast<std::uint8_t>(x >> s));
  }
  return {0x0002, kTiffRational, 3, v};
}

inline const std::string kXmpHead = "http://ns.adobe.com/xap/1.0/";

/// An SOS header's payload for one component.
inline Bytes sosPayload() {
  return Bytes{0x01, 0x01, 0x00, 0x00, 0x3F, 0x00};
}

/// Entropy-coded stand-in data as encoders write it: stuffed 0xFF bytes (FF 00), a restart marker
/// and fill bytes before it, so that only real markers look like markers.
inline Bytes entropyBytes(std::size_t count) {
  Bytes data;
  for (std::size_t i = 0; data.size() < count; ++i) {
    if (i % 97 == 5) {
      append(data, {0xFF, 0x00});
    } else if (i % 211 == 7) {
      append(data, {0xFF, 0xFF, static_cast<std::uint8_t>(0xD0 + i % 8)});
    } else {
      data.push_back(static_cast<std::uint8_t>(0x11 + i % 0x60));
    }
  }
  return data;
}

/// An APP2 multi-picture payload ("MPF", zero byte, little-endian TIFF) whose index lists images
/// as (size, offset from the TIFF header) pairs; the first is the image it sits in (offset 0).
inline Bytes multiPicturePayload(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& images) {
  auto le16 = [](Bytes& out, std::uint16_t v) {
    append(out, {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
  };
  auto le32 = [&](Bytes& out, std::uint32_t v) {
    le16(out, static_cast<std::uint16_t>(v));
    le16(out, static_cast<std::uint16_t>(v >> 16));
  };
  Bytes p = {'M', 'P', 'F', 0x00, 'I', 'I', 0x2A, 0x00, 0x08, 0x00, 0x00, 0x00};
  le16(p, 2);  // two entries: version, then the image list
  append(p, {0x00, 0xB0, 0x07, 0x00, 0x04, 0x00, 0x00, 0x00, '0', '1', '0', '0'});
  append(p, {0x02, 0xB0, 0x07, 0x00});
  le32(p, static_cast<std::uint32_t>(16 * images.size()));
  le32(p, 8 + 2 + 2 * 12 + 4);  // the list right after the directory
  le32(p, 0);                   // no next directory
  for (const auto& [size, offset] : images) {
    le32(p, offset == 0 ? 0x20030000u : 0u);
    le32(p, size);
    le32(p, offset);
    le32(p, 0);
  }
  return p;
}

/// A raw profile as ImageMagick writes it into PNG text: its name, its length, then hex digits in
/// lines of 72.
inline std::string rawProfileText(std::string_view name, const Bytes& data) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text = "\n" + std::string(name) + "\n";
  const std::string length = std::to_string(data.size());
  text += std::string(length.size() < 8 ? 8 - length.size() : 0, ' ') + length;
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (i % 36 == 0) text += '\n';
    text += kHex[data[i] >> 4];
    text += kHex[data[i] & 15];
  }
  return text + "\n";
}

/// A zlib stream holding `data` in stored blocks (no compression), as zTXt and iTXt may carry it.
inline Bytes storedZlib(std::string_view data) {
  Bytes out{0x78, 0x01};
  std::size_t at = 0;
  do {
    const std::size_t n = std::min<std::size_t>(data.size() - at, 65535);
    const bool last = at + n == data.size();
    out.push_back(last ? 1 : 0);
    append(out, {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                 static_cast<std::uint8_t>(~n), static_cast<std::uint8_t>(~n >> 8)});
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
               data.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
  } while (at < data.size());
  std::uint32_t a = 1, b = 0;
  for (const char c : data) {
    a = (a + static_cast<std::uint8_t>(c)) % 65521;
    b = (b + a) % 65521;
  }
  const std::uint32_t adler = b << 16 | a;
  append(out, {static_cast<std::uint8_t>(adler >> 24), static_cast<std::uint8_t>(adler >> 16),
               static_cast<std::uint8_t>(adler >> 8), static_cast<std::uint8_t>(adler)});
  return out;
}

}  // namespace clarvo::testing
