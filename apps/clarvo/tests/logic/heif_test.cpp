/*
 * Checks that stripping takes EXIF and XMP items out of a HEIF file while the other items keep
 * their bytes, and that a file it cannot handle comes back unchanged with a reason. Apart from the
 * encoder fixtures, the strip tests start from photo(), change the builder and build the bytes.
 * walk() and itemBytes() then find items by ID through each file's own tables, so data may move as
 * long as the tables follow. Three case tables hold the layouts, the damage and the XMP variants;
 * single tests look at the strip plan and at the proof that kept items were carried over.
 */
#include "heif.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>

#include "decline.hpp"
#include "fixtures.hpp"
#include "heif_builder.hpp"
#include "heif_items.hpp"
#include "heif_strip.hpp"
#include "operations.hpp"

namespace clarvo {
namespace {

using testing::bytesOf;
using testing::HeifBuilder;
using testing::HeifItemSpec;
using testing::heifProperty;

// Both texts go into the metadata as plain bytes, so searching the cleaned file for them also
// finds remains that no table points to any more.
constexpr std::string_view kExifSecret = "EXIF-SECRET-SERIAL-0042";
constexpr std::string_view kXmpSecret = "XMP-SECRET-Ada-Example";

// A file that cannot be opened gives empty bytes and no error, so the caller has to check for
// that.
Bytes readFixture(const std::string& name) {
  std::ifstream in(std::string(CLARVO_FIXTURE_DIR) + "/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

bool contains(const Bytes& haystack, std::string_view needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// Everything but a complete walk becomes nullopt, which a test can assert on directly. The cause
// is lost here; the damage tests get it from whyDeclined.
std::optional<HeifFile> walk(const Bytes& bytes) {
  ByteSource source = ByteSource::memory(bytes);
  HeifFile file;
  if (readHeifFile(source, file) != WalkStatus::complete) return std::nullopt;
  return file;
}

/// An item's bytes as the file's own tables locate them.
Bytes itemBytes(const HeifFile& file, const Bytes& bytes, std::uint32_t id) {
  const HeifLocation* loc = file.meta.location(id);
  if (!loc) return {};
  // Extents are joined in table order, so an item compares equal however it is split. Ranges that
  // cannot be resolved give empty bytes, just as a missing location does.
  const auto ranges = heifItemRanges(file, *loc);
  Bytes out;
  if (ranges)
    for (const HeifRange& r : *ranges)
      out.insert(out.end(), bytes.begin() + r.offset, bytes.begin() + r.offset + r.length);
  return out;
}

// The body lands inside the start tag of rdf:Description, so it has to be attributes, not
// elements. No xpacket processing instruction is put around the text.
Bytes xmpPacket(std::string_view namespaces, std::string_view body) {
  std::string s =
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
      "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description ";
  s += namespaces;
  s += " ";
  s += body;
  s += "/></rdf:RDF></x:xmpmeta>";
  return bytesOf(s);
}

/// A photo as a phone leaves it: a coded picture with two properties, its EXIF and its XMP.
HeifBuilder photo() {
  // The sizes matter to kDamage: the picture has 35 bytes and the EXIF 31, stored in that order,
  // so the EXIF starts 35 bytes into the mdat payload. Changing either text means checking the
  // negative offset biases there.
  HeifBuilder b;
  Bytes exif = {0, 0, 0, 0, 'M', 'M', 0, 42};
  testing::append(exif, bytesOf(kExifSecret));
  b.items = {{1, "hvc1", "", bytesOf("PICTURE-CODED-DATA-0123456789abcdef")},
             {2, "Exif", "", exif},
             {3, "mime", "application/rdf+xml",
              xmpPacket("xmlns:dc=\"http://purl.org/dc/elements/1.1/\"",
                        std::string("dc:creator=\"") + std::string(kXmpSecret) + "\"")}};
  b.references = {{"cdsc", 2, {1}}, {"cdsc", 3, {1}}};
  // The explicit length keeps the zero bytes: without it the string would end at the first one and
  // the property would be empty.
  b.propertyBoxes = {heifProperty("ispe", std::string("\0\0\0\0\0\0\0\x40\0\0\0\x30", 12)),
                     heifProperty("colr", "prof-ICC-PROFILE-BYTES")};
  // The second value is property 2 with the essential bit set, 0x80 | 2, so both flagged and
  // unflagged entries pass through the strip.
  b.associations = {{1, {1, 0x82}}};
  return b;
}

/// The cleaned file walks, holds every kept item with its bytes and no removed one, and no byte
/// of what was removed is left anywhere in it.
void expectCleaned(const Bytes& original, const Bytes& cleaned, const std::vector<std::uint32_t>& removed) {
  // A failed ASSERT leaves this helper only, not the test that called it, so the caller's later
  // lines still run.
  const auto before = walk(original);
  const auto after = walk(cleaned);
  ASSERT_TRUE(before && after);
  // Strictly smaller, so this helper fits only files from which something is removed; the fixture
  // test returns before calling it when there is nothing to remove.
  EXPECT_LT(cleaned.size(), original.size());
  for (const HeifItem& item : before->meta.items) {
    const bool gone = std::ranges::find(removed, item.id) != removed.end();
    EXPECT_EQ(after->meta.item(item.id) == nullptr, gone) << "item " << item.id;
    // A kept item must have a location exactly when it had one before, and a removed one must have
    // none, even if its infe entry is gone already.
    EXPECT_EQ(after->meta.location(item.id) == nullptr, gone || !before->meta.location(item.id));
    if (!gone) {
      // Every test item has bytes: found nowhere, they would compare equal and prove nothing.
      EXPECT_FALSE(itemBytes(*before, original, item.id).empty()) << item.id;
      EXPECT_EQ(itemBytes(*after, cleaned, item.id), itemBytes(*before, original, item.id)) << item.id;
    }
  }
  // A removed ID has to vanish as a source and as a target, or a reference would name an item that
  // the file no longer holds.
  for (const HeifReference& ref : after->meta.references) {
    EXPECT_FALSE(std::ranges::find(removed, ref.from) != removed.end());
    for (const std::uint32_t to : ref.to) EXPECT_FALSE(std::ranges::find(removed, to) != removed.end());
  }
  for (const HeifPropertyMap& map : after->meta.propertyMaps)
    for (const HeifItemProperties& e : map.entries)
      EXPECT_FALSE(std::ranges::find(removed, e.itemId) != removed.end());
  EXPECT_FALSE(contains(cleaned, kExifSecret));
  EXPECT_FALSE(contains(cleaned, kXmpSecret));
}

struct LayoutCase {
  const char* name;
  std::function<void(HeifBuilder&)> change;
  // Matches the EXIF and XMP items of photo(). A case that renumbers the items has to give its own
  // list.
  std::vector<std::uint32_t> removed = {2, 3};
};

// By name: printed as raw bytes, a case would carry its pointers into the test's listed name,
// which then differs from one build to the next.
void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << c.name;
}
class HeifLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(HeifLayouts, StripRemovesMetadataItemsAndKeepsEveryOtherByte) {
  // Built anew for each case, so a change made by one case cannot reach the next.
  HeifBuilder b = photo();
  GetParam().change(b);
  const Bytes original = b.build();
  ASSERT_TRUE(walk(original)) << "the builder's file must walk";
  const Bytes cleaned = stripHeifMetadata(original);
  expectCleaned(original, cleaned, GetParam().removed);
  // The in-memory strip and the ranges are one plan: a second strip has nothing left to do.
  EXPECT_EQ(stripHeifMetadata(cleaned), cleaned);
}

// The names become part of the test names, so GoogleTest needs them unique and made of letters,
// digits and underscores only. Each change is applied to photo(), whose items 0, 1 and 2 are the
// picture, the EXIF and the XMP.
const LayoutCase kLayouts[] = {
    {"MetadataInMdat", [](HeifBuilder&) {}},
    {"MetadataInIdat", [](HeifBuilder& b) { b.items[1].method = b.items[2].method = 1; }},
    {"PictureInIdatMetadataInMdat", [](HeifBuilder& b) { b.items[0].method = 1; }},
    {"SeveralExtents",
     [](HeifBuilder& b) {
       // The 35 picture bytes become extents of 11, 12 and 12, and the 31 EXIF bytes become 15 and
       // 16. All still lie end to end in mdat.
       b.items[0].extents = 3;
       b.items[1].extents = 2;
     }},
    {"SeveralExtentsInIdat",
     [](HeifBuilder& b) {
       // With every item in idat, mdat is written as a bare 8-byte header. Kept and removed
       // extents then sit side by side inside meta itself.
       for (auto& item : b.items) item.method = 1, item.extents = 2;
     }},
    {"IlocVersion0", [](HeifBuilder& b) { b.ilocVersion = 0; }},
    {"IlocVersion2With32BitIds",
     [](HeifBuilder& b) {
       // All four versions have to rise together, with pitm following iloc. A table left with
       // 16-bit IDs would store 0x10001 as 1 and name an item that does not exist.
       b.ilocVersion = 2;
       b.infeVersion = 3;
       b.irefVersion = 1;
       b.ipmaVersion = 1;
       b.primary = 0x10001;
       b.items[0].id = 0x10001;
       b.items[1].id = 0x10002;
       b.items[2].id = 0x10003;
       b.references = {{"cdsc", 0x10002, {0x10001}}, {"cdsc", 0x10003, {0x10001}}};
       b.associations = {{0x10001, {1, 2}}};
     },
     {0x10002, 0x10003}},
    {"SixtyFourBitOffsetsLengthsAndBases",
     [](HeifBuilder& b) {
       // A base width above 0 puts each item's position in its base, and the extent offsets count
       // from there. The large mdat header also moves the payload by 8 more bytes.
       b.offsetSize = b.lengthSize = b.baseOffsetSize = 8;
       b.mdatLargeSize = true;
     }},
    {"BaseOffsetsWithoutExtentOffsets",
     [](HeifBuilder& b) {
       // Each item has a single extent at its base, so its extent offset would be 0 and can be
       // left out. The strip then has only the base to correct.
       b.offsetSize = 0;
       b.baseOffsetSize = 4;
     }},
    {"ExtentIndexes",
     [](HeifBuilder& b) {
       // Each extent gains a 4-byte index, written as 0, ahead of its offset. Only iloc versions 1
       // and 2 have that field, so the version is set here as well.
       b.ilocVersion = 1;
       b.indexSize = 4;
     }},
    {"MetaAfterMdat", [](HeifBuilder& b) { b.metaAfterMdat = true; }},
    {"MetaAfterMdatWithMetadataInIdat",
     [](HeifBuilder& b) {
       // The EXIF now has to be cut from meta at the end and the XMP from mdat in front of it, so
       // both boxes shrink.
       b.metaAfterMdat = true;
       b.items[1].method = 1;
     }},
    {"MdatRunningToTheEnd", [](HeifBuilder& b) { b.mdatToEnd = true; }},
    {"FifteenBitPropertyIndexes",
     [](HeifBuilder& b) {
       // Flag 1 makes each index two bytes wide and moves the essential bit to 0x8000. Item 2 has
       // an entry too, which has to go along with the item.
       b.ipmaFlags = 1;
       b.associations = {{1, {1, 0x8002}}, {2, {2}}};
     }},
    {"MetadataWithPropertiesOfItsOwn",
     [](HeifBuilder& b) {
       // The XMP item shares property 1 with the picture: its association has to go while the
       // picture still uses the property.
       b.associations.push_back({3, {1}});
     }},
    {"MetadataAmongSeveralTargets",
     [](HeifBuilder& b) {
       // The EXIF describes two pictures, and the last reference mixes removed targets 2 and 3
       // with the kept item 4. That one cannot simply be dropped or copied: its list has to be
       // thinned out.
       b.items.push_back({4, "hvc1", "", bytesOf("THUMBNAIL-DATA")});
       b.references = {{"cdsc", 2, {1, 4}}, {"cdsc", 3, {1}}, {"thmb", 4, {1}}, {"fake", 1, {2, 4, 3}}};
     }},
    {"LoopsInReferences",
     [](HeifBuilder& b) {
       // Item 4 refers to itself and to item 1, and item 1 refers back to 4. Code that follows
       // references without noting where it has been would never finish.
       b.items.push_back({4, "grid", "", bytesOf("GRID")});
       b.references.push_back({"dimg", 4, {1, 4}});
       b.references.push_back({"dimg", 1, {4}});
     }},
    {"GridTilesAndThumbnail",
     [](HeifBuilder& b) {
       // The primary is a grid stored in idat while its tiles lie in mdat, and the metadata
       // describes the grid instead of a coded picture.
       b.primary = 5;
       b.items.push_back({4, "hvc1", "", bytesOf("TILE-TWO-DATA")});
       b.items.push_back({5, "grid", "", Bytes{0, 0, 0, 1, 0, 64, 0, 48}, 1});
       b.items.push_back({6, "hvc1", "", bytesOf("THUMB")});
       b.references = {{"dimg", 5, {1, 4}}, {"cdsc", 2, {5}}, {"cdsc", 3, {5}}, {"thmb", 6, {5}}};
     }},
    {"XmpInAnInfeOfVersion1", [](HeifBuilder& b) { b.items[2].infeVersion = 1; }},
    {"XmpInAnInfeOfVersion0", [](HeifBuilder& b) { b.items[2].infeVersion = 0; }},
    {"EveryItemThroughADataReferenceToThisFile",
     [](HeifBuilder& b) {
       // One entry with default values: a url entry flagged as this file, without a location.
       // Index 1 then means the same as 0, and the strip has to treat it so.
       b.dataReferences = {{}};
       for (auto& item : b.items) item.dataReference = 1;
     }},
    {"MetadataThroughADataReferenceToThisFile",
     [](HeifBuilder& b) {
       // Entry 1 is a url and entry 2 a urn, both flagged as this file. Only the metadata goes
       // through them; the picture keeps index 0.
       b.dataReferences = {{"url ", 1, ""}, {"urn ", 1, ""}};
       b.items[1].dataReference = 1;
       b.items[2].dataReference = 2;
     }},
    {"DataReferenceToThisFileInIdat",
     [](HeifBuilder& b) {
       // The picture uses the entry from mdat and the EXIF uses it from idat, so the reference is
       // met together with both ways of locating data.
       b.dataReferences = {{}};
       b.items[0].dataReference = b.items[1].dataReference = 1;
       b.items[1].method = 1;
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, HeifLayouts, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

// Either function may be left empty. A change edits the builder, so box sizes and offsets are
// worked out afterwards; damage edits the finished bytes and leaves the sizes and offsets around
// it as they were.
struct DamageCase {
  const char* name;
  std::function<void(HeifBuilder&)> change;
  std::function<void(Bytes&)> damage;
  DeclineKind why;  ///< what the decline says of it
};

void PrintTo(const DamageCase& c, std::ostream* os) {
  *os << c.name;
}
class HeifDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(HeifDamage, FileIsLeftAsItIs) {
  HeifBuilder b = photo();
  if (GetParam().change) GetParam().change(b);
  Bytes bytes = b.build();
  if (GetParam().damage) GetParam().damage(bytes);
  ByteSource source = ByteSource::memory(bytes);
  // Both callbacks count here, so 0 proves that the file is refused before a single range is
  // handed out. A caller that writes as it receives would otherwise be left with part of a file.
  int calls = 0;
  EXPECT_EQ(forEachKeptHeifRange(
                source, [&](std::int64_t, std::int64_t) { ++calls; }, [&](ByteSpan) { ++calls; }),
            WalkStatus::absent);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(stripHeifMetadata(bytes), bytes);
  ByteSource again = ByteSource::memory(bytes);
  const auto why = whyDeclined(again);
  ASSERT_TRUE(why);
  EXPECT_EQ(why->kind, GetParam().why);
}

/// The offset of the first `type` box header in `bytes`.
std::size_t findBox(const Bytes& bytes, std::string_view type) {
  // Finds the four letters and steps back over the size field in front of them. The type has to be
  // in the file, and its letters must not occur earlier in other data.
  const auto it = std::search(bytes.begin(), bytes.end(), type.begin(), type.end());
  return static_cast<std::size_t>(it - bytes.begin()) - 4;
}

// For photo(), ftyp takes 24 bytes, meta 347 and the mdat header 8, so the payload starts at 379
// and the EXIF at 414. A bias of -200 gives 214, inside meta. A bias of -36 gives 378, so the EXIF
// covers the last header byte and the first 30 bytes of the picture.
const DamageCase kDamage[] = {
    {"MdatSizePastTheEnd", {}, [](Bytes& b) { b[findBox(b, "mdat") + 3] += 100; }, DeclineKind::heifBoxes},
    {"CutInsideMdat", {}, [](Bytes& b) { b.resize(b.size() - 5); }, DeclineKind::heifBoxes},
    {"CutInsideMeta", {}, [](Bytes& b) { b.resize(findBox(b, "iprp")); }, DeclineKind::heifBoxes},
    {"BytesAfterTheLastBox",
     [](HeifBuilder& b) {
       // Three bytes are too few for a box header, which takes at least eight.
       b.trailer = {1, 2, 3};
     },
     {},
     DeclineKind::heifBoxes},
    {"TwoMetaBoxes",
     {},
     [](Bytes& b) {
       // Appends a copy of the whole meta box. The low two bytes of the size are enough, as the
       // box has 347 bytes: 1 << 8 | 0x5B.
       const std::size_t at = findBox(b, "meta");
       const std::size_t size = b[at + 2] << 8 | b[at + 3];
       b.insert(b.end(), b.begin() + static_cast<std::ptrdiff_t>(at),
                b.begin() + static_cast<std::ptrdiff_t>(at + size));
     },
     DeclineKind::heifBoxes},
    {"ItemCountDisagreesWithEntries",
     {},
     [](Bytes& b) { b[findBox(b, "iinf") + 13] += 1; },
     DeclineKind::heifTables},
    {"NotAPictureHandler", {}, [](Bytes& b) { b[findBox(b, "hdlr") + 16] = 'v'; }, DeclineKind::heifTables},
    {"ExtentOutsideTheFile",
     [](HeifBuilder& b) { b.items[0].offsetBias = 1 << 20; },
     {},
     DeclineKind::heifItems},
    {"MetadataExtentOutsideTheFile",
     [](HeifBuilder& b) { b.items[1].offsetBias = 1 << 20; },
     {},
     DeclineKind::heifItems},
    {"IdatExtentPastIdat",
     [](HeifBuilder& b) { b.items[1].method = 1, b.items[1].offsetBias = 4; },
     {},
     DeclineKind::heifItems},
    {"MetadataOutsideMdat",
     [](HeifBuilder& b) { b.items[1].offsetBias = -200; },
     {},
     DeclineKind::heifShared},
    {"MetadataSharingThePicturesBytes",
     [](HeifBuilder& b) { b.items[1].offsetBias = -36; },
     {},
     DeclineKind::heifShared},
    {"PropertyIndexPastTheProperties",
     [](HeifBuilder& b) {
       // Property indexes are 1-based and photo() has two boxes, so 3 is the first index past the
       // end.
       b.associations = {{1, {3}}};
     },
     {},
     DeclineKind::heifItems},
    {"TwoEntriesForOneItem", [](HeifBuilder& b) { b.items[2].id = 2; }, {}, DeclineKind::heifItems},
    {"UnknownIlocFieldSize",
     {},
     [](Bytes& b) { b[findBox(b, "iloc") + 12] = 0x44 | 0x20; },
     DeclineKind::heifTables},
    {"NoFtyp", {}, [](Bytes& b) { b[4] = 'x'; }, DeclineKind::notAPhoto},
    // Bytes a shorter meta box might move or not: which, this file cannot tell.
    {"PictureInAnotherFile",
     [](HeifBuilder& b) {
       // Flags 0 and a location place the data in another file, so the offset in iloc says nothing
       // about this one.
       b.dataReferences = {{"url ", 0, "http://example.com/p.hevc"}};
       b.items[0].dataReference = 1;
     },
     {},
     DeclineKind::heifItems},
    {"MetadataInAnotherFile",
     [](HeifBuilder& b) {
       // Only the EXIF lies elsewhere; the picture uses entry 1, which is this file. One such item
       // is enough for the whole file to be declined.
       b.dataReferences = {{}, {"url ", 0, "file:///elsewhere"}};
       b.items[0].dataReference = 1;
       b.items[1].dataReference = 2;
     },
     {},
     DeclineKind::heifItems},
    {"DataReferenceToNoEntry",
     [](HeifBuilder& b) {
       // Indexes are 1-based, so with a single entry 2 points past the list.
       b.dataReferences = {{}};
       b.items[0].dataReference = 2;
     },
     {},
     DeclineKind::heifItems},
    {"DataReferenceWithoutDinf",
     [](HeifBuilder& b) { b.items[0].dataReference = 1; },
     {},
     DeclineKind::heifItems},
    {"DataReferenceOfUnknownKind",
     [](HeifBuilder& b) {
       // The flag says this file, but the entry's type is neither url nor urn, so the flag alone
       // must not be believed.
       b.dataReferences = {{"imdt", 1, ""}};
       b.items[0].dataReference = 1;
     },
     {},
     DeclineKind::heifItems},
};

INSTANTIATE_TEST_SUITE_P(Cases, HeifDamage, ::testing::ValuesIn(kDamage),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HeifStrip, TheThoroughStripAlsoRemovesTheBoxesThatOnlyIdentify) {
  // A uuid box carries its 16-byte type at the start of the payload, so these boxes share one box
  // type and differ only in those bytes.
  const auto uuidBox = [](std::initializer_list<std::uint8_t> type) {
    Bytes payload(type);
    const Bytes rest = bytesOf("payload");
    payload.insert(payload.end(), rest.begin(), rest.end());
    return HeifBuilder::box("uuid", payload);
  };
  const Bytes c2pa = uuidBox(
      {0xD8, 0xFE, 0xC3, 0xD6, 0x1B, 0x0E, 0x48, 0x3C, 0x92, 0x97, 0x58, 0x28, 0x87, 0x7E, 0xC4, 0x81});
  const Bytes other = uuidBox({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  const Bytes sefd = HeifBuilder::box("sefd", bytesOf("Image_UTC_Data 1523410083171 SEFHSEFT"));
  // The second round has no EXIF or XMP to remove, so it shows that the identifying boxes go even
  // when the item tables need no change.
  for (const bool withMetadata : {true, false}) {
    SCOPED_TRACE(withMetadata);
    HeifBuilder b = photo();
    // The references name items 2 and 3, so they have to go with them; the association belongs to
    // item 1 and stays valid.
    if (!withMetadata) b.items.resize(1), b.references.clear();
    b.trailer = sefd;
    b.trailer.insert(b.trailer.end(), c2pa.begin(), c2pa.end());
    // The box to be kept goes last, which lets the test find it at the very end of the stripped
    // file.
    b.trailer.insert(b.trailer.end(), other.begin(), other.end());
    const Bytes original = b.build();
    const Bytes plain = stripHeifMetadata(original);
    const Bytes thorough = stripHeifMetadata(original, true);
    // An ASSERT because the next line subtracts unsigned sizes, which would wrap around if the
    // thorough result were the larger one.
    ASSERT_LT(thorough.size(), plain.size());
    EXPECT_EQ(plain.size() - thorough.size(), sefd.size() + c2pa.size());
    // What stays is every other box; what goes is gone; a second thorough strip changes nothing.
    EXPECT_TRUE(std::equal(other.begin(), other.end(), thorough.end() - std::ssize(other)));
    EXPECT_EQ(std::search(thorough.begin(), thorough.end(), sefd.begin(), sefd.end()), thorough.end());
    EXPECT_EQ(stripHeifMetadata(thorough, true), thorough);
    EXPECT_NE(std::search(plain.begin(), plain.end(), sefd.begin(), sefd.end()), plain.end());
  }
}

TEST(HeifStrip, XmpThatDeclaresAMotionPhotosClipIsWrittenOverInPlaceWithTheDeclarationAlone) {
  // Holds the declaration to keep next to a creator to remove. The 600 letters of description give
  // the rewritten packet room, since it has to fill exactly the bytes of the old one.
  const Bytes declaring = xmpPacket(
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
      "xmlns:GCamera=\"http://ns.google.com/photos/1.0/camera/\"",
      std::string("GCamera:MotionPhoto=\"1\" GCamera:MotionPhotoVersion=\"1\" dc:creator=\"") +
          std::string(kXmpSecret) + "\" dc:description=\"" + std::string(600, 'a') + "\"");
  struct Case {
    const char* name;
    std::function<void(HeifBuilder&)> change;
    bool writtenOver;
  } cases[] = {
      {"in mdat, after the EXIF that goes", [](HeifBuilder&) {}, true},
      {"in idat, after the EXIF that goes", [](HeifBuilder& b) { b.items[1].method = b.items[2].method = 1; },
       true},
      {"in idat, the EXIF in mdat", [](HeifBuilder& b) { b.items[2].method = 1; }, true},
      // Bytes in several places are not written over: the XMP goes as any other.
      {"in two extents", [](HeifBuilder& b) { b.items[2].extents = 2; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeifBuilder b = photo();
    b.items[2].data = declaring;
    // Runs after the data is set, so a case changes only where and in how many parts the XMP is
    // stored.
    c.change(b);
    const Bytes original = b.build();
    const Bytes cleaned = stripHeifMetadata(original);
    const auto before = walk(original), after = walk(cleaned);
    ASSERT_TRUE(before && after);
    EXPECT_FALSE(contains(cleaned, kXmpSecret));
    EXPECT_FALSE(contains(cleaned, kExifSecret));
    EXPECT_EQ(itemBytes(*after, cleaned, 1), itemBytes(*before, original, 1));
    // Written over, item 3 stays in the tables; otherwise it is removed like other XMP. An ASSERT,
    // since the block below reads the item's bytes.
    ASSERT_EQ(after->meta.item(3) != nullptr, c.writtenOver);
    if (c.writtenOver) {
      const Bytes kept = itemBytes(*after, cleaned, 3);
      EXPECT_EQ(kept, heifDeclarationInPlace(declaring));
      // Equal length is what in place means here: the item's entry needs no new length, and the
      // rest of the space is padding.
      EXPECT_EQ(kept.size(), declaring.size());
      EXPECT_TRUE(contains(kept, "GCamera:MotionPhoto=\"1\""));
      ByteSource source = ByteSource::memory(cleaned);
      // Sorting the cleaned file's metadata again must leave nothing to remove or rewrite, with
      // item 3 listed as kept. Otherwise a second strip would change the file again.
      const HeifMetadataItems left = heifMetadataItems(*after, source);
      EXPECT_TRUE(left.removed.empty() && left.rewritten.empty());
      EXPECT_EQ(left.keptRenderingXmp, std::vector<std::uint32_t>{3});
    }
    EXPECT_EQ(stripHeifMetadata(cleaned), cleaned);
    // Written and proved as a run writes it, --verify reading the written file back.
    namespace fs = std::filesystem;
    // The index of the case, taken from its address in the array, keeps the four files apart. This
    // is why the loop variable has to be a reference and not a copy.
    const fs::path path =
        fs::temp_directory_path() /
        ("clarvo-declaring-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
         std::to_string(&c - cases) + ".heic");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // stripOne opens the path.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(original.data()), std::ssize(original));
    // Goes through the file on disk and must give the same bytes as the in-memory strip above.
    const StripOutcome outcome = StripOps::stripOne(path.string(), StripMode::inPlace, {.verify = true});
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.reason, StripReason::none);
    {
      // The inner scope closes the stream before the file is removed, as Windows does not delete a
      // file that is still open this way.
      std::ifstream in(path, std::ios::binary);
      EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}), cleaned);
    }
    fs::remove(path);
  }
  // The declaration alone, padded inside its packet; nothing when there is none or it cannot fit.
  EXPECT_FALSE(
      heifDeclarationInPlace(xmpPacket("xmlns:dc=\"http://purl.org/dc/elements/1.1/\"", "dc:creator=\"x\"")));
  // The bare attribute text without any XMP around it does not count as a declaration.
  EXPECT_FALSE(heifDeclarationInPlace(bytesOf("GCamera:MotionPhoto=\"1\"")));
  const auto padded = heifDeclarationInPlace(declaring);
  ASSERT_TRUE(padded);
  EXPECT_TRUE(std::string(padded->begin(), padded->end()).ends_with(" <?xpacket end=\"w\"?>"));
}

TEST(HeifStrip, FileWithoutMetadataIsPlannedWhole) {
  HeifBuilder b = photo();
  b.items.resize(1);
  b.references.clear();
  const Bytes bytes = b.build();
  const auto file = walk(bytes);
  ASSERT_TRUE(file);
  ByteSource source = ByteSource::memory(bytes);
  const auto plan = planHeifStrip(*file, source);
  ASSERT_TRUE(plan);
  EXPECT_TRUE(plan->removed.empty());
  EXPECT_EQ(plan->size, std::ssize(bytes));
  // A single piece covering the source from 0 to its end: the plan copies the file as it is and
  // adds no bytes of its own.
  EXPECT_EQ(plan->pieces, (std::vector<HeifPiece>{{0, 0, std::ssize(bytes), 0}}));
}

TEST(HeifStrip, MdatHoldingOnlyMetadataGoesWhole) {
  HeifBuilder b = photo();
  // With the picture in idat, only the EXIF and XMP are left in mdat. The check below wants the
  // whole box gone, not an empty one kept.
  b.items[0].method = 1;
  const Bytes original = b.build();
  const Bytes cleaned = stripHeifMetadata(original);
  expectCleaned(original, cleaned, {2, 3});
  const auto after = walk(cleaned);
  ASSERT_TRUE(after);
  EXPECT_TRUE(std::ranges::none_of(after->boxes, [](const BmffBox& box) { return box.type == "mdat"; }));
}

TEST(HeifStrip, ProofRejectsAnItemWhoseBytesMoved) {
  const Bytes original = photo().build();
  const Bytes cleaned = stripHeifMetadata(original);
  const auto before = walk(original);
  auto after = walk(cleaned);
  ASSERT_TRUE(before && after);
  // One piece that maps each position to the same position in the source. That is untrue for the
  // cleaned file, where the shorter meta box has moved the picture.
  const std::vector<HeifPiece> pieces = {{0, 0, std::ssize(cleaned), 0}};
  // Claim the cleaned file were the source itself: the picture's bytes then sit elsewhere.
  const ReadAt read = [&](std::int64_t offset, std::span<std::uint8_t> out) {
    std::copy_n(original.begin() + offset, out.size(), out.begin());
    return true;
  };
  EXPECT_FALSE(heifItemsCarried(*before, *after, pieces, {}, read, std::vector<std::uint32_t>{2, 3}));
  // And one that keeps a removed item is no strip either.
  EXPECT_FALSE(heifItemsCarried(*before, *before, std::vector<HeifPiece>{{0, 0, std::ssize(original), 0}}, {},
                                read, std::vector<std::uint32_t>{2, 3}));
  // The same file under the same mapping with nothing removed passes, so the two refusals above
  // come from what was changed and not from the mapping or the reader.
  EXPECT_TRUE(heifItemsCarried(*before, *before, std::vector<HeifPiece>{{0, 0, std::ssize(original), 0}}, {},
                               read, std::vector<std::uint32_t>{}));
}

/// The 32-bit big-endian `from` in bytes [begin, end) of `bytes` replaced by `to`; false when not there once.
bool replaceField(Bytes& bytes, std::size_t begin, std::size_t end, std::uint32_t from, std::uint32_t to) {
  const std::array<std::uint8_t, 4> was = {
      static_cast<std::uint8_t>(from >> 24), static_cast<std::uint8_t>(from >> 16),
      static_cast<std::uint8_t>(from >> 8), static_cast<std::uint8_t>(from)};
  // Searching only the given range keeps equal bytes in other tables or in picture data from being
  // taken for the field.
  const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(begin);
  const auto last = bytes.begin() + static_cast<std::ptrdiff_t>(end);
  const auto at = std::search(first, last, was.begin(), was.end());
  // A second match would leave open which one is the field, so nothing is changed then. The first
  // test has to come first, as at + 1 must not step past the end.
  if (at == last || std::search(at + 1, last, was.begin(), was.end()) != last) return false;
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(to >> (24 - 8 * i));
  return true;
}

// Builds the cleaned file from the plan's pieces, then alters the plan's own bytes and expects the
// proof to fail. Every item goes through a data reference to this file, so the proof has to look
// at both iloc and dinf.
TEST(HeifStrip, ProofReadsItemsWhereTheCleanedDataReferencesPlaceThem) {
  HeifBuilder b = photo();
  b.dataReferences = {{}};
  for (auto& item : b.items) item.dataReference = 1;
  const Bytes original = b.build();
  const auto before = walk(original);
  ASSERT_TRUE(before);
  ByteSource source = ByteSource::memory(original);
  const auto plan = planHeifStrip(*before, source);
  ASSERT_TRUE(plan);
  const ReadAt read = [&](std::int64_t offset, std::span<std::uint8_t> out) {
    std::copy_n(original.begin() + offset, out.size(), out.begin());
    return true;
  };
  // Only the plan's own bytes vary; the pieces and the source stay the same, so a changed verdict
  // can come only from the altered tables.
  const auto cleanedWith = [&](const Bytes& own) {
    Bytes out(static_cast<std::size_t>(plan->size));
    EXPECT_TRUE(readHeifPieces(plan->pieces, own, read, 0, out));
    return out;
  };
  const auto proved = [&](const Bytes& own) {
    const auto after = walk(cleanedWith(own));
    return after && heifItemsCarried(*before, *after, plan->pieces, own, read, plan->removed);
  };
  // The unaltered plan has to pass first, or the refusals below would prove nothing.
  ASSERT_TRUE(proved(plan->own));
  // The meta box is the plan's own bytes (the first piece after ftyp).
  const auto at = walk(cleanedWith(plan->own));
  ASSERT_TRUE(at);
  const auto metaAt = static_cast<std::size_t>(at->metaBox().offset);
  // Box offsets inside meta count from the start of meta, so its position in the file is added.
  const auto ilocAt = metaAt + static_cast<std::size_t>(at->meta.iloc->offset);
  const auto ilocEnd = ilocAt + static_cast<std::size_t>(at->meta.iloc->size);
  // A negative source position marks a piece taken from the plan's own bytes, and the piece says
  // where in them it starts.
  const std::size_t ownMeta =
      std::ranges::find_if(plan->pieces, [](const HeifPiece& p) { return p.from < 0; })->own;
  // The picture left at its old offset, as if its data reference were another file's.
  Bytes stale = plan->own;
  const auto oldAt = static_cast<std::uint32_t>(before->meta.location(1)->extents[0].offset);
  const auto newAt = static_cast<std::uint32_t>(at->meta.location(1)->extents[0].offset);
  ASSERT_NE(oldAt, newAt);
  // Subtracting metaAt and adding ownMeta turns a position in the cleaned file into one in the
  // plan's own bytes. The search is limited to iloc, where the new offset must occur exactly once.
  ASSERT_TRUE(replaceField(stale, ownMeta + ilocAt - metaAt, ownMeta + ilocEnd - metaAt, newAt, oldAt));
  EXPECT_FALSE(proved(stale));
  // The entry turned into another file's: the bytes are no longer where a decoder reads.
  Bytes elsewhere = plan->own;
  const auto dinfAt = ownMeta + static_cast<std::size_t>(at->meta.dinf->offset);
  // dinf header 8, dref header 8 and version/flags 4, its count 4, then the entry: size, type, version,
  // flags.
  ASSERT_EQ(elsewhere[dinfAt + 35], 1);
  // The entry starts at 8 + 8 + 4 + 4 = 24, and size, type and version take 9 more bytes. The
  // flags are then bytes 33 to 35, with the lowest bits last; clearing them withdraws the
  // statement that the data is in this file.
  elsewhere[dinfAt + 35] = 0;
  EXPECT_FALSE(proved(elsewhere));
}

struct XmpCase {
  const char* name;
  std::string namespaces;
  std::uint32_t describes;  // 0: nothing
  bool kept;
};

void PrintTo(const XmpCase& c, std::ostream* os) {
  *os << c.name;
}
class HeifRenderingXmp : public ::testing::TestWithParam<XmpCase> {};

TEST_P(HeifRenderingXmp, KeptOnlyWhenItRendersAnAuxiliaryPicture) {
  const XmpCase& c = GetParam();
  HeifBuilder b = photo();
  // Items 4 and 5 differ only in how they refer to the picture: 4 as auxiliary, 5 as a thumbnail.
  // Item 6 is the XMP under test, while items 2 and 3 stay ordinary metadata.
  b.items.push_back({4, "hvc1", "", bytesOf("GAIN-MAP-CODED-DATA")});
  b.items.push_back({5, "hvc1", "", bytesOf("THUMBNAIL")});
  b.items.push_back({6, "mime", "application/rdf+xml", xmpPacket(c.namespaces, "a:b=\"1\"")});
  b.references = {{"cdsc", 2, {1}}, {"cdsc", 3, {1}}, {"auxl", 4, {1}}, {"thmb", 5, {1}}};
  // For 0 no reference is written, which makes an XMP item that describes nothing.
  if (c.describes) b.references.push_back({"cdsc", 6, {c.describes}});
  const Bytes bytes = b.build();
  const auto file = walk(bytes);
  ASSERT_TRUE(file);
  ByteSource source = ByteSource::memory(bytes);
  const auto plan = planHeifStrip(*file, source);
  ASSERT_TRUE(plan);
  // Item 6 has to appear in exactly one of the two lists, so an item that is neither kept nor
  // removed fails the test.
  EXPECT_EQ(plan->keptRenderingXmp, c.kept ? std::vector<std::uint32_t>{6} : std::vector<std::uint32_t>{});
  EXPECT_EQ(std::ranges::find(plan->removed, 6u) != plan->removed.end(), !c.kept);
}

// Kept are packets with a rendering namespace that describe the auxiliary item or nothing at all.
// The same namespace on the primary or the thumbnail is not enough, and adding the dc namespace or
// leaving the quote open also loses the item. The Apple case mixes both kinds of quotes.
const XmpCase kXmpCases[] = {
    {"AdobeGainMapOfTheGainMap", "xmlns:hdrgm=\"http://ns.adobe.com/hdr-gain-map/1.0/\"", 4, true},
    {"AppleGainMap",
     "xmlns:HDRGainMap=\"http://ns.apple.com/HDRGainMap/1.0/\" "
     "xmlns:apdi='http://ns.apple.com/pixeldatainfo/1.0/'",
     4, true},
    {"DepthMap", "xmlns:GDepth=\"http://ns.google.com/photos/1.0/depthmap/\"", 4, true},
    {"RenderingXmpDescribingNothing", "xmlns:hdrgm=\"http://ns.adobe.com/hdr-gain-map/1.0/\"", 0, true},
    {"GainMapParametersOnThePrimary", "xmlns:hdrgm=\"http://ns.adobe.com/hdr-gain-map/1.0/\"", 1, false},
    {"GainMapParametersOnTheThumbnail", "xmlns:hdrgm=\"http://ns.adobe.com/hdr-gain-map/1.0/\"", 5, false},
    {"GainMapWithACreator",
     "xmlns:hdrgm=\"http://ns.adobe.com/hdr-gain-map/1.0/\" "
     "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"",
     4, false},
    {"NoRenderingNamespace", "", 4, false},
    {"UnclosedDeclaration", "xmlns:hdrgm=\"http://ns.adobe.com/hdr-gain-map/1.0/", 4, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, HeifRenderingXmp, ::testing::ValuesIn(kXmpCases),
                         [](const auto& info) { return std::string(info.param.name); });

class HeifFixtures : public ::testing::TestWithParam<const char*> {};

TEST_P(HeifFixtures, EncoderFilesAreCleanedOfExifAndXmp) {
  const Bytes original = readFixture(GetParam());
  ASSERT_FALSE(original.empty());
  const auto before = walk(original);
  ASSERT_TRUE(before);
  // The expected list comes from the item predicates, so a fixture must not hold XMP that the
  // strip keeps for rendering: it would be listed here and the test would fail.
  std::vector<std::uint32_t> removed;
  for (const HeifItem& item : before->meta.items)
    if (isHeifExifItem(item) || isHeifXmpItem(item)) removed.push_back(item.id);
  const Bytes cleaned = stripHeifMetadata(original);
  if (removed.empty()) {
    EXPECT_EQ(cleaned, original);
    return;
  }
  expectCleaned(original, cleaned, removed);
  const auto after = walk(cleaned);
  ASSERT_TRUE(after);
  // Together with the checks by ID, an equal count shows that the cleaned file gained no items
  // either.
  EXPECT_EQ(after->meta.items.size(), before->meta.items.size() - removed.size());
}

INSTANTIATE_TEST_SUITE_P(Files, HeifFixtures,
                         ::testing::Values("camera.heic", "camera.avif", "alpha.heic", "plain.heic"),
                         [](const auto& info) {
                           // GoogleTest allows no dot in a test name, so camera.heic becomes
                           // camera_heic. The extension stays in, which keeps it apart from
                           // camera_avif.
                           std::string name = info.param;
                           std::ranges::replace(name, '.', '_');
                           return name;
                         });

}  // namespace
}  // namespace clarvo
