#include "decline.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "bmff_box.hpp"
#include "heif.hpp"
#include "heif_strip.hpp"
#include "png.hpp"
#include "webp.hpp"

namespace clarvo {
namespace {

// The ftyp box read for its brands; a longer one is no file a camera or a phone wrote.
constexpr std::int64_t kMaxFtyp = 4096;
// Top-level boxes looked at for a movie's `moov` or the compact layout's `mini`: both come early.
constexpr int kTopLevelBoxesLooked = 64;
// Brands of movie files: ISO base media, MP4, QuickTime, 3GPP, and the cameras' own.
constexpr std::array<std::string_view, 30> kVideoBrands = {
    "isom", "iso2", "iso3", "iso4", "iso5", "iso6", "iso8", "iso9", "mp41", "mp42",
    "mp71", "avc1", "qt  ", "M4V ", "M4VH", "M4VP", "3gp4", "3gp5", "3gp6", "3gp7",
    "3gp8", "3gp9", "3g2a", "3g2b", "3g2c", "MSNV", "dash", "XAVC", "f4v ", "mmp4"};
constexpr std::array<std::string_view, 12> kPictureBrands = {"heic", "heix", "heim", "heis", "hevc", "hevx",
                                                             "mif1", "msf1", "mif2", "mif3", "avif", "avis"};
// The low-overhead HEIF layout: its brand, and the box that stands for the meta box.
constexpr std::string_view kCompactBrand = "mif3";
constexpr std::string_view kCompactBox = "mini";
constexpr std::array<std::uint8_t, 4> kMatroskaMagic = {0x1A, 0x45, 0xDF, 0xA3};

std::string_view asText(ByteSpan bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

/// What the start of an ISO base media file says: its brands and its first top-level box types.
struct BmffHead {
  bool readFailed = false;
  bool hasFtyp = false;
  std::vector<std::string> brands;  ///< major, then compatible
  std::vector<std::string> boxes;   ///< types of the first top-level boxes
  bool boxesBroken = false;         ///< a top-level box runs past the end
};

BmffHead readBmffHead(ByteSource& source) {
  BmffHead head;
  const std::int64_t n = source.size();
  for (std::int64_t pos = 0; pos < n && std::ssize(head.boxes) < kTopLevelBoxesLooked;) {
    const auto bytes = source.viewUpTo(pos, kBmffMaxBoxHeader);
    if (!bytes) {
      head.readFailed = source.readFailed();
      return head;
    }
    const auto box = bmffBoxHeaderAt(*bytes, pos, n);
    if (!box) {
      head.boxesBroken = true;
      return head;
    }
    if (pos == 0 && box->type == "ftyp" && box->size >= 16 && box->size <= kMaxFtyp) {
      const auto ftyp =
          source.view(box->offset + box->headerSize, static_cast<std::size_t>(box->size - box->headerSize));
      if (!ftyp) {
        head.readFailed = source.readFailed();
        return head;
      }
      head.hasFtyp = true;
      head.brands.emplace_back(asText(ftyp->first(4)));
      for (std::size_t at = 8; at + 4 <= ftyp->size(); at += 4)
        head.brands.emplace_back(asText(ftyp->subspan(at, 4)));
    }
    head.boxes.push_back(box->type);
    pos += box->size;
  }
  return head;
}

bool names(const std::vector<std::string>& list, std::string_view what) {
  return std::ranges::find(list, what) != list.end();
}

bool anyBrandIn(const std::vector<std::string>& brands, std::span<const std::string_view> list) {
  return std::ranges::any_of(brands,
                             [&](const std::string& b) { return std::ranges::find(list, b) != list.end(); });
}

bool isCompactHeif(const BmffHead& head) {
  return names(head.brands, kCompactBrand) || names(head.boxes, kCompactBox);
}

/// Why a HEIF file's own walk gave up, found again box by box.
DeclineKind heifDamage(ByteSource& source, const BmffHead& head) {
  if (head.boxesBroken) return DeclineKind::heifBoxes;
  // The meta box, exactly once, and small enough to read; the walk reads every top-level box.
  std::optional<BmffBox> meta;
  const std::int64_t n = source.size();
  for (std::int64_t pos = 0; pos < n;) {
    const auto bytes = source.viewUpTo(pos, kBmffMaxBoxHeader);
    if (!bytes) return DeclineKind::heifBoxes;
    const auto box = bmffBoxHeaderAt(*bytes, pos, n);
    if (!box) return DeclineKind::heifBoxes;
    if (box->type == "meta") {
      if (meta) return DeclineKind::heifBoxes;
      meta = box;
    }
    pos += box->size;
  }
  if (!meta || meta->size > kMaxHeifMetaBytes) return DeclineKind::heifBoxes;
  Bytes metaBytes;
  if (!readBmffBytes(source, meta->offset, meta->size, metaBytes)) return DeclineKind::heifBoxes;
  const auto parsed = parseHeifMeta(metaBytes);
  if (!parsed || parsed->handler != "pict") return DeclineKind::heifTables;
  return DeclineKind::heifItems;
}

bool walks(ByteSource& source, PhotoFormat format) {
  switch (format) {
    case PhotoFormat::jpeg:
      return walkJpegSegments(source, [](const JpegSegment&, ByteSpan) {}) == WalkStatus::complete;
    case PhotoFormat::png:
      return walkPngChunks(source, [](const PngChunk&, ByteSpan) {}) == WalkStatus::complete;
    case PhotoFormat::webp:
      return walkWebpChunks(source, [](const RiffChunk&, ByteSpan) {}) == WalkStatus::complete;
    default:
      return false;
  }
}

}  // namespace

bool isVideoContainer(ByteSource& source) {
  const auto start = source.viewUpTo(0, 12);
  if (!start) return false;
  if (start->size() >= 12 && asText(start->first(4)) == "RIFF" && asText(start->subspan(8, 4)) == "AVI ")
    return true;
  if (start->size() >= kMatroskaMagic.size() &&
      std::equal(kMatroskaMagic.begin(), kMatroskaMagic.end(), start->begin()))
    return true;
  const BmffHead head = readBmffHead(source);
  if (head.boxes.empty()) return false;
  if (anyBrandIn(head.brands, kPictureBrands)) return false;
  // An old QuickTime movie has no ftyp at all; its first box is the movie or its data.
  if (!head.hasFtyp)
    return head.boxes.front() == "moov" || head.boxes.front() == "mdat" || head.boxes.front() == "wide";
  return names(head.boxes, "moov") || anyBrandIn(head.brands, kVideoBrands);
}

std::optional<Decline> whyDeclined(ByteSource& source) {
  const auto format = detectPhotoFormat(source);
  if (!format) return std::nullopt;
  const auto failed = [&]() -> std::optional<Decline> {
    if (source.readFailed()) return std::nullopt;
    return Decline{DeclineKind::notAPhoto};
  };
  switch (*format) {
    case PhotoFormat::jpeg:
    case PhotoFormat::png:
    case PhotoFormat::webp:
      if (walks(source, *format)) return Decline{};
      return failed();
    case PhotoFormat::heic:
    case PhotoFormat::avif: {
      HeifFile file;
      const WalkStatus status = readHeifFile(source, file);
      if (status == WalkStatus::readFailed) return std::nullopt;
      if (status == WalkStatus::complete) {
        if (planHeifStrip(file, source)) return Decline{};
        if (source.readFailed()) return std::nullopt;
        // Items whose bytes another file holds point outside this one.
        const auto elsewhere = [&](const HeifLocation& loc) { return !heifLocationHere(file.meta, loc); };
        if (std::ranges::any_of(file.meta.locations, elsewhere))
          return Decline{DeclineKind::heifItems, *format};
        return Decline{DeclineKind::heifShared, *format};
      }
      const BmffHead head = readBmffHead(source);
      if (head.readFailed) return std::nullopt;
      if (isCompactHeif(head)) return Decline{DeclineKind::heifLayout, *format};
      const DeclineKind damage = heifDamage(source, head);
      if (source.readFailed()) return std::nullopt;
      return Decline{damage, *format};
    }
    case PhotoFormat::mp4:
    case PhotoFormat::mov: {
      // What the movie walk could not follow; a movie it reads but cannot clean is a video still.
      MovieFile movie;
      MovieDecline why = MovieDecline::none;
      const WalkStatus status = readMovieFile(source, movie, &why);
      if (status == WalkStatus::readFailed) return std::nullopt;
      if (status == WalkStatus::absent && why != MovieDecline::none)
        return Decline{DeclineKind::video, *format, why};
      return Decline{DeclineKind::video};
    }
    default: {
      if (isVideoContainer(source)) return Decline{DeclineKind::video};
      const BmffHead head = readBmffHead(source);
      if (head.readFailed) return std::nullopt;
      if (head.hasFtyp && isCompactHeif(head)) return Decline{DeclineKind::heifLayout};
      return failed();
    }
  }
}

std::string declineText(const Decline& decline) {
  const std::string damaged = decline.container == PhotoFormat::avif ? "damaged AVIF: " : "damaged HEIC: ";
  switch (decline.kind) {
    case DeclineKind::none:
      return {};
    case DeclineKind::notAPhoto:
      break;
    case DeclineKind::video:
      if (decline.movie != MovieDecline::none)
        return std::string("a video it cannot follow: ") + movieDeclineText(decline.movie);
      return "a video, not a photo";
    case DeclineKind::heifLayout:
      return "a HEIF layout this version does not read";
    case DeclineKind::heifBoxes:
      return damaged + "its boxes run past the end of the file, or its meta box is missing or repeated";
    case DeclineKind::heifTables:
      return damaged + "its item tables cannot be read";
    case DeclineKind::heifItems:
      return damaged + "an item lies outside the file or is listed twice";
    case DeclineKind::heifShared:
      return damaged + "its metadata shares bytes with the picture";
  }
  return "not a JPEG, PNG, WebP, HEIC or AVIF it can read";
}

}  // namespace clarvo
