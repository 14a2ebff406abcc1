#include "cli_report.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

namespace clarvo::cli {
namespace {

using Json = nlohmann::ordered_json;

// Longer paths overflow their cell rather than push every other column off the screen.
constexpr std::size_t kMaxPathColumn = 60;
constexpr std::string_view kColumnGap = "  ";
constexpr std::string_view kAbsent = "-";
constexpr int kCompact = -1;  // nlohmann's indent value for single-line output

template <typename T>
Json orNull(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

/// One code point of UTF-8 at the start of `text`: its value and length; absent for a byte that
/// starts no valid sequence (overlong forms and surrogates included).
std::optional<std::pair<char32_t, std::size_t>> decodeUtf8(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return std::pair{char32_t{lead}, std::size_t{1}};
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || text.size() < length) return std::nullopt;
  char32_t value = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
    value = value << 6 | (byte(i) & 0x3F);
  }
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    return std::nullopt;
  return std::pair{value, length};
}

/// Code points a terminal acts on rather than shows: C0 and C1 controls (U+009B is CSI), DEL, and
/// the marks, embeddings, overrides and isolates that reorder the text around them.
bool actsOnTerminal(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool isValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto decoded = decodeUtf8(text.substr(i));
    if (!decoded) return false;
    i += decoded->second;
  }
  return true;
}

std::string base64(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 3; ++k)
      group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    for (std::size_t k = 0; k < 4; ++k) out += k <= n ? kAlphabet[(group >> (18 - 6 * k)) & 0x3F] : '=';
  }
  return out;
}

/// The path, and where it is no valid UTF-8 (which the text then shows as U+FFFD), its exact
/// bytes as `<key>Bytes` in base64, so that two such names stay apart.
void putPath(Json& json, const std::string& key, const std::string& path) {
  json[key] = path;
  if (!isValidUtf8(path)) json[key + "Bytes"] = base64(path);
}

std::string dumpLine(const Json& json) {
  const std::string text = json.dump(kCompact, ' ', false, Json::error_handler_t::replace);
  // The writer escapes C0 controls only; C1 controls and reordering marks are escaped here too,
  // so that a line printed to a terminal cannot act on it. Outside strings the line is ASCII.
  std::string safe;
  safe.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto decoded = decodeUtf8(std::string_view(text).substr(i));
    const std::size_t length = decoded ? decoded->second : 1;
    if (decoded && decoded->first >= 0x80 && actsOnTerminal(decoded->first)) {
      char escaped[16];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(decoded->first));
      safe += escaped;
    } else {
      safe.append(text, i, length);
    }
    i += length;
  }
  return safe;
}

// Columns are measured in code points so that accented names line up.
std::size_t displayWidth(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(
      text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

using Cells = std::vector<std::string>;

/// Writes an aligned table, the cells of row `i` made by `cellsOf(i)` each time they are needed:
/// once to measure the columns and once to write them, so that a long table is never held whole.
template <typename CellsOf>
void writeTable(std::ostream& out, const Cells& header, std::size_t count, const CellsOf& cellsOf,
                std::size_t firstColumnCap) {
  std::vector<std::size_t> widths(header.size(), 0);
  auto measure = [&](const Cells& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) widths[i] = std::max(widths[i], displayWidth(cells[i]));
  };
  measure(header);
  for (std::size_t row = 0; row < count; ++row) measure(cellsOf(row));
  widths[0] = std::min(widths[0], std::max(firstColumnCap, displayWidth(header[0])));

  auto emit = [&](const Cells& cells) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (i > 0) line += kColumnGap;
      line += cells[i];
      const std::size_t width = displayWidth(cells[i]);
      if (i + 1 < cells.size() && width < widths[i]) line.append(widths[i] - width, ' ');
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out << line << '\n';
  };
  emit(header);
  for (std::size_t row = 0; row < count; ++row) emit(cellsOf(row));
}

std::string renderTable(const Cells& header, const std::vector<Cells>& rows, std::size_t firstColumnCap) {
  std::ostringstream text;
  writeTable(
      text, header, rows.size(), [&](std::size_t i) -> const Cells& { return rows[i]; }, firstColumnCap);
  return text.str();
}

/// Why a row was skipped or failed: a skipped file says what it is (a video, a damaged HEIC).
std::string outcomeReason(const StripOutcome& o) {
  if (o.reason == StripReason::notAReadablePhoto && o.decline.kind != DeclineKind::none)
    return declineText(o.decline);
  return stripReasonText(o.reason);
}

