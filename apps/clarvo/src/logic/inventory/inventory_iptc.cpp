// The IPTC part of the photo inventory: Photoshop's image resources in an APP13 segment, and in
// them the IPTC IIM records (resource 0x0404) and an XMP packet (resource 0x0424).
#include <array>
#include <string_view>
#include <vector>

#include "exif_reader.hpp"
#include "inventory_detail.hpp"

namespace clarvo::detail {
namespace {

constexpr std::uint16_t kIptcResource = 0x0404;
constexpr std::uint16_t kXmpResource = 0x0424;
constexpr std::uint8_t kTagMarker = 0x1C;
constexpr std::uint8_t kEnvelopeRecord = 1;
constexpr std::uint8_t kApplicationRecord = 2;
constexpr std::uint8_t kCodedCharacterSet = 90;
constexpr std::uint8_t kRecordVersion = 0;
// An extended length names how many bytes hold the real length; more than four is no length a
// segment could hold.
constexpr std::size_t kMaxExtendedLengthBytes = 4;
constexpr std::string_view kListSeparator = ", ";
// ISO 2022 escape sequence for UTF-8 in the coded character set field.
constexpr std::string_view kUtf8Escape = "\x1B%G";

struct Dataset {
  std::uint8_t number;
  std::string_view name;
  InventoryKind kind;
};

// The application record's fields, by the names of the IIM standard.
constexpr Dataset kDatasets[] = {
    {3, "Object Type Reference", InventoryKind::other},
    {4, "Object Attribute Reference", InventoryKind::other},
    {5, "Object Name", InventoryKind::other},
    {7, "Edit Status", InventoryKind::other},
    {8, "Editorial Update", InventoryKind::other},
    {10, "Urgency", InventoryKind::other},
    {12, "Subject Reference", InventoryKind::other},
    {15, "Category", InventoryKind::other},
    {20, "Supplemental Category", InventoryKind::other},
    {22, "Fixture Identifier", InventoryKind::other},
    {25, "Keywords", InventoryKind::other},
    {26, "Content Location Code", InventoryKind::location},
    {27, "Content Location Name", InventoryKind::location},
    {30, "Release Date", InventoryKind::date},
    {35, "Release Time", InventoryKind::date},
    {37, "Expiration Date", InventoryKind::date},
    {38, "Expiration Time", InventoryKind::date},
    {40, "Special Instructions", InventoryKind::other},
    {42, "Action Advised", InventoryKind::other},
    {45, "Reference Service", InventoryKind::other},
    {47, "Reference Date", InventoryKind::date},
    {50, "Reference Number", InventoryKind::other},
    {55, "Date Created", InventoryKind::date},
    {60, "Time Created", InventoryKind::date},
    {62, "Digital Creation Date", InventoryKind::date},
    {63, "Digital Creation Time", InventoryKind::date},
    {65, "Originating Program", InventoryKind::software},
    {70, "Program Version", InventoryKind::software},
    {75, "Object Cycle", InventoryKind::other},
    {80, "By-line", InventoryKind::owner},
    {85, "By-line Title", InventoryKind::owner},
    {90, "City", InventoryKind::location},
    {92, "Sub-location", InventoryKind::location},
    {95, "Province/State", InventoryKind::location},
    {100, "Country/Primary Location Code", InventoryKind::location},
    {101, "Country/Primary Location Name", InventoryKind::location},
    {103, "Original Transmission Reference", InventoryKind::other},
    {105, "Headline", InventoryKind::other},
    {110, "Credit", InventoryKind::owner},
    {115, "Source", InventoryKind::owner},
    {116, "Copyright Notice", InventoryKind::owner},
    {118, "Contact", InventoryKind::owner},
    {120, "Caption/Abstract", InventoryKind::other},
    {121, "Local Caption", InventoryKind::other},
    {122, "Writer/Editor", InventoryKind::owner},
    {130, "Image Type", InventoryKind::other},
    {131, "Image Orientation", InventoryKind::other},
    {135, "Language Identifier", InventoryKind::other},
};

const Dataset* datasetOf(std::uint8_t number) {
  for (const Dataset& d : kDatasets) {
    if (d.number == number) return &d;
  }
  return nullptr;
}

std::uint32_t bigEndian(ByteSpan b) {
  std::uint32_t v = 0;
  for (const std::uint8_t x : b) v = v << 8 | x;
  return v;
}

/// One field's values so far: repeated fields (keywords, several by-lines) become one item.
struct Field {
  std::uint8_t number = 0;
  std::string value;  ///< bounded: only what can be shown is kept
  std::size_t size = 0;
};

void appendBounded(std::string& out, std::string_view more) {
  // More than is shown, so that shortening can tell it was cut.
  constexpr std::size_t kMaxHeld = kMaxInventoryValueBytes + 16;
  if (out.size() < kMaxHeld) out.append(more.substr(0, kMaxHeld - out.size()));
}

}  // namespace

void listIptc(ByteSpan records, InventoryCollector& out) {
  std::vector<Field> fields;  // at most one per dataset number: 256
  std::array<int, 256> fieldIndex{};
  fieldIndex.fill(-1);
  bool utf8 = false;
  std::size_t pos = 0;
  const std::size_t n = records.size();
  while (pos < n && records[pos] == kTagMarker) {
    if (n - pos < 5) break;
    const std::uint8_t record = records[pos + 1];
    const std::uint8_t dataset = records[pos + 2];
    std::size_t length = bigEndian(records.subspan(pos + 3, 2));
    pos += 5;
    if (length & 0x8000) {
      const std::size_t lengthBytes = length & 0x7FFF;
      if (lengthBytes == 0 || lengthBytes > kMaxExtendedLengthBytes || lengthBytes > n - pos) break;
      length = bigEndian(records.subspan(pos, lengthBytes));
      pos += lengthBytes;
    }
    if (length > n - pos) break;
    const std::string_view value(reinterpret_cast<const char*>(records.data() + pos), length);
    pos += length;
    if (record == kEnvelopeRecord && dataset == kCodedCharacterSet) utf8 = value.starts_with(kUtf8Escape);
    if (record != kApplicationRecord || dataset == kRecordVersion) continue;
    int& index = fieldIndex[dataset];
    if (index < 0) {
      index = static_cast<int>(fields.size());
      fields.push_back({dataset, {}, 0});
    }
    Field& field = fields[static_cast<std::size_t>(index)];
    if (field.size > 0) appendBounded(field.value, kListSeparator);
    // Without the UTF-8 escape, text is whatever the writer used: UTF-8 when it is valid, else most
    // likely Latin-1.
    appendBounded(field.value, utf8 ? toValidUtf8(value) : legacyTextToUtf8(value));
    field.size += length + (field.size > 0 ? kListSeparator.size() : 0);
  }
  for (const Field& f : fields) {
    const Dataset* known = datasetOf(f.number);
    const std::string name = known ? std::string(known->name) : "2:" + std::to_string(f.number);
    out.addText(InventoryGroup::iptc, known ? known->kind : InventoryKind::other, name, f.value);
  }
}

void listPhotoshopResources(ByteSpan resources, InventoryCollector& out) {
  constexpr std::string_view kSignature = "8BIM";
  std::size_t pos = 0;
  const std::size_t n = resources.size();
  // Signature, id, an empty padded name, size: the smallest resource header.
  while (n - pos >= 12) {
    const std::string_view signature(reinterpret_cast<const char*>(resources.data() + pos), 4);
    if (signature != kSignature) return;
    const auto id = static_cast<std::uint16_t>(bigEndian(resources.subspan(pos + 4, 2)));
    pos += 6;
    // A Pascal string padded to an even size, its length byte included.
    const std::size_t nameSize = (1 + static_cast<std::size_t>(resources[pos]) + 1) & ~std::size_t{1};
    if (nameSize > n - pos || n - pos - nameSize < 4) return;
    pos += nameSize;
    const std::size_t size = bigEndian(resources.subspan(pos, 4));
    pos += 4;
    if (size > n - pos) return;
    const ByteSpan data = resources.subspan(pos, size);
    if (id == kIptcResource) listIptc(data, out);
    if (id == kXmpResource) listXmp({reinterpret_cast<const char*>(data.data()), data.size()}, out);
    pos += size;
    if (pos < n && size % 2) ++pos;  // data padded to an even size
  }
}

}  // namespace clarvo::detail
