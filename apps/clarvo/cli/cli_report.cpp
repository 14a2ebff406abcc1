/*
 * Turns the results of inspect and strip into text, either as one JSON object per line or as
 * tables and detail blocks for people. JSON is built as an ordered tree and passes through
 * dumpLine, which makes it printable; table rows pass through the small cell helpers into a table
 * writer, which holds the rows and keeps running totals. Rows are added first and write() then
 * prints the table with a summary line drawn from those totals. Names and values taken from files
 * go through printable() or the JSON escaping, since they can hold control characters. The row
 * writer for low memory bypasses both the tree and the table.
 */
#include "cli_report.hpp"

#include "cli_table.hpp"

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
// Fills a cell that has nothing to show.
constexpr std::string_view kAbsent = "-";
constexpr int kCompact = -1;  // nlohmann's indent value for single-line output

// Keeps the key in the object with a null value, so a reader can tell "not found" from a key that
// is left out.
template <typename T>
Json orNull(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// decodeUtf8 gives the character and its length in bytes, and the loop steps by that length. Empty
// text counts as valid.
bool isValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto decoded = decodeUtf8(text.substr(i));
    if (!decoded) return false;
    i += decoded->second;
  }
  return true;
}

// Standard base64 with padding. The single byte "M" (0x4D) makes the group 0x4D0000, whose top two
// six-bit values are 19 and 16, so the result is "TQ==".
std::string base64(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Rounds up to whole groups of three: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // 3 for each group but possibly the last, which may have 1 or 2 bytes left.
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = 0;
    // Bytes past the end count as zero, so the group always has its 24 bits in place.
    for (std::size_t k = 0; k < 3; ++k)
      group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    // n bytes need n + 1 characters, hence k <= n; the remaining places are filled with '='.
    for (std::size_t k = 0; k < 4; ++k) out += k <= n ? kAlphabet[(group >> (18 - 6 * k)) & 0x3F] : '=';
  }
  return out;
}

/// The path, and where it is no valid UTF-8 (which the text then shows as U+FFFD), its exact
/// bytes as `<key>Bytes` in base64, so that two such names stay apart.
void putPath(Json& json, const std::string& key, const std::string& path) {
  // The raw bytes go into the tree unchecked; dumpLine replaces the invalid ones when it writes
  // the text.
  json[key] = path;
  if (!isValidUtf8(path)) json[key + "Bytes"] = base64(path);
}

std::string dumpLine(const Json& json) {
  // The replace handler matters: by default the library throws on a string that is not valid
  // UTF-8, and one odd file name would then cost the whole line. Characters beyond ASCII are kept
  // as they are (the false), so the loop below has to look at them.
  const std::string text = json.dump(kCompact, ' ', false, Json::error_handler_t::replace);
  // The writer escapes C0 controls only; C1 controls and reordering marks are escaped here too,
  // so that a line printed to a terminal cannot act on it. Outside strings the line is ASCII.
  std::string safe;
  safe.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto decoded = decodeUtf8(std::string_view(text).substr(i));
    // A byte that cannot be decoded is copied alone, so the loop always moves forward.
    const std::size_t length = decoded ? decoded->second : 1;
    if (decoded && decoded->first >= 0x80 && actsOnText(decoded->first)) {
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

/// Why a row was skipped or failed: a skipped file says what it is (a video, a damaged HEIC).
std::string outcomeReason(const StripOutcome& o) {
  // The more exact text is used only when the file was no readable photo and a decline was
  // recorded; every other reason has its own fixed words.
  if (o.reason == StripReason::notAReadablePhoto && o.decline.kind != DeclineKind::none)
    return declineText(o.decline);
  return stripReasonText(o.reason);
}

// The METADATA column, such as "EXIF,GPS", in the order of the list below. Metadata that only
// serves rendering is shown as the one word "rendering", whatever the other flags say.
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
  // Bytes were counted but none of the six flags is set: "other" keeps such a file from looking
  // empty.
  return text.empty() ? std::string(m.metadataBytes > 0 ? "other" : "none") : text;
}

// A missing make or model is passed as empty text, so either one alone can still give a name.
std::string cameraOf(const PhotoMetadata& m) {
  const std::string text = cameraText(m.cameraMake.value_or(""), m.cameraModel.value_or(""));
  return text.empty() ? std::string(kAbsent) : printable(text);
}

// One dimension without the other is of no use, so both must be known.
std::string sizeOf(const PhotoMetadata& m) {
  if (!m.width || !m.height) return std::string(kAbsent);
  return std::to_string(*m.width) + "x" + std::to_string(*m.height);
}

/// "APP3", "COM": how a JPEG marker is named in the JPEG standard.
std::string markerName(int marker) {
  // 0xE3 gives 0xE3 - 0xE0 = 3, hence "APP3"; 0xDB is neither range nor comment and gives "0xDB".
  if (marker >= 0xE0 && marker <= 0xEF) return "APP" + std::to_string(marker - 0xE0);
  if (marker == 0xFE) return "COM";
  char hex[8];
  // The mask holds the number to two hex digits, so the text and its end mark fit the buffer.
  std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(marker) & 0xFF);
  return hex;
}