std::string kindsOf(const PhotoMetadata& m) {
  if (m.renderingOnly) return "rendering";
  const std::array<std::pair<bool, std::string_view>, 6> kinds = {{{m.hasExif, "EXIF"},
                                                                   {m.hasXmp, "XMP"},
                                                                   {m.hasIptc, "IPTC"},
                                                                   {m.hasComment, "comment"},
                                                                   {m.hasText, "text"},
                                                                   {m.hasGps, "GPS"}}};
  std::string text;
  for (const auto& [present, name] : kinds) {
    if (!present) continue;
    if (!text.empty()) text += ',';
    text += name;
  }
  return text.empty() ? std::string(m.metadataBytes > 0 ? "other" : "none") : text;
}

std::string cameraOf(const PhotoMetadata& m) {
  const std::string text = cameraText(m.cameraMake.value_or(""), m.cameraModel.value_or(""));
  return text.empty() ? std::string(kAbsent) : printable(text);
}

std::string sizeOf(const PhotoMetadata& m) {
  if (!m.width || !m.height) return std::string(kAbsent);
  return std::to_string(*m.width) + "x" + std::to_string(*m.height);
}

/// "APP3", "COM": how a JPEG marker is named in the JPEG standard.
std::string markerName(int marker) {
  if (marker >= 0xE0 && marker <= 0xEF) return "APP" + std::to_string(marker - 0xE0);
  if (marker == 0xFE) return "COM";
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(marker) & 0xFF);
  return hex;
}

Json residualJson(std::span<const ResidualItem> items) {
  Json list = Json::array();
  for (const ResidualItem& item : items) {
    Json entry;
    entry["kind"] = residualKindName(item.kind);
    if (item.marker != 0) entry["marker"] = markerName(item.marker);
    if (!item.name.empty()) entry["name"] = item.name;
    entry["offset"] = item.offset;
    entry["size"] = item.size;
    if (item.kind == ResidualKind::appendedImage) {
      entry["hasExif"] = item.hasExif;
      entry["hasGps"] = item.hasGps;
    }
    if (!item.owner.empty()) entry["owner"] = item.owner;
    if (item.contentCredentials) entry["contentCredentials"] = true;
    if (item.identifying) entry["identifying"] = true;
    if (!item.holds.empty()) {
      Json holds = Json::array();
      for (const TrailerEntry& e : item.holds)
        holds.push_back(
            {{"name", e.name}, {"value", e.value}, {"identifying", e.kind != InventoryKind::other}});
      entry["holds"] = std::move(holds);
    }
    list.push_back(std::move(entry));
  }
  return list;
}

/// "jpeg", "png", "webp", ...; null when no container was recognised.
Json formatJson(PhotoFormat format) {
  const std::string_view name = photoFormatName(format);
  return name.empty() ? Json(nullptr) : Json(std::string(name));
}

/// The TYPE column: the format's name as people write it.
std::string typeOf(PhotoFormat format) {
  switch (format) {
    case PhotoFormat::webp:
      return "WebP";
    default: {
      std::string name(photoFormatName(format));
      std::ranges::transform(name, name.begin(), [](char c) { return static_cast<char>(c - 'a' + 'A'); });
      return name;
    }
  }
}

/// The last component of a path: a copy is always written beside its original, so its name is
/// all the table needs to show.
std::string_view fileNameOf(std::string_view path) {
#ifdef _WIN32
  const auto cut = path.find_last_of("/\\:");
#else
  const auto cut = path.rfind('/');
#endif
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

std::string plural(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

/// The end of a summary: the folders whose photos are not among the rows at all.
std::string unreadFolders(std::size_t count) {
  return count == 0 ? std::string() : "; " + plural(count, "folder", "folders") + " could not be read";
}

}  // namespace

std::string printable(std::string_view text) {
  std::string safe;
  safe.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // A byte that starts no valid sequence is shown as '?' too: a terminal not in UTF-8 takes a
    // lone 0x9B for CSI.
    const auto decoded = decodeUtf8(text.substr(i));
    if (!decoded || actsOnTerminal(decoded->first)) {
      safe += '?';
      i += decoded ? decoded->second : 1;
      continue;
    }
    safe.append(text.substr(i, decoded->second));
    i += decoded->second;
  }
  return safe;
}

