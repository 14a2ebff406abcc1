/// Czech texts of the main screen.

#include "app_string_table.hpp"

namespace clarvo {
namespace {

// Supplies the Czech wording as one compile-time table and hands it out read-only. A caller gets
// the shared catalogue object from instance() and reads the texts through table(), which refers to
// kTable instead of copying it. Nothing here picks a plural form or fills a placeholder such as
// {n} or {size}: the table just carries the texts together with the pluralRule that suits them.
constexpr AppStringTable kTable{
    .pluralRule = PluralRule::czech,
    .filesHeader = "Fotografie",
    .addFiles = "Přidat fotografie…",
    .clearList = "Vymazat seznam",
    .emptyFiles = "Přidejte fotografie pro kontrolu a vyčištění metadat",
    .modeCopy = "Ukládat čisté kopie",
    .modeCopySub = "Vedle každého originálu vznikne nový soubor — originály zůstanou nedotčené",
    .modeInPlace = "Nahradit originály",
    .modeInPlaceSub = "Přepsat soubory fotografií na místě; nejste-li si jisti, vytvořte si zálohy",
    .infoText =
        "Čištění je bezeztrátové: pixely se kopírují bajt po bajtu — odstraní se pouze EXIF, XMP, IPTC, "
        "komentáře a textové bloky. Kvalita obrazu se nikdy nemění.",
    .idleTitle = "Odstraňujte metadata fotografií bezpečně",
    .idleSubtitle =
        "EXIF data fotoaparátu, poloha, časová razítka a textové bloky — odstraněna bez opětovné komprese "
        "obrazu.",
    .selectHint = "Vyberte fotografii a zjistěte, co obsahuje",
    .statusReplaced = "vyčištěno",
    .statusCopy = "čistá kopie",
    .statusFailed = "chyba",
    .unsupportedNote = "Není JPEG, PNG, WebP, HEIC ani AVIF — přeskočeno",
    .missingNote = "Soubor nenalezen — přesunut nebo smazán",
    .badgeComment = "Komentář",
    .badgeText = "Text",
    .badgeClean = "bez metadat",
    .remove = "Odebrat",
    .gpsWarning = "Tato fotografie obsahuje GPS souřadnice — před sdílením je vhodné je odstranit.",
    .labelCamera = "Fotoaparát",
    .labelDate = "Pořízeno",
    .labelDimensions = "Rozměry",
    .applyButtonOne = "Odstranit metadata",
    .applyButtonOther = "Odstranit metadata ({n})",
    .doneNote = {.one = "Metadata odstraněna z {n} fotografie",
                 .few = "Metadata odstraněna z {n} fotografií",
                 .other = "Metadata odstraněna z {n} fotografií"},
    .failedNote = {.one = "Nepodařilo se zpracovat {n} fotografii",
                   .few = "Nepodařilo se zpracovat {n} fotografie",
                   .other = "Nepodařilo se zpracovat {n} fotografií"},
    .photosLine = {.one = "{n} fotografie", .few = "{n} fotografie", .other = "{n} fotografií"},
    .optionThorough = "Odstranit i data výrobce, náhledy a další obrázky",
    .optionKeepOrientation = "Zachovat otočení fotografie",
    .showInFolder = "Zobrazit ve složce",
    .removeFromList = "Odebrat ze seznamu",
    .statusSkipped = "přeskočeno",
    .badgeResidual = "zbytky",
    .givesAwayTitle = "Co fotografie prozrazuje",
    .leavesTitle = "Co po vyčištění zůstane",
    .leavesNothing = "Nic — vyčištění odstraní vše",
    .leavesHint = "„Odstranit i data výrobce, náhledy a další obrázky“ odstraní i tohle.",
    .leavesHintOn = "„Odstranit i data výrobce, náhledy a další obrázky“ je zapnuto: odstraní se i tohle.",
    .residualMaker = "{segment}: data výrobce fotoaparátu (nastavení, data, sériová čísla)",
    .residualThumbnail = "Náhled: malá kopie obrázku",
    .residualAppendedImage = "Druhý obrázek za fotografií",
    .residualAppendedExif = "Druhý obrázek za fotografií s vlastními daty EXIF",
    .residualAppendedGps = "Druhý obrázek za fotografií s vlastní polohou GPS",
    .residualDataAfterEnd = "Neznámá data za koncem obrázku",
    .residualBetweenScans = "Komentář nebo datový blok uvnitř obrazových dat",
    .residualTime = "Kdy byl obrázek naposledy změněn",
    .residualRenderingXmp = "Jak zobrazit HDR nebo hloubkový obraz; zůstává, aby fotka vypadala stejně",
    .residualUnknownBox = "{box}: blok dat neznámého určení, ponechán beze změny",
    .readingDetail = "Načítání…",
    .bytesRemoved = "Odstraněno {size}",
    .savedAs = "Uloženo jako {name}",
    .unitByte = "B",
    .unitKilo = "kB",
    .unitMega = "MB",
    .decimalSeparator = ",",
    .moreItems = {.other = "další: {n}"},
    .groupImage = "Obrázek",
    .groupCapture = "Snímání",
    .groupLocation = "Místo",
    .groupInterop = "Interoperabilita",
    .groupThumbnail = "Náhled",
    .groupComments = "Komentáře",
    .groupPngText = "Text PNG",
    .labelPosition = "Poloha",
    .labelAltitude = "Nadmořská výška",
    .hemisphereNorth = "s. š.",
    .hemisphereSouth = "j. š.",
    .hemisphereEast = "v. d.",
    .hemisphereWest = "z. d.",
    .coordinate = "{deg}° {hemi}",
    .binaryValue = "{size} binárních dat",
    .compressedValue = "Komprimovaný text, {size}",
};

}  // namespace

// Reads nothing from the object, so the result is the same table on each call. The const qualifier
// lets it be called through the read-only reference that instance() returns.
const AppStringTable& AppStringsCs::table() const {
  // Finds the kTable of this file: the unnamed namespace gives it internal linkage, so the other
  // language files can reuse the name without a clash.
  return kTable;
}

// Hands out one shared object; callers keep the reference but do not own it.
const AppStringsCs& AppStringsCs::instance() {
  // Constructed when control first gets here; if two threads arrive together, one waits for the
  // other, so there is still a single object.
  static const AppStringsCs catalogue;
  // Static storage keeps this reference valid after the return.
  return catalogue;
}

}  // namespace clarvo