// Used for what a strip would leave and for what it did leave, so both commands describe an item
// alike. Keys that do not apply to an item are left out instead of being null; no items give an
// empty array.
Json residualJson(std::span<const ResidualItem> items) {
  Json list = Json::array();
  for (const ResidualItem& item : items) {
    Json entry;
    entry["kind"] = residualKindName(item.kind);
    // A marker of 0 means the item has none.
    if (item.marker != 0) entry["marker"] = markerName(item.marker);
    if (!item.name.empty()) entry["name"] = item.name;
    entry["offset"] = item.offset;
    entry["size"] = item.size;
    // For these two kinds a false is written out as well, so that "no GPS" is stated and not
    // merely unsaid.
    if (item.kind == ResidualKind::appendedImage) {
      entry["hasExif"] = item.hasExif;
      entry["hasGps"] = item.hasGps;
    }
    if (item.kind == ResidualKind::motionVideo) {
      if (item.seconds) entry["seconds"] = *item.seconds;
      entry["hasGps"] = item.hasGps;
      entry["hasCamera"] = item.hasCamera;
      entry["hasDate"] = item.hasDate;
    }
    if (!item.owner.empty()) entry["owner"] = item.owner;
    if (item.contentCredentials) entry["contentCredentials"] = true;
    if (item.identifying) entry["identifying"] = true;
    if (!item.holds.empty()) {
      Json holds = Json::array();
      // An entry counts as identifying when its kind is anything but other.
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

/// The TAKEN column: the moment as `inspect --details` writes it ("2024-05-17 09:30:00").
std::string takenOf(const PhotoMetadata& m) {
  // Both a missing date and one that momentText cannot put into words end as "-".
  const auto moment = m.dateTaken ? momentText(*m.dateTaken) : std::nullopt;
  return moment ? printable(*moment) : std::string(kAbsent);
}

/// The TYPE column: the format's name as people write it.
std::string typeOf(PhotoFormat format) {
  switch (format) {
    case PhotoFormat::webp:
      return "WebP";
    default: {
      std::string name(photoFormatName(format));
      // Only a to z are changed, without regard to the locale: "jpeg" becomes "JPEG". WebP is
      // handled apart because its usual spelling is mixed.
      std::ranges::transform(name, name.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
      });
      return name;
    }
  }
}

/// The last component of a path: a copy is always written beside its original, so its name is
/// all the table needs to show.
std::string_view fileNameOf(std::string_view path) {
#ifdef _WIN32
  // The colon is a separator too, so that "C:a.jpg" gives "a.jpg".
  const auto cut = path.find_last_of("/\\:");
#else
  const auto cut = path.rfind('/');
#endif
  // Without a separator the whole path is the name.
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// Zero takes the plural: "0 files", "1 file", "2 files".
std::string plural(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

/// The end of a summary: the folders whose photos are not among the rows at all.
std::string unreadFolders(std::size_t count) {
  // Starts with its own "; " so that callers can append it without asking whether there is
  // anything to say.
  return count == 0 ? std::string() : "; " + plural(count, "folder", "folders") + " could not be read";
}

}  // namespace

std::string printable(std::string_view text) {
  // A byte that starts no valid sequence is shown as '?': a terminal not in UTF-8 takes a lone 0x9B
  // for CSI.
  return visibleText(text, "?");
}

// Makes the comma-separated cell for what is left in a file, in the order of the items, or "-" for
// none. Only neighbouring repeats are merged: APP3, APP3, thumbnail gives "APP3,thumbnail", while
// APP3, thumbnail, APP3 keeps all three.
std::string residualLabels(std::span<const ResidualItem> items) {
  std::string text;
  for (const ResidualItem& item : items) {
    std::string label;
    // The switch has no default, and a kind without a case would leave the label empty, so a new
    // kind needs its own case here.
    switch (item.kind) {
      case ResidualKind::makerSegment:
        label = markerName(item.marker);
        break;
      case ResidualKind::thumbnail:
        label = "thumbnail";
        break;
      case ResidualKind::appendedImage:
        // GPS outranks EXIF, since one label has to do and a position is the weightier finding.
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
      case ResidualKind::headerTimes:
        label = "header times";
        break;
      case ResidualKind::locationTrack:
        label = "position track";
        break;
      case ResidualKind::motionVideo:
        // One suffix covers position, camera and date; the JSON form tells them apart.
        label = item.hasGps || item.hasCamera || item.hasDate ? "motion video+tags" : "motion video";
        break;
    }
    // A run of one kind (a maker's many APP segments) reads better once.
    if (text == label || text.ends_with("," + label)) continue;
    // The comma in the test above makes it compare a whole label, not the tail of a longer one.
    if (!text.empty()) text += ',';
    text += label;
  }
  return text.empty() ? std::string(kAbsent) : text;
}

// The main keys are written for each file, with null for unknown values, while keys for rarer
// findings appear only when they have something to say. A null details pointer leaves out the
// "details" key; an empty set of details still gives an empty array.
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
  if (m.durationSeconds) json["durationSeconds"] = *m.durationSeconds;
  json["metadataBytes"] = m.metadataBytes;
  if (m.renderingOnly) json["renderingOnly"] = true;
  json["residual"] = residualJson(residual.items);
  if (residual.omitted > 0) json["residualOmitted"] = residual.omitted;
  // A read failure takes precedence over the reason for declining the format, and a file with
  // neither gets no reason at all.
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
    // Summary items and group items end up in one flat list, summary first; each item's own
    // "group" value tells where it belongs.
    for (const DetailItem& item : details->summary) put(item);
    for (const DetailGroup& group : details->groups)
      for (const DetailItem& item : group.items) put(item);
    json["details"] = std::move(items);
    if (details->omitted > 0) json["detailsOmitted"] = details->omitted;
  }
  return dumpLine(json);
}

// The text block of one file for people. Null metadata means the file could not be read, and
// unreadWords then says why; an unsupported file gets its decline text. Both return before details
// is looked at.
std::string detailsBlock(const std::string& path, const PhotoMetadata* metadata, const PhotoDetails& details,
                         std::string_view unreadWords) {
  // The words are always the English ones, whatever the locale of the system.
  const AppStrings& words = appStringsFor(tolvar::TolvarLocale::en);
  std::string text = printable(path) + "\n";
  if (!metadata) return text + "  unreadable: " + printable(unreadWords) + "\n";
  if (metadata->unsupported) return text + "  " + declineText(metadata->decline) + "\n";
  // Each line is a label and a value. An empty value marks a heading or note, which the layout
  // below prints alone.
  std::vector<Cells> lines;
  for (const DetailItem& item : details.summary)
    lines.push_back({"  " + printable(item.label), printable(item.value)});
  // The size is added straight to the lines and not to the summary, so it does not count as
  // metadata in the test further down.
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
  // A video's length is no metadata: a video with nothing else is clean.
  const auto says = [](const DetailItem& item) { return item.tag != "duration" && item.tag != "Duration"; };
  // True if at least one item in the summary or in a group is something other than a duration.
  const bool anything = std::ranges::any_of(details.summary, says) ||
                        std::ranges::any_of(details.groups, [&](const DetailGroup& g) {
                          return std::ranges::any_of(g.items, says);
                        });
  if (!anything) lines.push_back({"  " + std::string(words.badgeClean()), ""});
  // The label column as wide as its longest line, up to a limit: one long XMP path must not push
  // every value off the screen.
  constexpr std::size_t kMaxLabel = 34;
  // Lines without a value have no part in this, so a long heading does not move the column.
  std::size_t width = 0;
  for (const Cells& line : lines)
    if (!line[1].empty()) width = std::max(width, std::min(displayWidth(line[0]), kMaxLabel));
  for (const Cells& line : lines) {
    text += line[0];
    if (!line[1].empty()) {
      // Widths are display columns, not bytes, so wide or accented characters still line up.
      const std::size_t used = displayWidth(line[0]);
      // With a width of 20, a label of 12 columns gets 20 - 12 + 2 = 10 spaces and its value
      // starts after column 22. A label at or over the width gets two spaces and pushes out only
      // its own line.
      text += std::string(used < width ? width - used + 2 : 2, ' ') + line[1];
    }
    text += "\n";
  }
  return text;
}

// The strip counterpart of inspectJsonLine. Path, ok and removedBytes are always there; the other
// keys depend on the outcome.
std::string stripJsonLine(const StripOutcome& outcome) {
  Json json;
  putPath(json, "path", outcome.path);
  json["ok"] = outcome.ok;
  // An unrecognised format is left out here, where inspectJsonLine writes null.
  if (outcome.format != PhotoFormat::other) json["format"] = formatJson(outcome.format);
  json["removedBytes"] = outcome.removedBytes;
  if (!outcome.output.empty()) putPath(json, "output", outcome.output);
  // An empty "left" array says that nothing remained; after a failure the key is missing, as
  // nothing can be claimed about the result.
  if (outcome.ok) json["left"] = residualJson(outcome.left);
  if (isSkipReason(outcome.reason)) json["skipped"] = true;
  if (outcome.reason != StripReason::none) json["reason"] = outcomeReason(outcome);
  if (outcome.otherNames > 0) json["otherNames"] = outcome.otherNames;
  if (outcome.ownerChanged) json["ownerChanged"] = true;
  if (outcome.droppedAfterImage) json["droppedAfterImage"] = true;
  return dumpLine(json);
}

namespace {

/// `text` as the inside of a JSON string, one character at a time.
void writeJsonText(std::ostream& out, std::string_view text) {
  // Writes straight to the stream instead of collecting the result in a string first.
  for (std::size_t i = 0; i < text.size();) {
    const auto decoded = decodeUtf8(text.substr(i));
    const char32_t c = decoded ? decoded->first : 0xFFFD;
    const std::size_t length = decoded ? decoded->second : 1;
    // These two would end the string or begin an escape, so a backslash goes before them.
    if (c == '"' || c == '\\') {
      out << '\\' << static_cast<char>(c);
    } else if (!decoded || actsOnText(c)) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out << escaped;
    } else {
      out.write(text.data() + i, static_cast<std::streamsize>(length));
    }
    i += length;
  }
}

/// `text` made safe for a terminal as printable() makes it.
void writePrintable(std::ostream& out, std::string_view text) {
  out << printable(text);
}

}  // namespace