std::string residualLabels(std::span<const ResidualItem> items) {
  std::string text;
  for (const ResidualItem& item : items) {
    std::string label;
    switch (item.kind) {
      case ResidualKind::makerSegment:
        label = markerName(item.marker);
        break;
      case ResidualKind::thumbnail:
        label = "thumbnail";
        break;
      case ResidualKind::appendedImage:
        label = item.hasGps ? "image+GPS" : item.hasExif ? "image+EXIF" : "image";
        break;
      case ResidualKind::dataAfterEnd:
        label = item.name.empty() ? std::string("after end") : item.name + " trailer";
        break;
      case ResidualKind::betweenScans:
        label = markerName(item.marker) + " in scans";
        break;
      case ResidualKind::timeChunk:
        label = "tIME";
        break;
      case ResidualKind::unknownChunk:
        label = "chunk " + item.name;
        break;
      case ResidualKind::renderingXmp:
        label = "rendering XMP";
        break;
      case ResidualKind::unknownBox:
        label = "box " + item.name;
        break;
    }
    // A run of one kind (a maker's many APP segments) reads better once.
    if (text == label || text.ends_with("," + label)) continue;
    if (!text.empty()) text += ',';
    text += label;
  }
  return text.empty() ? std::string(kAbsent) : text;
}

std::string inspectJsonLine(const std::string& path, const PhotoMetadata& m, const ResidualReport& residual,
                            StripReason unread, const PhotoDetails* details) {
  Json json;
  putPath(json, "path", path);
  json["unsupported"] = m.unsupported;
  json["isJpeg"] = m.isJpeg;
  json["isPng"] = m.isPng;
  json["format"] = formatJson(m.format);
  json["hasExif"] = m.hasExif;
  json["hasXmp"] = m.hasXmp;
  json["hasIptc"] = m.hasIptc;
  json["hasComment"] = m.hasComment;
  json["hasText"] = m.hasText;
  json["cameraMake"] = orNull(m.cameraMake);
  json["cameraModel"] = orNull(m.cameraModel);
  json["dateTaken"] = orNull(m.dateTaken);
  json["hasGps"] = m.hasGps;
  json["width"] = orNull(m.width);
  json["height"] = orNull(m.height);
  json["metadataBytes"] = m.metadataBytes;
  if (m.renderingOnly) json["renderingOnly"] = true;
  json["residual"] = residualJson(residual.items);
  if (residual.omitted > 0) json["residualOmitted"] = residual.omitted;
  if (unread != StripReason::none)
    json["reason"] = stripReasonText(unread);
  else if (m.unsupported)
    json["reason"] = declineText(m.decline);
  if (details) {
    Json items = Json::array();
    const auto put = [&](const DetailItem& item) {
      items.push_back({{"group", item.group},
                       {"tag", item.tag},
                       {"label", item.label},
                       {"value", item.value},
                       {"identifying", item.identifying}});
    };
    for (const DetailItem& item : details->summary) put(item);
    for (const DetailGroup& group : details->groups)
      for (const DetailItem& item : group.items) put(item);
    json["details"] = std::move(items);
    if (details->omitted > 0) json["detailsOmitted"] = details->omitted;
  }
  return dumpLine(json);
}

std::string detailsBlock(const std::string& path, const PhotoMetadata* metadata, const PhotoDetails& details,
                         std::string_view unreadWords) {
  const AppStrings& words = appStringsFor(tolvar::TolvarLocale::en);
  std::string text = printable(path) + "\n";
  if (!metadata) return text + "  unreadable: " + printable(unreadWords) + "\n";
  if (metadata->unsupported) return text + "  " + declineText(metadata->decline) + "\n";
  std::vector<Cells> lines;
  for (const DetailItem& item : details.summary)
    lines.push_back({"  " + printable(item.label), printable(item.value)});
  if (metadata->width && metadata->height)
    lines.push_back({"  " + std::string(words.labelDimensions()),
                     std::to_string(*metadata->width) + " \u00D7 " + std::to_string(*metadata->height)});
  for (const DetailGroup& group : details.groups) {
    lines.push_back({"  " + printable(group.title), ""});
    for (const DetailItem& item : group.items)
      lines.push_back({"    " + printable(item.label), printable(item.value)});
  }
  if (details.omitted > 0)
    lines.push_back({"  " + words.moreItems(static_cast<std::int64_t>(details.omitted)), ""});
  if (details.summary.empty() && details.groups.empty())
    lines.push_back({"  " + std::string(words.badgeClean()), ""});
  // The label column as wide as its longest line, up to a limit: one long XMP path must not push
  // every value off the screen.
  constexpr std::size_t kMaxLabel = 34;
  std::size_t width = 0;
  for (const Cells& line : lines)
    if (!line[1].empty()) width = std::max(width, std::min(displayWidth(line[0]), kMaxLabel));
  for (const Cells& line : lines) {
    text += line[0];
    if (!line[1].empty()) {
      const std::size_t used = displayWidth(line[0]);
      text += std::string(used < width ? width - used + 2 : 2, ' ') + line[1];
    }
    text += "\n";
  }
  return text;
}

