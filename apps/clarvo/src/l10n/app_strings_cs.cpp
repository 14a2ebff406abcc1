/// Czech texts of the main screen.

#include "app_string_table.hpp"

namespace clarvo {
namespace {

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
    .unsupportedNote = "Není JPEG ani PNG — přeskočeno",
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
};

}  // namespace

const AppStringTable& AppStringsCs::table() const {
  return kTable;
}

const AppStringsCs& AppStringsCs::instance() {
  static const AppStringsCs catalogue;
  return catalogue;
}

}  // namespace clarvo
