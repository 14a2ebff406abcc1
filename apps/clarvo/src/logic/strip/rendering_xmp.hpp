#pragma once
/// The XMP that only declares how to draw a JPEG: a motion photo's GCamera:MotionPhoto* (or older
/// MicroVideo*) properties and its Container:Directory of items, an HDR gain map's hdrgm
/// parameters, and what names an auxiliary image Apple's gain map.
/// Without it a phone's clip no longer plays and the HDR rendering is lost, so the strip writes it
/// back as a packet of its own holding nothing else.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "byte_source.hpp"

namespace clarvo {

/// The packet holding only the rendering properties of `packet` (an XMP packet's text), declaring
/// only the namespaces it uses and without padding; absent when it has none. The same packet given
/// back gives itself: the strip is idempotent. With `lengths`, the directory's items that have an
/// Item:Length take them in order and their padding becomes 0: the thorough strip lays the items
/// one after the other, each cleaned to a new length.
std::optional<std::string> renderingXmpPacket(std::string_view packet,
                                              std::span<const std::int64_t> lengths = {});

/// The Item:Length of each directory item the written packet keeps, in order (absent for an item
/// without one, -1 for one that is no number).
std::vector<std::optional<std::int64_t>> renderingDirectoryLengths(std::string_view packet);

/// An APP1 segment, marker and length included, holding `packet` as standard XMP.
Bytes xmpSegment(std::string_view packet);

/// Whether an APP1 payload (after its length field) is standard XMP holding only rendering
/// properties, as the strip writes it.
bool isRenderingOnlyXmp(ByteSpan app1Payload);

/// The segment a strip writes back for an XMP APP1 segment whose packet is `packet`: absent when
/// the packet has no rendering properties. It may be longer than the segment it replaces (a
/// compact packet the strip rewrites more fully): the strip then writes a file that does not
/// shrink.
std::optional<Bytes> renderingXmpSegmentFor(std::string_view packet,
                                            std::span<const std::int64_t> lengths = {});

/// The packet of a standard XMP APP1 payload; absent for any other payload.
std::optional<std::string_view> xmpPacketOf(ByteSpan app1Payload);

}  // namespace clarvo
