/*
 * Turns an EXIF block into a map from directory and tag name to text, with libexif parsing the
 * structure and a local UTF-8 checker guarding the text. A block cut from a container first goes
 * through withExifHead, which gives it the form readExifTags loads. readExifTags then walks the
 * libexif directories, building each key from directoryName and tagName and each value with
 * textOf. Both public UTF-8 functions step through their input with validSequenceLength, so they
 * agree on what is malformed.
 */
#include "exif_reader.hpp"

#include <libexif/exif-data.h>
#include <libexif/exif-entry.h>
#include <libexif/exif-tag.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace clarvo::detail {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Lets unique_ptr release the libexif data on every way out of readExifTags; the entries belong to
// it and must not be used afterwards.
struct ExifDataDeleter {
  void operator()(ExifData* data) const { exif_data_unref(data); }
};

// Null tells readExifTags to skip the directory.
const char* directoryName(ExifIfd ifd) {
  switch (ifd) {
    case EXIF_IFD_0:
      return "Image";
    case EXIF_IFD_1:
      return "Thumbnail";
    case EXIF_IFD_EXIF:
      return "EXIF";
    case EXIF_IFD_GPS:
      return "GPS";
    case EXIF_IFD_INTEROPERABILITY:
      return "Interoperability";
    default:
      return nullptr;
  }
}

// The directory is needed because tag numbers repeat: 0x0001 is a latitude reference under GPS but
// an index under Interoperability.
std::string tagName(ExifTag tag, ExifIfd ifd) {
  if (const char* name = exif_tag_get_name_in_ifd(tag, ifd)) return name;
  std::array<char, 16> unknown{};
  std::snprintf(unknown.data(), unknown.size(), "Tag 0x%04X", static_cast<unsigned>(tag));
  return unknown.data();
}

std::optional<std::string> textOf(const ExifEntry* entry) {
  const auto* data = reinterpret_cast<const char*>(entry->data);
  const std::size_t size = data ? entry->size : 0;
  // The search is bounded by the entry's size, since the data need not end in a zero byte. Without
  // one, the whole entry counts as text.
  const void* zero = size ? std::memchr(data, 0, size) : nullptr;
  const std::size_t used = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - data) : size;
  const std::string_view bytes(data ? data : "", used);
  if (entry->format == EXIF_FORMAT_ASCII) return toValidUtf8(bytes);
  // Writers that store a name as UNDEFINED or BYTE still mean text; numbers and blobs do not.
  if (!isValidUtf8(bytes)) return std::nullopt;
  return std::string(bytes);
}

/// Length of the well-formed UTF-8 sequence starting at `s[i]`, or 0.
std::size_t validSequenceLength(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return 1;
  std::size_t len = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  // Checked before the continuation bytes are read: E2 82 at the end of the text needs three
  // bytes, has two, and yields 0.
  if (len > s.size() - i) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if (k == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF)) return 0;
  }
  return len;
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t len = validSequenceLength(bytes, i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string toValidUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t len = validSequenceLength(bytes, i);
    if (len == 0) {
      out.append(kReplacementCharacter);
      // Moving one byte only keeps a good character after a broken one: C3 41 becomes U+FFFD
      // followed by "A".
      ++i;
    } else {
      out.append(bytes.substr(i, len));
      i += len;
    }
  }
  return out;
}

Bytes withExifHead(ByteSpan exifBlock) {
  static constexpr std::array<std::uint8_t, 6> kHead = {'E', 'x', 'i', 'f', 0, 0};
  Bytes payload;
  payload.reserve(kHead.size() + exifBlock.size());
  // The size test comes first so that std::equal never reads past a short block. A block that
  // already has the head is copied unchanged.
  if (exifBlock.size() < kHead.size() || !std::equal(kHead.begin(), kHead.end(), exifBlock.begin()))
    payload.assign(kHead.begin(), kHead.end());
  payload.insert(payload.end(), exifBlock.begin(), exifBlock.end());
  return payload;
}

ExifTags readExifTags(ByteSpan exifPayload) {
  ExifTags tags;
  if (exifPayload.empty()) return tags;
  std::unique_ptr<ExifData, ExifDataDeleter> data(exif_data_new());
  if (!data) return tags;
  // Left on, libexif "repairs" the block and reports tags the file does not have.
  exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  // Left on, libexif drops tags it has no name for, and a GPS directory holding only newer
  // tags would pass for one without a position.
  exif_data_unset_option(data.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
  exif_data_load_data(data.get(), exifPayload.data(), static_cast<unsigned int>(exifPayload.size()));

  for (int i = 0; i < EXIF_IFD_COUNT; ++i) {
    const auto ifd = static_cast<ExifIfd>(i);
    const char* directory = directoryName(ifd);
    const ExifContent* content = data->ifd[i];
    if (!directory || !content) continue;
    for (unsigned int e = 0; e < content->count; ++e) {
      ExifEntry* entry = content->entries[e];
      if (!entry) continue;
      // emplace keeps the first value when a directory repeats a tag. The text is a copy, so it
      // outlives the libexif data.
      tags.emplace(std::string(directory) + " " + tagName(entry->tag, ifd), textOf(entry));
    }
  }
  return tags;
}

}  // namespace clarvo::detail
