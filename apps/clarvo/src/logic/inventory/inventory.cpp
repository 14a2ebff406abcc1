#include "inventory.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "exif_reader.hpp"
#include "file_ops.hpp"
#include "heif.hpp"
#include "heif_items.hpp"
#include "inflate.hpp"
#include "inventory_detail.hpp"
#include "jpeg.hpp"
#include "photo_format.hpp"
#include "png.hpp"
#include "png_text.hpp"
#include "webp.hpp"

namespace clarvo {
namespace detail {
namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

/// Whether c lays text out rather than says anything: tabs, line breaks and zero padding read as
/// a space. Other controls (BEL, ESC, C1) stay, for the reader to show visibly: turned into
/// spaces, they would hide what the file holds.
bool isLayoutControl(char c) {
  return c == '\t' || c == '\n' || c == '\r' || c == '\0';
}

bool isContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

ReadableText readableText(std::string_view utf8, std::size_t limit) {
  // Only a bounded head of a long value is looked at: what is shown is cut anyway. The margin keeps
  // a character split at the cut (turned into U+FFFD) beyond what is shown.
  constexpr std::size_t kMargin = 8;
  bool shortened = false;
  if (utf8.size() > limit + kMargin) {
    utf8 = utf8.substr(0, limit + kMargin);
    shortened = true;
  }
  const std::string valid = toValidUtf8(utf8);
  std::string text;
  text.reserve(valid.size());
  for (std::size_t i = 0; i < valid.size();) {
    text.push_back(isLayoutControl(valid[i]) ? ' ' : valid[i]);
    ++i;
  }
  const std::size_t first = text.find_first_not_of(' ');
  text.erase(0, first == std::string::npos ? text.size() : first);
  if (text.size() > limit) {
    std::size_t cut = limit;
    while (cut > 0 && isContinuationByte(text[cut])) --cut;
    text.resize(cut);
    shortened = true;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (shortened) text.append(kEllipsis);
  return {std::move(text), shortened};
}

std::string legacyTextToUtf8(std::string_view bytes) {
  if (isValidUtf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) < 0x80)
      out.push_back(c);  // a zero byte stays one: the caller decides what it means
    else
      appendCodePoint(out, static_cast<unsigned char>(c));
  }
  return out;
}

void appendCodePoint(std::string& out, std::uint32_t c) {
  if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

InventoryItem* InventoryCollector::add(InventoryItem item) {
  if (full()) {
    ++inventory_.omitted;
    return nullptr;
  }
  return &inventory_.items.emplace_back(std::move(item));
}

InventoryItem* InventoryCollector::addText(InventoryGroup group, InventoryKind kind, std::string_view name,
                                           std::string_view utf8) {
  if (full()) {
    ++inventory_.omitted;
    return nullptr;
  }
  ReadableText value = readableText(utf8);
  InventoryItem item{group, kind, readableText(name).text, std::move(value.text)};
  item.shortened = value.shortened;
  item.size = static_cast<std::int64_t>(utf8.size());
  return add(std::move(item));
}

InventoryItem* InventoryCollector::addOpaque(InventoryGroup group, InventoryKind kind, std::string_view name,
                                             InventoryValueForm form, std::int64_t size) {
  if (full()) {
    ++inventory_.omitted;
    return nullptr;
  }
  InventoryItem item{group, kind, readableText(name).text, {}};
  item.form = form;
  item.size = size;
  return add(std::move(item));
}

}  // namespace detail

namespace {

using detail::InventoryCollector;

constexpr int kApp1 = 0xE1;
constexpr int kApp13 = 0xED;
constexpr int kCom = 0xFE;
constexpr std::int64_t kSegmentHeader = 4;  // marker and length field
constexpr std::array<std::uint8_t, 6> kExifStart = {'E', 'x', 'i', 'f', 0, 0};
// The standard XMP packet's namespace and its zero byte; extended XMP parts cannot be read alone.
constexpr std::string_view kXmpHead{"http://ns.adobe.com/xap/1.0/\0", 29};
constexpr std::string_view kPhotoshopHead{"Photoshop 3.0\0", 14};
constexpr std::string_view kPngXmpKeyword = "XML:com.adobe.xmp";
constexpr std::string_view kCasioHead = "QVCI";
constexpr std::string_view kRawProfileKeyword = "Raw profile type ";
// A PNG keyword is 1 to 79 bytes and ends with a zero byte.
constexpr std::size_t kMaxPngKeyword = 80;
// Segments and chunks whose content is read; any beyond are counted, not read, so a header area
// of thousands of tiny segments costs one walk.
constexpr std::size_t kMaxBlocksRead = kMaxInventoryItems;

enum class BlockKind {
  exif,
  xmp,
  photoshop,
  comment,
  pngText,
  pngCompressedText,
  pngInternationalText,
  pngExif,    ///< TIFF data alone or with the APP1 head: a PNG eXIf or a WebP EXIF chunk
  packetXmp,  ///< an XMP packet alone: a WebP XMP chunk
};

struct Block {
  BlockKind kind;
  std::int64_t offset = 0;  ///< first byte of the content
  std::int64_t size = 0;    ///< bytes of content
  bool rawProfile = false;  ///< PNG text holding a profile in hex: read whole, decoded
};

bool startsWith(ByteSpan bytes, std::span<const std::uint8_t> start) {
  return bytes.size() >= start.size() && std::equal(start.begin(), start.end(), bytes.begin());
}

std::string_view asText(ByteSpan bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

/// Up to `count` bytes at `offset`, read through the source's window in pieces; absent when a read
/// fails.
std::optional<Bytes> readBytes(ByteSource& source, std::int64_t offset, std::size_t count) {
  Bytes out;
  out.reserve(count);
  while (out.size() < count) {
    const std::size_t piece = std::min(count - out.size(), ByteSource::kMaxView);
    const auto view = source.viewUpTo(offset + static_cast<std::int64_t>(out.size()), piece);
    if (!view) return std::nullopt;
    if (view->empty()) break;
    out.insert(out.end(), view->begin(), view->end());
  }
  return out;
}

InventoryKind kindOfPngKeyword(std::string_view keyword) {
  struct Known {
    std::string_view keyword;
    InventoryKind kind;
  };
  static constexpr Known kKnown[] = {
      {"Author", InventoryKind::owner},      {"Copyright", InventoryKind::owner},
      {"Software", InventoryKind::software}, {"Creation Time", InventoryKind::date},
      {"Source", InventoryKind::camera},     {"date:create", InventoryKind::date},
      {"date:modify", InventoryKind::date},  {"date:timestamp", InventoryKind::date},
  };
  for (const auto& k : kKnown) {
    if (k.keyword == keyword) return k.kind;
  }
  return InventoryKind::other;
}

// Compressed PNG text is inflated up to this much, which is more than the card shows of a value
// and an XMP packet usually takes; ...
constexpr std::size_t kMaxInflatedText = 256 * 1024;
// ... and no further than text expands: a stream that grows a hundredfold is a bomb, not text.
constexpr std::size_t kMaxTextExpansion = 100;

std::optional<std::string> inflatedText(std::string_view stream) {
  return detail::inflateZlib(ByteSpan(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size()),
                             {kMaxInflatedText, kMaxTextExpansion});
}

/// A PNG text chunk's content: the keyword, then what each type puts after its zero byte.
void listPngText(const Block& block, ByteSpan data, InventoryCollector& out) {
  const std::string_view text = asText(data);
  const std::size_t zero = text.find('\0');
  if (zero == std::string_view::npos) return;  // no keyword end: not a text chunk this program reads
  const std::string keyword = detail::legacyTextToUtf8(text.substr(0, zero));
  const InventoryKind kind = kindOfPngKeyword(keyword);
  const std::string_view rest = text.substr(zero + 1);
  switch (block.kind) {
    case BlockKind::pngText:
      out.addText(InventoryGroup::pngText, kind, keyword, detail::legacyTextToUtf8(rest));
      return;
    case BlockKind::pngCompressedText: {
      // A method byte (0: zlib), then the stream. Text in Latin-1, as in tEXt.
      const auto inflated = rest.size() >= 1 && rest[0] == 0 ? inflatedText(rest.substr(1)) : std::nullopt;
      if (inflated)
        out.addText(InventoryGroup::pngText, kind, keyword, detail::legacyTextToUtf8(*inflated));
      else
        out.addOpaque(InventoryGroup::pngText, kind, keyword, InventoryValueForm::compressed,
                      block.size - static_cast<std::int64_t>(zero) - 1);
      return;
    }
    case BlockKind::pngInternationalText: {
      // Compression flag, method, language tag, translated keyword, then the text.
      if (rest.size() < 2) return;
      const bool compressed = rest[0] != 0;
      const std::size_t languageEnd = rest.find('\0', 2);
      if (languageEnd == std::string_view::npos) return;
      const std::size_t translatedEnd = rest.find('\0', languageEnd + 1);
      if (translatedEnd == std::string_view::npos) return;
      const std::string_view value = rest.substr(translatedEnd + 1);
      const auto valueSize = block.size - static_cast<std::int64_t>(zero + 1 + translatedEnd + 1);
      std::optional<std::string> inflated;
      if (compressed) {
        if (rest[1] == 0) inflated = inflatedText(value);  // method 0: zlib
        if (!inflated) {
          out.addOpaque(InventoryGroup::pngText, kind, keyword, InventoryValueForm::compressed, valueSize);
          return;
        }
      }
      const std::string_view text = inflated ? std::string_view(*inflated) : value;
      if (keyword == kPngXmpKeyword)
        detail::listXmp(text, out);
      else
        out.addText(InventoryGroup::pngText, kind, keyword, text);
      return;
    }
    default:
      return;
  }
}

/// A raw profile's EXIF, IPTC or XMP, listed as if the file held it as such; false when it is no
/// profile this program decodes (the text is then listed as it is).
bool listRawProfile(const Block& block, ByteSpan data, InventoryCollector& out) {
  const std::string_view type = block.kind == BlockKind::pngCompressedText      ? "zTXt"
                                : block.kind == BlockKind::pngInternationalText ? "iTXt"
                                                                                : "tEXt";
  const auto text = parsePngText(type, data);
  if (!text || !text->text) return false;
  const PngTextMetadata kind = pngTextMetadataOf(text->keyword);
  if (kind == PngTextMetadata::none) return false;
  const auto profile = decodeRawProfile(*text->text);
  if (!profile) return false;
  const ByteSpan bytes(*profile);
  switch (kind) {
    case PngTextMetadata::exif:
      detail::listExif(detail::withExifHead(bytes), out);
      return true;
    case PngTextMetadata::xmp:
      detail::listXmp(asText(bytes), out);
      return true;
    case PngTextMetadata::iptc: {
      // Photoshop's resources (with or without their APP13 head), or the IPTC records alone.
      const std::string_view head = asText(bytes);
      if (head.starts_with(kPhotoshopHead))
        detail::listPhotoshopResources(bytes.subspan(kPhotoshopHead.size()), out);
      else if (head.starts_with("8BIM"))
        detail::listPhotoshopResources(bytes, out);
      else
        detail::listIptc(bytes, out);
      return true;
    }
    case PngTextMetadata::none:
      break;
  }
  return false;
}

/// Bytes of a block worth reading: a text's head where only its start is shown, whole blocks that
/// are parsed (up to the chunk limit).
std::size_t bytesToRead(const Block& b) {
  const auto size = static_cast<std::size_t>(b.size);
  if (b.rawProfile) return std::min(size, kMaxInventoryChunkBytes);
  switch (b.kind) {
    case BlockKind::pngText:
      return std::min(size, kMaxPngKeyword + kMaxInventoryValueBytes * 2);
    case BlockKind::pngCompressedText:
      return std::min(size, kMaxInventoryChunkBytes);
    default:
      return std::min(size, kMaxInventoryChunkBytes);
  }
}

/// Reads each block and lists what it holds; false when a read fails.
bool listBlocks(ByteSource& source, const std::vector<Block>& blocks, InventoryCollector& out) {
  for (const Block& block : blocks) {
    const auto data = readBytes(source, block.offset, bytesToRead(block));
    if (!data) return false;
    const ByteSpan bytes(*data);
    switch (block.kind) {
      case BlockKind::exif:
        detail::listExif(bytes, out);
        break;
      case BlockKind::pngExif:
        // libexif takes a block with the APP1 head; eXIf and WebP's EXIF hold the TIFF data alone
        // (some writers keep the head).
        detail::listExif(detail::withExifHead(bytes), out);
        break;
      case BlockKind::packetXmp:
        detail::listXmp(asText(bytes), out);
        break;
      case BlockKind::xmp:
        detail::listXmp(asText(bytes.subspan(std::min(bytes.size(), kXmpHead.size()))), out);
        break;
      case BlockKind::photoshop:
        detail::listPhotoshopResources(bytes.subspan(std::min(bytes.size(), kPhotoshopHead.size())), out);
        break;
      case BlockKind::comment:
        out.addText(InventoryGroup::comment, InventoryKind::other, {},
                    detail::legacyTextToUtf8(asText(bytes)));
        break;
      default:
        if (!block.rawProfile || !listRawProfile(block, bytes, out)) listPngText(block, bytes, out);
        break;
    }
  }
  return true;
}

/// Keeps the blocks to read, counting those beyond the limit as one item each.
void keep(std::vector<Block>& blocks, Block block, InventoryCollector& out) {
  if (blocks.size() < kMaxBlocksRead) {
    blocks.push_back(block);
  } else {
    out.omit(1);
  }
}

std::optional<PhotoInventory> listJpeg(ByteSource& source) {
  PhotoInventory inventory;
  InventoryCollector out(inventory);
  std::optional<Block> exif;
  std::vector<Block> blocks;
  const auto status = walkJpegSegments(source, [&](const JpegSegment& s, ByteSpan start) {
    if (s.length < kSegmentHeader) return;
    const Block content{BlockKind::comment, s.offset + kSegmentHeader, s.length - kSegmentHeader};
    // The walk's view runs on into the next segment when a payload is short: cut it at this one.
    const auto payloadSize = static_cast<std::size_t>(content.size);
    const ByteSpan payload =
        start.size() > kSegmentHeader
            ? start.subspan(kSegmentHeader, std::min(start.size() - kSegmentHeader, payloadSize))
            : ByteSpan();
    const std::string_view head = asText(payload);
    if (s.marker == kApp1 && startsWith(payload, kExifStart)) {
      // The first block is the one cameras write and readers use; a second is usually a copy.
      if (!exif) exif = Block{BlockKind::exif, content.offset, content.size};
    } else if (s.marker == kApp1 && head.starts_with(kXmpHead)) {
      keep(blocks, {BlockKind::xmp, content.offset, content.size}, out);
    } else if (s.marker == kApp1 && head.starts_with(kCasioHead)) {
      // Casio's own block of settings and camera data, which the strip removes with the APP1
      // segments: named with its size, as a maker note is.
      out.addOpaque(InventoryGroup::exifImage, InventoryKind::makerNote, "Casio QVCI",
                    InventoryValueForm::binary, content.size);
    } else if (s.marker == kApp13 && head.starts_with(kPhotoshopHead)) {
      keep(blocks, {BlockKind::photoshop, content.offset, content.size}, out);
    } else if (s.marker == kCom) {
      keep(blocks, content, out);
    }
  });
  if (status == WalkStatus::readFailed) return std::nullopt;
  if (status == WalkStatus::absent) return PhotoInventory{};
  // EXIF first: when the list is full, what a camera wrote matters most.
  if (exif) blocks.insert(blocks.begin(), *exif);
  if (!listBlocks(source, blocks, out)) return std::nullopt;
  return inventory;
}

std::optional<PhotoInventory> listPng(ByteSource& source) {
  PhotoInventory inventory;
  InventoryCollector out(inventory);
  std::vector<Block> blocks;
  const auto status = walkPngChunks(source, [&](const PngChunk& c, ByteSpan start) {
    constexpr std::int64_t kFraming = 12;  // length, type, CRC
    // The first data bytes the walk shows tell a raw profile's keyword.
    const bool raw = start.size() > 8 && kRawProfileKeyword.starts_with(asText(start.subspan(8)));
    const Block content{BlockKind::pngText, c.offset + 8, c.length - kFraming, raw};
    if (c.type == "tEXt") {
      keep(blocks, content, out);
    } else if (c.type == "zTXt") {
      keep(blocks, {BlockKind::pngCompressedText, content.offset, content.size, raw}, out);
    } else if (c.type == "iTXt") {
      keep(blocks, {BlockKind::pngInternationalText, content.offset, content.size, raw}, out);
    } else if (c.type == "eXIf") {
      keep(blocks, {BlockKind::pngExif, content.offset, content.size}, out);
    }
  });
  if (status == WalkStatus::readFailed) return std::nullopt;
  if (status == WalkStatus::absent) return PhotoInventory{};
  // EXIF first, as in a JPEG.
  std::stable_partition(blocks.begin(), blocks.end(),
                        [](const Block& b) { return b.kind == BlockKind::pngExif; });
  if (!listBlocks(source, blocks, out)) return std::nullopt;
  return inventory;
}

std::optional<PhotoInventory> listWebp(ByteSource& source) {
  PhotoInventory inventory;
  InventoryCollector out(inventory);
  constexpr std::int64_t kChunkHead = 8;  // type and size
  std::optional<Block> exif;
  std::vector<Block> blocks;
  const auto status = walkWebpChunks(source, [&](const RiffChunk& c, ByteSpan) {
    if (c.type == "EXIF" && !exif) {
      exif = Block{BlockKind::pngExif, c.offset + kChunkHead, c.payloadSize};
    } else if (c.type == "XMP ") {
      keep(blocks, {BlockKind::packetXmp, c.offset + kChunkHead, c.payloadSize}, out);
    }
  });
  if (status == WalkStatus::readFailed) return std::nullopt;
  if (status == WalkStatus::absent) return PhotoInventory{};
  // EXIF first, as in a JPEG.
  if (exif) blocks.insert(blocks.begin(), *exif);
  if (!listBlocks(source, blocks, out)) return std::nullopt;
  return inventory;
}

/// The items the strip removes, EXIF first as in a JPEG; an item longer than a block is read is
/// left out, as a chunk of that size is.
std::optional<PhotoInventory> listHeif(ByteSource& source) {
  PhotoInventory inventory;
  InventoryCollector out(inventory);
  HeifFile file;
  const auto status = readHeifFile(source, file);
  if (status == WalkStatus::readFailed) return std::nullopt;
  if (status == WalkStatus::absent) return PhotoInventory{};
  const HeifMetadataItems metadata = heifMetadataItems(file, source);
  if (source.readFailed()) return std::nullopt;
  std::vector<std::uint32_t> ordered;
  for (const bool exifPass : {true, false})
    for (const std::uint32_t id : metadata.removed)
      if (const HeifItem* item = file.meta.item(id); item && isHeifExifItem(*item) == exifPass)
        ordered.push_back(id);
  std::size_t read = 0;
  for (const std::uint32_t id : ordered) {
    if (read++ >= kMaxBlocksRead) {
      out.omit(1);
      continue;
    }
    const auto bytes = readHeifItem(file, source, id, static_cast<std::int64_t>(kMaxInventoryChunkBytes));
    if (!bytes) {
      if (source.readFailed()) return std::nullopt;
      continue;
    }
    if (isHeifExifItem(*file.meta.item(id))) {
      if (const auto tiff = heifExifTiff(*bytes)) detail::listExif(detail::withExifHead(*tiff), out);
    } else {
      detail::listXmp(asText(*bytes), out);
    }
  }
  return inventory;
}

}  // namespace

std::optional<PhotoInventory> listPhotoMetadata(ByteSource& source) {
  try {
    const auto format = detectPhotoFormat(source);
    if (!format) return std::nullopt;
    std::optional<PhotoInventory> inventory;
    switch (*format) {
      case PhotoFormat::jpeg:
        inventory = listJpeg(source);
        break;
      case PhotoFormat::png:
        inventory = listPng(source);
        break;
      case PhotoFormat::webp:
        inventory = listWebp(source);
        break;
      case PhotoFormat::heic:
      case PhotoFormat::avif:
        inventory = listHeif(source);
        break;
      case PhotoFormat::mp4:
      case PhotoFormat::mov: {
        PhotoInventory movie;
        InventoryCollector out(movie);
        if (detail::listMovie(source, out)) inventory = std::move(movie);
        break;
      }
      default:
        return PhotoInventory{};
    }
    if (inventory) {
      std::stable_sort(inventory->items.begin(), inventory->items.end(),
                       [](const InventoryItem& a, const InventoryItem& b) { return a.group < b.group; });
    }
    return inventory;
  } catch (...) {
    return std::nullopt;
  }
}

PhotoInventory listPhotoMetadataBytes(ByteSpan bytes) {
  ByteSource source = ByteSource::memory(bytes);
  // Reads from memory cannot fail.
  return listPhotoMetadata(source).value_or(PhotoInventory{});
}

std::optional<PhotoInventory> listPhotoMetadataFile(const std::string& path) {
  try {
    const auto file = detail::ReadOnlyFile::open(path);
    if (!file) return std::nullopt;
    ByteSource source = file->reader();
    return listPhotoMetadata(source);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace clarvo
