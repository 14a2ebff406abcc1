#pragma once
/// The XMP that only declares how to draw a JPEG: a motion photo's GCamera:MotionPhoto* (or older
/// MicroVideo*) properties and its Container:Directory of items, an HDR gain map's hdrgm:Version.
/// Without it a phone's clip no longer plays and the HDR rendering is lost, so the strip writes it
/// back as a packet of its own holding nothing else.

#include <optional>
#include <string>
#include <string_view>

#include "byte_source.hpp"

namespace clarvo {

/// The packet holding only the rendering properties of `packet` (an XMP packet's text); absent
/// when it has none. The same packet given back gives itself: the strip is idempotent.
std::optional<std::string> renderingXmpPacket(std::string_view packet);

/// An APP1 segment, marker and length included, holding `packet` as standard XMP.
Bytes xmpSegment(std::string_view packet);

/// Whether an APP1 payload (after its length field) is standard XMP holding only rendering
/// properties, as the strip writes it.
bool isRenderingOnlyXmp(ByteSpan app1Payload);

/// The segment a strip writes back for an XMP APP1 segment of `segmentLength` bytes (marker and
/// length included) whose packet is `packet`: absent when the packet has no rendering properties, or
/// when their packet would be longer than the segment itself (a strip never makes a file grow; the
/// XMP then goes whole, as it did before such declarations were kept).
std::optional<Bytes> renderingXmpSegmentFor(std::string_view packet, std::int64_t segmentLength);

/// The packet of a standard XMP APP1 payload; absent for any other payload.
std::optional<std::string_view> xmpPacketOf(ByteSpan app1Payload);

}  // namespace clarvo
