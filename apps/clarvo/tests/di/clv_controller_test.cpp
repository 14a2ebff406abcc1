/*
 * Drives ClvController through its life: adding, analysing, cleaning, clearing and restarting,
 * with photos and settings in a temporary folder. A restart is a second controller on a new
 * settings store over the same folder, so whatever it shows has passed through the disk. Results
 * of runs and background analyses arrive asynchronously, so the tests wait with the event loop
 * running, in waitFor for runs and waitSettled for analyses. QSignalSpy counts state changes where
 * the number of publishes is part of the contract.
 */
#include "di/clv_controller.hpp"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "di/background_start.hpp"
#include "di/run_record.hpp"
#include "services/settings.hpp"

namespace clarvo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes ints so that hex literals and computed lengths can be listed without casts. Each value is
// cut to its low eight bits, so callers pass 0 to 255.
void append(Bytes& out, std::initializer_list<int> bytes) {
  for (int b : bytes) out.push_back(static_cast<std::uint8_t>(b));
}

// A JPEG segment's length counts its own two bytes but not the marker, hence the 2. "a comment"
// has 9 characters, so the length is 11 and is written as 0x00 0x0B, high byte first. The field
// has 16 bits, so the payload may be at most 65533 bytes.
void appendSegment(Bytes& out, int marker, const std::string& payload) {
  const std::size_t length = payload.size() + 2;
  append(out, {0xFF, marker, static_cast<int>(length >> 8), static_cast<int>(length & 0xFF)});
  out.insert(out.end(), payload.begin(), payload.end());
}

/// A small JPEG whose walk succeeds: SOI, optional APP1 "Exif" and COM, a frame header, SOS, data, EOI.
Bytes makeJpeg(bool withMetadata) {
  Bytes b;
  append(b, {0xFF, 0xD8});
  if (withMetadata) {
    // The explicit length of 6 keeps the two zero bytes; built from the literal alone, the string
    // would end after "Exif". The two headers below pass their lengths for the same reason.
    appendSegment(b, 0xE1, std::string("Exif\0\0", 6) + std::string(24, 'x'));
    appendSegment(b, 0xFE, "a comment");
  }
  appendSegment(b, 0xC0, std::string("\x08\x00\x10\x00\x20\x01\x01\x11\x00", 9));
  appendSegment(b, 0xDA, std::string("\x01\x01\x00\x00\x3F\x00", 6));
  // The picture data holds no 0xFF, which would start a marker, so a walk that looks for the next
  // marker arrives at EOI.
  append(b, {0x12, 0x34, 0x56, 0xFF, 0xD9});
  return b;
}

// An existing file is replaced, which some tests use to change a photo behind the controller's
// back. The stream is closed on return, so the bytes can be read straight away.
void writeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Waits up to ten seconds while events keep being processed. Calling result() straight away would
// block this thread, and anything the controller has to finish on it could not run.
ClvRunCounts waitFor(QFuture<ClvRunCounts> future) {
  EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
  return future.result();
}

// GoogleTest builds a new fixture for each test, so no test sees another's photos or settings.
// Within one test the folder is shared, which matters wherever a loop stores settings.
class ClvControllerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  std::string settingsDir() const { return dir_.filePath("settings").toStdString(); }
  // Only builds the path and creates nothing, so tests also use it to name photos that do not
  // exist.
  std::string photo(const std::string& name) const {
    return dir_.filePath(QString::fromStdString(name)).toStdString();
  }

  // Opens a new store on the same folder with each call. Two stores share nothing but the files,
  // so a test that wants to read what another one wrote has to make sure the write has finished.
  std::shared_ptr<tolvar::JsonSettingsService> openSettings() {
    return std::make_shared<tolvar::JsonSettingsService>(settingsDir());
  }

  QTemporaryDir dir_;
};