// Prints one strip outcome without a table or a JSON tree. The keys come in the order
// stripJsonLine uses, so readers of the lines can treat both alike, but "format" and "left" are
// not written.
void writeRowWithoutMemory(std::ostream& out, const StripOutcome& o, bool json) {
  if (!json) {
    writePrintable(out, o.path);
    out << "  ";
    // The order of the tests is the one stripResult uses: failure, then cleaned, then skipped, and
    // what remains had nothing to remove.
    if (!o.ok)
      out << "failed: " << stripReasonText(o.reason);
    else if (wasCleaned(o))
      out << "cleaned, " << o.removedBytes << " bytes removed";
    else if (isSkipReason(o.reason))
      out << "skipped: " << outcomeReason(o);
    else
      out << "nothing to remove";
    out << '\n';
    return;
  }
  // The punctuation is written by hand: each optional key brings its own leading comma, which
  // works because path, ok and removedBytes always come before it.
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
  if (o.droppedAfterImage) out << ",\"droppedAfterImage\":true";
  out << "}\n";
}

// Uses the path, ok and reason keys of a strip line, so a folder that could not be listed reads
// like a file that failed.
std::string problemJsonLine(const PathProblem& problem) {
  Json json;
  putPath(json, "path", problem.path);
  json["ok"] = false;
  json["reason"] = problem.reason;
  return dumpLine(json);
}

