// The XMP part of the photo inventory: a small XML reader that knows just enough RDF to list each
// property with its value. It reads the packet once, front to back, keeps an explicit stack of at
// most kMaxXmpDepth elements and no more than a shown value's worth of text per element, so a
// hostile packet costs time in proportion to its size and memory bounded by the stack.
#include <array>
#include <charconv>
#include <string_view>
#include <vector>

#include "inventory_detail.hpp"

namespace clarvo::detail {
namespace {

// Real packets nest about ten deep (a structure in a list in a property); deeper elements are
// skipped whole.
constexpr std::size_t kMaxXmpDepth = 48;
// Text kept per element: more than is shown, so that shortening can tell it was cut.
constexpr std::size_t kMaxHeldText = kMaxInventoryValueBytes + 16;
// A property path such as "Iptc4xmpCore:CreatorContactInfo/Iptc4xmpCore:CiAdrCity"; a longer one
// is cut, so that deep nesting of long names cannot grow memory with depth times length.
constexpr std::size_t kMaxPathBytes = 256;
constexpr std::string_view kListSeparator = ", ";

enum class Role { container, description, property, collection, item };

struct Frame {
  Role role = Role::container;
  std::string path;  ///< the property this element belongs to; empty at the top
  int owner = -1;    ///< stack index of that property's frame
  std::string text;  ///< text content (bounded)
  std::string list;  ///< list items joined (bounded)
};

struct Attribute {
  std::string_view name;
  std::string_view rawValue;  ///< entities not yet decoded
};

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isBlank(std::string_view s) {
  for (const char c : s) {
    if (!isSpace(c)) return false;
  }
  return true;
}

std::string_view trimmedView(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

void appendBounded(std::string& out, std::string_view more) {
  if (out.size() < kMaxHeldText) out.append(more.substr(0, kMaxHeldText - out.size()));
}

/// A character reference's code point ("#233", "#xE9"); absent when malformed.
std::optional<std::uint32_t> characterReference(std::string_view ref) {
  if (ref.size() < 2 || ref[0] != '#') return std::nullopt;
  const bool hex = ref[1] == 'x' || ref[1] == 'X';
  const std::string_view digits = ref.substr(hex ? 2 : 1);
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : digits) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) return std::nullopt;
    value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
  }
  return value;
}

/// Appends `raw` with its entities decoded, up to kMaxHeldText bytes in `out`.
void appendDecoded(std::string& out, std::string_view raw) {
  // An entity name longer than this is no entity of XML's.
  constexpr std::size_t kMaxEntity = 12;
  std::size_t i = 0;
  while (i < raw.size() && out.size() < kMaxHeldText) {
    const std::size_t amp = raw.find('&', i);
    appendBounded(out, raw.substr(i, amp == std::string_view::npos ? raw.size() - i : amp - i));
    if (amp == std::string_view::npos) return;
    const std::size_t semi = raw.substr(amp, kMaxEntity).find(';');
    if (semi == std::string_view::npos) {
      appendBounded(out, "&");
      i = amp + 1;
      continue;
    }
    const std::string_view name = raw.substr(amp + 1, semi - 1);
    std::string decoded;
    if (name == "lt") {
      decoded = "<";
    } else if (name == "gt") {
      decoded = ">";
    } else if (name == "amp") {
      decoded = "&";
    } else if (name == "quot") {
      decoded = "\"";
    } else if (name == "apos") {
      decoded = "'";
    } else if (const auto c = characterReference(name)) {
      appendCodePoint(decoded, *c);
    } else {
      decoded = raw.substr(amp, semi + 1);  // not an entity this reader knows: kept as written
    }
    appendBounded(out, decoded);
    i = amp + semi + 1;
  }
}

std::string decoded(std::string_view raw) {
  std::string out;
  appendDecoded(out, raw);
  return out;
}

std::string joinPath(std::string_view outer, std::string_view inner) {
  std::string path(outer);
  if (!path.empty()) path += '/';
  path.append(inner);
  if (path.size() > kMaxPathBytes) path.resize(kMaxPathBytes);
  return path;
}

/// Attributes that are RDF's or XML's own syntax, not properties.
bool isSyntaxAttribute(std::string_view name) {
  return name.starts_with("xmlns") || name.starts_with("rdf:") || name.starts_with("xml:");
}