// Text that is not a well-formed JSON array gives an empty list as a whole: in ["a",] even the
// valid "a" is dropped. Inside a valid array, elements of other types are skipped and the rest
// keep their order and duplicates, so ["a", 1, "b", null, ["c"], "a"] gives a, b, a. Strings must
// be valid UTF-8 without raw control characters.
TEST_F(ClvControllerTest, DecodesOnlyTheTextElementsOfAStoredArray) {
  struct Case {
    std::optional<std::string> stored;
    std::vector<std::string> expected;
  } cases[] = {
      {std::nullopt, {}},
      {"", {}},
      {"not json", {}},
      {R"({"a": "b"})", {}},
      {R"("just text")", {}},
      {R"(["a", 1, "b", null, ["c"], "a"])", {"a", "b", "a"}},
      // The lists this program writes, and what a JSON parser makes of lists a little beside them.
      {"[]", {}},
      {" [ ] ", {}},
      {R"([ "a\"b" , "c\\d","e\/f" ])", {"a\"b", "c\\d", "e/f"}},
      {R"(["tab\there", "caf\u00e9"])", {"tab\there", "caf\u00e9"}},
      {"[\"caf\xC3\xA9\", \"\xE5\x86\x99\xE7\x9C\x9F\", \"\xF0\x9F\x93\xB7\"]",
       {"caf\xC3\xA9", "\xE5\x86\x99\xE7\x9C\x9F", "\xF0\x9F\x93\xB7"}},
      {"[\"\xC0\xAF\"]", {}},          // overlong
      {"[\"\xED\xA0\x80\"]", {}},      // a surrogate
      {"[\"\xF4\x90\x80\x80\"]", {}},  // beyond U+10FFFF
      {"[\"\xE5\x86\"]", {}},          // cut short
      {"[\"a\tb\"]", {}},              // a raw control character
      {R"(["a",])", {}},
      {R"(["a"] x)", {}},
      {R"(["a)", {}},
      {R"(["a" "b"])", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ClvController::decodeFiles(c.stored), c.expected) << c.stored.value_or("<none>");
}

TEST_F(ClvControllerTest, NamesThatAreNotUtf8SurviveARestartByteForByte) {
  // Latin-1 "café", a lone continuation byte, and a name with every kind of character to escape.
  const std::string dir = dir_.path().toStdString() + "/";
  // The literal %25 in the second name catches a percent sign that is stored unescaped, since it
  // would come back as a bare %. The third name is valid UTF-8 and has to stay readable in the
  // store.
  const std::vector<std::string> names = {dir + "caf\xE9.jpg", dir + "a\x80%25 b.jpg",
                                          dir + "ok \xC3\xA9.jpg"};
  for (const auto& name : names) writeFile(name, makeJpeg(true));
  {
    // The scope ends the controller and its store before the file is read again, so the check
    // below sees finished writes.
    ClvController controller(openSettings());
    controller.addFiles(names);
    EXPECT_TRUE(controller.state().missing().empty());
  }
  const auto stored = openSettings()->getString("clv.files");
  ASSERT_TRUE(stored);
  // Valid names stay plain text, so earlier versions still read them.
  EXPECT_NE(stored->find("ok \xC3\xA9.jpg"), std::string::npos) << *stored;
  ClvController restarted(openSettings());
  EXPECT_EQ(restarted.state().files(), names);
  // Analysed and cleaned by those very names: the copies sit beside them, named from their bytes.
  QTRY_COMPARE_WITH_TIMEOUT(restarted.state().metadata().size(), names.size(), 10000);
  EXPECT_TRUE(restarted.state().missing().empty());
  EXPECT_TRUE(restarted.state().metadata().at(names[0]).hasExif);
  // The first count is the photos cleaned, the second those that failed.
  EXPECT_EQ(waitFor(restarted.apply()), (ClvRunCounts{3, 0}));
  const std::string copy = dir + "caf\xE9_clean.jpg";
  EXPECT_EQ(restarted.state().outcomes().at(names[0]).output, copy);
  EXPECT_TRUE(std::ifstream(copy).good());
  // The copies' names repeat the rule under test: "_clean" goes before the last dot. They are
  // deleted by their raw bytes, like the sources at the end.
  for (const auto& name : names) {
    const auto dot = name.rfind('.');
    std::remove((name.substr(0, dot) + "_clean" + name.substr(dot)).c_str());
  }
  // Hand-written or damaged byte forms are skipped, not misread.
  for (const char* damaged :
       {R"([{"nameBytes": "%E"}])", R"([{"nameBytes": "%ZZ"}])", R"([{"nameBytes": ""}])",
        R"([{"nameBytes": "a%00b"}])", R"([{"nameBytes": 5}])", R"([{"other": "x"}])"})
    EXPECT_TRUE(ClvController::decodeFiles(std::string(damaged)).empty()) << damaged;
  for (const auto& name : names) std::remove(name.c_str());  // Qt cannot name them to remove the folder
}

