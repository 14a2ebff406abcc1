#pragma once
/// What the items of a HEIF file are: metadata the strip removes, XMP that belongs to a picture,
/// what the analysis reads and what the strip leaves.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "heif.hpp"

namespace clarvo {

/// What the items of a file are, for the strip and the analysis.
bool isHeifExifItem(const HeifItem& item);
bool isHeifXmpItem(const HeifItem& item);

/// XMP that only tells how to render a picture (an HDR gain map's parameters, a depth map's
/// encoding): every namespace it declares is one of those, RDF's or the XMP packet's.
bool isRenderingOnlyXmp(std::string_view xmp);

/// The items the default strip removes: every Exif item, and XMP items unless they are
/// rendering-only XMP of an auxiliary picture (neither the primary nor one of its thumbnails), or
/// XMP that declares how the photo plays (a motion photo's clip), which is written over in place.
struct HeifRewrittenXmp {
  std::uint32_t id = 0;
  HeifRange range;  ///< the item's one extent, in an mdat or in idat
  Bytes bytes;      ///< what the strip writes there: the declaration alone, padded to the length
};
struct HeifMetadataItems {
  std::vector<std::uint32_t> removed;
  std::vector<std::uint32_t> keptRenderingXmp;  ///< XMP items kept as part of the picture
  std::vector<HeifRewrittenXmp> rewritten;      ///< kept, holding only their declaration
};
HeifMetadataItems heifMetadataItems(const HeifFile& file, ByteSource& source);

/// The bytes an XMP item holding `xmp` is written over with: the packet of its rendering
/// properties alone (a motion photo's GCamera and Container:Directory entries), padded with
/// whitespace inside the packet to the item's length, so that no offset of the file moves. Absent
/// when it declares nothing, or its declaration would not fit.
std::optional<Bytes> heifDeclarationInPlace(ByteSpan xmp);

/// The analysis's view of a walked file.
struct HeifSummary {
  bool hasExif = false;                       ///< an Exif item the strip removes
  bool hasXmp = false;                        ///< an XMP item the strip removes
  std::optional<std::uint32_t> primaryExif;   ///< the EXIF item of the primary picture
  std::optional<std::int64_t> width, height;  ///< the primary item's `ispe`
  std::int64_t metadataBytes = 0;             ///< the removed items' bytes
};
HeifSummary summarizeHeif(const HeifFile& file, ByteSource& source);

/// The TIFF block of an Exif item's bytes: after the 4-byte offset in front of it (and an
/// "Exif\0\0" some writers leave there); absent when the offset points outside.
std::optional<ByteSpan> heifExifTiff(ByteSpan item);

/// What the strip leaves in a HEIF file besides the pictures and their properties.
struct HeifLeftover {
  bool renderingXmp = false;  ///< kept XMP of an auxiliary picture; else a box or item of unknown use
  std::string name;           ///< the box type, or the item's type and content type
  std::int64_t offset = 0;    ///< in the file
  std::int64_t size = 0;
};

/// Boxes the walk does not know (at the top level and in meta), items neither picture nor
/// metadata (other `mime` content, `uri ` items), and the rendering XMP the strip keeps, in that order.
std::vector<HeifLeftover> heifLeftovers(const HeifFile& file, ByteSource& source);

}  // namespace clarvo
