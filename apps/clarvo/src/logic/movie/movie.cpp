/*
 * Recognises a movie by its first bytes, walks its top-level boxes, loads the single moov into
 * memory and turns it into headers, sample tables, tags and XMP packets. readMovieFile drives
 * this: movieFlavourOf looks at the head, the top-level walk finds moov, Parser fills a MovieFile
 * from the loaded bytes, and movieChunks then tests each track's tables before the result is
 * handed out. Boxes found inside moov hold offsets into moovBytes, so they mean nothing without
 * that buffer. Two text helpers at the end stand apart from the walk: one reads a written
 * position, the other writes a 1904-based time as a date.
 */
#include "movie.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace clarvo {

// The extern declaration in the header gives this external linkage; a namespace-scope const
// without one would be local to this source file.
const std::uint8_t kXmpUuid[16] = {0xBE, 0x7A, 0xCF, 0xCB, 0x97, 0xA9, 0x42, 0xE8,
                                   0x9C, 0x71, 0x99, 0x94, 0x91, 0xE3, 0xAF, 0xAC};

namespace {

// A movie has a handful of top-level boxes; a file of millions of empty ones is not one.
constexpr std::size_t kMaxTopLevelBoxes = 4096;
// Tags listed at most; a hostile moov could hold millions of tiny atoms.
constexpr std::size_t kMaxTags = 512;
// XMP packets kept from user data and meta, and bytes of each: a movie has one, of a few KB.
constexpr std::size_t kMaxXmpPackets = 4;
constexpr std::size_t kMaxXmpPacketBytes = 1 << 20;
// Bytes of one tag's text kept; the inventory shortens it further.
constexpr std::size_t kMaxTagText = 4096;
// Samples of one track at most: a day of 240 fps video, far above a phone's.
constexpr std::uint64_t kMaxSamples = 1u << 25;
// Seconds from 1904-01-01 to 1970-01-01.
constexpr std::int64_t kEpoch1904 = 2082844800;
// The movie brands; a HEIF brand wins over them (a HEIC may list `iso8` or `mp42` as well).
constexpr std::array<std::string_view, 20> kIsoMovieBrands = {
    "isom", "iso2", "iso4", "iso5", "iso6", "mp41", "mp42", "avc1", "M4V ", "M4VH",
    "M4VP", "3gp4", "3gp5", "3gp6", "3gp7", "3g2a", "3ge6", "mmp4", "MSNV", "XAVC"};
// Both trailing spaces count: brands are compared as whole four-byte strings.
constexpr std::string_view kQuickTimeBrand = "qt  ";
// Top-level atoms an old QuickTime file may start with instead of `ftyp`.
constexpr std::array<std::string_view, 6> kQuickTimeFirstAtoms = {"moov", "mdat", "wide",
                                                                  "free", "skip", "pnot"};
// Data types of an ilst `data` box.
constexpr std::uint32_t kDataUtf8 = 1;
constexpr std::uint32_t kDataUtf16 = 2;
constexpr std::uint32_t kDataSignedInt = 21;
constexpr std::uint32_t kDataUnsignedInt = 22;
constexpr std::uint32_t kDataFloat32 = 23;
constexpr std::uint32_t kDataFloat64 = 24;

// A view, not a copy: it is valid only while the underlying bytes live, so text that is kept must
// be copied into a std::string. It may contain zero bytes.
std::string_view asText(ByteSpan bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Does no bounds check; the caller makes sure that four bytes exist from at. Each byte is widened
// before its shift, so a high byte of 0x80 or more does not land in the sign bit of an int. The
// bytes 00 00 01 02 give 258.
std::uint32_t be32(ByteSpan b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) << 24 | static_cast<std::uint32_t>(b[at + 1]) << 16 |
         static_cast<std::uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

// The box must come from a walk over this same buffer, because its offset is used as an index and
// its size is not checked again here.
ByteSpan payloadOf(ByteSpan bytes, const BmffBox& box) {
  return bytes.subspan(static_cast<std::size_t>(box.offset + box.headerSize),
                       static_cast<std::size_t>(box.size - box.headerSize));
}

// Children keep offsets into the whole buffer, not into their parent. skip passes over fields that
// come before the first child: a box at 100 of size 50 with an 8-byte header and skip 8 is
// searched from 116 to 150. A payload shorter than skip gives nullopt.
std::optional<std::vector<BmffBox>> childrenOf(ByteSpan bytes, const BmffBox& box, std::int64_t skip = 0) {
  if (skip > box.size - box.headerSize) return std::nullopt;
  return bmffChildren(bytes, box.offset + box.headerSize + skip, box.offset + box.size);
}

/// QuickTime's `meta` has no version and flags; ISO's does. Told by where `hdlr` is.
std::int64_t metaSkip(ByteSpan bytes, const BmffBox& box) {
  const ByteSpan p = payloadOf(bytes, box);
  // Without version and flags the first child starts at once, so its type is at bytes 4 to 7. With
  // them everything moves by four bytes and the type is at 8 to 11.
  if (p.size() >= 8 && asText(p.subspan(4, 4)) == "hdlr") return 0;
  return kBmffFullBoxField;
}

// One pass over a moov buffer that writes straight into the caller's MovieFile, so a declined
// parse leaves it partly filled. The bytes may belong to that same MovieFile, as in readMovieFile,
// so no method here may touch moovBytes: the view would dangle.
class Parser {
 public:
  Parser(ByteSpan bytes, MovieFile& file) : b_(bytes), f_(file) {}

  MovieDecline parse() {
    const auto moov = readBmffBoxHeader(b_, 0);
    // The buffer must be one moov whose stated size equals the buffer's length; extra bytes after
    // it are refused as well.
    if (!moov || moov->type != "moov" || moov->size != std::ssize(b_)) return MovieDecline::malformed;
    const auto children = childrenOf(b_, *moov);
    if (!children) return MovieDecline::malformed;
    for (const BmffBox& c : *children) {
      if (c.type == "mvex") return MovieDecline::fragmented;
      if (c.type == "mvhd") {
        if (!parseMvhd(c)) return MovieDecline::malformed;
      } else if (c.type == "trak") {
        MovieTrack t;
        t.trak = c;
        if (!parseTrak(c, t)) return MovieDecline::malformed;
        f_.tracks.push_back(std::move(t));
      } else if (c.type == "udta" || c.type == "meta") {
        f_.metadataBoxes.push_back(c);
        if (!(c.type == "udta" ? parseUdta(c) : parseMeta(c))) return MovieDecline::malformed;
      }
    }
    // mvhd is required, whereas a movie without tracks passes.
    if (!f_.movieTimes) return MovieDecline::malformed;
    return MovieDecline::none;
  }

 private:
  // Reads the common start of mvhd, mdhd and tkhd. Exactly one of timescale and trackId must be
  // non-null, and it picks the layout: tkhd has a track id and a reserved word where the other two
  // have a timescale. The outputs may already be overwritten when this returns nullopt, so use
  // them only on success.
  std::optional<MovieTimes> times(const BmffBox& box, std::uint32_t* timescale, std::uint64_t* duration,
                                  std::uint32_t* trackId) {
    MovieTimes t;
    std::uint32_t flags = 0;
    BmffCursor c = bmffFullBoxCursor(b_, box, t.version, flags);
    if (t.version > 1) return std::nullopt;
    const std::size_t field = t.version == 1 ? 8 : 4;
    // Taken before the first read, so it points at the creation field. For an mvhd at 8 with an
    // 8-byte header it is 20, and the modification field is at 24 in version 0 or 28 in version 1.
    t.at = static_cast<std::int64_t>(c.pos());
    t.box = box.offset;
    t.created = c.read(field);
    t.modified = c.read(field);
    if (trackId) {
      *trackId = c.u32();
      c.u32();  // reserved
    } else {
      *timescale = c.u32();
    }
    *duration = c.read(field);
    // One check after all the reads covers a box that ends too early in any of the fields.
    if (!c.ok()) return std::nullopt;
    return t;
  }

  bool parseMvhd(const BmffBox& box) {
    // A second mvhd makes the movie malformed instead of replacing the first one's values.
    if (f_.movieTimes) return false;
    f_.movieTimes = times(box, &f_.timescale, &f_.duration, nullptr);
    return f_.movieTimes.has_value();
  }

  // Needs exactly one tkhd; mdia may be missing. Tags found in the track's user data go into the
  // same list as the movie's own.
  bool parseTrak(const BmffBox& trak, MovieTrack& t) {
    const auto children = childrenOf(b_, trak);
    if (!children) return false;
    for (const BmffBox& c : *children) {
      if (c.type == "tkhd") {
        if (t.headerTimes) return false;
        std::uint64_t duration = 0;
        t.headerTimes = times(c, nullptr, &duration, &t.id);
        if (!t.headerTimes) return false;
        // The presentation size closes the box: 16.16 fixed point.
        const ByteSpan p = payloadOf(b_, c);
        // Counting from the end finds the two fields in either version of the box, though their
        // distance from the start differs. A stored 0x07800000 divided by 65536 gives a width of
        // 1920.
        if (p.size() >= 8) {
          t.width = be32(p, p.size() - 8) / 65536.0;
          t.height = be32(p, p.size() - 4) / 65536.0;
        }
      } else if (c.type == "mdia") {
        if (!parseMdia(c, t)) return false;
      } else if (c.type == "udta" || c.type == "meta") {
        // The box is recorded before its content is read, so it stays listed even when its layout
        // cannot be followed. Both parsers return true in that case, and the track is kept.
        t.metadataBoxes.push_back(c);
        if (!(c.type == "udta" ? parseUdta(c) : parseMeta(c))) return false;
      }
    }
    return t.headerTimes.has_value();
  }

  bool parseMdia(const BmffBox& mdia, MovieTrack& t) {
    const auto children = childrenOf(b_, mdia);
    if (!children) return false;
    for (const BmffBox& c : *children) {
      if (c.type == "mdhd") {
        // A repeated mdhd is refused, while a missing one leaves mediaTimes empty and is no error
        // here.
        if (t.mediaTimes) return false;
        t.mediaTimes = times(c, &t.mediaTimescale, &t.mediaDuration, nullptr);
        if (!t.mediaTimes) return false;
      } else if (c.type == "hdlr") {
        const ByteSpan p = payloadOf(b_, c);
        // The handler type follows version and flags and another four-byte field, so it takes
        // bytes 8 to 11 and needs a payload of at least 12.
        if (p.size() < 12) return false;
        t.handler = std::string(asText(p.subspan(8, 4)));
      } else if (c.type == "minf") {
        const auto inner = childrenOf(b_, c);
        if (!inner) return false;
        for (const BmffBox& m : *inner) {
          if (m.type == "stbl" && !parseStbl(m, t)) return false;
          if (m.type == "dinf" && !parseDinf(m, t)) return false;
        }
      }
    }
    return true;
  }

  /// A data reference without the self-contained flag points at another file.
  bool parseDinf(const BmffBox& dinf, MovieTrack& t) {
    const auto children = childrenOf(b_, dinf);
    if (!children) return false;
    for (const BmffBox& dref : *children) {
      if (dref.type != "dref") continue;
      // Passes over version, flags and the entry count. The count itself is not used: entries are
      // walked as boxes to the end of dref.
      const auto entries = childrenOf(b_, dref, kBmffFullBoxField + 4);
      if (!entries) return false;
      for (const BmffBox& e : *entries) {
        const ByteSpan p = payloadOf(b_, e);
        // The flag is the lowest bit of the fourth byte, the last of the 24-bit flags. One such
        // entry, or one too short to hold flags, marks the whole track, and movieChunks then stops
        // comparing its chunks with this file's size.
        if (p.size() < 4 || (p[3] & 1) == 0) t.externalData = true;
      }
    }
    return true;
  }

  // Only records where the tables are; movieChunks reads their content later.
  bool parseStbl(const BmffBox& stbl, MovieTrack& t) {
    const auto children = childrenOf(b_, stbl);
    if (!children) return false;
    for (const BmffBox& c : *children) {
      // Fills a slot once. A repeated table returns false and fails the walk, since nothing says
      // which of the two holds.
      auto set = [&](std::optional<BmffBox>& slot) {
        if (slot) return false;
        slot = c;
        return true;
      };
      bool ok = true;
      if (c.type == "stsc")
        ok = set(t.stsc);
      else if (c.type == "stsz")
        ok = set(t.stsz);
      else if (c.type == "stz2")
        ok = set(t.stz2);
      else if (c.type == "stco")
        ok = set(t.stco);
      else if (c.type == "co64")
        ok = set(t.co64);
      else if (c.type == "stts")
        ok = set(t.stts);
      else if (c.type == "stsd")
        ok = set(t.stsd) && parseStsd(c, t);
      if (!ok) return false;
    }
    // One table of offsets and one of sizes, or neither (a track without samples).
    if ((t.stco && t.co64) || (t.stsz && t.stz2)) return false;
    return true;
  }

  // Returns true on every path: an entry that cannot be read costs the key names, not the movie.
  // Only the first entry is looked at, so sampleEntry stays empty when there is none.
  bool parseStsd(const BmffBox& stsd, MovieTrack& t) {
    const auto entries = childrenOf(b_, stsd, kBmffFullBoxField + 4);
    if (!entries) return true;  // a codec's private layout; nothing here needs it
    if (entries->empty()) return true;
    const BmffBox& e = entries->front();
    t.sampleEntry = e.type;
    if (e.type != "mebx") return true;
    // A sample entry's six reserved bytes and data reference index, then `keys` of key boxes,
    // each holding a `keyd` with the namespace and the key's name.
    const auto inner = childrenOf(b_, e, 8);
    if (!inner) return true;
    for (const BmffBox& k : *inner) {
      if (k.type != "keys") continue;
      const auto keys = childrenOf(b_, k);
      if (!keys) continue;
      for (const BmffBox& key : *keys) {
        const auto parts = childrenOf(b_, key);
        if (!parts) continue;
        for (const BmffBox& part : *parts) {
          const ByteSpan p = payloadOf(b_, part);
          // The first four payload bytes are the namespace, so a payload of exactly four has no
          // name and is passed over.
          if (part.type == "keyd" && p.size() > 4 && t.metadataKeys.size() < kMaxTags)
            t.metadataKeys.emplace_back(asText(p.subspan(4)).substr(0, kMaxTagText));
        }
      }
    }
    return true;
  }

  // Tags past the limit are dropped silently, so the list may be incomplete for a very large moov;
  // metadataBoxes still lists the boxes they were in.
  void addTag(MovieTag tag) {
    if (f_.tags.size() < kMaxTags) f_.tags.push_back(std::move(tag));
  }

  static bool isPrintableAtom(std::string_view type) {
    return std::ranges::all_of(type, [](char ch) {
      // char may be signed, which would make 0xA9 negative and the comparison with it false.
      const auto u = static_cast<unsigned char>(ch);
      return u == 0xA9 || (u >= 0x20 && u < 0x7F);
    });
  }

  /// A QuickTime user-data atom's type in UTF-8: its first byte is often © (0xA9 in Mac Roman).
  static std::string atomName(std::string_view type) {
    std::string s;
    for (const char ch : type) {
      if (static_cast<unsigned char>(ch) == 0xA9)
        s += "\u00A9";
      else if (static_cast<unsigned char>(ch) >= 0x20 && static_cast<unsigned char>(ch) < 0x7F)
        s += ch;
      else
        s += '?';
    }
    return s;
  }

  bool parseUdta(const BmffBox& udta) {
    const auto children = childrenOf(b_, udta);
    // A udta may end in four zero bytes, which older QuickTime wrote as a terminator.
    const auto padded =
        children ? children
                 : (udta.size - udta.headerSize >= 4
                        ? bmffChildren(b_, udta.offset + udta.headerSize, udta.offset + udta.size - 4)
                        : std::nullopt);
    if (!padded) return true;  // opaque user data: removed whole all the same
    for (const BmffBox& c : *padded) {
      const ByteSpan p = payloadOf(b_, c);
      const std::string name = atomName(c.type);
      if (c.type == "meta") {
        // parseMeta does not call back into parseUdta, so nested boxes cannot drive the recursion
        // deeper.
        parseMeta(c);
      } else if (c.type == "XMP_") {
        if (f_.xmpPackets.size() < kMaxXmpPackets)
          f_.xmpPackets.emplace_back(asText(p).substr(0, kMaxXmpPacketBytes));
      } else if (c.type == "loci") {
        parseLoci(p);
      } else if (static_cast<unsigned char>(c.type[0]) == 0xA9 && p.size() >= 4) {
        // QuickTime's international text: a 16-bit length and a language, then the text.
        const std::size_t len = static_cast<std::size_t>(p[0]) << 8 | p[1];
        // The size test above keeps this subtraction from wrapping. A length field of 00 12 asks
        // for 18 bytes after the four-byte prefix; if they are not there, the atom is listed as
        // binary with its whole payload size. Any further text after the first is not read.
        if (len <= p.size() - 4) {
          addTag({"udta", name, std::string(asText(p.subspan(4, len)).substr(0, kMaxTagText)), false,
                  static_cast<std::int64_t>(len)});
        } else {
          addTag({"udta", name, {}, true, std::ssize(p)});
        }
      } else if (isPrintableAtom(c.type)) {
        // Atoms with unprintable types, such as zero padding, are left out of the list.
        addTag({"udta", name, {}, true, std::ssize(p)});
      }
    }
    return true;
  }

  void parseLoci(ByteSpan p) {
    // Version and flags, language, then a name, role, three 16.16 coordinates.
    BmffCursor c(p, kBmffFullBoxField + 2, p.size());
    const std::string place = c.text();
    c.u8();
    // The cast to a signed type keeps southern and western values negative: 0xFFFF8000 becomes
    // -32768, which is -0.5.
    const auto fixed = [&] { return static_cast<std::int32_t>(c.u32()) / 65536.0; };
    // The order of the declarators is the order of the reads, and longitude is stored first. The
    // text below puts latitude first, which is the form parseIso6709 takes.
    const double longitude = fixed(), latitude = fixed(), altitude = fixed();
    if (!c.ok()) return addTag({"loci", "loci", {}, true, std::ssize(p)});
    char text[96];
    std::snprintf(text, sizeof text, "%+.5f%+.5f%+.1f/", latitude, longitude, altitude);
    addTag({"loci", "loci", text, false, std::ssize(p)});
    if (!place.empty()) addTag({"loci", "loci.name", place.substr(0, kMaxTagText), false, std::ssize(place)});
  }

  // Two passes over the children: ilst items refer to keys by number, so the key table must be
  // complete before any ilst is read, whichever box comes first.
  bool parseMeta(const BmffBox& meta) {
    const auto children = childrenOf(b_, meta, metaSkip(b_, meta));
    if (!children) return true;  // removed whole all the same
    std::vector<std::string> keys;
    for (const BmffBox& c : *children) {
      if (c.type == "keys") {
        // Version and flags, a count, then entries of a size, a namespace ("mdta") and the name.
        const ByteSpan p = payloadOf(b_, c);
        std::size_t at = kBmffFullBoxField + 4;
        // Comparing with what is left, after checking that at is within the payload, avoids
        // unsigned wrap-around.
        while (at <= p.size() && 8 <= p.size() - at && keys.size() < kMaxTags) {
          const std::uint32_t size = be32(p, at);
          // The size counts its own eight bytes: 32 holds the 24 letters of
          // com.apple.quicktime.make. A smaller size than 8 would wrap in the subtraction below,
          // and 0 would never advance. Names read before a bad entry are kept, and a size of 8
          // adds an empty name, so later indices stay in step.
          if (size < 8 || size > p.size() - at) break;
          keys.emplace_back(asText(p.subspan(at + 8, size - 8)).substr(0, kMaxTagText));
          at += size;
        }
      }
    }
    for (const BmffBox& c : *children) {
      if (c.type == "ilst") parseIlst(c, keys);
      if (c.type == "xml " && f_.xmpPackets.size() < kMaxXmpPackets) {
        const ByteSpan p = payloadOf(b_, c);
        // The text comes after four bytes of version and flags. Packets from here and from udta
        // share one limit.
        if (p.size() > 4) f_.xmpPackets.emplace_back(asText(p.subspan(4)).substr(0, kMaxXmpPacketBytes));
      }
    }
    return true;
  }

  void parseIlst(const BmffBox& ilst, const std::vector<std::string>& keys) {
    const auto items = childrenOf(b_, ilst);
    if (!items) return;
    for (const BmffBox& item : *items) {
      // With mdta keys an item's type is the key's 1-based index; else an iTunes atom name.
      const std::uint32_t index = be32(b_, static_cast<std::size_t>(item.offset + 4));
      // An index outside the table falls back to the atom's name. The two readings do not collide:
      // four printable characters make a number of at least 0x20202020, while keys holds at most
      // kMaxTags names.
      const bool keyed = !keys.empty() && index >= 1 && index <= keys.size();
      const std::string key = keyed ? keys[index - 1] : atomName(item.type);
      const auto data = childrenOf(b_, item);
      if (!data) continue;
      // An item with several data boxes gives one tag for each, all under the same key.
      for (const BmffBox& d : *data) {
        if (d.type != "data") continue;
        const ByteSpan p = payloadOf(b_, d);
        if (p.size() < 8) continue;
        // The low 24 bits hold the type. These four bytes and the next four come before the value,
        // hence the offset of 8.
        const std::uint32_t type = be32(p, 0) & 0x00FFFFFF;
        const ByteSpan v = p.subspan(8);
        addTag({keyed ? "keys" : "ilst", key, valueText(type, v), !isTextual(type, v), std::ssize(v)});
      }
    }
  }

  static bool isTextual(std::uint32_t type, ByteSpan v) {
    if (type == kDataUtf8 || type == kDataUtf16) return true;
    return (type == kDataSignedInt || type == kDataUnsignedInt) ? v.size() <= 8 && !v.empty()
           : type == kDataFloat32                               ? v.size() == 4
           : type == kDataFloat64                               ? v.size() == 8
                                                                : false;
  }

  static std::string valueText(std::uint32_t type, ByteSpan v) {
    if (type == kDataUtf8) return std::string(asText(v).substr(0, kMaxTagText));
    if (type == kDataUtf16) {
      std::string s;
      // Steps through big-endian pairs; a lone last byte is ignored. 00 41 gives A, while units
      // from 0x80 up become a question mark each, so a surrogate pair gives two.
      for (std::size_t i = 0; i + 1 < v.size() && s.size() < kMaxTagText; i += 2) {
        const unsigned u = static_cast<unsigned>(v[i]) << 8 | v[i + 1];
        if (u < 0x80)
          s += static_cast<char>(u);
        else
          s += '?';
      }
      return s;
    }
    if ((type == kDataSignedInt || type == kDataUnsignedInt) && !v.empty() && v.size() <= 8) {
      std::uint64_t n = 0;
      for (const auto byte : v) n = n << 8 | byte;
      // Extends the sign of a short value: FF FE reads as 65534, and subtracting 65536 wraps to
      // the bit pattern of -2. Eight-byte values already have the right pattern, and shifting by
      // 64 would be undefined.
      if (type == kDataSignedInt && v.size() < 8 && (v[0] & 0x80)) n -= std::uint64_t{1} << (8 * v.size());
      return type == kDataSignedInt ? std::to_string(static_cast<std::int64_t>(n)) : std::to_string(n);
    }
    if (type == kDataFloat32 && v.size() == 4) {
      const std::uint32_t bits = be32(v, 0);
      float x = 0;
      static_assert(sizeof x == 4);
      // Copies the bits, since the integer has to be reinterpreted and not converted: 0x3FC00000
      // prints as 1.500000.
      std::memcpy(&x, &bits, 4);
      return std::to_string(x);
    }
    return {};
  }

  ByteSpan b_;
  MovieFile& f_;
};

}  // namespace

const char* movieDeclineText(MovieDecline decline) {
  switch (decline) {
    case MovieDecline::none:
      return "";
    case MovieDecline::fragmented:
      return "a fragmented movie (moof), whose samples are described outside moov";
    case MovieDecline::noMovieBox:
      return "no single moov box";
    case MovieDecline::movieBoxLarge:
      return "a moov box larger than this program reads";
    case MovieDecline::malformed:
      return "boxes or tables that contradict each other";
  }
  return "";
}

bool MovieTrack::isTimedMetadata() const {
  // By the handler alone: a video track whose sample entry says otherwise is still a video.
  return handler == "meta" || handler == "camm";
}

std::optional<double> MovieFile::durationSeconds() const {
  // A zero timescale would divide by zero, so the duration is unknown then. Otherwise 9000 units
  // at 600 per second are 15 seconds.
  if (timescale == 0) return std::nullopt;
  return static_cast<double>(duration) / timescale;
}

std::optional<MovieFlavour> movieFlavourOf(ByteSpan head) {
  if (head.size() < 8) return std::nullopt;
  const std::string_view type = asText(head.subspan(4, 4));
  if (type != "ftyp") {
    if (std::ranges::find(kQuickTimeFirstAtoms, type) == kQuickTimeFirstAtoms.end()) return std::nullopt;
    return MovieFlavour::quickTime;
  }
  // Size, type, major brand and minor version take 16 bytes together.
  if (head.size() < 16) return std::nullopt;
  // Limits the scan to the bytes at hand. readMovieFile passes at most 64, so it sees no more than
  // 12 compatible brands.
  const std::size_t size = std::min<std::size_t>(be32(head, 0), head.size());
  const std::string_view major = asText(head.subspan(8, 4));
  if (major == kQuickTimeBrand) return MovieFlavour::quickTime;
  bool movie = std::ranges::find(kIsoMovieBrands, major) != kIsoMovieBrands.end();
  // Compatible brands start after the minor version: a size of 32 gives four, at 16, 20, 24 and
  // 28. The QuickTime brand decides at once wherever it appears, so an ISO match is only
  // remembered until the list ends.
  for (std::size_t at = 16; size >= at + 4; at += 4) {
    const std::string_view brand = asText(head.subspan(at, 4));
    if (brand == kQuickTimeBrand) return MovieFlavour::quickTime;
    movie = movie || std::ranges::find(kIsoMovieBrands, brand) != kIsoMovieBrands.end();
  }
  if (movie) return MovieFlavour::iso;
  return std::nullopt;
}

// Pass a fresh file: tracks and tags are appended, and an mvhd is refused if movieTimes is already
// set.
MovieDecline parseMovieBox(ByteSpan bytes, MovieFile& file) {
  return Parser(bytes, file).parse();
}

WalkStatus readMovieFile(ByteSource& source, MovieFile& out, MovieDecline* decline) {
  const auto declined = [&](MovieDecline why) {
    if (decline) *decline = why;
    return WalkStatus::absent;
  };
  // Tells a source that could not be read from boxes that make no sense, since the calls used here
  // report both in the same way.
  const auto failed = [&] {
    return source.readFailed() ? WalkStatus::readFailed : declined(MovieDecline::malformed);
  };
  const auto head = source.viewUpTo(0, 64);
  if (!head) return WalkStatus::readFailed;
  const auto flavour = movieFlavourOf(*head);
  // Not a movie at all: decline is left untouched, so a caller who reads it should set it
  // beforehand.
  if (!flavour) return WalkStatus::absent;
  MovieFile file;
  file.flavour = *flavour;
  file.fileSize = source.size();
  auto boxes = walkBmffTopLevel(source, kMaxTopLevelBoxes);
  if (!boxes) return failed();
  file.boxes = std::move(*boxes);
  std::optional<std::size_t> moov;
  for (std::size_t i = 0; i < file.boxes.size(); ++i) {
    const BmffBox& box = file.boxes[i];
    if (box.type == "moof" || box.type == "mfra" || box.type == "sidx")
      return declined(MovieDecline::fragmented);
    if (box.type == "moov") {
      if (moov) return declined(MovieDecline::noMovieBox);
      moov = i;
    }
    if (box.type == "uuid" && box.size >= kBmffBoxHeader + kBmffUuidField) {
      // headerSize includes the identifier, which is its last field. With a 24-byte header the
      // identifier starts 8 bytes into the box.
      const auto id = source.view(box.offset + box.headerSize - kBmffUuidField, kBmffUuidField);
      if (!id) return failed();
      if (std::equal(id->begin(), id->end(), std::begin(kXmpUuid))) file.xmpBoxes.push_back(i);
    }
  }
  if (!moov) return declined(MovieDecline::noMovieBox);
  file.moovIndex = *moov;
  const BmffBox& box = file.boxes[*moov];
  // Checked before the read, so a huge stated size does not become a huge allocation.
  if (box.size > kMaxMovieBoxBytes) return declined(MovieDecline::movieBoxLarge);
  if (!readBmffBytes(source, box.offset, box.size, file.moovBytes)) return failed();
  // A moov whose size field was 0 reads as one of its own length.
  if (box.toEnd) setBmffBE(file.moovBytes, 0, static_cast<std::uint64_t>(box.size), 4);
  const MovieDecline why = parseMovieBox(file.moovBytes, file);
  if (why != MovieDecline::none) return declined(why);
  // The chunks are computed only to test the tables and then discarded; one inconsistent track
  // declines the whole movie.
  for (const MovieTrack& t : file.tracks)
    if (!movieChunks(file, t)) return declined(MovieDecline::malformed);
  out = std::move(file);
  return WalkStatus::complete;
}

// Works in two steps: the offset table gives one chunk per entry with length 0, then stsc says how
// many samples each chunk has and their sizes are added up. The track must belong to this file,
// because its boxes index moovBytes.
std::optional<std::vector<MovieChunk>> movieChunks(const MovieFile& file, const MovieTrack& track) {
  const ByteSpan b = file.moovBytes;
  std::vector<MovieChunk> chunks;
  if (!track.stco && !track.co64) return chunks;
  // Chunk offsets.
  {
    const BmffBox& box = track.stco ? *track.stco : *track.co64;
    int version = 0;
    std::uint32_t flags = 0;
    BmffCursor c = bmffFullBoxCursor(b, box, version, flags);
    const std::uint32_t count = c.u32();
    const std::size_t field = track.stco ? 4 : 8;
    // Checks the count against the space before reserving memory for it. The 8 bytes are version,
    // flags and the count: a payload of 24 has room for four 32-bit offsets or two 64-bit ones.
    if (!c.ok() || count > (box.size - box.headerSize - 8) / static_cast<std::int64_t>(field))
      return std::nullopt;
    chunks.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint64_t offset = c.read(field);
      // Another file's offsets are no concern of this one's.
      if (!track.externalData && offset > static_cast<std::uint64_t>(file.fileSize)) return std::nullopt;
      chunks.push_back({static_cast<std::int64_t>(offset), 0});
    }
    if (!c.ok()) return std::nullopt;
  }
  // Offsets without the other tables cannot be measured, so this is acceptable only when there are
  // no chunks.
  if (!track.stsc || (!track.stsz && !track.stz2))
    return chunks.empty() ? std::optional(chunks) : std::nullopt;
  // Sample sizes, read one at a time.
  int version = 0;
  std::uint32_t flags = 0;
  BmffCursor sizes = bmffFullBoxCursor(b, track.stsz ? *track.stsz : *track.stz2, version, flags);
  std::uint32_t fixed = 0, fieldBits = 32;
  if (track.stsz) {
    // A non-zero value is the size of all samples, and nextSize then reads no table. The sample
    // count is not backed by bytes in that case, which makes kMaxSamples the bound on the summing
    // loop.
    fixed = sizes.u32();
  } else {
    // Three reserved bytes, then the width in bits of one size field.
    sizes.read(3);
    fieldBits = sizes.u8();
    if (fieldBits != 4 && fieldBits != 8 && fieldBits != 16) return std::nullopt;
  }
  const std::uint32_t sampleCount = sizes.u32();
  if (!sizes.ok() || sampleCount > kMaxSamples) return std::nullopt;
  std::uint32_t nibble = 0;
  bool half = false;
  const auto nextSize = [&]() -> std::uint64_t {
    if (fixed != 0) return fixed;
    if (fieldBits == 4) {
      // Two sizes share a byte, high half first: 0x3A gives 3, then 10. A new byte is read only
      // when half is false.
      if (!half) nibble = sizes.u8();
      half = !half;
      return half ? nibble >> 4 : nibble & 0x0F;
    }
    return sizes.read(fieldBits / 8);
  };
  BmffCursor stsc = bmffFullBoxCursor(b, *track.stsc, version, flags);
  const std::uint32_t entries = stsc.u32();
  if (!stsc.ok() || entries > (track.stsc->size - track.stsc->headerSize - 8) / 12) return std::nullopt;
  std::uint64_t samplesLeft = sampleCount;
  std::uint32_t firstChunk = 0, perChunk = 0;
  // An entry applies from its first chunk until the next entry's, so one entry is kept read ahead.
  // Entries (1, 10) and (3, 4) over four chunks give 10, 10, 4 and 4 samples, 28 in all.
  std::uint32_t nextFirst = entries > 0 ? stsc.u32() : 0;
  std::uint32_t nextPer = entries > 0 ? stsc.u32() : 0;
  if (entries > 0) stsc.u32();
  std::uint32_t read = entries > 0 ? 1 : 0;
  // Chunks before the first entry would have no sample count.
  if (entries > 0 && nextFirst != 1) return std::nullopt;
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    const auto chunkNumber = static_cast<std::uint32_t>(i + 1);
    while (read <= entries && nextFirst != 0 && chunkNumber >= nextFirst) {
      // First chunks must strictly increase; an equal or smaller one contradicts the entry already
      // in force.
      if (nextFirst <= firstChunk) return std::nullopt;
      firstChunk = nextFirst;
      perChunk = nextPer;
      if (read < entries) {
        nextFirst = stsc.u32();
        nextPer = stsc.u32();
        stsc.u32();
      } else {
        nextFirst = 0;
      }
      ++read;
    }
    // Tested before the loop, so the table cannot ask for more steps than there are samples and
    // samplesLeft cannot wrap.
    if (perChunk > samplesLeft) return std::nullopt;
    std::uint64_t length = 0;
    for (std::uint32_t s = 0; s < perChunk; ++s) length += nextSize();
    samplesLeft -= perChunk;
    if (!sizes.ok() || !stsc.ok()) return std::nullopt;
    // The offset was checked against the file size above, so the difference is not negative. A
    // chunk may end exactly at the end of the file.
    if (!track.externalData && length > static_cast<std::uint64_t>(file.fileSize - chunks[i].offset))
      return std::nullopt;
    if (length > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    chunks[i].length = static_cast<std::int64_t>(length);
  }
  // Each declared sample must lie in some chunk: in the example above, a count of 30 would leave
  // two over.
  if (samplesLeft != 0) return std::nullopt;
  return chunks;
}