InventoryKind kindOfProperty(std::string_view path) {
  const std::string_view last =
      path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1);
  const std::string_view local =
      last.substr(last.find(':') == std::string_view::npos ? 0 : last.find(':') + 1);
  struct Known {
    std::string_view local;
    InventoryKind kind;
  };
  static constexpr Known kKnown[] = {
      {"Make", InventoryKind::camera},
      {"Model", InventoryKind::camera},
      {"Lens", InventoryKind::lens},
      {"LensInfo", InventoryKind::lens},
      {"LensID", InventoryKind::lens},
      {"LensMake", InventoryKind::lens},
      {"LensModel", InventoryKind::lens},
      {"LensSpecification", InventoryKind::lens},
      {"SerialNumber", InventoryKind::serial},
      {"LensSerialNumber", InventoryKind::serial},
      {"BodySerialNumber", InventoryKind::serial},
      {"ImageUniqueID", InventoryKind::serial},
      {"creator", InventoryKind::owner},
      {"rights", InventoryKind::owner},
      {"contributor", InventoryKind::owner},
      {"publisher", InventoryKind::owner},
      {"Owner", InventoryKind::owner},
      {"OwnerName", InventoryKind::owner},
      {"CameraOwnerName", InventoryKind::owner},
      {"AuthorsPosition", InventoryKind::owner},
      {"CaptionWriter", InventoryKind::owner},
      {"Credit", InventoryKind::owner},
      {"PersonInImage", InventoryKind::owner},
      {"CreatorTool", InventoryKind::software},
      {"xmptk", InventoryKind::software},
      {"Software", InventoryKind::software},
      {"softwareAgent", InventoryKind::software},
      {"Firmware", InventoryKind::software},
      {"CreateDate", InventoryKind::date},
      {"ModifyDate", InventoryKind::date},
      {"MetadataDate", InventoryKind::date},
      {"DateCreated", InventoryKind::date},
      {"DateTimeOriginal", InventoryKind::date},
      {"DateTimeDigitized", InventoryKind::date},
      {"DateTime", InventoryKind::date},
      {"DateAcquired", InventoryKind::date},
      {"GPSTimeStamp", InventoryKind::date},
      {"when", InventoryKind::date},
      {"City", InventoryKind::location},
      {"State", InventoryKind::location},
      {"Country", InventoryKind::location},
      {"CountryCode", InventoryKind::location},
      {"CountryName", InventoryKind::location},
      {"ProvinceState", InventoryKind::location},
      {"Location", InventoryKind::location},
      {"Sublocation", InventoryKind::location},
      {"WorldRegion", InventoryKind::location},
  };
  for (const auto& k : kKnown) {
    if (k.local == local) return k.kind;
  }
  if (last == "mwg-rs:Name") return InventoryKind::owner;    // the person a face region names
  if (local.starts_with("Ci")) return InventoryKind::owner;  // the creator's contact details
  if (local.starts_with("GPS") && local != "GPSVersionID") return InventoryKind::location;
  return InventoryKind::other;
}

/// The position XMP writers copy from EXIF, as the packet gives it.
struct XmpGps {
  std::string latitude, longitude, altitude, altitudeRef;
};

/// "125/10" or "12": the form XMP gives EXIF's rationals.
std::optional<Rational> rationalOf(std::string_view text) {
  const std::size_t slash = text.find('/');
  const std::string_view num = text.substr(0, slash);
  const std::string_view den =
      slash == std::string_view::npos ? std::string_view("1") : text.substr(slash + 1);
  Rational r;
  const auto a = std::from_chars(num.data(), num.data() + num.size(), r.numerator);
  const auto b = std::from_chars(den.data(), den.data() + den.size(), r.denominator);
  if (num.empty() || a.ec != std::errc() || a.ptr != num.data() + num.size()) return std::nullopt;
  if (den.empty() || b.ec != std::errc() || b.ptr != den.data() + den.size()) return std::nullopt;
  return r;
}