// An unknown or differently spelled value falls back to copying, the mode that leaves the source
// files alone.
TEST_F(ClvControllerTest, OnlyTheExactStoredNameInPlaceSelectsInPlaceMode) {
  struct Case {
    std::optional<std::string> stored;
    StripMode expected;
  } cases[] = {{std::nullopt, StripMode::copy},
               {"copy", StripMode::copy},
               {"inplace", StripMode::copy},
               {"INPLACE", StripMode::copy},
               {"inPlace", StripMode::inPlace}};
  // The rounds share one settings folder, so the case with nothing stored has to come first; later
  // it would read the value of the round before.
  for (const auto& c : cases) {
    auto settings = openSettings();
    // Waiting for the write makes sure that the value is stored before the controller reads it.
    if (c.stored) settings->setString("clv.mode", *c.stored).get();
    ClvController controller(settings);
    EXPECT_EQ(controller.state().mode(), c.expected) << c.stored.value_or("<none>");
    EXPECT_EQ(controller.state().phase(), ClvPhase::idle);
  }
}

TEST_F(ClvControllerTest, AddPublishesOnceDropsCaseDuplicatesAndSavesTheList) {
  writeFile(photo("Beach.jpg"), makeJpeg(true));
  writeFile(photo("notes.txt"), Bytes{'h', 'i'});
  auto settings = openSettings();
  ClvController controller(settings);
  controller.addFiles(std::vector<std::string>{photo("Beach.jpg")});
  // A copy of the state, not a reference, so that the end of the test can show that later changes
  // leave a value taken earlier alone.
  const ClvState before = controller.state();

  QSignalSpy published(&controller, &ClvController::stateChanged);
  // Four names, two additions: beach.JPG repeats a listed photo and MISSING.jpg repeats a name
  // from the same batch. The spelling seen first stays. The spy is created after the first add, so
  // it counts this batch alone.
  controller.addFiles({photo("beach.JPG"), photo("missing.jpg"), photo("notes.txt"), photo("MISSING.jpg")});
  EXPECT_EQ(published.count(), 1);

  const auto& s = controller.state();
  EXPECT_EQ(s.files(), (ClvFiles{photo("Beach.jpg"), photo("missing.jpg"), photo("notes.txt")}));
  EXPECT_TRUE(s.metadata().at(photo("Beach.jpg")).hasExif);
  // A name that is not there is missing, not "not a photo".
  EXPECT_EQ(s.metadata().count(photo("missing.jpg")), 0u);
  EXPECT_EQ(s.missing().count(photo("missing.jpg")), 1u);
  EXPECT_EQ(s.metadata().at(photo("notes.txt")), unsupportedMetadata);
  // The earlier value was not touched by the add.
  EXPECT_EQ(before.files().size(), 1u);

  const auto stored = settings->getString("clv.files");
  ASSERT_TRUE(stored);
  EXPECT_EQ(ClvController::decodeFiles(stored), s.files());
  EXPECT_EQ(stored->find(", "), std::string::npos) << "compact JSON";

  // A batch that adds nothing still publishes.
  controller.addFiles(std::vector<std::string>{photo("BEACH.jpg")});
  // The count includes the earlier batch, so 2 means one more publish even though the list is
  // unchanged.
  EXPECT_EQ(published.count(), 2);
  EXPECT_EQ(controller.state().files().size(), 3u);
}

// Clearing drops everything tied to the photos, including the selection, but the mode is the
// user's choice and stays. The stored list becomes an empty array rather than being removed.
TEST_F(ClvControllerTest, ClearKeepsTheModeAndStoresAnEmptyList) {
  writeFile(photo("a.jpg"), makeJpeg(true));
  auto settings = openSettings();
  ClvController controller(settings);
  controller.setMode(StripMode::inPlace).get();
  controller.addFiles(std::vector<std::string>{photo("a.jpg")});
  controller.select(photo("a.jpg"));
  controller.clearFiles();
  const auto& s = controller.state();
  EXPECT_TRUE(s.files().empty());
  EXPECT_TRUE(s.metadata().empty());
  EXPECT_TRUE(s.outcomes().empty());
  EXPECT_FALSE(s.selected());
  EXPECT_EQ(s.mode(), StripMode::inPlace);
  EXPECT_EQ(settings->getString("clv.files"), "[]");
}

// The selection does not have to be a listed photo. Changing the mode must carry it along, and
// passing std::nullopt is what clears it.
TEST_F(ClvControllerTest, SelectKeepsItsValueUntilClearedExplicitly) {
  ClvController controller(openSettings());
  controller.select(std::string("x"));
  controller.setMode(StripMode::inPlace);
  EXPECT_EQ(controller.state().selected(), "x");
  controller.select(std::nullopt);
  EXPECT_FALSE(controller.state().selected());
}