// Eight headings, and add() has to give eight cells in the same order in each of its three
// branches.
InspectTableWriter::InspectTableWriter()
    : rows_(std::make_unique<TableRows>(
          Cells{"FILE", "TYPE", "SIZE", "METADATA", "BYTES", "CAMERA", "TAKEN", "STRIP LEAVES"},
          kMaxPathColumn)) {}

// Defined here because destroying the unique_ptr needs the full definition of TableRows.
InspectTableWriter::~InspectTableWriter() = default;

// Each row raises exactly one of the four counters, so together they equal the number of rows that
// write() reports.
void InspectTableWriter::add(const InspectRow& row) {
  const std::string path = printable(row.path);
  if (!row.metadata) {
    // Nothing is known about the file, so even the last column is "-".
    rows_->add({path, "unreadable", "-", "-", "-", "-", "-", "-"});
    ++unreadable_;
    return;
  }
  const PhotoMetadata& m = *row.metadata;
  if (m.unsupported) {
    // The format could not be handled, yet what a strip would leave is still shown when a report
    // exists.
    rows_->add({path, "unsupported", "-", "-", "-", "-", "-",
                row.residual ? residualLabels(row.residual->items) : std::string(kAbsent)});
    ++unsupported_;
    return;
  }
  rows_->add({path, typeOf(m.format), sizeOf(m), kindsOf(m), std::to_string(m.metadataBytes), cameraOf(m),
              takenOf(m), row.residual ? residualLabels(row.residual->items) : std::string(kAbsent)});
  (m.metadataBytes > 0 ? withMetadata_ : clean_) += 1;
  // Only supported files get this far, so the byte total in the summary leaves out unreadable and
  // unsupported ones.
  metadataBytes_ += m.metadataBytes;
}