std::string stripJsonLine(const StripOutcome& outcome) {
  Json json;
  putPath(json, "path", outcome.path);
  json["ok"] = outcome.ok;
  if (outcome.format != PhotoFormat::other) json["format"] = formatJson(outcome.format);
  json["removedBytes"] = outcome.removedBytes;
  if (!outcome.output.empty()) putPath(json, "output", outcome.output);
  if (outcome.ok) json["left"] = residualJson(outcome.left);
  if (isSkipReason(outcome.reason)) json["skipped"] = true;
  if (outcome.reason != StripReason::none) json["reason"] = outcomeReason(outcome);
  if (outcome.otherNames > 0) json["otherNames"] = outcome.otherNames;
  if (outcome.ownerChanged) json["ownerChanged"] = true;
  return dumpLine(json);
}

namespace {

/// `text` as the inside of a JSON string, one character at a time.
void writeJsonText(std::ostream& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto decoded = decodeUtf8(text.substr(i));
    const char32_t c = decoded ? decoded->first : 0xFFFD;
    const std::size_t length = decoded ? decoded->second : 1;
    if (c == '"' || c == '\\') {
      out << '\\' << static_cast<char>(c);
    } else if (!decoded || actsOnTerminal(c)) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out << escaped;
    } else {
      out.write(text.data() + i, static_cast<std::streamsize>(length));
    }
    i += length;
  }
}

/// `text` made safe for a terminal as printable() makes it, one character at a time.
void writePrintable(std::ostream& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto decoded = decodeUtf8(text.substr(i));
    if (!decoded || actsOnTerminal(decoded->first))
      out << '?';
    else
      out.write(text.data() + i, static_cast<std::streamsize>(decoded->second));
    i += decoded ? decoded->second : 1;
  }
}

}  // namespace

void writeRowWithoutMemory(std::ostream& out, const StripOutcome& o, bool json) {
  if (!json) {
    writePrintable(out, o.path);
    out << "  ";
    if (!o.ok)
      out << "failed: " << stripReasonText(o.reason);
    else if (o.removedBytes > 0)
      out << "cleaned, " << o.removedBytes << " bytes removed";
    else if (isSkipReason(o.reason))
      out << "skipped: " << outcomeReason(o);
    else
      out << "nothing to remove";
    out << '\n';
    return;
  }
  out << "{\"path\":\"";
  writeJsonText(out, o.path);
  out << "\",\"ok\":" << (o.ok ? "true" : "false") << ",\"removedBytes\":" << o.removedBytes;
  if (!o.output.empty()) {
    out << ",\"output\":\"";
    writeJsonText(out, o.output);
    out << '"';
  }
  if (isSkipReason(o.reason)) out << ",\"skipped\":true";
  if (o.reason != StripReason::none) out << ",\"reason\":\"" << outcomeReason(o) << '"';
  if (o.otherNames > 0) out << ",\"otherNames\":" << o.otherNames;
  if (o.ownerChanged) out << ",\"ownerChanged\":true";
  out << "}\n";
}

std::string problemJsonLine(const PathProblem& problem) {
  Json json;
  putPath(json, "path", problem.path);
  json["ok"] = false;
  json["reason"] = problem.reason;
  return dumpLine(json);
}