std::optional<Iso6709> parseIso6709(std::string_view text) {
  // Signed decimal degrees (±DD.D, ±DDD.D); the minute forms are rare in movies.
  const auto number = [&](std::size_t& at, bool& ok) {
    ok = false;
    if (at >= text.size() || (text[at] != '+' && text[at] != '-')) return 0.0;
    const std::size_t start = at++;
    while (at < text.size() && (std::isdigit(static_cast<unsigned char>(text[at])) || text[at] == '.')) ++at;
    const std::string part(text.substr(start, at - start));
    if (part.size() < 2) return 0.0;
    char* end = nullptr;
    const double v = std::strtod(part.c_str(), &end);
    // strtod must use up the whole part, so +1.2.3 is refused and not read as 1.2.
    ok = end == part.c_str() + part.size() && std::isfinite(v);
    return v;
  };
  std::size_t at = 0;
  bool ok = false;
  Iso6709 p;
  p.latitude = number(at, ok);
  // The range also refuses degrees and minutes written together, such as +4851.5.
  if (!ok || std::fabs(p.latitude) > 90) return std::nullopt;
  p.longitude = number(at, ok);
  if (!ok || std::fabs(p.longitude) > 180) return std::nullopt;
  // Altitude is optional: for +48.8584+002.2945/ the slash gives no number, and the position
  // stands without one. Whatever follows the numbers is ignored.
  const double altitude = number(at, ok);
  if (ok) p.altitude = altitude;
  return p;
}