TEST_F(ClvControllerTest, RestartRestoresListAndModeWithoutAnalyses) {
  writeFile(photo("b.jpg"), makeJpeg(true));
  writeFile(photo("a.jpg"), makeJpeg(false));
  {
    ClvController controller(openSettings());
    controller.addFiles({photo("b.jpg"), photo("a.jpg")});
    controller.setMode(StripMode::inPlace).get();
  }  // the store finishes its writes when it goes
  // The list comes back in the order it was added, b before a, not sorted. Analyses are not
  // stored, and no events are processed between here and the checks, so the new ones have not
  // arrived yet.
  ClvController restarted(openSettings());
  const auto& s = restarted.state();
  EXPECT_EQ(s.files(), (ClvFiles{photo("b.jpg"), photo("a.jpg")}));
  EXPECT_EQ(s.mode(), StripMode::inPlace);
  EXPECT_TRUE(s.metadata().empty());
  EXPECT_TRUE(s.outcomes().empty());
  EXPECT_FALSE(s.selected());
  EXPECT_EQ(s.phase(), ClvPhase::idle);
}

// Processes events until no analysis is outstanding, for at most ten seconds. The controller's
// count is polled instead of its signal, so this also works when the analyses settled before the
// call.
void waitSettled(ClvController& controller) {
  EXPECT_TRUE(QTest::qWaitFor([&] { return controller.analysesPending() == 0; }, 10000));
}

TEST_F(ClvControllerTest, RestoredPhotosAreAnalysedInTheBackgroundAndAGoneOneSaysSo) {
  writeFile(photo("b.jpg"), makeJpeg(true));
  writeFile(photo("notes.txt"), Bytes{'h', 'i'});
  // Enough photos for several pool tasks and, usually, more than one publish.
  std::vector<std::string> listed = {photo("b.jpg"), photo("gone.jpg"), photo("notes.txt")};
  // Even numbers get metadata and odd ones do not, so p1.jpg below must come out without Exif.
  // With the three names above, the list has 43 entries.
  for (int i = 0; i < 40; ++i) {
    listed.push_back(photo("p" + std::to_string(i) + ".jpg"));
    writeFile(listed.back(), makeJpeg(i % 2 == 0));
  }
  {
    ClvController controller(openSettings());
    controller.addFiles(listed);
  }
  ClvController restarted(openSettings());
  // Connected before any event is processed, so the signal cannot be missed. It must come once for
  // the whole list, however many publishes delivered the results.
  QSignalSpy settled(&restarted, &ClvController::analysesSettled);
  EXPECT_TRUE(restarted.state().metadata().empty());
  EXPECT_EQ(restarted.analysesPending(), listed.size());
  waitSettled(restarted);
  EXPECT_EQ(settled.count(), 1);

  const auto& s = restarted.state();
  EXPECT_EQ(s.files(), listed);
  EXPECT_TRUE(s.metadata().at(photo("b.jpg")).hasExif);
  EXPECT_EQ(s.metadata().at(photo("notes.txt")), unsupportedMetadata);
  EXPECT_FALSE(s.metadata().at(photo("p1.jpg")).hasExif);
  // A file that is not there has no analysis and is listed as missing.
  EXPECT_EQ(s.metadata().count(photo("gone.jpg")), 0u);
  EXPECT_EQ(s.missing(), (ClvMissing{photo("gone.jpg")}));
  // 42 analyses for 43 names: the absent photo is settled too, but through the missing list.
  EXPECT_EQ(s.metadata().size(), listed.size() - 1);
}

TEST_F(ClvControllerTest, RestoredAnalysesWaitWhileTheWindowHoldsBackgroundWorkAndRunOnceReleased) {
  writeFile(photo("a.jpg"), makeJpeg(true));
  {
    ClvController controller(openSettings());
    controller.addFiles(std::vector<std::string>{photo("a.jpg")});
  }
  // Held before the controller exists, because restoring the list is what asks for the analyses.
  // The 300 ms wait processes events, so work that ignored the hold would have a chance to show.
  background::hold();
  ClvController restarted(openSettings());
  QTest::qWait(300);
  EXPECT_TRUE(background::held());
  EXPECT_EQ(restarted.analysesPending(), 1u);
  EXPECT_TRUE(restarted.state().metadata().empty());
  background::release();
  EXPECT_FALSE(background::held());
  waitSettled(restarted);
  EXPECT_TRUE(restarted.state().metadata().at(photo("a.jpg")).hasExif);

  // A hold nobody releases (a window that never draws) ends by itself after a few seconds.
  background::hold();
  ClvController again(openSettings());
  // Nothing releases this hold, so the wait succeeds only if it expires by itself within the ten
  // seconds.
  EXPECT_TRUE(QTest::qWaitFor([&] { return again.analysesPending() == 0; }, 10000));
  EXPECT_FALSE(background::held());
  // The hold belongs to free functions and not to a controller, so it would outlast this test;
  // releasing it leaves later tests unaffected.
  background::release();
}

