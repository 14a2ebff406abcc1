#pragma once
/// A small view of an EXIF block: every tag under "<directory> <tag name>" with its text.
/// Internal to the engine.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "jpeg.hpp"  // ByteSpan

namespace clarvo::detail {

/// Keys such as "Image Make", "EXIF DateTimeOriginal", "GPS GPSVersionID"; directories are
/// Image, Thumbnail, EXIF, GPS and Interoperability. Tags the reader has no name for appear as
/// "<directory> Tag 0xNNNN". The value is the tag's text: an ASCII tag's bytes up to its first
/// zero byte (malformed UTF-8 replaced); any other type's bytes up to the first zero byte when
/// they are valid UTF-8, else absent, so a number or a blob never passes for a camera name.
using ExifTags = std::map<std::string, std::optional<std::string>, std::less<>>;

/// Reads an EXIF block given as an APP1 payload ("Exif", two zero bytes, then TIFF data).
/// Empty for data without a readable block; never throws on bad data, never prints.
ExifTags readExifTags(ByteSpan exifPayload);

/// An EXIF block as readExifTags takes it, from a container that stores the TIFF data alone (a PNG
/// eXIf chunk, a WebP EXIF chunk) or, as some writers do, with the APP1 head in front.
Bytes withExifHead(ByteSpan exifBlock);

/// The bytes as UTF-8, each malformed sequence replaced by U+FFFD, so that texts taken from a
/// file are always safe to show and to store.
std::string toValidUtf8(std::string_view bytes);

/// True when the bytes are well-formed UTF-8.
bool isValidUtf8(std::string_view bytes);

}  // namespace clarvo::detail
