#pragma once
/// What a PNG text chunk (tEXt, zTXt, iTXt) says: its keyword and its text, inflated within bounds;
/// and the metadata editors hide in such text: XMP under "XML:com.adobe.xmp", and EXIF, IPTC or
/// XMP as a "Raw profile type ..." of hex digits (ImageMagick, digiKam).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "byte_source.hpp"

namespace clarvo {

struct PngText {
  std::string keyword;              ///< as the chunk has it (Latin-1 or UTF-8, unconverted)
  std::optional<std::string> text;  ///< absent when compressed and it cannot be inflated in bounds
};

/// The keyword and text of a chunk of `type` whose data (possibly only its start) is `data`;
/// absent for another type or a keyword without its end.
std::optional<PngText> parsePngText(std::string_view type, ByteSpan data);

/// What kind of metadata a keyword names.
enum class PngTextMetadata {
  none,  ///< plain text (or a colour profile, which is no metadata)
  exif,  ///< "Raw profile type exif" or "... APP1"
  iptc,  ///< "Raw profile type iptc" or "... 8bim"
  xmp,   ///< "Raw profile type xmp", or the XMP keyword of iTXt
};
PngTextMetadata pngTextMetadataOf(std::string_view keyword);

/// True for the keywords whose value is a raw profile in hex digits.
bool isRawProfileKeyword(std::string_view keyword);

/// The largest raw profile decoded: an EXIF block is below 64 KiB, and 1 MiB holds any IPTC or XMP
/// an editor writes.
inline constexpr std::size_t kMaxRawProfileBytes = 1 << 20;

/// The bytes of a raw profile's text: a line with its name, a line with its length in decimal,
/// then hex digits (any white space between). Absent when malformed; at most kMaxRawProfileBytes
/// (and never more than the length it states).
std::optional<Bytes> decodeRawProfile(std::string_view text);

}  // namespace clarvo
