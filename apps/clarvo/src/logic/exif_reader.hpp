#pragma once
/// A small view of an EXIF block: every tag under "<directory> <tag name>" with a printable text.
/// Internal to the engine.

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "jpeg.hpp"  // ByteSpan

namespace clarvo::detail {

/// Keys such as "Image Make", "EXIF DateTimeOriginal", "GPS GPSVersionID"; directories are
/// Image, Thumbnail, EXIF, GPS and Interoperability.
using ExifTags = std::map<std::string, std::string, std::less<>>;

/// Reads an EXIF block given as an APP1 payload ("Exif", two zero bytes, then TIFF data).
/// Empty for data without a readable block; never throws on bad data, never prints.
ExifTags readExifTags(ByteSpan exifPayload);

/// The bytes as UTF-8, each malformed sequence replaced by U+FFFD, so that texts taken from a
/// file are always safe to show and to store.
std::string toValidUtf8(std::string_view bytes);

}  // namespace clarvo::detail
