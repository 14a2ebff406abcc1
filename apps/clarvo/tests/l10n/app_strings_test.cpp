/*
 * Checks the text catalogue language by language, through the AppStrings reference that
 * appStringsFor returns for a locale. Exact sentences pin the plural rules and the writing of
 * numbers, while loops over all locales look for empty texts, lost placeholders and words left in
 * English. The key tables pair a name with a pointer to a member function, so the same loops can
 * call a text without naming it. The tests only read the shared catalogue objects and need no
 * order among themselves.
 */
#include "l10n/app_strings.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace clarvo {
namespace {

using tolvar::TolvarLocale;

// These references are bound during static initialisation, before any test runs, so appStringsFor
// has to work that early.
const AppStrings& cs = appStringsFor(TolvarLocale::cs);
const AppStrings& en = appStringsFor(TolvarLocale::en);
const AppStrings& pl = appStringsFor(TolvarLocale::pl);
const AppStrings& ru = appStringsFor(TolvarLocale::ru);

// One row of a plural table. The expected text is a view, so it must refer to storage that
// outlives the row; the tables here use string literals.
struct CountCase {
  std::int64_t n;
  std::string_view expected;
};

// Takes the counted text as a member pointer, so one helper serves photosLine, failedNote and
// doneNote in any language. EXPECT lets the remaining rows run after a mismatch, and the streamed
// n tells which row failed.
void expectCounts(std::string (AppStrings::*member)(std::int64_t) const, const AppStrings& strings,
                  const std::vector<CountCase>& cases) {
  for (const CountCase& c : cases) EXPECT_EQ((strings.*member)(c.n), c.expected) << "n = " << c.n;
}

// The middle form needs a last digit of 2 to 4 and last two digits outside 12 to 14. So 22 takes
// "zdjęcia", while 112 ends in 12 and takes "zdjęć". The singular belongs to 1 alone: 21 and 101
// fall to the general form.
TEST(AppStringsPlural, PolishLooksAtTheLastDigitsButOneIsOnlyOne) {
  expectCounts(&AppStrings::photosLine, pl,
               {{1, "1 zdjęcie"},
                {2, "2 zdjęcia"},
                {3, "3 zdjęcia"},
                {4, "4 zdjęcia"},
                {22, "22 zdjęcia"},
                {23, "23 zdjęcia"},
                {24, "24 zdjęcia"},
                {102, "102 zdjęcia"},
                {0, "0 zdjęć"},
                {5, "5 zdjęć"},
                {11, "11 zdjęć"},
                {12, "12 zdjęć"},
                {13, "13 zdjęć"},
                {14, "14 zdjęć"},
                {21, "21 zdjęć"},
                {25, "25 zdjęć"},
                {101, "101 zdjęć"},
                {112, "112 zdjęć"}});
}

// The singular depends on the last digit being 1 and the last two not being 11, so 21 and 101 take
// it and 111 does not. The middle form follows the same pattern with 2 to 4 and 12 to 14: 102
// takes it, 112 does not.
TEST(AppStringsPlural, RussianOneCoversEveryCountEndingInOneExceptEleven) {
  expectCounts(&AppStrings::photosLine, ru,
               {{1, "Фотография: 1"},
                {21, "Фотография: 21"},
                {101, "Фотография: 101"},
                {2, "Фотографии: 2"},
                {3, "Фотографии: 3"},
                {4, "Фотографии: 4"},
                {22, "Фотографии: 22"},
                {102, "Фотографии: 102"},
                {0, "Фотографий: 0"},
                {5, "Фотографий: 5"},
                {11, "Фотографий: 11"},
                {12, "Фотографий: 12"},
                {13, "Фотографий: 13"},
                {14, "Фотографий: 14"},
                {111, "Фотографий: 111"},
                {112, "Фотографий: 112"}});
  // The same rule with the number inside the sentence and other case endings: 21 is singular, 3 is
  // middle, 11 is general.
  expectCounts(&AppStrings::failedNote, ru,
               {{21, "Не удалось обработать 21 фотографию"},
                {3, "Не удалось обработать 3 фотографии"},
                {11, "Не удалось обработать 11 фотографий"}});
}

// No remainder is taken here: 1 is singular, 2 to 4 are the middle form, and everything else is
// general. So 22 takes "fotografií", where the Polish rule would choose the middle form. Sharing
// one rule between the two languages would break this test.
TEST(AppStringsPlural, CzechLooksAtTheWholeNumber) {
  expectCounts(&AppStrings::failedNote, cs,
               {{1, "Nepodařilo se zpracovat 1 fotografii"},
                {2, "Nepodařilo se zpracovat 2 fotografie"},
                {3, "Nepodařilo se zpracovat 3 fotografie"},
                {4, "Nepodařilo se zpracovat 4 fotografie"},
                {0, "Nepodařilo se zpracovat 0 fotografií"},
                {5, "Nepodařilo se zpracovat 5 fotografií"},
                {21, "Nepodařilo se zpracovat 21 fotografií"},
                {22, "Nepodařilo se zpracovat 22 fotografií"}});
  // doneNote shares one form between few and other.
  expectCounts(&AppStrings::doneNote, cs,
               {{1, "Metadata odstraněna z 1 fotografie"}, {3, "Metadata odstraněna z 3 fotografií"}});
}

// Zero is an ordinary count with a written number; it is neither left out nor replaced by a word
// such as "no".
TEST(AppStringsPlural, ZeroTakesTheOtherForm) {
  EXPECT_EQ(en.photosLine(0), "0 photos");
  EXPECT_EQ(en.doneNote(0), "Metadata removed from 0 photos");
  EXPECT_EQ(en.failedNote(0), "0 photos could not be processed");
  EXPECT_EQ(en.applyButton(0), "Remove metadata (0)");
  EXPECT_EQ(appStringsFor(TolvarLocale::de).photosLine(0), "0 Fotos");
  // French follows the exact-one rule here, so 0 takes the plural. A plural rule that groups 0
  // with 1 would change this sentence.
  EXPECT_EQ(appStringsFor(TolvarLocale::fr).failedNote(0), "0 photos n\u2019ont pas pu être traitées");
  EXPECT_EQ(pl.doneNote(0), "Metadane usunięte z 0 zdjęć");
}

// A rule that looked at the last digit would wrongly treat 21 and 101 as singular, which is why
// both appear here.
TEST(AppStringsPlural, OneOtherLanguagesUseOneOnlyForExactlyOne) {
  const AppStrings& nl = appStringsFor(TolvarLocale::nl);
  EXPECT_EQ(nl.photosLine(1), "1 foto");
  EXPECT_EQ(nl.photosLine(21), "21 foto\u2019s");
  EXPECT_EQ(en.photosLine(101), "101 photos");
  // The verb changes with the count as well ("pudo", "pudieron"), so a form has to be a whole
  // sentence and not just a noun put into a shared one.
  EXPECT_EQ(appStringsFor(TolvarLocale::es).failedNote(1), "No se pudo procesar 1 foto");
  EXPECT_EQ(appStringsFor(TolvarLocale::es).failedNote(2), "No se pudieron procesar 2 fotos");
}

// The same wording must come back for 1 and 5 with only the number changed. In Korean the number
// follows the noun, so it cannot simply be put in front of a word.
TEST(AppStringsPlural, SomeLanguagesNeverVaryTheWord) {
  struct Case {
    TolvarLocale locale;
    std::string_view one;
    std::string_view five;
  };
  // Each element names Case because bare nested braces would give the loop no type to deduce.
  for (const Case& c :
       {Case{TolvarLocale::it, "1 foto", "5 foto"}, Case{TolvarLocale::ja, "1 枚の写真", "5 枚の写真"},
        Case{TolvarLocale::zh, "1 张照片", "5 张照片"}, Case{TolvarLocale::ko, "사진 1장", "사진 5장"},
        Case{TolvarLocale::tr, "1 fotoğraf", "5 fotoğraf"}, Case{TolvarLocale::id, "1 foto", "5 foto"}}) {
    EXPECT_EQ(appStringsFor(c.locale).photosLine(1), c.one);
    EXPECT_EQ(appStringsFor(c.locale).photosLine(5), c.five);
  }
  // The case ending sits on the noun, not on the number, so the singular noun still works for any
  // count.
  EXPECT_EQ(appStringsFor(TolvarLocale::tr).doneNote(1), "1 fotoğraftan meta veriler kaldırıldı");
}

// The count in brackets is dropped for exactly one file, so the button reads as a plain command.
// Russian keeps the number even then.
TEST(AppStringsApplyButton, BareLabelForExactlyOneFileExceptRussian) {
  // The bare labels differ in every language, so this also shows each class is wired to its own table.
  struct Case {
    TolvarLocale locale;
    std::string_view one;
  };
  // This list is written by hand, unlike the loops over kTolvarLocales, so a language added later
  // is checked here only once it has a row.
  const std::vector<Case> cases = {
      {TolvarLocale::cs, "Odstranit metadata"},
      {TolvarLocale::de, "Metadaten entfernen"},
      {TolvarLocale::en, "Remove metadata"},
      {TolvarLocale::es, "Eliminar metadatos"},
      {TolvarLocale::fr, "Supprimer les métadonnées"},
      {TolvarLocale::id, "Hapus metadata"},
      {TolvarLocale::it, "Rimuovi i metadati"},
      {TolvarLocale::ja, "メタデータを削除"},
      {TolvarLocale::ko, "메타데이터 제거"},
      {TolvarLocale::nl, "Metadata verwijderen"},
      {TolvarLocale::pl, "Usuń metadane"},
      {TolvarLocale::pt, "Remover metadados"},
      {TolvarLocale::ru, "Убрать метаданные (1)"},
      {TolvarLocale::sv, "Ta bort metadata"},
      {TolvarLocale::tr, "Meta verileri kaldır"},
      {TolvarLocale::zh, "移除元数据"},
  };
  for (const Case& c : cases) {
    const AppStrings& strings = appStringsFor(c.locale);
    EXPECT_EQ(strings.applyButton(1), c.one);
    // The Russian entry already ends in "(1)"; adding " (2)" would expect "(1) (2)". Its count of
    // 2 is checked after the loop instead.
    if (c.locale != TolvarLocale::ru) {
      EXPECT_EQ(strings.applyButton(2), std::string(c.one) + " (2)");
      // 21 ends in 1, so this shows that the bare label depends on the whole number and not on its
      // last digit.
      EXPECT_EQ(strings.applyButton(21), std::string(c.one) + " (21)");
    }
  }
  EXPECT_EQ(ru.applyButton(2), "Убрать метаданные (2)");
}

TEST(AppStringsCounts, ManyDigitsAreWrittenInFullWithoutSeparators) {
  // The value does not fit in 32 bits, so a narrowing conversion on the way to the text would
  // change the digits.
  constexpr std::int64_t kLarge = 1234567890123;  // ends in 23: "few" in Polish and Russian
  EXPECT_EQ(en.photosLine(kLarge), "1234567890123 photos");
  EXPECT_EQ(ru.photosLine(kLarge), "Фотографии: 1234567890123");
  EXPECT_EQ(pl.photosLine(kLarge), "1234567890123 zdjęcia");
  EXPECT_EQ(appStringsFor(TolvarLocale::ja).failedNote(kLarge),
            "1234567890123 枚の写真を処理できませんでした");
  EXPECT_EQ(appStringsFor(TolvarLocale::de).applyButton(kLarge), "Metadaten entfernen (1234567890123)");
  // The largest count has 19 digits, which tests both the number formatting and the room it is
  // given.
  const std::int64_t max = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(en.doneNote(max), "Metadata removed from 9223372036854775807 photos");
}

// Asks only for a filled, non-empty text and leaves open which plural form a negative number
// takes.
TEST(AppStringsCounts, NegativeCountsStillGiveAText) {
  // Never passed in use, but nothing may fail on them.
  for (TolvarLocale locale : tolvar::kTolvarLocales) {
    const AppStrings& strings = appStringsFor(locale);
    // The minimum has no positive counterpart in int64_t, so a plural rule that negated it would
    // overflow. In C++ the remainder of -22 by 10 is -2, which a rule written for positive digits
    // may not expect.
    for (std::int64_t n : {std::int64_t{-1}, std::int64_t{-22}, std::numeric_limits<std::int64_t>::min()}) {
      for (const AppStringCountKey& key : appStringKeys().counts) {
        const std::string text = (strings.*key.get)(n);
        EXPECT_EQ(text.find("{n}"), std::string::npos);
        EXPECT_FALSE(text.empty());
      }
    }
  }
}

// Walks the key tables rather than a list of its own, so a key added there is checked in all
// locales without a change here.
TEST(AppStringsCatalogue, EveryLanguageAnswersEveryKey) {
  for (TolvarLocale locale : tolvar::kTolvarLocales) {
    SCOPED_TRACE(std::string(tolvar::localeName(locale)));
    const AppStrings& strings = appStringsFor(locale);
    for (const AppStringTextKey& key : appStringKeys().texts)
      EXPECT_FALSE((strings.*key.get)().empty()) << key.name;
    for (const AppStringCountKey& key : appStringKeys().counts) {
      // The counts are picked to reach different forms: 2 is the middle form in Czech, Polish and
      // Russian, 21 is singular in Russian but not in Polish, and 112 is general although it ends
      // in 2.
      for (std::int64_t n : {0, 1, 2, 5, 21, 112}) {
        const std::string text = (strings.*key.get)(n);
        EXPECT_EQ(text.find("{n}"), std::string::npos) << key.name;
        // The count is written, except in the bare one-file forms.
        if (n != 1) {
          EXPECT_NE(text.find(std::to_string(n)), std::string::npos) << key.name << " " << n;
        }
      }
    }
  }
}

// allDetailWords flattens the words into a list, and the comparison with English pairs entries by
// index. The flattening therefore has to keep one order for all languages.
TEST(AppStringsCatalogue, EveryLanguageHasEveryWordOfTheDetailCard) {
  const std::vector<std::string_view> english = allDetailWords(appStringsFor(TolvarLocale::en).detailWords());
  for (TolvarLocale locale : tolvar::kTolvarLocales) {
    SCOPED_TRACE(std::string(tolvar::localeName(locale)));
    const DetailWords& words = appStringsFor(locale).detailWords();
    const std::vector<std::string_view> all = allDetailWords(words);
    // Must stop the test on a mismatch, because english is indexed below with positions taken from
    // this list.
    ASSERT_EQ(all.size(), english.size());
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_FALSE(all[i].empty()) << "word " << i;
    // A translation that drops the mark would still read well but leave nowhere to put the size,
    // so the mark itself is checked.
    EXPECT_NE(words.thumbnailValue.find("{size}"), std::string_view::npos);
    EXPECT_NE(words.makerNoteValue.find("{size}"), std::string_view::npos);
    // Rotations name their angle whatever the language.
    EXPECT_NE(words.orientation[5].find("90°"), std::string_view::npos);
    // English would match itself on every word and break the limit below, so it leaves the loop
    // after the checks that do apply to it.
    if (locale == TolvarLocale::en) continue;
    // Translated, not copied: most words differ from English (a few, like "Copyright", may not).
    const auto same =
        std::count_if(all.begin(), all.end(),
                      [&, i = std::size_t{0}](std::string_view w) mutable { return w == english[i++]; });
    // The division rounds down and the comparison is strict: with 40 words the limit is 10, so at
    // most 9 may equal the English ones.
    EXPECT_LT(same, static_cast<long>(all.size()) / 4);
  }
}

// Uses the same scheme as the detail card test: equal list lengths first, then no empty word, then
// the placeholders, then the share of words equal to English.
TEST(AppStringsCatalogue, EveryLanguageHasEveryWordOfTheWindowsLaterTexts) {
  const std::vector<std::string_view> english = allWindowWords(appStringsFor(TolvarLocale::en).windowWords());
  for (TolvarLocale locale : tolvar::kTolvarLocales) {
    SCOPED_TRACE(std::string(tolvar::localeName(locale)));
    const WindowWords& words = appStringsFor(locale).windowWords();
    const std::vector<std::string_view> all = allWindowWords(words);
    // Guards the indexed reads of english in the lambda below.
    ASSERT_EQ(all.size(), english.size());
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_FALSE(all[i].empty()) << "word " << i;
    EXPECT_NE(words.standardLight.find("{x}"), std::string_view::npos);
    // The body reports three separate counts, so losing any one of these marks would hide a result
    // from the user.
    for (const char* mark : {"{cleaned}", "{skipped}", "{failed}"})
      EXPECT_NE(words.notifyBody.find(mark), std::string_view::npos) << mark;
    if (locale == TolvarLocale::en) continue;
    // The counter lives inside the mutable lambda and advances once per word, so each word is
    // compared with the English word at the same position.
    const auto same =
        std::count_if(all.begin(), all.end(),
                      [&, i = std::size_t{0}](std::string_view w) mutable { return w == english[i++]; });
    EXPECT_LT(same, static_cast<long>(all.size()) / 4);
  }
}

// Stricter than the two tests above: none of the seven sentences in the arrays may equal its
// English counterpart, with no share allowed to match.
TEST(AppStringsCatalogue, EveryLanguageSaysWhyAFileIsLeftAsItIs) {
  const PhoneWords& english = appStringsFor(TolvarLocale::en).phoneWords();
  for (TolvarLocale locale : tolvar::kTolvarLocales) {
    SCOPED_TRACE(std::string(tolvar::localeName(locale)));
    const PhoneWords& w = appStringsFor(locale).phoneWords();
    // Both arrays must list the members in the same order, since they are compared by index. The
    // local name en hides the English catalogue reference of the same name inside this loop.
    const std::string_view all[] = {w.declineVideo,  w.declineHeifLayout, w.declineDamaged, w.damagedBoxes,
                                    w.damagedTables, w.damagedItems,      w.damagedShared};
    const std::string_view en[] = {english.declineVideo, english.declineHeifLayout, english.declineDamaged,
                                   english.damagedBoxes, english.damagedTables,     english.damagedItems,
                                   english.damagedShared};
    for (std::size_t i = 0; i < std::size(all); ++i) {
      EXPECT_FALSE(all[i].empty()) << "word " << i;
      if (locale != TolvarLocale::en) {
        EXPECT_NE(all[i], en[i]) << "word " << i;
      }
    }
    // These labels only have to be filled. They are not compared with English, so a language may
    // use the same term.
    for (const std::string_view word : {w.labelSigner, w.roleGainMap, w.roleDepthMap, w.rolePreview,
                                        w.roleStereo, w.rolePanorama, w.roleMultiAngle})
      EXPECT_FALSE(word.empty());
    EXPECT_NE(w.mobileCountry.find("{code}"), std::string_view::npos);
    // The sentence needs both marks, one for the kind of file and one for the reason; either could
    // be lost in translation without the other.
    EXPECT_NE(w.declineDamaged.find("{format}"), std::string_view::npos);
    EXPECT_NE(w.declineDamaged.find("{why}"), std::string_view::npos);
    // The layout is named by its standard's name in every language.
    EXPECT_NE(w.declineHeifLayout.find("HEIF"), std::string_view::npos);
  }
}

// A part with a count of zero is left out, so (3, 0) names photos only and (0, 2) videos only.
// When both are zero the photo part stays, so the heading is not empty.
TEST(AppStringsPlural, TheListHeadingCountsVideosBesidePhotos) {
  EXPECT_EQ(en.filesLine(3, 0), "3 photos");
  EXPECT_EQ(en.filesLine(3, 1), "3 photos, 1 video");
  EXPECT_EQ(en.filesLine(0, 2), "2 videos");
  EXPECT_EQ(en.filesLine(0, 0), "0 photos");
  // Each count picks its own plural form: 1 gives "fotografie" and 3 gives "videa" in one line.
  EXPECT_EQ(cs.filesLine(1, 3), "1 fotografie, 3 videa");
  // The joining mark belongs to the language too: a middle dot here and an ideographic comma in
  // Japanese, not the comma used in English.
  EXPECT_EQ(appStringsFor(TolvarLocale::ru).filesLine(5, 1), "Фотографий: 5 · Видео: 1");
  EXPECT_EQ(appStringsFor(TolvarLocale::ja).filesLine(2, 1), "2 枚の写真、1 本の動画");
  for (TolvarLocale locale : tolvar::kTolvarLocales) {
    SCOPED_TRACE(std::string(tolvar::localeName(locale)));
    const AppStrings& strings = appStringsFor(locale);
    const SurfaceWords& w = strings.surfaceWords();
    // The video number must be written even for 1, unlike the apply button, which may drop it.
    for (const std::int64_t n : {1, 2, 5, 22})
      EXPECT_NE(strings.filesLine(0, n).find(std::to_string(n)), std::string::npos) << n;
    // 4 and 7 share no digit, so finding a 7 points to the video count. The photo part has to
    // appear exactly as photosLine writes it, which keeps the two texts in step.
    const std::string both = strings.filesLine(4, 7);
    EXPECT_NE(both.find(strings.photosLine(4)), std::string::npos);
    EXPECT_NE(both.find('7'), std::string::npos);
    // Looks for a bare brace rather than one named mark, so any placeholder left unfilled is
    // caught.
    EXPECT_EQ(both.find('{'), std::string::npos);
    EXPECT_NE(w.declineMovie.find("{why}"), std::string_view::npos);
    EXPECT_NE(w.durationValue.find("{seconds}"), std::string_view::npos);
    for (const std::string_view word : {w.movieFragmented, w.movieNoMovieBox, w.movieLarge, w.movieMalformed,
                                        w.residualMotionDeclaration, w.videoGpsWarning})
      EXPECT_FALSE(word.empty());
    // The video's warning is the photo's, said of a video.
    EXPECT_NE(w.videoGpsWarning, strings.gpsWarning());
    // The wording may differ by language, but the term the user will look for has to stay.
    EXPECT_NE(w.videoGpsWarning.find("GPS"), std::string_view::npos);
    // The boxes keep their names in every language.
    EXPECT_NE(w.movieFragmented.find("moof"), std::string_view::npos);
    EXPECT_NE(w.movieNoMovieBox.find("moov"), std::string_view::npos);
    // Only these two sentences are compared with English; the other words in this test are checked
    // for being filled or for a fixed term.
    if (locale != TolvarLocale::en) {
      EXPECT_NE(w.declineMovie, appStringsFor(TolvarLocale::en).surfaceWords().declineMovie);
      EXPECT_NE(w.movieMalformed, appStringsFor(TolvarLocale::en).surfaceWords().movieMalformed);
    }
  }
}

// Compares names, English texts and their order, so adding, moving or rewording a text means
// changing this list as well.
TEST(AppStringsCatalogue, KeysNameTheirMembers) {
  // The binding layer finds texts by these names; a key wired to the wrong member shows here.
  const std::vector<std::pair<std::string_view, std::string_view>> english = {
      {"filesHeader", "Photos"},
      {"addFiles", "Add photos…"},
      {"clearList", "Clear list"},
      {"emptyFiles", "Add photos to check and clean their metadata"},
      {"modeCopy", "Save clean copies"},
      {"modeCopySub", "A new file next to each original — originals stay untouched"},
      {"modeInPlace", "Replace originals"},
      {"modeInPlaceSub", "Rewrite the photo files in place; make back-ups if unsure"},
      {"infoText",
       "Stripping is lossless: the pixels are copied byte-for-byte — only EXIF, XMP, IPTC, comments and text "
       "chunks are removed. Image quality never changes."},
      {"idleTitle", "Remove photo metadata safely"},
      {"idleSubtitle",
       "EXIF camera data, location, timestamps and text chunks — removed without re-compressing the image."},
      {"selectHint", "Select a photo to see what it contains"},
      {"statusReplaced", "cleaned"},
      {"statusCopy", "clean copy"},
      {"statusFailed", "failed"},
      {"unsupportedNote", "Not a JPEG, PNG, WebP, HEIC or AVIF — skipped"},
      {"missingNote", "File not found — moved or deleted"},
      {"badgeExif", "EXIF"},
      {"badgeXmp", "XMP"},
      {"badgeIptc", "IPTC"},
      {"badgeComment", "Comment"},
      {"badgeText", "Text"},
      {"badgeGps", "GPS"},
      {"badgeClean", "no metadata"},
      {"remove", "Remove"},
      {"gpsWarning", "This photo contains GPS coordinates — worth removing before sharing."},
      {"labelCamera", "Camera"},
      {"labelDate", "Taken"},
      {"labelDimensions", "Dimensions"},
  };
  const auto texts = appStringKeys().texts;
  // The lengths must agree before the loop, which reads both lists by the same index.
  ASSERT_EQ(texts.size(), english.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(texts[i].name, english[i].first);
    // The text is fetched through the key's member pointer and compared with the literal, so two
    // keys with swapped pointers fail although both names are right.
    EXPECT_EQ((en.*texts[i].get)(), english[i].second) << texts[i].name;
  }
  const std::vector<std::pair<std::string_view, std::string_view>> counted = {
      {"applyButton", "Remove metadata (3)"},
      {"doneNote", "Metadata removed from 3 photos"},
      {"failedNote", "3 photos could not be processed"},
      {"photosLine", "3 photos"},
  };
  const auto counts = appStringKeys().counts;
  ASSERT_EQ(counts.size(), counted.size());
  for (std::size_t i = 0; i < counts.size(); ++i) {
    EXPECT_EQ(counts[i].name, counted[i].first);
    // A count of 3 shows the number in all four texts; with 1 the apply button would drop it and
    // hide a placeholder error.
    EXPECT_EQ((en.*counts[i].get)(3), counted[i].second) << counts[i].name;
  }
}

// Compares addresses, not texts: a copy with the same words would fail, since callers are meant to
// share one object per language.
TEST(AppStringsCatalogue, LanguagesMapToTheirOwnSharedInstance) {
  EXPECT_EQ(&appStringsFor(TolvarLocale::ru), &AppStringsRu::instance());
  EXPECT_EQ(&appStringsFor(TolvarLocale::zh), &AppStringsZh::instance());
  EXPECT_EQ(&appStringsFor(TolvarLocale::ko), &AppStringsKo::instance());
  // A value outside the enumeration falls back to English, so the returned reference always has an
  // object behind it.
  EXPECT_EQ(&appStringsFor(static_cast<TolvarLocale>(99)), &AppStringsEn::instance());
}

// The four names in the loop are technical terms, so a translated or respelled one would be an
// error in any language.
TEST(AppStringsCatalogue, BadgesOfMetadataKindsAreTheSameEverywhere) {
  for (TolvarLocale locale : tolvar::kTolvarLocales) {
    const AppStrings& strings = appStringsFor(locale);
    EXPECT_EQ(strings.badgeExif(), "EXIF");
    EXPECT_EQ(strings.badgeXmp(), "XMP");
    EXPECT_EQ(strings.badgeIptc(), "IPTC");
    EXPECT_EQ(strings.badgeGps(), "GPS");
  }
  // This badge is an ordinary word and may be translated, so only the languages that share the
  // spelling are listed. The camera label below is treated the same way.
  for (TolvarLocale locale : {TolvarLocale::cs, TolvarLocale::de, TolvarLocale::en, TolvarLocale::sv})
    EXPECT_EQ(appStringsFor(locale).badgeText(), "Text");
  for (TolvarLocale locale : {TolvarLocale::de, TolvarLocale::id, TolvarLocale::sv, TolvarLocale::tr})
    EXPECT_EQ(appStringsFor(locale).labelCamera(), "Kamera");
}

// Exact comparison catches a change from typographic marks to plain ones, such as three full stops
// in place of the single ellipsis character.
TEST(AppStringsCatalogue, TypographicPunctuationIsKept) {
  // Escapes, so a source file saved with plain ASCII look-alikes cannot pass.
  EXPECT_EQ(en.addFiles(), "Add photos\u2026");
  EXPECT_EQ(en.modeCopySub(), "A new file next to each original \u2014 originals stay untouched");
  const AppStrings& zh = appStringsFor(TolvarLocale::zh);
  // Chinese writes its dash as two em dashes in a row, so a single one would not match.
  EXPECT_EQ(zh.modeCopySub(), "在每个原文件旁生成新文件\u2014\u2014原文件保持不变");
  EXPECT_EQ(zh.modeInPlaceSub(), "直接覆盖原照片文件\uFF1B不确定时请先备份");
  // Chinese text uses full-width or ideographic marks: U+FF1A for the colon, U+3001 between listed
  // items, U+FF0C for the comma and U+3002 for the full stop.
  EXPECT_EQ(zh.infoText(),
            "清理是无损的\uFF1A像素按字节原样复制\u2014\u2014仅移除 EXIF\u3001XMP\u3001IPTC\u3001注释和文本块"
            "\uFF0C图像质量绝不改变\u3002");
  const AppStrings& fr = appStringsFor(TolvarLocale::fr);
  EXPECT_EQ(fr.modeInPlaceSub(),
            "Réécrire les fichiers photo sur place ; en cas de doute, faites des sauvegardes");
  // The escape takes exactly four hex digits, so the "e" that follows stays a letter even though
  // it is also a hex digit.
  EXPECT_EQ(fr.selectHint(), "Sélectionnez une photo pour voir ce qu\u2019elle contient");
  EXPECT_EQ(appStringsFor(TolvarLocale::ja).emptyFiles(),
            "写真を追加してメタデータを確認\u30FB削除しましょう");
  EXPECT_EQ(appStringsFor(TolvarLocale::it).idleSubtitle(),
            "Dati EXIF della fotocamera, posizione, timestamp e blocchi di testo \u2014 rimossi senza "
            "ricomprimere l\u2019immagine.");
}

}  // namespace
}  // namespace clarvo