// Call it after the last add(). Without rows the table and its headings are dropped, but the
// summary is still printed, as "0 files: ...".
void InspectTableWriter::write(std::ostream& out, std::size_t foldersUnread) {
  if (rows_->size() > 0) rows_->write(out);
  out << plural(rows_->size(), "file", "files") << ": " << withMetadata_ << " with metadata ("
      << plural(static_cast<std::size_t>(metadataBytes_), "byte", "bytes") << "), " << clean_ << " without, "
      << unsupported_ << " not a JPEG, PNG, WebP, HEIC or AVIF, " << unreadable_ << " unreadable"
      << unreadFolders(foldersUnread) << "\n";
}

std::string inspectTable(std::span<const InspectRow> rows, std::size_t foldersUnread) {
  InspectTableWriter table;
  for (const InspectRow& row : rows) table.add(row);
  std::ostringstream text;
  table.write(text, foldersUnread);
  return text.str();
}

namespace {

/// The RESULT cell of a strip row.
std::string stripResult(const StripOutcome& o) {
  // Failure is tested first, so the later branches can rely on ok being true. A cleaned file may
  // collect several notes, each led by "; ", as in "cleaned; 1 other name not cleaned; owner
  // changed".
  if (!o.ok) return std::string("failed: ") + stripReasonText(o.reason);
  if (wasCleaned(o)) {
    std::string result = "cleaned";
    // The photo's other names still lead to the old file, metadata and all.
    if (o.otherNames > 0) {
      result +=
          "; " + plural(static_cast<std::size_t>(o.otherNames), "other name", "other names") + " not cleaned";
    }
    if (o.ownerChanged) result += "; owner changed";
    // A motion photo no longer moves, a gain map is gone: said, since the user chose neither.
    if (o.droppedAfterImage) result += "; clip or images after the photo removed";
    return result;
  }
  // Said out loud: a damaged or foreign file keeps whatever it carries.
  if (isSkipReason(o.reason)) return std::string("skipped: ") + outcomeReason(o);
  return "nothing to remove";
}

// Five cells in the order of the headings that StripTableWriter sets up. The last shows just the
// name of the written file.
Cells stripCells(const StripOutcome& o) {
  return {printable(o.path), std::to_string(o.removedBytes), stripResult(o), residualLabels(o.left),
          o.output.empty() ? std::string(kAbsent) : printable(fileNameOf(o.output))};
}

}  // namespace