std::string movieTimeText(std::uint64_t secondsSince1904) {
  // Beyond year 9999 the field holds no date a camera wrote.
  if (secondsSince1904 == 0 || secondsSince1904 > 255485030400ULL) return {};
  const std::int64_t unix = static_cast<std::int64_t>(secondsSince1904) - kEpoch1904;
  // Rounds down for times before 1970, where plain division would round towards zero. One second
  // before gives day -1 and 86399 seconds, so secs stays between 0 and 86399.
  std::int64_t days = unix >= 0 ? unix / 86400 : (unix - 86399) / 86400;
  const std::int64_t secs = unix - days * 86400;
  // Days to a civil date (proleptic Gregorian), in eras of 400 years from 0000-03-01.
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t doe = days - era * 146097;
  // Takes out the leap days so that dividing by 365 gives the year within the era, 0 to 399.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months are counted from March, which puts the leap day at the end of the year. Day 77 gives mp
  // 2, so May, and 77 - 61 + 1 makes it the 17th.
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the year that began the March before, so they need one more.
  const std::int64_t year = yoe + era * 400 + (month <= 2);
  char text[96];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", static_cast<long long>(year),
                static_cast<long long>(month), static_cast<long long>(day),
                static_cast<long long>(secs / 3600), static_cast<long long>(secs / 60 % 60),
                static_cast<long long>(secs % 60));
  return text;
}

}  // namespace clarvo