std::optional<GpsPosition> positionOf(const XmpGps& gps) {
  GpsPosition p;
  p.latitude = decodeXmpGpsCoordinate(gps.latitude, true);
  p.longitude = decodeXmpGpsCoordinate(gps.longitude, false);
  if (const auto altitude = rationalOf(gps.altitude)) {
    std::optional<std::uint8_t> ref;
    if (gps.altitudeRef == "0" || gps.altitudeRef == "1")
      ref = static_cast<std::uint8_t>(gps.altitudeRef[0] - '0');
    if (gps.altitudeRef.empty() || ref) p.altitudeMetres = decodeGpsAltitude(*altitude, ref);
  }
  if (!p.latitude && !p.longitude && !p.altitudeMetres) return std::nullopt;
  return p;
}

class XmpReader {
 public:
  explicit XmpReader(InventoryCollector& out) : out_(out) {}

  const XmpGps& gps() const { return gps_; }

  void read(std::string_view x) {
    std::size_t i = 0;
    const std::size_t n = x.size();
    while (i < n) {
      if (x[i] != '<') {
        const std::size_t j = std::min(x.find('<', i), n);
        onText(x.substr(i, j - i), true);
        i = j;
      } else if (x.compare(i, 4, "<!--") == 0) {
        i = skipPast(x, i + 4, "-->");
      } else if (x.compare(i, 9, "<![CDATA[") == 0) {
        const std::size_t j = x.find("]]>", i + 9);
        if (j == std::string_view::npos) return;
        onText(x.substr(i + 9, j - i - 9), false);
        i = j + 3;
      } else if (x.compare(i, 2, "<?") == 0) {
        i = skipPast(x, i + 2, "?>");
      } else if (x.compare(i, 2, "<!") == 0) {
        i = skipPast(x, i + 2, ">");
      } else if (x.compare(i, 2, "</") == 0) {
        i = skipPast(x, i + 2, ">");
        onEnd();
      } else {
        i = readStartTag(x, i);
      }
    }
  }

 private:
  static std::size_t skipPast(std::string_view x, std::size_t from, std::string_view end) {
    const std::size_t j = x.find(end, from);
    return j == std::string_view::npos ? x.size() : j + end.size();
  }

  /// Reads a start tag at x[i]; returns where reading goes on (the end of the data when the tag is
  /// malformed, which ends the packet).
  std::size_t readStartTag(std::string_view x, std::size_t i) {
    const std::size_t n = x.size();
    std::size_t k = i + 1;
    while (k < n && !isSpace(x[k]) && x[k] != '/' && x[k] != '>') ++k;
    const std::string_view name = x.substr(i + 1, k - i - 1);
    if (name.empty()) return n;
    attributes_.clear();
    bool selfClosing = false;
    for (;;) {
      while (k < n && isSpace(x[k])) ++k;
      if (k >= n) return n;
      if (x[k] == '>') {
        ++k;
        break;
      }
      if (x[k] == '/') {
        if (k + 1 >= n || x[k + 1] != '>') return n;
        selfClosing = true;
        k += 2;
        break;
      }
      const std::size_t a = k;
      while (k < n && x[k] != '=' && !isSpace(x[k]) && x[k] != '>' && x[k] != '/') ++k;
      const std::string_view attributeName = x.substr(a, k - a);
      while (k < n && isSpace(x[k])) ++k;
      if (attributeName.empty() || k >= n || x[k] != '=') return n;
      ++k;
      while (k < n && isSpace(x[k])) ++k;
      if (k >= n || (x[k] != '"' && x[k] != '\'')) return n;
      const std::size_t close = x.find(x[k], k + 1);
      if (close == std::string_view::npos) return n;
      attributes_.push_back({attributeName, x.substr(k + 1, close - k - 1)});
      k = close + 1;
    }
    onStart(name, selfClosing);
    return k;
  }