TEST_F(ClvControllerTest, BackgroundAddListsAtOnceAndAClearDropsAnalysesStillOnTheirWay) {
  writeFile(photo("a.jpg"), makeJpeg(true));
  writeFile(photo("b.jpg"), makeJpeg(false));
  auto settings = openSettings();
  ClvController controller(settings);
  controller.addFiles(std::vector<std::string>{photo("a.jpg")});
  QSignalSpy published(&controller, &ClvController::stateChanged);
  // A.JPG repeats a.jpg, so only b.jpg is new. List, publish and save are checked before any event
  // is processed, which shows that they do not wait for the analysis.
  controller.addFilesInBackground({photo("A.JPG"), photo("b.jpg")});
  EXPECT_EQ(published.count(), 1);
  EXPECT_EQ(controller.state().files(), (ClvFiles{photo("a.jpg"), photo("b.jpg")}));
  EXPECT_EQ(ClvController::decodeFiles(settings->getString("clv.files")), controller.state().files());
  waitSettled(controller);
  EXPECT_FALSE(controller.state().metadata().at(photo("b.jpg")).hasExif);

  // Cleared before the analyses arrive: nothing of them comes back.
  std::vector<std::string> many;
  // None of these 200 files exists, so a late result would appear in the missing list; that is why
  // the list is checked below along with the analyses.
  for (int i = 0; i < 200; ++i) many.push_back(photo("b.jpg") + "." + std::to_string(i) + ".jpg");
  controller.addFilesInBackground(many);
  controller.clearFiles();
  EXPECT_EQ(controller.analysesPending(), 0u);
  // Gives results already on their way time to arrive. The pending count fell to zero at the
  // clear, so waiting on it would prove nothing.
  QTest::qWait(300);
  EXPECT_TRUE(controller.state().files().empty());
  EXPECT_TRUE(controller.state().metadata().empty());
  EXPECT_TRUE(controller.state().missing().empty());
}

TEST_F(ClvControllerTest, ApplyRefusesAnEmptyListWithoutPublishing) {
  ClvController controller(openSettings());
  QSignalSpy published(&controller, &ClvController::stateChanged);
  EXPECT_EQ(waitFor(controller.apply()), (ClvRunCounts{0, 0}));
  EXPECT_EQ(published.count(), 0);
}

// Three photos, counts of 1 and 1: the one with metadata is cleaned, the absent one fails, and the
// one with nothing to remove is a success that counts as neither and gets no copy. Copying leaves
// the sources untouched, so their analyses must not change either.
TEST_F(ClvControllerTest, CopyRunLeavesTheSourcesAnalysesAsTheyWere) {
  writeFile(photo("meta.jpg"), makeJpeg(true));
  writeFile(photo("plain.jpg"), makeJpeg(false));
  ClvController controller(openSettings());
  controller.addFiles({photo("meta.jpg"), photo("plain.jpg"), photo("gone.jpg")});
  const PhotoMetadata before = controller.state().metadata().at(photo("meta.jpg"));

  EXPECT_EQ(waitFor(controller.apply()), (ClvRunCounts{1, 1}));
  const auto& s = controller.state();
  EXPECT_EQ(s.phase(), ClvPhase::idle);
  EXPECT_EQ(s.metadata().at(photo("meta.jpg")), before);
  EXPECT_GT(s.outcomes().at(photo("meta.jpg")).removedBytes, 0);
  EXPECT_TRUE(s.outcomes().at(photo("plain.jpg")).ok);
  EXPECT_EQ(s.outcomes().at(photo("plain.jpg")).removedBytes, 0);
  EXPECT_FALSE(s.outcomes().at(photo("gone.jpg")).ok);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(photo("meta_clean.jpg"))));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(photo("plain_clean.jpg"))));
}

