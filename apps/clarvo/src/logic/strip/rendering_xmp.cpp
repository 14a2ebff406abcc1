#include "rendering_xmp.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace clarvo {
namespace {

constexpr std::string_view kXmpHead{"http://ns.adobe.com/xap/1.0/\0", 29};
// Properties that only say how to draw the photo.
constexpr std::array<std::string_view, 8> kProperties = {"GCamera:MotionPhoto",
                                                         "GCamera:MotionPhotoVersion",
                                                         "GCamera:MotionPhotoPresentationTimestampUs",
                                                         "GCamera:MicroVideo",
                                                         "GCamera:MicroVideoVersion",
                                                         "GCamera:MicroVideoOffset",
                                                         "GCamera:MicroVideoPresentationTimestampUs",
                                                         "hdrgm:Version"};
constexpr std::array<std::string_view, 4> kItemFields = {"Item:Mime", "Item:Semantic", "Item:Length",
                                                         "Item:Padding"};
constexpr std::string_view kItemTag = "<Container:Item";
// A directory lists the primary image, a gain map, a clip: a few items, never hundreds.
constexpr std::size_t kMaxItems = 16;
// Values are numbers, versions, MIME types and semantic names: short, and of a few characters only,
// so nothing else of the packet can ride along.
constexpr std::size_t kMaxValue = 40;

bool safeValue(std::string_view v) {
  return !v.empty() && v.size() <= kMaxValue && std::ranges::all_of(v, [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
           c == '/' || c == '+' || c == '-' || c == '_';
  });
}

bool nameEnds(char c) {
  return !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' ||
           c == '_');
}

/// The value of `name` in `text`: as an attribute (name="v" or name='v') or an element
/// (<name>v</name>); absent when missing or not a safe value.
std::optional<std::string> valueOf(std::string_view text, std::string_view name) {
  for (std::size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
    const std::size_t end = at + name.size();
    if (end >= text.size() || (at > 0 && !nameEnds(text[at - 1]) && text[at - 1] != '<')) continue;
    if (!nameEnds(text[end])) continue;
    if (at > 0 && text[at - 1] == '<') {
      // An element: its text up to the next tag.
      const std::size_t open = text.find('>', end);
      if (open == std::string_view::npos) return std::nullopt;
      const std::size_t close = text.find('<', open + 1);
      if (close == std::string_view::npos) return std::nullopt;
      const std::string_view v = text.substr(open + 1, close - open - 1);
      if (safeValue(v)) return std::string(v);
      continue;
    }
    std::size_t pos = end;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    if (pos >= text.size() || text[pos] != '=') continue;
    ++pos;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    if (pos >= text.size() || (text[pos] != '"' && text[pos] != '\'')) continue;
    const char quote = text[pos];
    const std::size_t close = text.find(quote, pos + 1);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view v = text.substr(pos + 1, close - pos - 1);
    if (safeValue(v)) return std::string(v);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> renderingXmpPacket(std::string_view packet) {
  std::string attributes;
  for (const std::string_view name : kProperties) {
    if (const auto v = valueOf(packet, name)) attributes += " " + std::string(name) + "=\"" + *v + "\"";
  }
  std::string items;
  std::size_t count = 0;
  for (std::size_t at = packet.find(kItemTag); at != std::string_view::npos && count < kMaxItems;
       at = packet.find(kItemTag, at + 1)) {
    const std::size_t end = packet.find('>', at);
    if (end == std::string_view::npos) break;
    // The fields as attributes of the item, or as elements up to its end tag.
    std::size_t close = packet.find("</Container:Item>", end);
    const bool empty = end > 0 && packet[end - 1] == '/';
    const std::string_view tag =
        packet.substr(at, (empty || close == std::string_view::npos ? end : close) - at);
    std::string fields;
    for (const std::string_view name : kItemFields) {
      if (const auto v = valueOf(tag, name)) fields += " " + std::string(name) + "=\"" + *v + "\"";
    }
    if (fields.empty()) continue;
    items += "<rdf:li rdf:parseType=\"Resource\"><Container:Item" + fields + "/></rdf:li>";
    ++count;
  }
  if (attributes.empty() && items.empty()) return std::nullopt;
  std::string out =
      "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
      "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
      "<rdf:Description rdf:about=\"\" xmlns:GCamera=\"http://ns.google.com/photos/1.0/camera/\""
      " xmlns:Container=\"http://ns.google.com/photos/1.0/container/\""
      " xmlns:Item=\"http://ns.google.com/photos/1.0/container/item/\""
      " xmlns:hdrgm=\"http://ns.adobe.com/hdr-gain-map/1.0/\"";
  out += attributes;
  if (items.empty()) {
    out += "/>";
  } else {
    out += "><Container:Directory><rdf:Seq>" + items + "</rdf:Seq></Container:Directory></rdf:Description>";
  }
  out += "</rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
  return out;
}

Bytes xmpSegment(std::string_view packet) {
  const std::size_t length = 2 + kXmpHead.size() + packet.size();
  Bytes out;
  out.reserve(2 + length);
  for (const std::uint8_t b : {std::uint8_t{0xFF}, std::uint8_t{0xE1}, static_cast<std::uint8_t>(length >> 8),
                               static_cast<std::uint8_t>(length)})
    out.push_back(b);
  for (const char c : kXmpHead) out.push_back(static_cast<std::uint8_t>(c));
  for (const char c : packet) out.push_back(static_cast<std::uint8_t>(c));
  return out;
}

std::optional<Bytes> renderingXmpSegmentFor(std::string_view packet, std::int64_t segmentLength) {
  const auto kept = renderingXmpPacket(packet);
  if (!kept) return std::nullopt;
  Bytes segment = xmpSegment(*kept);
  if (std::ssize(segment) > segmentLength) return std::nullopt;
  return segment;
}

std::optional<std::string_view> xmpPacketOf(ByteSpan payload) {
  const std::string_view text(reinterpret_cast<const char*>(payload.data()), payload.size());
  if (!text.starts_with(kXmpHead)) return std::nullopt;
  return text.substr(kXmpHead.size());
}

bool isRenderingOnlyXmp(ByteSpan payload) {
  const auto packet = xmpPacketOf(payload);
  if (!packet) return false;
  const auto again = renderingXmpPacket(*packet);
  return again && *again == *packet;
}

}  // namespace clarvo