// The mode has no effect on the rows; it only picks the closing words of the summary.
StripTableWriter::StripTableWriter(StripMode mode)
    : rows_(
          std::make_unique<TableRows>(Cells{"FILE", "REMOVED", "RESULT", "LEFT", "WRITTEN"}, kMaxPathColumn)),
      mode_(mode) {}

StripTableWriter::~StripTableWriter() = default;

// Failed, cleaned, skipped and unchanged exclude one another and follow the order of stripResult,
// so the totals agree with the RESULT column. linked_ counts some of the cleaned files a second
// time and is no fifth group.
void StripTableWriter::add(const StripOutcome& o) {
  rows_->add(stripCells(o));
  if (!o.ok) {
    ++failed_;
  } else if (wasCleaned(o)) {
    ++cleaned_;
    removed_ += o.removedBytes;
    if (o.otherNames > 0) ++linked_;
  } else if (isSkipReason(o.reason)) {
    ++skipped_;
  } else {
    ++unchanged_;
  }
}

// withoutRow is the number of files that never became a table row. They raise the total but none
// of the four counters: 5 rows and 2 without give "7 files", with counts that add up to 5 and a
// note about the other 2.
void StripTableWriter::write(std::ostream& out, std::size_t foldersUnread, std::size_t withoutRow) {
  if (rows_->size() > 0) rows_->write(out);
  std::string text = plural(rows_->size() + withoutRow, "file", "files") + ": " + std::to_string(cleaned_) +
                     " cleaned (" + plural(static_cast<std::size_t>(removed_), "byte", "bytes") +
                     " removed), " + std::to_string(unchanged_) + " without metadata, " +
                     std::to_string(skipped_) + " skipped, " + std::to_string(failed_) + " failed";
  // Nothing is said about copies or replaced originals when no file was cleaned.
  if (cleaned_ > 0) {
    text += mode_ == StripMode::copy ? "; cleaned copies written beside the originals as NAME_clean.EXT"
                                     : "; originals replaced";
  }
  if (withoutRow > 0) text += ", " + std::to_string(withoutRow) + " without a row (out of memory)";
  // Counts photos, not names: a photo with three other hard links adds one here, and its own row
  // gives the three.
  if (linked_ > 0) {
    text += "; " + plural(linked_, "photo has", "photos have") +
            " other names (hard links) that still hold the metadata";
  }
  out << text << unreadFolders(foldersUnread) << '\n';
}

// For outcomes that are all at hand already; it feeds them to the same writer, so the result
// matches rows added one at a time.
void writeStripTable(std::ostream& out, std::span<const StripOutcome> rows, StripMode mode,
                     std::size_t foldersUnread) {
  StripTableWriter table(mode);
  for (const StripOutcome& o : rows) table.add(o);
  table.write(out, foldersUnread);
}

std::string stripTable(std::span<const StripOutcome> rows, StripMode mode, std::size_t foldersUnread) {
  std::ostringstream text;
  writeStripTable(text, rows, mode, foldersUnread);
  return text.str();
}

}  // namespace clarvo::cli