TEST_F(ClvControllerTest, InPlaceRunShowsWhatIsLeftAndKeepsChoicesMadeDuringTheRun) {
  writeFile(photo("meta.jpg"), makeJpeg(true));
  ClvController controller(openSettings());
  controller.setMode(StripMode::inPlace).get();
  controller.addFiles(std::vector<std::string>{photo("meta.jpg")});
  ASSERT_TRUE(controller.state().metadata().at(photo("meta.jpg")).hasExif);

  // The phase is busy as soon as the call returns, before any event is processed. That is what
  // lets the controller refuse a second run.
  auto run = controller.apply();
  EXPECT_EQ(controller.state().phase(), ClvPhase::busy);
  // A second run is refused while the first is in progress, and publishes nothing.
  QSignalSpy published(&controller, &ClvController::stateChanged);
  EXPECT_EQ(waitFor(controller.apply()), (ClvRunCounts{0, 0}));
  EXPECT_EQ(published.count(), 0);
  // Both choices are made while the run is under way. They must survive its final publish, and the
  // run itself must keep the in-place mode it started with, as the analysis below shows.
  controller.select(photo("meta.jpg"));
  controller.setMode(StripMode::copy);

  EXPECT_EQ(waitFor(run), (ClvRunCounts{1, 0}));
  const auto& s = controller.state();
  // In place, the source itself has changed, so its analysis has to be taken again; the one from
  // the add would still report Exif.
  const auto& after = s.metadata().at(photo("meta.jpg"));
  EXPECT_FALSE(after.hasExif);
  EXPECT_FALSE(after.hasComment);
  EXPECT_EQ(after.metadataBytes, 0);
  EXPECT_EQ(s.selected(), photo("meta.jpg"));
  EXPECT_EQ(s.mode(), StripMode::copy);
  EXPECT_EQ(s.phase(), ClvPhase::idle);
}

TEST_F(ClvControllerTest, ARunReadsEveryPhotoAfreshSoOneDamagedSinceItWasAddedShowsWhatItIsNow) {
  writeFile(photo("damaged.jpg"), makeJpeg(true));
  writeFile(photo("stripped.jpg"), makeJpeg(true));
  ClvController controller(openSettings());
  controller.addFiles({photo("damaged.jpg"), photo("stripped.jpg")});
  ASSERT_TRUE(controller.state().metadata().at(photo("damaged.jpg")).hasExif);
  // After the add: one is overwritten with something that is no photo, the other cleaned elsewhere.
  writeFile(photo("damaged.jpg"), Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'h', 'o', 't', 'o'});
  writeFile(photo("stripped.jpg"), makeJpeg(false));

  // Neither photo counts: the damaged one is skipped, which is no failure, and the other has
  // nothing left to remove. Their analyses still have to be replaced, because those from the add
  // describe contents that are gone.
  EXPECT_EQ(waitFor(controller.apply()), (ClvRunCounts{0, 0}));  // copy mode: nothing to clean
  const auto& s = controller.state();
  EXPECT_TRUE(isSkipReason(s.outcomes().at(photo("damaged.jpg")).reason));
  EXPECT_TRUE(s.metadata().at(photo("damaged.jpg")).unsupported);
  EXPECT_FALSE(s.metadata().at(photo("damaged.jpg")).hasExif);
  EXPECT_FALSE(s.metadata().at(photo("stripped.jpg")).hasExif);
  EXPECT_FALSE(s.metadata().at(photo("stripped.jpg")).hasComment);
}

