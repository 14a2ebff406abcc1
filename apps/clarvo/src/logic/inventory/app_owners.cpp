#include "app_owners.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "inventory_detail.hpp"

namespace clarvo {
namespace {

constexpr int kApp6 = 0xE6;
constexpr int kApp11 = 0xEB;
constexpr std::string_view kGoProHead{"GoPro\0", 6};
// A GPMF item: a four-character key, a type, the size of one sample, the count of samples; then
// the data padded to four bytes. Type 0 holds items of its own.
constexpr std::size_t kGpmfHead = 8;
constexpr int kMaxGpmfDepth = 4;
constexpr std::size_t kMaxGpmfText = 64;
// APP11: "JP", the box instance and the packet's sequence number, then the JUMBF box.
constexpr std::size_t kJumbfAt = 8;
constexpr std::string_view kClaimGenerator = "claim_generator";
// An X.509 common name: its object identifier, then the string.
constexpr std::array<std::uint8_t, 5> kCommonNameOid = {0x06, 0x03, 0x55, 0x04, 0x03};
constexpr std::size_t kMaxNameLength = 128;

std::string_view asText(ByteSpan bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string shown(std::string_view text) {
  while (!text.empty() && (text.back() == '\0' || text.back() == ' ')) text.remove_suffix(1);
  return detail::readableText(detail::legacyTextToUtf8(text), kMaxGpmfText).text;
}

/// The device's own items of a GPMF stream: its name, model, serial number and firmware.
void readGpmf(ByteSpan data, int depth, AppOwner& out) {
  std::size_t pos = 0;
  while (data.size() - pos >= kGpmfHead && out.holds.size() < kMaxTrailerEntries) {
    const std::string_view key = asText(data.subspan(pos, 4));
    const char type = static_cast<char>(data[pos + 4]);
    const std::size_t sampleSize = data[pos + 5];
    const std::size_t count = static_cast<std::size_t>(data[pos + 6]) << 8 | data[pos + 7];
    const std::size_t size = sampleSize * count;
    const std::size_t padded = (size + 3) / 4 * 4;
    pos += kGpmfHead;
    if (padded > data.size() - pos) return;
    const ByteSpan value = data.subspan(pos, size);
    pos += padded;
    if (type == 0) {
      if (depth < kMaxGpmfDepth) readGpmf(value, depth + 1, out);
      continue;
    }
    if (type != 'c') continue;
    const auto add = [&](std::string_view name, InventoryKind kind) {
      out.holds.push_back({std::string(name), shown(asText(value)), kind});
    };
    if (key == "DVNM" || key == "MINF")
      add(key == "DVNM" ? "Device name" : "Model", InventoryKind::camera);
    else if (key == "CASN")
      add("Camera serial number", InventoryKind::serial);
    else if (key == "FMWR")
      add("Firmware", InventoryKind::software);
  }
}

/// The text a CBOR text string at `at` holds; absent when it is none.
std::optional<std::string> cborText(ByteSpan data, std::size_t at) {
  if (at >= data.size()) return std::nullopt;
  const std::uint8_t head = data[at];
  if ((head & 0xE0) != 0x60) return std::nullopt;
  std::size_t length = head & 0x1F, from = at + 1;
  if (length == 24) {
    if (from >= data.size()) return std::nullopt;
    length = data[from++];
  } else if (length == 25) {
    if (data.size() - from < 2) return std::nullopt;
    length = static_cast<std::size_t>(data[from]) << 8 | data[from + 1];
    from += 2;
  } else if (length > 23) {
    return std::nullopt;
  }
  if (length > data.size() - from || length > kMaxNameLength) return std::nullopt;
  return shown(asText(data.subspan(from, length)));
}

/// The common names the certificates in `data` give, in order (issuer before subject in each).
std::vector<std::string> commonNames(ByteSpan data) {
  std::vector<std::string> names;
  for (auto it = data.begin(); names.size() < 4;) {
    it = std::search(it, data.end(), kCommonNameOid.begin(), kCommonNameOid.end());
    if (it == data.end()) break;
    const auto at = static_cast<std::size_t>(it - data.begin()) + kCommonNameOid.size();
    ++it;
    if (data.size() - at < 2) break;
    const std::uint8_t tag = data[at];
    const std::size_t length = data[at + 1];
    // UTF8String, PrintableString, IA5String, BMPString's neighbours are not names a signer takes.
    if ((tag != 0x0C && tag != 0x13 && tag != 0x16) || length > kMaxNameLength ||
        length > data.size() - at - 2)
      continue;
    names.push_back(shown(asText(data.subspan(at + 2, length))));
  }
  return names;
}

std::optional<AppOwner> readJumbf(ByteSpan payload) {
  if (payload.size() < kJumbfAt + 8 || asText(payload.first(2)) != "JP") return std::nullopt;
  const ByteSpan box = payload.subspan(kJumbfAt);
  if (asText(box.subspan(4, 4)) != "jumb") return std::nullopt;
  // The description box comes first: its type, then its label; C2PA's type begins "c2pa" and its
  // store is labelled so.
  const std::string_view text = asText(box);
  const bool c2pa = text.find("c2pa") != std::string_view::npos;
  AppOwner owner{c2pa ? "Content Credentials (C2PA)" : "JPEG XT"};
  if (!c2pa) return owner;
  owner.contentCredentials = true;
  if (const auto at = text.find(kClaimGenerator); at != std::string_view::npos) {
    if (const auto generator = cborText(box, at + kClaimGenerator.size()))
      owner.holds.push_back({"Claim generator", *generator, InventoryKind::software});
  }
  const auto names = commonNames(box);
  // A certificate names its issuer first, then its subject: the signer.
  if (!names.empty())
    owner.holds.push_back({"Signer", names.size() >= 2 ? names[1] : names[0], InventoryKind::owner});
  return owner;
}

}  // namespace

std::optional<AppOwner> describeAppSegment(int marker, ByteSpan payload) {
  if (marker == kApp6 && asText(payload).starts_with(kGoProHead)) {
    AppOwner owner{"GoPro"};
    readGpmf(payload.subspan(kGoProHead.size()), 0, owner);
    return owner;
  }
  if (marker == kApp11) return readJumbf(payload);
  return std::nullopt;
}

}  // namespace clarvo
