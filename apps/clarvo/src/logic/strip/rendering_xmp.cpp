#include "rendering_xmp.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

namespace clarvo {
namespace {

constexpr std::string_view kXmpHead{"http://ns.adobe.com/xap/1.0/\0", 29};
// A segment's length field counts itself: 65,535 bytes at most.
constexpr std::size_t kMaxSegmentLength = 65535;

struct Namespace {
  std::string_view prefix;
  std::string_view uri;
};
// The namespaces of what only says how to draw the photo; a written packet declares those it uses.
constexpr std::array<Namespace, 6> kNamespaces = {{
    {"GCamera", "http://ns.google.com/photos/1.0/camera/"},
    {"Container", "http://ns.google.com/photos/1.0/container/"},
    {"Item", "http://ns.google.com/photos/1.0/container/item/"},
    {"hdrgm", "http://ns.adobe.com/hdr-gain-map/1.0/"},
    {"HDRGainMap", "http://ns.apple.com/HDRGainMap/1.0/"},
    {"apdi", "http://ns.apple.com/pixeldatainfo/1.0/"},
}};
// Properties that only say how to draw the photo: a motion photo's clip, an HDR gain map's
// parameters (one value, or one a colour channel), Apple's name for its auxiliary gain-map image.
constexpr std::array<std::string_view, 22> kProperties = {"GCamera:MotionPhoto",
                                                          "GCamera:MotionPhotoVersion",
                                                          "GCamera:MotionPhotoPresentationTimestampUs",
                                                          "GCamera:MicroVideo",
                                                          "GCamera:MicroVideoVersion",
                                                          "GCamera:MicroVideoOffset",
                                                          "GCamera:MicroVideoPresentationTimestampUs",
                                                          "hdrgm:Version",
                                                          "hdrgm:BaseRenditionIsHDR",
                                                          "hdrgm:GainMapMin",
                                                          "hdrgm:GainMapMax",
                                                          "hdrgm:Gamma",
                                                          "hdrgm:OffsetSDR",
                                                          "hdrgm:OffsetHDR",
                                                          "hdrgm:HDRCapacityMin",
                                                          "hdrgm:HDRCapacityMax",
                                                          "HDRGainMap:HDRGainMapVersion",
                                                          "HDRGainMap:HDRGainMapHeadroom",
                                                          "apdi:AuxiliaryImageType",
                                                          "apdi:NativeFormat",
                                                          "apdi:StoredFormat",
                                                          "apdi:PixelDataVersion"};
constexpr std::array<std::string_view, 4> kItemFields = {"Item:Mime", "Item:Semantic", "Item:Length",
                                                         "Item:Padding"};
constexpr std::string_view kItemTag = "<Container:Item";
// A directory lists the primary image, a gain map, a clip: a few items, never hundreds.
constexpr std::size_t kMaxItems = 16;
// Values are numbers, versions, MIME types, semantic names and URNs: short, and of a few
// characters only, so nothing else of the packet can ride along.
constexpr std::size_t kMaxValue = 48;
// A gain map's parameter has one value, or one for each of three colour channels.
constexpr std::size_t kMaxListValues = 3;

bool safeValue(std::string_view v) {
  return !v.empty() && v.size() <= kMaxValue && std::ranges::all_of(v, [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
           c == '/' || c == '+' || c == '-' || c == '_' || c == ':';
  });
}

bool nameEnds(char c) {
  return !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' ||
           c == '_');
}

std::string_view trimmed(std::string_view v) {
  while (!v.empty() && (v.front() == ' ' || v.front() == '\n' || v.front() == '\r' || v.front() == '\t'))
    v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\n' || v.back() == '\r' || v.back() == '\t'))
    v.remove_suffix(1);
  return v;
}

/// The values of an element's rdf:Seq (or rdf:Bag), between its start tag's end and its end tag.
std::optional<std::vector<std::string>> listValues(std::string_view body) {
  std::vector<std::string> values;
  constexpr std::string_view kLi = "<rdf:li>", kLiEnd = "</rdf:li>";
  for (std::size_t at = body.find(kLi); at != std::string_view::npos; at = body.find(kLi, at + 1)) {
    const std::size_t end = body.find(kLiEnd, at);
    if (end == std::string_view::npos || values.size() == kMaxListValues) return std::nullopt;
    const std::string_view v = trimmed(body.substr(at + kLi.size(), end - at - kLi.size()));
    if (!safeValue(v)) return std::nullopt;
    values.emplace_back(v);
  }
  if (values.empty()) return std::nullopt;
  return values;
}

/// A property's value, or its list of values.
struct Value {
  std::vector<std::string> values;
  bool list = false;
};

/// The value of `name` in `text`: as an attribute (name="v" or name='v'), an element
/// (<name>v</name>) or an element holding an rdf:Seq of values; absent when missing or not safe.
std::optional<Value> valueOf(std::string_view text, std::string_view name) {
  for (std::size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
    const std::size_t end = at + name.size();
    if (end >= text.size() || (at > 0 && !nameEnds(text[at - 1]) && text[at - 1] != '<')) continue;
    if (!nameEnds(text[end])) continue;
    if (at > 0 && text[at - 1] == '<') {
      // An element: its text up to the next tag, or the list it holds up to its end tag.
      const std::size_t open = text.find('>', end);
      if (open == std::string_view::npos) return std::nullopt;
      if (text[open - 1] == '/') continue;
      const std::size_t close = text.find('<', open + 1);
      if (close == std::string_view::npos) return std::nullopt;
      const std::string_view v = trimmed(text.substr(open + 1, close - open - 1));
      if (safeValue(v)) return Value{{std::string(v)}, false};
      if (!v.empty()) continue;
      const std::string endTag = "</" + std::string(name) + ">";
      const std::size_t last = text.find(endTag, open);
      if (last == std::string_view::npos) return std::nullopt;
      const std::string_view body = text.substr(open + 1, last - open - 1);
      if (!body.starts_with("<rdf:Seq>") && !trimmed(body).starts_with("<rdf:Seq>")) continue;
      if (auto list = listValues(body)) return Value{std::move(*list), true};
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
    if (safeValue(v)) return Value{{std::string(v)}, false};
  }
  return std::nullopt;
}

/// The fields of one directory item, as the written packet keeps them.
struct ItemFields {
  std::vector<std::pair<std::string_view, std::string>> fields;
};

/// The items of Container:Directory that a written packet keeps, in file order.
std::vector<ItemFields> directoryItems(std::string_view packet) {
  std::vector<ItemFields> items;
  for (std::size_t at = packet.find(kItemTag); at != std::string_view::npos && items.size() < kMaxItems;
       at = packet.find(kItemTag, at + 1)) {
    const std::size_t end = packet.find('>', at);
    if (end == std::string_view::npos) break;
    // The fields as attributes of the item, or as elements up to its end tag.
    std::size_t close = packet.find("</Container:Item>", end);
    const bool empty = end > 0 && packet[end - 1] == '/';
    const std::string_view tag =
        packet.substr(at, (empty || close == std::string_view::npos ? end : close) - at);
    ItemFields item;
    for (const std::string_view name : kItemFields) {
      if (const auto v = valueOf(tag, name); v && !v->list) item.fields.emplace_back(name, v->values.front());
    }
    if (!item.fields.empty()) items.push_back(std::move(item));
  }
  return items;
}

std::string_view prefixOf(std::string_view name) {
  return name.substr(0, name.find(':'));
}

}  // namespace

std::optional<std::string> renderingXmpPacket(std::string_view packet,
                                              std::span<const std::int64_t> lengths) {
  std::vector<std::string_view> used;
  const auto use = [&](std::string_view prefix) {
    if (std::ranges::find(used, prefix) == used.end()) used.push_back(prefix);
  };
  std::string attributes, elements;
  for (const std::string_view name : kProperties) {
    const auto v = valueOf(packet, name);
    if (!v) continue;
    use(prefixOf(name));
    if (!v->list) {
      attributes += " " + std::string(name) + "=\"" + v->values.front() + "\"";
      continue;
    }
    elements += "<" + std::string(name) + "><rdf:Seq>";
    for (const std::string& one : v->values) elements += "<rdf:li>" + one + "</rdf:li>";
    elements += "</rdf:Seq></" + std::string(name) + ">";
  }
  std::string items;
  std::size_t withLength = 0;
  for (ItemFields& item : directoryItems(packet)) {
    std::string fields;
    const bool hasLength =
        std::ranges::any_of(item.fields, [](const auto& f) { return f.first == "Item:Length"; });
    for (auto& [name, value] : item.fields) {
      // Where the strip changed an item's length, the new one; what lay between items is gone.
      if (name == "Item:Length" && withLength < lengths.size()) value = std::to_string(lengths[withLength]);
      if (name == "Item:Padding" && !lengths.empty()) value = "0";
      fields += " " + std::string(name) + "=\"" + value + "\"";
    }
    withLength += hasLength;
    items += "<rdf:li rdf:parseType=\"Resource\"><Container:Item" + fields + "/></rdf:li>";
  }
  if (!items.empty()) {
    use("Container");
    use("Item");
  }
  if (attributes.empty() && elements.empty() && items.empty()) return std::nullopt;
  std::string out =
      "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
      "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
      "<rdf:Description rdf:about=\"\"";
  for (const Namespace& ns : kNamespaces) {
    if (std::ranges::find(used, ns.prefix) != used.end())
      out += " xmlns:" + std::string(ns.prefix) + "=\"" + std::string(ns.uri) + "\"";
  }
  out += attributes;
  if (elements.empty() && items.empty()) {
    out += "/>";
  } else {
    out += ">" + elements;
    if (!items.empty()) out += "<Container:Directory><rdf:Seq>" + items + "</rdf:Seq></Container:Directory>";
    out += "</rdf:Description>";
  }
  out += "</rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
  return out;
}

std::vector<std::optional<std::int64_t>> renderingDirectoryLengths(std::string_view packet) {
  std::vector<std::optional<std::int64_t>> out;
  for (const ItemFields& item : directoryItems(packet)) {
    std::optional<std::int64_t> length;
    for (const auto& [name, value] : item.fields) {
      if (name != "Item:Length") continue;
      std::int64_t v = 0;
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
      length = ec == std::errc() && end == value.data() + value.size() && v >= 0 ? std::optional(v) : -1;
    }
    out.push_back(length);
  }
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

std::optional<Bytes> renderingXmpSegmentFor(std::string_view packet, std::span<const std::int64_t> lengths) {
  const auto kept = renderingXmpPacket(packet, lengths);
  // Bounded by its few properties and items, it always fits a segment; checked all the same.
  if (!kept || kXmpHead.size() + kept->size() + 2 > kMaxSegmentLength) return std::nullopt;
  return xmpSegment(*kept);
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