std::string inspectTable(std::span<const InspectRow> rows, std::size_t foldersUnread) {
  std::vector<Cells> cells;
  std::size_t withMetadata = 0, clean = 0, unsupported = 0, unreadable = 0;
  std::int64_t metadataBytes = 0;
  for (const InspectRow& row : rows) {
    const std::string path = printable(row.path);
    if (!row.metadata) {
      ++unreadable;
      cells.push_back({path, "unreadable", "-", "-", "-", "-", "-", "-"});
      continue;
    }
    const PhotoMetadata& m = *row.metadata;
    if (m.unsupported) {
      ++unsupported;
      cells.push_back({path, "unsupported", "-", "-", "-", "-", "-",
                       row.residual ? residualLabels(row.residual->items) : std::string(kAbsent)});
      continue;
    }
    (m.metadataBytes > 0 ? withMetadata : clean) += 1;
    metadataBytes += m.metadataBytes;
    cells.push_back({path, typeOf(m.format), sizeOf(m), kindsOf(m), std::to_string(m.metadataBytes),
                     cameraOf(m), m.dateTaken ? printable(*m.dateTaken) : std::string(kAbsent),
                     row.residual ? residualLabels(row.residual->items) : std::string(kAbsent)});
  }
  std::string text =
      rows.empty()
          ? std::string()
          : renderTable({"FILE", "TYPE", "SIZE", "METADATA", "BYTES", "CAMERA", "TAKEN", "STRIP LEAVES"},
                        cells, kMaxPathColumn);
  text += plural(rows.size(), "file", "files") + ": " + std::to_string(withMetadata) + " with metadata (" +
          plural(static_cast<std::size_t>(metadataBytes), "byte", "bytes") + "), " + std::to_string(clean) +
          " without, " + std::to_string(unsupported) + " not a JPEG, PNG, WebP, HEIC or AVIF, " +
          std::to_string(unreadable) + " unreadable" + unreadFolders(foldersUnread) + "\n";
  return text;
}

namespace {

/// The RESULT cell of a strip row.
std::string stripResult(const StripOutcome& o) {
  if (!o.ok) return std::string("failed: ") + stripReasonText(o.reason);
  if (o.removedBytes > 0) {
    std::string result = "cleaned";
    // The photo's other names still lead to the old file, metadata and all.
    if (o.otherNames > 0) {
      result +=
          "; " + plural(static_cast<std::size_t>(o.otherNames), "other name", "other names") + " not cleaned";
    }
    if (o.ownerChanged) result += "; owner changed";
    return result;
  }
  // Said out loud: a damaged or foreign file keeps whatever it carries.
  if (isSkipReason(o.reason)) return std::string("skipped: ") + outcomeReason(o);
  return "nothing to remove";
}

Cells stripCells(const StripOutcome& o) {
  return {printable(o.path), std::to_string(o.removedBytes), stripResult(o), residualLabels(o.left),
          o.output.empty() ? std::string(kAbsent) : printable(fileNameOf(o.output))};
}

std::string stripSummary(std::span<const StripOutcome> rows, StripMode mode, std::size_t foldersUnread) {
  std::size_t cleaned = 0, unchanged = 0, skipped = 0, failed = 0, linked = 0;
  std::int64_t removed = 0;
  for (const StripOutcome& o : rows) {
    if (!o.ok) {
      ++failed;
    } else if (o.removedBytes > 0) {
      ++cleaned;
      removed += o.removedBytes;
      if (o.otherNames > 0) ++linked;
    } else if (isSkipReason(o.reason)) {
      ++skipped;
    } else {
      ++unchanged;
    }
  }
  std::string text = plural(rows.size(), "file", "files") + ": " + std::to_string(cleaned) + " cleaned (" +
                     plural(static_cast<std::size_t>(removed), "byte", "bytes") + " removed), " +
                     std::to_string(unchanged) + " without metadata, " + std::to_string(skipped) +
                     " skipped, " + std::to_string(failed) + " failed";
  if (cleaned > 0) {
    text += mode == StripMode::copy ? "; cleaned copies written beside the originals as NAME_clean.EXT"
                                    : "; originals replaced";
  }
  if (linked > 0) {
    text += "; " + plural(linked, "photo has", "photos have") +
            " other names (hard links) that still hold the metadata";
  }
  return text + unreadFolders(foldersUnread) + '\n';
}

}  // namespace

void writeStripTable(std::ostream& out, std::span<const StripOutcome> rows, StripMode mode,
                     std::size_t foldersUnread) {
  if (!rows.empty()) {
    writeTable(
        out, {"FILE", "REMOVED", "RESULT", "LEFT", "WRITTEN"}, rows.size(),
        [&](std::size_t i) { return stripCells(rows[i]); }, kMaxPathColumn);
  }
  out << stripSummary(rows, mode, foldersUnread);
}

std::string stripTable(std::span<const StripOutcome> rows, StripMode mode, std::size_t foldersUnread) {
  std::ostringstream text;
  writeStripTable(text, rows, mode, foldersUnread);
  return text.str();
}

}  // namespace clarvo::cli