TEST_F(ClvControllerTest, ARunMadeWithoutTheWindowComesBackWithItsPhotosAndTheirOutcomes) {
  writeFile(photo("a.jpg"), makeJpeg(false));
  const std::vector<StripOutcome> outcomes = {
      {photo("a.jpg"), true, 40, StripReason::none, {}, photo("a_clean.jpg")},
      {photo("b\xFF\n.jpg"), false, 0, StripReason::permissionDenied},
      {photo("c.txt"), true, 0, StripReason::notAReadablePhoto}};
  const std::string record = photo("run.clarvo-run");
  // Written and read back as a whole, then tested for what must be refused: a wrong name, a wrong
  // folder, a link and damaged contents.
  ASSERT_TRUE(writeRunRecord(record, outcomes));
  const auto read = readRunRecord(record);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, outcomes);  // every byte of a name, the copy's name and each reason
  EXPECT_TRUE(isRunRecordName(record));
  EXPECT_FALSE(isRunRecordName(photo("a.jpg")));
  // Taken only from the folders runs write them in, never through a link from elsewhere.
  const std::string folder = std::filesystem::path(record).parent_path().string();
  EXPECT_TRUE(isInRunRecordFolder(record, {"", folder}));
  EXPECT_FALSE(isInRunRecordFolder(record, {folder + "/elsewhere"}));
  std::filesystem::create_directory(folder + "/elsewhere");
  // The link sits in the permitted folder but leads to a record outside it, so comparing the
  // folder of the given path is not enough.
  std::filesystem::create_symlink(record, folder + "/elsewhere/link.clarvo-run");
  EXPECT_FALSE(isInRunRecordFolder(folder + "/elsewhere/link.clarvo-run", {folder + "/elsewhere"}));
  // Cut short, or not ours at all: no record.
  const std::string whole = [&] {
    std::ifstream in(record, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  // Dropping the last three bytes leaves a beginning that looks right, so the reader has to notice
  // the missing end instead of returning the outcomes it could read.
  writeFile(photo("cut.clarvo-run"), Bytes(whole.begin(), whole.end() - 3));
  EXPECT_FALSE(readRunRecord(photo("cut.clarvo-run")));
  writeFile(photo("other.clarvo-run"), Bytes{'x', '\n'});
  EXPECT_FALSE(readRunRecord(photo("other.clarvo-run")));

  ClvController controller(openSettings());
  // Fills the list and the outcomes from the record without starting a run; the controller had no
  // photos before.
  controller.showRun(*read);
  const auto& s = controller.state();
  ASSERT_EQ(s.files().size(), 3u);
  EXPECT_EQ(s.outcomes().at(photo("a.jpg")).output, photo("a_clean.jpg"));
  EXPECT_EQ(s.outcomes().at(photo("b\xFF\n.jpg")).reason, StripReason::permissionDenied);
  EXPECT_TRUE(isSkipReason(s.outcomes().at(photo("c.txt")).reason));
}

TEST_F(ClvControllerTest, ARunThatFailsAsAWholeReturnsToIdleAndCountsEveryPhotoAsFailed) {
  writeFile(photo("a.jpg"), makeJpeg(true));
  // Fails before there is a future at all, so apply has to catch the exception itself. The return
  // type is spelled out because a body that only throws gives nothing to deduce it from.
  const ClvStripRunner cannotStart = [](std::vector<std::string>,
                                        StripMode) -> std::future<std::vector<StripOutcome>> {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  // Starts properly, but the future delivers an exception in place of outcomes.
  const ClvStripRunner deliversNothing = [](std::vector<std::string>, StripMode) {
    std::promise<std::vector<StripOutcome>> broken;
    broken.set_exception(std::make_exception_ptr(std::runtime_error("worker died")));
    return broken.get_future();
  };
  // Succeeds with no outcomes for two photos. The controller has to compare the counts and not
  // match up results that are not there.
  const ClvStripRunner deliversTooFew = [](std::vector<std::string>, StripMode) {
    std::promise<std::vector<StripOutcome>> p;
    p.set_value({});
    return p.get_future();
  };
  int run = 0;
  for (const auto& runner : {cannotStart, deliversNothing, deliversTooFew}) {
    // Each round gets its own folder, such as "settings1", so the list saved by the round before
    // is not restored into it.
    auto settings = std::make_shared<tolvar::JsonSettingsService>(settingsDir() + std::to_string(++run));
    ClvController controller(settings, runner);
    controller.addFiles({photo("a.jpg"), photo("b.jpg")});
    // Both photos count as failed, including b.jpg, which was never written. The analysis made at
    // the add survives, since nothing was learned about the photo.
    EXPECT_EQ(waitFor(controller.apply()), (ClvRunCounts{0, 2}));
    EXPECT_EQ(controller.state().phase(), ClvPhase::idle);
    EXPECT_FALSE(controller.state().outcomes().at(photo("a.jpg")).ok);
    EXPECT_TRUE(controller.state().metadata().at(photo("a.jpg")).hasExif);
  }
}

TEST_F(ClvControllerTest, RunOptionsTakeWhatIsStoredAndKeepTheOrientationUnlessStoredOff) {
  // Thorough is off unless stored "true"; the orientation is kept unless stored "false", so a
  // photo stays upright by default and a user's earlier choice to drop it stands.
  struct Case {
    std::optional<std::string> stored;
    bool thorough;
    bool keepOrientation;
  } cases[] = {{std::nullopt, false, true},
               {"false", false, false},
               {"TRUE", false, true},
               {"1", false, true},
               {"true", true, true}};
  // Both options get the same stored text. As the rounds share a folder, the case with nothing
  // stored must stay first. "TRUE" and "1" match neither word, so each option keeps its own
  // default: off for thorough, on for the orientation.
  for (const auto& c : cases) {
    auto settings = openSettings();
    if (c.stored) {
      settings->setString("clv.thorough", *c.stored).get();
      settings->setString("clv.keepOrientation", *c.stored).get();
    }
    ClvController controller(settings);
    EXPECT_EQ(controller.state().options().thorough, c.thorough) << c.stored.value_or("<none>");
    EXPECT_EQ(controller.state().options().keepOrientation, c.keepOrientation) << c.stored.value_or("<none>");
  }

  auto settings = openSettings();
  {
    ClvController controller(settings);
    QSignalSpy published(&controller, &ClvController::stateChanged);
    controller.setThorough(true);
    controller.setKeepOrientation(false);
    // The last round above left "true" stored, so setThorough(true) changes nothing here and still
    // publishes; the second publish is the orientation's.
    EXPECT_EQ(published.count(), 2);
    EXPECT_TRUE(controller.thorough());
    EXPECT_EQ(controller.state().mode(), StripMode::copy);  // beside the mode, not instead of it
  }
  EXPECT_EQ(settings->getString("clv.thorough"), std::string("true"));
  EXPECT_EQ(settings->getString("clv.keepOrientation"), std::string("false"));
  settings->setString("probe", "written").get();  // writes land in call order: the options are on disk
  ClvController restarted(openSettings());
  EXPECT_TRUE(restarted.state().options().thorough);
  EXPECT_FALSE(restarted.state().options().keepOrientation);
}

TEST_F(ClvControllerTest, TheNextRunTakesTheOptionsThroughTheEnginesOwnStrip) {
  // A maker segment (APP12) that the default strip keeps and the thorough strip removes.
  auto withMakerSegment = [] {
    Bytes b = makeJpeg(true);
    Bytes segment;
    appendSegment(segment, 0xEC, "Ducky-like maker data");
    // Offset 2 is directly behind the two bytes of SOI, so the maker segment comes first and the
    // remaining segments follow unchanged.
    b.insert(b.begin() + 2, segment.begin(), segment.end());
    return b;
  };
  auto settings = openSettings();
  // In place, the run writes to the photo's own path, so the checks can look into the same file
  // they created.
  settings->setString("clv.mode", "inPlace").get();
  ClvController controller(settings);
  writeFile(photo("default.jpg"), withMakerSegment());
  controller.addFiles({photo("default.jpg")});
  waitFor(controller.apply());
  auto hasMakerSegment = [](const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), {});
    return bytes.find("Ducky-like") != std::string::npos;
  };
  EXPECT_TRUE(hasMakerSegment(photo("default.jpg")));

  controller.setThorough(true);
  writeFile(photo("thorough.jpg"), withMakerSegment());
  // Takes the first photo off the list. Otherwise it would be part of the thorough run as well and
  // could add to the counts.
  controller.clearFiles();
  controller.addFiles({photo("thorough.jpg")});
  // The option is set on the live controller after an earlier run, so this shows that a run takes
  // the options as they are when it starts, without a restart.
  EXPECT_EQ(waitFor(controller.apply()), (ClvRunCounts{1, 0}));
  EXPECT_FALSE(hasMakerSegment(photo("thorough.jpg")));
  EXPECT_EQ(controller.state().outcomes().at(photo("thorough.jpg")).output, photo("thorough.jpg"));
}