  void onStart(std::string_view name, bool selfClosing) {
    if (skipDepth_ > 0 || stack_.size() >= kMaxXmpDepth) {
      if (!selfClosing) ++skipDepth_;
      return;
    }
    const Frame* parent = stack_.empty() ? nullptr : &stack_.back();
    Frame f;
    f.path = parent ? parent->path : std::string();
    f.owner = parent ? parent->owner : -1;
    if (name == "rdf:Description") {
      f.role = Role::description;
    } else if (name == "rdf:Seq" || name == "rdf:Bag" || name == "rdf:Alt") {
      f.role = Role::collection;
    } else if (name == "rdf:li") {
      f.role = Role::item;
    } else if (name == "x:xmpmeta" || name == "x:xapmeta" || name == "rdf:RDF") {
      f.role = Role::container;
      f.path.clear();
      f.owner = -1;
    } else {
      f.role = Role::property;
      f.path = joinPath(f.path, name.substr(0, kMaxPathBytes));
      f.owner = static_cast<int>(stack_.size());
    }
    // Attributes are properties: of the description, of a list item's structure, or the fields of
    // a property written in short form.
    for (const Attribute& a : attributes_) {
      if (f.role == Role::property && a.name == "rdf:resource") {
        f.text = decoded(a.rawValue);
      } else if (!isSyntaxAttribute(a.name) && f.role != Role::collection &&
                 (f.role != Role::container || a.name == "x:xmptk")) {  // the toolkit that wrote the packet
        const std::string path = joinPath(f.path, a.name.substr(0, kMaxPathBytes));
        const std::string value = decoded(a.rawValue);
        out_.addText(InventoryGroup::xmp, kindOfProperty(path), path, value);
        keepGps(path, trimmedView(value));
      }
    }
    if (selfClosing) {
      close(f);
    } else {
      stack_.push_back(std::move(f));
    }
  }

  void onText(std::string_view raw, bool hasEntities) {
    if (skipDepth_ > 0 || stack_.empty()) return;
    Frame& top = stack_.back();
    if (top.role != Role::property && top.role != Role::item) return;
    if (hasEntities) {
      appendDecoded(top.text, raw);
    } else {
      appendBounded(top.text, raw);
    }
  }

  void onEnd() {
    if (skipDepth_ > 0) {
      --skipDepth_;
      return;
    }
    if (stack_.empty()) return;
    Frame f = std::move(stack_.back());
    stack_.pop_back();
    close(f);
  }

  void close(const Frame& f) {
    if (f.role == Role::property) {
      const std::string_view value = !isBlank(f.text) ? std::string_view(f.text) : std::string_view(f.list);
      if (!isBlank(value)) out_.addText(InventoryGroup::xmp, kindOfProperty(f.path), f.path, value);
      keepGps(f.path, trimmedView(value));
    } else if (f.role == Role::item && !isBlank(f.text) && f.owner >= 0 &&
               static_cast<std::size_t>(f.owner) < stack_.size()) {
      std::string& list = stack_[static_cast<std::size_t>(f.owner)].list;
      if (!list.empty()) appendBounded(list, kListSeparator);
      appendBounded(list, trimmedView(f.text));
    }
  }

  void keepGps(std::string_view path, std::string_view value) {
    if (path == "exif:GPSLatitude") gps_.latitude = value;
    if (path == "exif:GPSLongitude") gps_.longitude = value;
    if (path == "exif:GPSAltitude") gps_.altitude = value;
    if (path == "exif:GPSAltitudeRef") gps_.altitudeRef = value;
  }

  InventoryCollector& out_;
  XmpGps gps_;
  std::vector<Frame> stack_;
  std::vector<Attribute> attributes_;
  std::size_t skipDepth_ = 0;
};

}  // namespace

std::optional<GpsCoordinate> decodeXmpGpsCoordinate(std::string_view text, bool latitude) {
  text = trimmedView(text);
  if (text.size() < 2) return std::nullopt;
  const char letter = text.back();
  std::string_view rest = text.substr(0, text.size() - 1);
  double degrees = 0;
  double unit = 1;
  for (int part = 0; !rest.empty(); ++part) {
    if (part == 3) return std::nullopt;
    const std::size_t comma = rest.find(',');
    const std::string_view number = rest.substr(0, comma);
    double value = 0;
    const auto r =
        std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::fixed);
    if (number.empty() || r.ec != std::errc() || r.ptr != number.data() + number.size() || value < 0) {
      return std::nullopt;
    }
    degrees += value / unit;
    unit *= 60;
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    if (comma != std::string_view::npos && rest.empty()) return std::nullopt;
  }
  return gpsCoordinateOf(degrees, letter, latitude);
}

void listXmp(std::string_view packet, InventoryCollector& out) {
  XmpReader reader(out);
  reader.read(packet);
  if (!out.inventory().gps) out.inventory().gps = positionOf(reader.gps());
}

}  // namespace clarvo::detail
