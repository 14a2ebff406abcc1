/*
 * Tests the movie reader, the movie strip and the reports on what a strip leaves, for movies on
 * their own and for clips inside HEIC and JPEG photos. Inputs are fixtures or small movies put
 * together box by box, so that layouts a fixture lacks can be tried. The usual path is to strip,
 * walk the result again with the reader and compare every kept chunk with the source through
 * samplesIdentical, which follows each file's own offset tables. Clip tests first locate the clip
 * through the photo's boxes or XMP and then apply the same movie checks to its bytes. The last
 * test repeats the strip on files on disk, where the result must equal the one in memory.
 */
#include "movie.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "analyzer.hpp"
#include "fixtures.hpp"
#include "heif.hpp"
#include "motion_clip.hpp"
#include "movie_items.hpp"
#include "movie_strip.hpp"
#include "operations.hpp"
#include "photo_format.hpp"
#include "residual.hpp"
#include "strip_ranges.hpp"

namespace clarvo {
namespace {

using testing::append;
using testing::bytesOf;

Bytes readFixture(const std::string& name) {
  // Opened as binary so that no byte is translated; a fixture that is missing reads as empty
  // Bytes.
  std::ifstream in(std::string(CLARVO_FIXTURE_DIR) + "/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

bool contains(const Bytes& haystack, std::string_view needle) {
  // Searches raw bytes without regard to box borders, so a match in sample data counts as well as
  // one in metadata.
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// Numbers in movie boxes are big-endian, and `bytes` sets the width of the field: be(1000, 4) is
// 00 00 03 E8.
Bytes be(std::uint64_t v, int bytes) {
  Bytes out;
  putBmffBE(out, v, bytes);
  return out;
}

/// A box around `payload`.
Bytes box(std::string_view type, const Bytes& payload) {
  // A box's size counts its own 8-byte header, so an empty payload gives 8 and the 12 bytes of
  // samples below give 20. `type` has to be four bytes long, or the payload would start at the
  // wrong place.
  Bytes out = be(8 + payload.size(), 4);
  append(out, bytesOf(type));
  append(out, payload);
  return out;
}

Bytes fullBox(std::string_view type, const Bytes& payload, int version = 0) {
  // The version is the top byte of a 4-byte field whose other three bytes, the flags, stay zero:
  // version 1 would give 01 00 00 00.
  Bytes p = be(static_cast<std::uint64_t>(version) << 24, 4);
  append(p, payload);
  return box(type, p);
}

/// A movie of one track of `samples` samples of 4 bytes, one per chunk; `mdat` as given, after
/// moov or before it. The chunk offsets are placed where the samples are.
Bytes tinyMovie(bool moovFirst, const Bytes& extraMoov = {}, const Bytes& extraTop = {},
                bool largeMdat = false) {
  const Bytes samples = bytesOf("AAAABBBBCCCC");
  const Bytes ftyp = box("ftyp", [] {
    Bytes p = bytesOf("isom");
    append(p, be(0, 4));
    append(p, bytesOf("isomiso2mp41"));
    return p;
  }());
  const auto moovFor = [&](std::uint32_t firstSample) {
    // Seconds since 1904, here 2024-05-31T11:33:20Z. The value still fits the unsigned 32-bit
    // field that version 0 of the box uses.
    Bytes mvhd = be(3'800'000'000u, 4);  // created
    append(mvhd, be(3'800'000'000u, 4));
    append(mvhd, be(1000, 4));
    // With the timescale of 1000 written just before it, a duration of 3000 is 3 seconds.
    append(mvhd, be(3000, 4));
    // Zeroes fill up the fixed fields not set here, which brings the box to the 108 bytes of a
    // version 0 mvhd.
    mvhd.resize(mvhd.size() + 80, 0);
    Bytes tkhd = be(3'800'000'000u, 4);
    append(tkhd, be(3'800'000'000u, 4));
    append(tkhd, be(1, 4));  // track ID
    append(tkhd, be(0, 4));
    append(tkhd, be(3000, 4));
    // Skips the fields from the reserved words through the matrix, so that width and height land
    // in the last 8 bytes of the box.
    tkhd.resize(tkhd.size() + 52, 0);
    // Track sizes are 16.16 fixed-point numbers, so the pixels go in the upper half: the track is
    // 32 by 24.
    append(tkhd, be(32 << 16, 4));
    append(tkhd, be(24 << 16, 4));
    Bytes mdhd = be(3'800'000'000u, 4);
    append(mdhd, be(3'800'000'000u, 4));
    append(mdhd, be(1000, 4));
    append(mdhd, be(3000, 4));
    append(mdhd, be(0, 4));
    Bytes hdlr = be(0, 4);
    append(hdlr, bytesOf("vide"));
    // Twelve reserved bytes and a single NUL, which is an empty handler name.
    hdlr.resize(hdlr.size() + 13, 0);
    // One entry: from chunk 1 on, one sample per chunk, sample description 1. It holds for all
    // later chunks, so three chunks need no more entries.
    Bytes stsc = be(1, 4);
    append(stsc, be(1, 4));
    append(stsc, be(1, 4));
    append(stsc, be(1, 4));
    // A size other than zero is shared by all samples, so the count of 3 follows and no list of
    // sizes.
    Bytes stsz = be(4, 4);
    append(stsz, be(3, 4));
    Bytes stco = be(3, 4);
    // One offset per chunk, counted from the start of the file and 4 bytes apart, as the samples
    // are.
    for (std::uint32_t i = 0; i < 3; ++i) append(stco, be(firstSample + 4 * i, 4));
    // stsd and stts are present with a count of zero: the chunk tables do not need their contents.
    Bytes stbl = fullBox("stsd", be(0, 4));
    append(stbl, fullBox("stts", be(0, 4)));
    append(stbl, fullBox("stsc", stsc));
    append(stbl, fullBox("stsz", stsz));
    append(stbl, fullBox("stco", stco));
    Bytes mdia = fullBox("mdhd", mdhd);
    append(mdia, fullBox("hdlr", hdlr));
    append(mdia, box("minf", box("stbl", stbl)));
    Bytes trak = fullBox("tkhd", tkhd);
    append(trak, box("mdia", mdia));
    Bytes moov = fullBox("mvhd", mvhd);
    append(moov, box("trak", trak));
    append(moov, extraMoov);
    return box("moov", moov);
  };
  // A trial build to learn the size of moov. Chunk offsets have a fixed width, so the size is the
  // same once the real ones are filled in.
  const std::size_t moovSize = moovFor(0).size();
  Bytes out = ftyp;
  append(out, extraTop);
  const std::size_t mdatAt = out.size() + (moovFirst ? moovSize : 0);
  // Without extras ftyp takes 28 bytes and moov 413. With moov first, mdat starts at 441 and its
  // first sample at 449; with moov last they are at 28 and 36. The 64-bit header is 16 bytes long
  // instead of 8.
  const Bytes moov = moovFor(static_cast<std::uint32_t>(mdatAt + (largeMdat ? 16 : 8)));
  if (moovFirst) append(out, moov);
  if (largeMdat) {
    // The 64-bit size form: size 1, the type, then the size.
    append(out, be(1, 4));
    append(out, bytesOf("mdat"));
    // The 64-bit size counts all 16 bytes of the header, so it is 28 for the 12 bytes of samples.
    append(out, be(16 + samples.size(), 8));
    append(out, samples);
  } else {
    append(out, box("mdat", samples));
  }
  if (!moovFirst) append(out, moov);
  return out;
}

Bytes userData(std::string_view atom, std::string_view text) {
  // The length counts the text alone, not the 4 bytes before it. "Apple" makes a udta of 8 + 8 + 4
  // + 5 = 25 bytes.
  Bytes p = be(text.size(), 2);
  append(p, be(0x55C4, 2));
  append(p, bytesOf(text));
  return box("udta", box(atom, p));
}

std::optional<MovieFile> walk(const Bytes& bytes, MovieDecline* why = nullptr) {
  ByteSource source = ByteSource::memory(bytes);
  MovieFile file;
  // Any status but complete gives nullopt, and `why` then tells the reason where the caller passed
  // one. The source lives just for this call, so callers that need to read from it again make
  // their own.
  if (readMovieFile(source, file, why) != WalkStatus::complete) return std::nullopt;
  return file;
}

/// Every chunk of every track the cleaned file keeps holds the source's bytes, by each file's own
/// tables; tracks are matched by ID.
::testing::AssertionResult samplesIdentical(const Bytes& source, const Bytes& cleaned) {
  const auto was = walk(source), now = walk(cleaned);
  if (!was || !now) return ::testing::AssertionFailure() << "a file does not walk";
  // The loop runs over the cleaned file's tracks, so a track that the strip dropped is no failure,
  // while one that the source lacks is.
  for (const MovieTrack& t : now->tracks) {
    const auto it = std::ranges::find(was->tracks, t.id, &MovieTrack::id);
    if (it == was->tracks.end()) return ::testing::AssertionFailure() << "track " << t.id << " is new";
    const auto a = movieChunks(*was, *it), b = movieChunks(*now, t);
    // movieChunks lists a track's chunks in the order of its table, so chunk k in one file answers
    // to chunk k in the other.
    if (!a || !b || a->size() != b->size()) return ::testing::AssertionFailure() << "chunk tables differ";
    for (std::size_t k = 0; k < a->size(); ++k) {
      const auto& x = (*a)[k];
      const auto& y = (*b)[k];
      // Offsets may differ, since a strip can move mdat; lengths and bytes may not. The ranges are
      // used unchecked because both files have been walked, and a chunk past the end makes a walk
      // fail.
      if (x.length != y.length || !std::equal(source.begin() + x.offset, source.begin() + x.offset + x.length,
                                              cleaned.begin() + y.offset))
        return ::testing::AssertionFailure() << "track " << t.id << " chunk " << k << " differs";
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(MovieFormat, BrandsAndFirstAtomsTellAMovieFromAPhoto) {
  struct Case {
    Bytes head;
    PhotoFormat format;
  };
  // Major brand, minor version 0, then the compatible brands, four characters each with no
  // separator.
  const auto ftyp = [](std::string_view major, std::string_view compatible) {
    Bytes p = bytesOf(major);
    append(p, be(0, 4));
    append(p, bytesOf(compatible));
    return box("ftyp", p);
  };
  // The cases also fix the precedence: a compatible "qt  " makes a movie with major brand isom a
  // mov, and a file with no ftyp is known by its first box.
  const Case cases[] = {
      {ftyp("isom", "isomiso2mp41"), PhotoFormat::mp4},
      {ftyp("mp42", "mp41"), PhotoFormat::mp4},
      {ftyp("3gp4", "3gp4"), PhotoFormat::mp4},
      {ftyp("M4V ", "M4V mp42isom"), PhotoFormat::mp4},
      {ftyp("qt  ", "qt  "), PhotoFormat::mov},
      {ftyp("isom", "qt  "), PhotoFormat::mov},
      // A HEIC that names a movie brand too stays a HEIC.
      {ftyp("heic", "mif1heicmp42"), PhotoFormat::heic},
      {ftyp("mif1", "mp42"), PhotoFormat::heic},
      {box("wide", {}), PhotoFormat::mov},
      {box("moov", bytesOf("xxxxxxxx")), PhotoFormat::mov},
      {ftyp("abcd", "efgh"), PhotoFormat::other},
      {box("junk", bytesOf("xxxxxxxx")), PhotoFormat::other},
  };
  for (const Case& c : cases)
    EXPECT_EQ(detectPhotoFormat(c.head, std::ssize(c.head)), c.format)
        << std::string(c.head.begin() + 4, c.head.begin() + 12);
  // The extension is matched without regard to case, and being a container of video is not enough:
  // mkv is refused.
  EXPECT_TRUE(hasPhotoExtension("clip.MP4"));
  EXPECT_TRUE(hasPhotoExtension("IMG_0001.mov"));
  EXPECT_TRUE(hasPhotoExtension("a.m4v"));
  EXPECT_TRUE(hasPhotoExtension("a.3gp"));
  EXPECT_FALSE(hasPhotoExtension("a.mkv"));
}

TEST(MovieWalk, ReadsWhatPhonesWriteInEachFixture) {
  struct Case {
    std::string name;
    MovieFlavour flavour;
    bool moovFirst;
    bool co64;
    std::string key, value;
  };
  // Between them the fixtures cover moov before and after mdat, 32-bit and 64-bit chunk offsets
  // and three ways to store a tag.
  const Case cases[] = {
      {"movie-phone.mp4", MovieFlavour::iso, true, false, "loci", "+48.85840+2.29449+0.0/"},
      {"movie-co64.mp4", MovieFlavour::iso, true, true, "loci", "+48.85840+2.29449+0.0/"},
      {"movie-live.mov", MovieFlavour::quickTime, false, false, "com.apple.quicktime.location.ISO6709",
       "+35.6586+139.7454+040.000/"},
      {"movie-exiftool.mp4", MovieFlavour::iso, false, false, "\u00A9mak", "samsung"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = walk(readFixture(c.name));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->flavour, c.flavour);
    // moovIndex counts the top-level boxes, so 0 or 1 means that at most one box comes before
    // moov.
    EXPECT_EQ(file->moovIndex < 2, c.moovFirst);
    ASSERT_FALSE(file->tracks.empty());
    EXPECT_EQ(file->tracks[0].handler, "vide");
    // The optional is set just where the track keeps its chunk offsets in a 64-bit table.
    EXPECT_EQ(file->tracks[0].co64.has_value(), c.co64);
    EXPECT_NEAR(file->durationSeconds().value_or(0), 0.5, 0.01);
    const auto tag = std::ranges::find(file->tags, c.key, &MovieTag::key);
    ASSERT_NE(tag, file->tags.end());
    EXPECT_EQ(tag->value, c.value);
  }
}

TEST(MovieWalk, FindsTheTimedLocationTrackAndTheXmp) {
  const auto mebx = walk(readFixture("movie-mebx.mov"));
  ASSERT_TRUE(mebx);
  ASSERT_EQ(mebx->tracks.size(), 2u);
  // The video track comes first, and the timed metadata second. The strip tests below rely on this
  // fixture having exactly these two.
  const MovieTrack& location = mebx->tracks[1];
  EXPECT_EQ(location.handler, "meta");
  EXPECT_EQ(location.sampleEntry, "mebx");
  EXPECT_EQ(location.metadataKeys, std::vector<std::string>{"com.apple.quicktime.location.ISO6709"});
  // The track is recognised by the key it lists, so no sample has to be read to know that it holds
  // positions.
  EXPECT_TRUE(carriesPositions(location));
  const auto xmp = walk(readFixture("movie-exiftool.mp4"));
  ASSERT_TRUE(xmp);
  // XMP can be found in a box of its own or as a packet elsewhere; the sum accepts either place
  // but not the same XMP counted in both.
  EXPECT_EQ(xmp->xmpBoxes.size() + xmp->xmpPackets.size(), 1u);
}

TEST(MovieWalk, DeclinesWhatItCannotFollowWithAReason) {
  struct Case {
    std::string what;
    Bytes bytes;
    MovieDecline why;
  };
  Bytes fragmented = tinyMovie(true);
  // The movie before the moof is complete, so the fragment alone is the reason to decline.
  append(fragmented, box("moof", box("mfhd", be(0, 8))));
  Bytes twoMoov = tinyMovie(false);
  // The second moov is empty and well formed. With two of them the reader cannot tell which
  // describes the samples, and it reports that as noMovieBox.
  append(twoMoov, box("moov", {}));
  Bytes cut = tinyMovie(true);
  // The mdat header still says 20 bytes while 17 are left.
  cut.resize(cut.size() - 3);  // mdat runs past the end
  const Case cases[] = {
      {"a fragment", fragmented, MovieDecline::fragmented},
      {"mvex", tinyMovie(true, box("mvex", {})), MovieDecline::fragmented},
      {"two moov boxes", twoMoov, MovieDecline::noMovieBox},
      {"a box past the end", cut, MovieDecline::malformed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MovieDecline why = MovieDecline::none;
    EXPECT_FALSE(walk(c.bytes, &why));
    EXPECT_EQ(why, c.why);
    EXPECT_STRNE(movieDeclineText(why), "");
    // A movie that the reader declines must come back from the strip byte for byte, rather than
    // half cleaned.
    EXPECT_EQ(stripMovieMetadata(c.bytes, true), c.bytes);
  }
}

TEST(MovieWalk, ChunkTablesThatContradictThemselvesAreMalformed) {
  Bytes bytes = tinyMovie(false);
  // stsz says 3 samples of 4 bytes; make the last chunk offset point past the end.
  const auto file = walk(bytes);
  ASSERT_TRUE(file);
  const BmffBox stco = *file->tracks[0].stco;
  // The offset of stco counts from the start of moov, so the two are added. The last 4 bytes of
  // the box are the offset of the last chunk.
  const auto at = static_cast<std::size_t>(file->moovBox().offset + stco.offset + stco.size - 4);
  // The chunk would start 2 bytes before the end and needs 4, so it runs over by 2 although its
  // start is inside the file.
  setBmffBE(bytes, at, bytes.size() - 2, 4);
  MovieDecline why = MovieDecline::none;
  EXPECT_FALSE(walk(bytes, &why));
  EXPECT_EQ(why, MovieDecline::malformed);
}

TEST(MovieAnalysis, FlagsSizeAndLengthOfAPhoneMovie) {
  const PhotoMetadata live = analyzePhotoBytes(readFixture("movie-live.mov"));
  EXPECT_EQ(live.format, PhotoFormat::mov);
  EXPECT_EQ(live.cameraMake, "Apple");
  EXPECT_EQ(live.cameraModel, "iPhone 15");
  // The date comes from the tag with its own time zone and is not turned into UTC.
  EXPECT_EQ(live.dateTaken, "2024-05-17T09:30:00+0900");
  EXPECT_TRUE(live.hasGps);
  EXPECT_EQ(live.width, 32);
  EXPECT_EQ(live.height, 24);
  EXPECT_NEAR(live.durationSeconds.value_or(0), 0.5, 0.01);
  const PhotoMetadata tagged = analyzePhotoBytes(readFixture("movie-exiftool.mp4"));
  EXPECT_TRUE(tagged.hasXmp);
  EXPECT_TRUE(tagged.hasGps);
  // Without a date tag, the movie header's creation time is the moment.
  const PhotoMetadata phone = analyzePhotoBytes(readFixture("movie-phone.mp4"));
  // The header's time carries no zone and is read as UTC, hence the Z.
  EXPECT_EQ(phone.dateTaken, "2024-05-17T09:30:00Z");
}

TEST(MovieItems, Iso6709AndTimes) {
  const auto paris = parseIso6709("+48.8584+002.2945/");
  ASSERT_TRUE(paris);
  EXPECT_DOUBLE_EQ(paris->latitude, 48.8584);
  EXPECT_DOUBLE_EQ(paris->longitude, 2.2945);
  // The altitude is optional, and its absence must stay distinct from an altitude of 0.
  EXPECT_FALSE(paris->altitude);
  const auto below = parseIso6709("-33.8688+151.2093-012.5/");
  ASSERT_TRUE(below);
  EXPECT_DOUBLE_EQ(below->latitude, -33.8688);
  EXPECT_EQ(below->altitude, -12.5);
  // Refused in turn: empty text, a latitude with no sign, a latitude above 90, a longitude above
  // 180, an exponent, and a sign with no digits.
  for (const std::string_view bad : {"", "48.8+2.2/", "+91.0+000.0/", "+10.0+181.0/", "+1e5+0/", "+"})
    EXPECT_FALSE(parseIso6709(bad)) << bad;
  EXPECT_EQ(movieTimeText(3798750600), "2024-05-17T00:30:00Z");
  EXPECT_EQ(movieTimeText(1), "1904-01-01T00:00:01Z");
  // Zero means that no time was set, and gives empty text rather than the first moment of 1904.
  EXPECT_EQ(movieTimeText(0), "");
  // The largest 64-bit value lies far outside any calendar date, so it must give empty text and
  // not an overflowed date.
  EXPECT_EQ(movieTimeText(~std::uint64_t{0}), "");
}

// The parameter is the name of a fixture file, so a failure names the movie it came from.
class MovieStripOfFixture : public ::testing::TestWithParam<std::string> {};

TEST_P(MovieStripOfFixture, KeepsEverySampleAndRemovesWhatEachModePromises) {
  const Bytes original = readFixture(GetParam());
  for (const bool thorough : {false, true}) {
    SCOPED_TRACE(thorough ? "thorough" : "default");
    const Bytes out = stripMovieMetadata(original, thorough);
    // Asserted first, since a strip that declines returns its input unchanged, and
    // samplesIdentical would then pass without proving anything.
    ASSERT_NE(out, original);
    EXPECT_LT(out.size(), original.size());
    EXPECT_TRUE(samplesIdentical(original, out));
    const auto cleaned = walk(out);
    ASSERT_TRUE(cleaned);
    // Tags, XMP boxes and metadata boxes go in both modes; the checks that differ between the
    // modes come further down.
    EXPECT_TRUE(cleaned->tags.empty());
    EXPECT_TRUE(cleaned->xmpBoxes.empty());
    EXPECT_TRUE(cleaned->metadataBoxes.empty());
    for (const std::string_view secret : {"Apple", "samsung", "iPhone", "Ana Lima", "5B1C8D2E"})
      EXPECT_FALSE(contains(out, secret)) << secret;
    // The default strip keeps a track of positions (its samples are not a metadata box).
    if (thorough || GetParam() != "movie-mebx.mov") {
      EXPECT_FALSE(contains(out, "+35.6586"));
    }
    const PhotoMetadata m = analyzePhotoBytes(out);
    EXPECT_FALSE(m.cameraMake || m.cameraModel || m.hasXmp);
    // Holds for the default strip too, so the times it leaves in the headers are not counted as
    // metadata bytes.
    EXPECT_EQ(m.metadataBytes, 0);
    if (thorough) {
      EXPECT_FALSE(m.dateTaken);
      EXPECT_FALSE(m.hasGps);
      // The times are fields of fixed width inside boxes the movie needs, so they are set to 0,
      // which reads as no time, rather than removed.
      EXPECT_EQ(cleaned->movieTimes->created, 0u);
      for (const MovieTrack& t : cleaned->tracks) EXPECT_EQ(t.mediaTimes->modified, 0u);
    }
    // A strip must recognise its own output as clean and hand it back unchanged, in each mode.
    EXPECT_EQ(stripMovieMetadata(out, thorough), out);
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MovieStripOfFixture,
                         ::testing::Values("movie-phone.mp4", "movie-co64.mp4", "movie-live.mov",
                                           "movie-exiftool.mp4", "movie-mebx.mov"),
                         [](const auto& info) {
                           std::string name = info.param;
                           // GoogleTest accepts just letters, digits and underscores in these
                           // names, so "movie-phone.mp4" becomes "movie_phone_mp4".
                           std::ranges::replace_if(
                               name, [](char c) { return !std::isalnum(c); }, '_');
                           return name;
                         });

TEST(MovieStrip, MovesChunkOffsetsWhenMoovBeforeMdatShrinks) {
  const Bytes original = tinyMovie(true, userData("\xA9xyz", "+48.8584+002.2945/"));
  const Bytes out = stripMovieMetadata(original, false);
  // The whole udta goes: its header 8, the atom's header 8, length and language 4, the text 18,
  // together 38. With moov first, mdat moves from 479 to 441 and the first chunk offset from 487
  // to 449.
  EXPECT_EQ(original.size() - out.size(), 8 + 8 + 4 + 18u);
  EXPECT_TRUE(samplesIdentical(original, out));
  EXPECT_FALSE(contains(out, "+48.8584"));
  // moov after mdat: the samples stay where they were.
  const Bytes after = tinyMovie(false, userData("\xA9xyz", "+48.8584+002.2945/"));
  const Bytes afterOut = stripMovieMetadata(after, false);
  EXPECT_TRUE(samplesIdentical(after, afterOut));
  const auto a = walk(after), b = walk(afterOut);
  // Equal tables mean that no offset was rewritten, which is right because nothing before mdat has
  // changed its size.
  EXPECT_EQ(movieChunks(*a, a->tracks[0]), movieChunks(*b, b->tracks[0]));
}

TEST(MovieStrip, KeepingOffsetsLeavesFreeBoxesOfTheSameSize) {
  for (const bool moovFirst : {true, false}) {
    const Bytes original = tinyMovie(moovFirst, userData("\xA9mak", "Apple"));
    const auto file = walk(original);
    ASSERT_TRUE(file);
    ByteSource source = ByteSource::memory(original);
    // keepOffsets asks for a layout in which every chunk keeps its place, as a clip inside a photo
    // needs, where the length around it is already fixed.
    const auto plan = planMovieStrip(*file, source, true, MovieLayout::keepOffsets);
    ASSERT_TRUE(plan);
    EXPECT_FALSE(plan->compact);
    // What is removed leaves a hole that has to be filled, so the planned size is exactly the
    // source's.
    EXPECT_EQ(plan->size, std::ssize(original));
    Bytes out;
    for (const MoviePiece& p : plan->pieces) {
      // A piece with `from` at 0 or above is a range of the source; otherwise its bytes stand at
      // `own` in the plan's buffer. Joined in order, the pieces are the whole cleaned file.
      if (p.from >= 0)
        out.insert(out.end(), original.begin() + p.from, original.begin() + p.from + p.length);
      else
        out.insert(out.end(), plan->own.begin() + static_cast<std::ptrdiff_t>(p.own),
                   plan->own.begin() + static_cast<std::ptrdiff_t>(p.own) + p.length);
    }
    const auto cleaned = walk(out);
    ASSERT_TRUE(cleaned);
    // The source's table and the cleaned one must match entry for entry, whether moov comes before
    // the samples or after them.
    EXPECT_EQ(movieChunks(*file, file->tracks[0]), movieChunks(*cleaned, cleaned->tracks[0]));
    EXPECT_FALSE(contains(out, "Apple"));
    EXPECT_TRUE(contains(out, "free"));
  }
}

TEST(MovieStrip, ZeroesARemovedLocationTracksSamplesAndDropsTheTrack) {
  const Bytes original = readFixture("movie-mebx.mov");
  const Bytes thorough = stripMovieMetadata(original, true);
  // Dropping the track from moov would not be enough: its samples lie in mdat, where the position
  // could still be found by a plain search like this one.
  EXPECT_FALSE(contains(thorough, "+35.6586"));
  const auto cleaned = walk(thorough);
  ASSERT_TRUE(cleaned);
  EXPECT_EQ(cleaned->tracks.size(), 1u);
  // The default strip keeps the track: it is samples, not a metadata box.
  const auto kept = walk(stripMovieMetadata(original, false));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->tracks.size(), 2u);
  // The positions in the kept track still count as GPS, so the analysis does not report the
  // default result as free of places.
  EXPECT_TRUE(analyzePhotoBytes(stripMovieMetadata(original, false)).hasGps);
}

TEST(MovieStrip, A64BitMdatAndAMoovOfSizeZeroAreFollowed) {
  // moov first, mdat in the 64-bit form: the offsets move by what moov loses.
  const Bytes large = tinyMovie(true, userData("\xA9mak", "Apple"), {}, true);
  const Bytes out = stripMovieMetadata(large, false);
  ASSERT_NE(out, large);
  EXPECT_TRUE(samplesIdentical(large, out));
  // The 64-bit header has to survive, since the chunk offsets are computed for a header of 16
  // bytes.
  EXPECT_TRUE(walk(out)->boxes.back().largeSize);
  // moov last with a size of 0: it runs to the end, and is written with its size.
  Bytes toEnd = tinyMovie(false, userData("\xA9mak", "Apple"));
  // The file is walked while its size field is still whole, to learn where moov starts; the zero
  // is then written over that field.
  const auto file = walk(toEnd);
  ASSERT_TRUE(file);
  setBmffBE(toEnd, static_cast<std::size_t>(file->moovBox().offset), 0, 4);
  const Bytes cleaned = stripMovieMetadata(toEnd, false);
  ASSERT_NE(cleaned, toEnd);
  // The source is walked here with its size of 0, so the reader has to follow the open-ended box
  // as well as the strip.
  EXPECT_TRUE(samplesIdentical(toEnd, cleaned));
  EXPECT_FALSE(contains(cleaned, "Apple"));
}

TEST(MovieStrip, AnMdatOfSizeZeroStillRunsToTheEnd) {
  Bytes original = tinyMovie(true, userData("\xA9mak", "Apple"));
  const auto file = walk(original);
  ASSERT_TRUE(file);
  const BmffBox mdat = file->boxes.back();
  // A size of 0 means that the box runs to the end of the file, which is allowed here because mdat
  // comes last.
  setBmffBE(original, static_cast<std::size_t>(mdat.offset), 0, 4);
  const Bytes out = stripMovieMetadata(original, false);
  ASSERT_NE(out, original);
  EXPECT_TRUE(samplesIdentical(original, out));
  const auto cleaned = walk(out);
  ASSERT_TRUE(cleaned);
  // mdat is still the last box after the strip, so its open-ended size stays right and need not be
  // replaced by a number.
  EXPECT_TRUE(cleaned->boxes.back().toEnd);
}

TEST(MovieResidual, NamesWhatTheDefaultStripLeavesAndTheThoroughOneRemoves) {
  const auto kinds = [](const Bytes& bytes) {
    ByteSource source = ByteSource::memory(bytes);
    std::vector<ResidualKind> out;
    // The scope is the lighter one: header and tail are enough to find both kinds in a movie.
    const auto report = readResidual(source, ResidualScope::headerAndTail);
    for (const ResidualItem& item : report.value().items) {
      out.push_back(item.kind);
      EXPECT_TRUE(item.identifying) << residualKindName(item.kind);  // a moment, a place
    }
    return out;
  };
  using enum ResidualKind;
  const Bytes mebx = readFixture("movie-mebx.mov");
  EXPECT_EQ(kinds(mebx), (std::vector{headerTimes, locationTrack}));
  // The default strip leaves both kinds that the original had, in the same order; the report must
  // not make a cleaned file look cleaner than it is.
  EXPECT_EQ(kinds(stripMovieMetadata(mebx, false)), (std::vector{headerTimes, locationTrack}));
  // The empty vector is written with its type, because there is no element to deduce it from.
  EXPECT_EQ(kinds(stripMovieMetadata(mebx, true)), std::vector<ResidualKind>{});
  EXPECT_EQ(kinds(stripMovieMetadata(readFixture("movie-phone.mp4"), false)), std::vector{headerTimes});
}

TEST(MotionClip, AJpegsXmpDeclaresItsClipByLengthNeverBySearching) {
  constexpr std::int64_t kSize = 10'000;
  // Left open on purpose, so that a case can close it or add a further item after the clip's.
  const std::string directory = R"(<Container:Directory><rdf:Seq>
      <rdf:li rdf:parseType="Resource"><Container:Item Item:Semantic="Primary" Item:Mime="image/jpeg"/></rdf:li>
      <rdf:li rdf:parseType="Resource"><Container:Item Item:Semantic="MotionPhoto" Item:Mime="video/mp4"
        Item:Length="3000" Item:Padding="0"/></rdf:li>)";
  struct Case {
    std::string what, xmp;
    std::optional<MotionClip> clip;
  };
  // Items are laid out back from the end of the file. The clip alone starts at 10000 - 3000 =
  // 7000; with a gain map of 1000 and its padding of 24 behind it, at 10000 - 1024 - 3000 = 5976.
  // MicroVideoOffset is itself a distance from the end, so 2500 gives 7500.
  const Case cases[] = {
      {"the last item", directory + "</rdf:Seq></Container:Directory>", MotionClip{7000, 3000}},
      {"a gain map after it",
       directory +
           R"(<rdf:li><Container:Item Item:Semantic="GainMap" Item:Length="1000" Item:Padding="24"/></rdf:li>)",
       MotionClip{5976, 3000}},
      {"elements, not attributes",
       "<Container:Item><Item:Semantic>MotionPhoto</Item:Semantic><Item:Length>400</Item:Length></"
       "Container:Item>",
       MotionClip{9600, 400}},
      {"the older MicroVideo tags", R"(GCamera:MicroVideo="1" GCamera:MicroVideoOffset="2500")",
       MotionClip{7500, 2500}},
      {"longer than the file", R"(<Container:Item Item:Semantic="MotionPhoto" Item:Length="10001"/>)",
       std::nullopt},
      {"not a number", R"(<Container:Item Item:Semantic="MotionPhoto" Item:Length="3k"/>)", std::nullopt},
      {"a negative offset", R"(GCamera:MicroVideoOffset="-5")", std::nullopt},
      {"no clip", R"(<Container:Item Item:Semantic="Primary"/>)", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(jpegMotionClipFromXmp(c.xmp, kSize), c.clip) << c.what;
}

TEST(MotionClip, AHeicsClipIsNamedWithWhatItHoldsAndTheThoroughStripCleansItInPlace) {
  const Bytes clipBytes = readFixture("movie-live.mov");
  // Samsung's mpvd box, and a movie appended after the photo's boxes.
  Bytes appended = readFixture("camera.heic");
  append(appended, clipBytes);
  // The same movie is placed in two ways, and `boxed` tells whether the 8-byte header of mpvd
  // counts towards the reported size.
  for (const auto& [original, boxed] :
       {std::pair{readFixture("motion.heic"), true}, std::pair{appended, false}}) {
    SCOPED_TRACE(boxed ? "mpvd" : "appended");
    ByteSource source = ByteSource::memory(original);
    const auto report = readResidual(source, ResidualScope::wholeFile);
    ASSERT_TRUE(report);
    ASSERT_EQ(report->items.size(), 1u);
    const ResidualItem& item = report->items[0];
    EXPECT_EQ(item.kind, ResidualKind::motionVideo);
    EXPECT_EQ(item.size, std::ssize(clipBytes) + (boxed ? 8 : 0));  // the whole box, its true size
    EXPECT_NEAR(item.seconds.value_or(0), 0.5, 0.01);
    EXPECT_TRUE(item.hasGps && item.hasCamera && item.hasDate);

    // Finds the clip from the top-level boxes alone, with no XMP involved, and copies out its
    // bytes. It serves for the source and for both cleaned files, so the clip must stay findable
    // after each strip.
    const auto clipOf = [](const Bytes& heif) {
      ByteSource s = ByteSource::memory(heif);
      HeifFile file;
      EXPECT_EQ(readHeifFile(s, file), WalkStatus::complete);
      const auto clip = heifMotionClip(file.boxes).value();
      return Bytes(heif.begin() + clip.offset, heif.begin() + clip.offset + clip.length);
    };
    // The default strip leaves the clip as it is.
    EXPECT_EQ(clipOf(StripOps::stripByType(original)), clipBytes);
    const Bytes thorough = StripOps::stripByType(original, {.thorough = true});
    const Bytes cleanedClip = clipOf(thorough);
    // The size must match before anything else counts: cleaned in place means that what surrounds
    // the clip need not change.
    ASSERT_EQ(cleanedClip.size(), clipBytes.size());
    EXPECT_TRUE(samplesIdentical(clipBytes, cleanedClip));
    const auto movie = walk(cleanedClip);
    ASSERT_TRUE(movie);
    EXPECT_TRUE(movie->tags.empty());
    EXPECT_EQ(movie->movieTimes->created, 0u);
    EXPECT_FALSE(contains(thorough, "iPhone"));
    ByteSource after = ByteSource::memory(thorough);
    const auto left = readResidual(after, ResidualScope::wholeFile);
    ASSERT_TRUE(left && left->items.size() == 1);
    // The clip is still reported as an item, since it is still there, but with nothing in it that
    // tells a place, a camera or a moment.
    EXPECT_FALSE(left->items[0].hasGps || left->items[0].hasCamera || left->items[0].hasDate);
  }
}

/// The cleaned file as the streamed strip gives it (ranges of the source and its own bytes).
Bytes streamedStrip(const Bytes& bytes, const StripOptions& options) {
  ByteSource source = ByteSource::memory(bytes);
  Bytes out;
  const KeptRanges result = forEachKeptRange(
      source,
      [&](std::int64_t offset, std::int64_t length) {
        out.insert(out.end(), bytes.begin() + offset, bytes.begin() + offset + length);
      },
      options, [&](ByteSpan inserted) { out.insert(out.end(), inserted.begin(), inserted.end()); });
  EXPECT_EQ(result.status, WalkStatus::complete);
  return out;
}

/// motion-xmp.heic with the photo's mdat (the last box before the clip) ending at `end`: at the
/// end of the file, as the fixture is, or where the clip starts, which makes the clip a movie
/// appended after the photo's boxes.
Bytes withMdatEndingAt(Bytes heic, std::int64_t end) {
  // The clip is the fixture's tail and has the length of movie-live.mov, so its start follows from
  // the two sizes.
  const std::int64_t clipAt = std::ssize(heic) - std::ssize(readFixture("movie-live.mov"));
  std::int64_t mdat = -1;
  // Steps from one top-level box to the next by the 32-bit size, and keeps the last mdat before
  // the clip. It expects ordinary sizes of at least 8, not the special values 0 and 1.
  for (std::int64_t at = 0; at < clipAt;) {
    if (std::string_view(reinterpret_cast<const char*>(&heic[at + 4]), 4) == "mdat") mdat = at;
    // The first byte is widened before the shift, since shifting it by 24 as an int would run into
    // the sign bit from 0x80 on.
    at += (std::int64_t{heic[at]} << 24) | (heic[at + 1] << 16) | (heic[at + 2] << 8) | heic[at + 3];
  }
  EXPECT_GE(mdat, 0);
  // Just the 4 bytes of the size are overwritten, so no byte moves and the item offsets stay valid
  // in both variants.
  std::ranges::copy(be(static_cast<std::uint64_t>(end - mdat), 4), heic.begin() + mdat);
  return heic;
}

TEST(MotionClip, AHeicsClipDeclaredByItsXmpAloneIsNamedAndCleanedInPlace) {
  const Bytes clipBytes = readFixture("movie-live.mov");
  const Bytes inMdat = readFixture("motion-xmp.heic");
  const Bytes appended = withMdatEndingAt(inMdat, std::ssize(inMdat) - std::ssize(clipBytes));
  // `where` is the box in which the clip's first byte lies: its own ftyp when it follows the
  // photo's boxes, the photo's mdat when that box runs on to the end.
  for (const auto& [original, where] : {std::pair{appended, "ftyp"}, std::pair{inMdat, "mdat"}}) {
    SCOPED_TRACE(where);
    const std::int64_t clipAt = std::ssize(original) - std::ssize(clipBytes);
    ByteSource source = ByteSource::memory(original);
    HeifFile file;
    ASSERT_EQ(readHeifFile(source, file), WalkStatus::complete);
    // Found from the length in the XMP, so both variants must give the same range although their
    // boxes differ.
    EXPECT_EQ(heifDeclaredMotionClip(file, source), (MotionClip{clipAt, std::ssize(clipBytes)}));
    const auto report = readResidual(source, ResidualScope::wholeFile);
    ASSERT_TRUE(report);
    // What a strip leaves: the declaration, and the clip it declares.
    ASSERT_EQ(report->items.size(), 2u);
    EXPECT_EQ(report->items[0].kind, ResidualKind::renderingXmp);
    const ResidualItem& item = report->items[1];
    EXPECT_EQ(item.kind, ResidualKind::motionVideo);
    EXPECT_EQ(item.name, where);
    EXPECT_EQ(item.offset, clipAt);
    EXPECT_EQ(item.size, std::ssize(clipBytes));
    EXPECT_NEAR(item.seconds.value_or(0), 0.5, 0.01);
    EXPECT_TRUE(item.hasGps && item.hasCamera && item.hasDate && item.identifying);

    // The strips remove nothing after the clip, which stays the file's tail.
    const auto tail = [&](const Bytes& heic) {
      return Bytes(heic.end() - std::ssize(clipBytes), heic.end());
    };
    const Bytes plain = StripOps::stripByType(original);
    EXPECT_EQ(tail(plain), clipBytes);
    // The streamed strip must give the same bytes as the one in memory here too, with default
    // options.
    EXPECT_EQ(streamedStrip(original, {}), plain);
    // The XMP item stays at its length, holding the clip's declaration alone.
    EXPECT_FALSE(contains(plain, "Ada Example"));
    EXPECT_TRUE(contains(plain, "Item:Semantic=\"MotionPhoto\""));
    {
      ByteSource after = ByteSource::memory(plain);
      HeifFile cleaned;
      ASSERT_EQ(readHeifFile(after, cleaned), WalkStatus::complete);
      // The position is computed from the stripped file's size, because the photo in front of the
      // clip may have shrunk.
      EXPECT_EQ(heifDeclaredMotionClip(cleaned, after),
                (MotionClip{std::ssize(plain) - std::ssize(clipBytes), std::ssize(clipBytes)}));
      // A packet that holds nothing but the clip's declaration does not count as XMP, or a clean
      // photo would be flagged again and again.
      EXPECT_FALSE(analyzePhotoBytes(plain).hasXmp);
      EXPECT_EQ(StripOps::stripByType(plain), plain);
    }
    const Bytes thorough = StripOps::stripByType(original, {.thorough = true});
    EXPECT_EQ(streamedStrip(original, {.thorough = true}), thorough);
    // Equal sizes show that the further work of the thorough strip happens inside the clip,
    // without moving anything.
    EXPECT_EQ(thorough.size(), plain.size());
    const Bytes cleanedClip = tail(thorough);
    EXPECT_NE(cleanedClip, clipBytes);
    EXPECT_TRUE(samplesIdentical(clipBytes, cleanedClip));
    const auto movie = walk(cleanedClip);
    ASSERT_TRUE(movie);
    EXPECT_TRUE(movie->tags.empty());
    EXPECT_FALSE(contains(thorough, "iPhone") || contains(thorough, "Ada Example"));
    ByteSource after = ByteSource::memory(thorough);
    const auto left = readResidual(after, ResidualScope::wholeFile);
    ASSERT_TRUE(left);
    ASSERT_EQ(left->items.size(), 2u);
    EXPECT_EQ(left->items[1].kind, ResidualKind::motionVideo);
    EXPECT_FALSE(left->items[1].hasGps || left->items[1].hasCamera || left->items[1].hasDate);
  }
  // An appended movie's own top-level boxes are the clip's, not the photo's: its XMP uuid box is
  // cleaned as the movie's (a free box of its size), not cut out of the clip by the photo's strip.
  const Bytes movie = readFixture("movie-exiftool.mp4");
  Bytes withXmpBox = readFixture("camera.heic");
  append(withXmpBox, movie);
  const Bytes cleaned = StripOps::stripByType(withXmpBox, {.thorough = true});
  EXPECT_EQ(streamedStrip(withXmpBox, {.thorough = true}), cleaned);
  // The minimum keeps the iterator inside the buffer should the output be shorter than the movie;
  // the comparison below then fails instead of reading before the start.
  const Bytes cleanedMovie(cleaned.end() - std::min(std::ssize(cleaned), std::ssize(movie)), cleaned.end());
  EXPECT_TRUE(samplesIdentical(movie, cleanedMovie));
  EXPECT_FALSE(contains(cleaned, "x:xmpmeta"));

  // A declaration that does not fit where it points is no clip: into the photo's own boxes, or
  // over an item's bytes.
  for (const std::int64_t length : {std::ssize(inMdat) - 100, std::ssize(clipBytes) + 200}) {
    std::string text(inMdat.begin(), inMdat.end());
    const std::string declared = "Item:Length=\"" + std::to_string(clipBytes.size()) + "\"";
    const std::string wrong = "Item:Length=\"" + std::to_string(length) + "\"";
    // Both texts need the same number of digits, since a longer or shorter one would shift
    // everything behind it and break the file for another reason.
    ASSERT_EQ(declared.size(), wrong.size());
    // If the declaration is not found, replace throws for the position npos, so a changed fixture
    // cannot turn this into a test of nothing.
    text.replace(text.find(declared), declared.size(), wrong);
    const Bytes bad(text.begin(), text.end());
    ByteSource source = ByteSource::memory(bad);
    HeifFile file;
    ASSERT_EQ(readHeifFile(source, file), WalkStatus::complete);
    EXPECT_FALSE(heifDeclaredMotionClip(file, source)) << length;
  }
}

TEST(MotionClip, AJpegsClipIsReportedWithItsTrueSizeWhateverFfD9ItHolds) {
  // A clip larger than the window the report searches for the image's end, with FF D9 near its end.
  Bytes clip = readFixture("movie-live.mov");
  Bytes padding(100'000, 0);
  // The pair FF D9 at 99,990 and 99,991 of the padding looks like the end of an image. A search
  // from the back of the file would meet it first and report a clip of a few bytes.
  padding[padding.size() - 10] = 0xFF;
  padding[padding.size() - 9] = 0xD9;
  // The free box keeps the clip a valid movie, as the padding becomes a box that a reader skips.
  append(clip, box("free", padding));
  const std::string xmp = "http://ns.adobe.com/xap/1.0/" + std::string(1, '\0') +
                          R"(<x:xmpmeta><Container:Directory><Container:Item Item:Semantic="Primary"/>)"
                          R"(<Container:Item Item:Semantic="MotionPhoto" Item:Length=")" +
                          std::to_string(clip.size()) + R"("/></Container:Directory></x:xmpmeta>)";
  const Bytes photo = readFixture("phone.jpg");
  // Just the SOI is copied first, so that the XMP segment can go right behind it; the rest of the
  // photo follows after the packet.
  Bytes jpeg(photo.begin(), photo.begin() + 2);
  // The segment's length is big-endian and counts its own two bytes but not the marker, hence the
  // + 2.
  append(jpeg, {0xFF, 0xE1, static_cast<std::uint8_t>((xmp.size() + 2) >> 8),
                static_cast<std::uint8_t>((xmp.size() + 2) & 0xFF)});
  append(jpeg, bytesOf(xmp));
  jpeg.insert(jpeg.end(), photo.begin() + 2, photo.end());
  append(jpeg, clip);
  for (const ResidualScope scope : {ResidualScope::headerAndTail, ResidualScope::wholeFile}) {
    ByteSource source = ByteSource::memory(jpeg);
    const auto report = readResidual(source, scope);
    ASSERT_TRUE(report);
    ASSERT_EQ(report->items.size(), 1u);
    const ResidualItem& item = report->items[0];
    EXPECT_EQ(item.kind, ResidualKind::motionVideo);
    // The clip starts where the photo ends, so offset and size together reach the last byte of the
    // file.
    EXPECT_EQ(item.offset, std::ssize(jpeg) - std::ssize(clip));
    EXPECT_EQ(item.size, std::ssize(clip));
    EXPECT_TRUE(item.hasGps && item.hasCamera && item.hasDate);
  }
  // The default strip keeps the clip and its declaration, a packet of its own; each is named.
  const Bytes stripped = StripOps::stripByType(readFixture("motion.jpg"));
  ByteSource fixture = ByteSource::memory(stripped);
  const auto named = readResidual(fixture, ResidualScope::headerAndTail);
  ASSERT_TRUE(named);
  std::vector<ResidualKind> kinds;
  for (const ResidualItem& item : named->items) kinds.push_back(item.kind);
  // The order is that of the file: the packet stands in the header, the clip at the tail.
  EXPECT_EQ(kinds, (std::vector<ResidualKind>{ResidualKind::renderingXmp, ResidualKind::motionVideo}));
}

/// The file's bytes, the file closed again (Windows will not remove an open file).
Bytes readFile(const std::filesystem::path& path) {
  // The stream is closed when the function returns, before the caller goes on to rewrite or remove
  // the file.
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(MovieStrip, InPlaceWithVerifyProvesTheWrittenFile) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() /
                       ("clarvo-movie-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::create_directories(dir);
  for (const std::string name :
       {"movie-live.mov", "movie-phone.mp4", "movie-mebx.mov", "motion.heic", "motion-xmp.heic"}) {
    SCOPED_TRACE(name);
    const Bytes original = readFixture(name);
    const fs::path path = dir / name;
    // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
    // before stripOne opens the path.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(original.data()), std::ssize(original));
    const StripOutcome outcome =
        StripOps::stripOne(path.string(), StripMode::inPlace, {.thorough = true, .verify = true});
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.reason, StripReason::none);
    const Bytes written = readFile(path);
    // The file written in place must equal the result in memory, which ties the checks of the
    // tests above to what lands on disk.
    EXPECT_EQ(written, StripOps::stripByType(original, {.thorough = true}));
    EXPECT_EQ(outcome.removedBytes, std::ssize(original) - std::ssize(written));
  }
  // The thorough strip of a movie the default one already cleaned changes bytes, not the size.
  const fs::path again = dir / "again.mp4";
  const Bytes phone = readFixture("movie-phone.mp4");
  std::ofstream(again, std::ios::binary)
      .write(reinterpret_cast<const char*>(phone.data()), std::ssize(phone));
  ASSERT_TRUE(StripOps::stripOne(again.string(), StripMode::inPlace).ok);
  const StripOutcome thorough = StripOps::stripOne(again.string(), StripMode::inPlace, {.thorough = true});
  EXPECT_TRUE(thorough.ok);
  // Zero bytes removed does not mean that nothing was done: the header times are overwritten at
  // the same size, and `output` names the file because it was written.
  EXPECT_EQ(thorough.removedBytes, 0);
  EXPECT_EQ(thorough.output, again.string());
  const Bytes written = readFile(again);
  EXPECT_FALSE(analyzePhotoBytes(written).dateTaken);
  // And once clean, a run writes nothing.
  EXPECT_EQ(StripOps::stripOne(again.string(), StripMode::inPlace, {.thorough = true}).output, "");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace clarvo