TEST_F(ClvControllerTest, RemovingAPhotoTakesItsAnalysisOutcomeAndSelectionAndSavesTheList) {
  writeFile(photo("a.jpg"), makeJpeg(true));
  writeFile(photo("b.jpg"), makeJpeg(false));
  auto settings = openSettings();
  ClvController controller(settings);
  controller.addFiles({photo("a.jpg"), photo("b.jpg"), photo("c.jpg")});
  waitFor(controller.apply());
  controller.select(photo("b.jpg"));

  QSignalSpy published(&controller, &ClvController::stateChanged);
  // A name that is not listed changes nothing and publishes nothing, unlike an add that brings
  // nothing new.
  controller.removeFile(photo("nowhere.jpg"));
  EXPECT_EQ(published.count(), 0);
  // List, analysis, outcome and selection go in one publish, so no observer sees a photo half
  // removed. The run above is needed so that there are outcomes to remove.
  controller.removeFile(photo("b.jpg"));
  EXPECT_EQ(published.count(), 1);
  const auto& s = controller.state();
  EXPECT_EQ(s.files(), (ClvFiles{photo("a.jpg"), photo("c.jpg")}));
  EXPECT_FALSE(s.metadata().count(photo("b.jpg")));
  EXPECT_FALSE(s.outcomes().count(photo("b.jpg")));
  EXPECT_TRUE(s.outcomes().count(photo("a.jpg")));
  EXPECT_FALSE(s.selected());
  EXPECT_EQ(ClvController::decodeFiles(settings->getString("clv.files")), s.files());
  // Taken out, it can be added again.
  controller.addFiles({photo("B.jpg")});
  // Added with a new spelling, it goes to the end under that spelling. A leftover of b.jpg would
  // have made it a duplicate, since names are compared without regard to case.
  EXPECT_EQ(controller.state().files().back(), photo("B.jpg"));
}

}  // namespace
}  // namespace clarvo
