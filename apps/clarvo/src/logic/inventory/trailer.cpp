#include "trailer.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "inventory_detail.hpp"
#include "mobile_country.hpp"

namespace clarvo {
namespace {

constexpr std::string_view kSamsungEnd = "SEFT";
constexpr std::string_view kSamsungDirectory = "SEFH";
// "SEFH", version, entry count; then per entry two reserved bytes, the type, and the data's
// distance back from the directory and its length.
constexpr std::size_t kSamsungDirectoryHead = 12;
constexpr std::size_t kSamsungEntrySize = 12;
// An entry's data: two reserved bytes, the type, the name's length, the name.
constexpr std::size_t kSamsungEntryHead = 8;
constexpr std::size_t kMaxSamsungName = 256;
constexpr std::array<std::uint8_t, 4> kFotoStationEnd = {0xA1, 0xB2, 0xC3, 0xD4};
constexpr std::string_view kPhotoMechanicEnd = "cbipcbbl";
// Where an AFCP header is looked for: it opens the trailer.
constexpr std::size_t kAfcpHeadWindow = 64;
// IPTC records start with the application record's version field.
constexpr std::array<std::uint8_t, 5> kIptcStart = {0x1C, 0x02, 0x00, 0x00, 0x02};
// A value shown as text only when it is short and printable; anything else by its size.
constexpr std::size_t kMaxShownValue = 64;

std::string_view asText(ByteSpan bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::uint32_t le32(ByteSpan b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::string sizeText(std::size_t bytes) {
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

bool printable(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= 0x20 && c < 0x7F; });
}

/// Milliseconds since 1970 in UTC as EXIF writes a moment: "2018:04:11 01:28:03.171+00:00".
std::optional<std::string> utcMoment(std::string_view digits) {
  if (digits.empty() || digits.size() > 15 ||
      !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  const std::int64_t ms = std::stoll(std::string(digits));
  std::int64_t days = ms / 86400000;
  const std::int64_t inDay = ms % 86400000;
  // Civil date from days since 1970-01-01 (proleptic Gregorian).
  days += 719468;
  const std::int64_t era = days / 146097;
  const std::int64_t doe = days - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  char text[96];
  std::snprintf(text, sizeof text, "%04lld:%02lld:%02lld %02lld:%02lld:%02lld.%03lld+00:00",
                static_cast<long long>(year), static_cast<long long>(month), static_cast<long long>(day),
                static_cast<long long>(inDay / 3600000), static_cast<long long>(inDay / 60000 % 60),
                static_cast<long long>(inDay / 1000 % 60), static_cast<long long>(inDay % 1000));
  return std::string(text);
}

/// A Samsung entry by its name: what it says, and what it ties the photo to.
TrailerEntry samsungEntry(std::string_view name, ByteSpan value, std::size_t valueSize) {
  TrailerEntry entry{detail::readableText(detail::legacyTextToUtf8(name)).text, sizeText(valueSize),
                     InventoryKind::other};
  std::string_view text = asText(value);
  while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
  if (name == "Image_UTC_Data") {
    entry.kind = InventoryKind::date;
    if (const auto moment = utcMoment(text)) entry.value = *moment;
  } else if (name == "MCC_Data") {
    entry.kind = InventoryKind::location;  // the mobile network's country
    if (printable(text)) {
      entry.value = "mobile country code " + std::string(text);
      if (const auto country = mobileCountryName(text))
        entry.value = std::string(*country) + " (" + entry.value + ")";
    }
  } else if (name == "Original_Path_Hash_Key") {
    entry.kind = InventoryKind::serial;
    if (printable(text) && text.size() <= kMaxShownValue) entry.value = std::string(text);
  } else if (name.starts_with("MotionPhoto")) {
    // The clip a motion photo plays: a video of its own, with its own moments and place.
    entry.kind = InventoryKind::date;
  } else if (printable(text) && text.size() <= kMaxShownValue && value.size() == valueSize) {
    entry.value = std::string(text);
  }
  return entry;
}

/// Samsung's directory at the end of `end` (the trailer's last bytes, `size` in all).
void readSamsung(ByteSpan end, TrailerWords& out) {
  const std::size_t n = end.size();
  if (n < 8 + kSamsungDirectoryHead) return;
  const std::size_t dirLength = le32(end, n - 8);
  if (dirLength < kSamsungDirectoryHead || dirLength > n - 8) return;
  const std::size_t dir = n - 8 - dirLength;
  if (asText(end.subspan(dir, 4)) != kSamsungDirectory) return;
  const std::size_t count = le32(end, dir + 8);
  for (std::size_t i = 0; i < count && out.entries.size() < kMaxTrailerEntries; ++i) {
    const std::size_t at = dir + kSamsungDirectoryHead + i * kSamsungEntrySize;
    if (at + kSamsungEntrySize > dir + dirLength) break;
    const std::size_t back = le32(end, at + 4);
    const std::size_t length = le32(end, at + 8);
    // Where the data lies, counted back from the directory; only what the window holds is read.
    if (back > dir || length < kSamsungEntryHead || length > back) continue;
    const ByteSpan data = end.subspan(dir - back, length);
    const std::size_t nameLength = le32(data, 4);
    if (nameLength == 0 || nameLength > kMaxSamsungName || nameLength > length - kSamsungEntryHead) continue;
    const std::string_view name = asText(data.subspan(kSamsungEntryHead, nameLength));
    const ByteSpan value = data.subspan(kSamsungEntryHead + nameLength);
    out.entries.push_back(samsungEntry(name, value, value.size()));
  }
}

/// The IPTC records in `bytes`, listed as fields; false when there are none.
bool readIptc(ByteSpan bytes, TrailerWords& out) {
  const auto at = std::search(bytes.begin(), bytes.end(), kIptcStart.begin(), kIptcStart.end());
  if (at == bytes.end()) return false;
  PhotoInventory inventory;
  detail::InventoryCollector collector(inventory);
  detail::listIptc(bytes.subspan(static_cast<std::size_t>(at - bytes.begin())), collector);
  for (const InventoryItem& item : inventory.items) {
    if (out.entries.size() >= kMaxTrailerEntries) break;
    out.entries.push_back({item.name, item.value, item.kind});
  }
  out.hasIptc = !inventory.items.empty();
  return out.hasIptc;
}

}  // namespace

const char* trailerKindName(TrailerKind kind) {
  switch (kind) {
    case TrailerKind::unknown:
      return "";
    case TrailerKind::samsung:
      return "Samsung";
    case TrailerKind::afcp:
      return "AFCP";
    case TrailerKind::fotoStation:
      return "FotoStation";
    case TrailerKind::photoMechanic:
      return "Photo Mechanic";
  }
  return "";
}

TrailerWords describeTrailerBytes(ByteSpan start, ByteSpan end, std::int64_t size) {
  TrailerWords out;
  (void)size;
  const std::string_view last = asText(end);
  const std::string_view head = asText(start.first(std::min(start.size(), kAfcpHeadWindow)));
  if (last.ends_with(kSamsungEnd)) {
    out.kind = TrailerKind::samsung;
    readSamsung(end, out);
    return out;
  }
  if (last.ends_with(kPhotoMechanicEnd))
    out.kind = TrailerKind::photoMechanic;
  else if (end.size() >= 4 && std::equal(kFotoStationEnd.begin(), kFotoStationEnd.end(), end.end() - 4))
    out.kind = TrailerKind::fotoStation;
  else if (head.find("AXS!") != std::string_view::npos || head.find("AXS*") != std::string_view::npos)
    out.kind = TrailerKind::afcp;
  if (!readIptc(start, out) && end.data() != start.data()) readIptc(end, out);
  return out;
}

std::optional<TrailerWords> describeTrailer(ByteSource& source, std::int64_t offset, std::int64_t size) {
  if (size <= 0) return TrailerWords{};
  const std::int64_t window = std::min(size, kTrailerWindow);
  const auto first = source.view(offset, static_cast<std::size_t>(window));
  if (!first) return source.readFailed() ? std::nullopt : std::optional(TrailerWords{});
  const Bytes start(first->begin(), first->end());  // the next view replaces the window
  if (size <= kTrailerWindow) return describeTrailerBytes(start, start, size);
  const auto last = source.view(offset + size - window, static_cast<std::size_t>(window));
  if (!last) return source.readFailed() ? std::nullopt : std::optional(TrailerWords{});
  return describeTrailerBytes(start, *last, size);
}

}  // namespace clarvo
