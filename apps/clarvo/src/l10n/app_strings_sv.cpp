/// Swedish texts of the main screen.

#include "app_string_table.hpp"

namespace clarvo {
namespace {

// Fills a constant table with one language's wording and lends it out through the shared
// AppStringsSv. Swedish separates one from many, so doneNote, failedNote and photosLine set one
// and other and leave few at its default. Their one texts spell out the digit 1 and have no {n},
// so they fit a count of exactly 1: photosLine reads "1 foto", and with 4 its other form reads "4
// foton". moreItems sets only other, because "{n} till" does not change with the number.
// leavesHint and leavesHintOn repeat the optionThorough label inside quotation marks, so the three
// texts must be edited together.
constexpr AppStringTable kTable{
    .pluralRule = PluralRule::oneOther,
    .filesHeader = "Foton",
    .addFiles = "Lägg till foton…",
    .clearList = "Rensa listan",
    .emptyFiles = "Lägg till foton för att granska och rensa deras metadata",
    .modeCopy = "Spara rena kopior",
    .modeCopySub = "En ny fil bredvid varje original — originalen förblir orörda",
    .modeInPlace = "Ersätt originalen",
    .modeInPlaceSub = "Skriv över fotofilerna på plats; gör säkerhetskopior om du är osäker",
    .infoText =
        "Rensningen är förlustfri: pixlarna kopieras byte för byte — endast EXIF, XMP, IPTC, kommentarer och "
        "textblock tas bort. Bildkvaliteten ändras aldrig.",
    .idleTitle = "Ta bort fotometadata på ett säkert sätt",
    .idleSubtitle =
        "EXIF-kameradata, plats, tidsstämplar och textblock — tas bort utan att bilden komprimeras om.",
    .selectHint = "Välj ett foto för att se vad det innehåller",
    .statusReplaced = "rensad",
    .statusCopy = "ren kopia",
    .statusFailed = "misslyckades",
    .unsupportedNote = "Inte JPEG, PNG, WebP, HEIC eller AVIF — hoppas över",
    .missingNote = "Filen hittades inte — flyttad eller borttagen",
    .badgeComment = "Kommentar",
    .badgeText = "Text",
    .badgeClean = "inga metadata",
    .remove = "Ta bort",
    .gpsWarning = "Det här fotot innehåller GPS-koordinater — ta bort dem innan du delar det.",
    .labelCamera = "Kamera",
    .labelDate = "Tagen",
    .labelDimensions = "Mått",
    .applyButtonOne = "Ta bort metadata",
    .applyButtonOther = "Ta bort metadata ({n})",
    .doneNote = {.one = "Metadata borttagen från 1 foto", .other = "Metadata borttagen från {n} foton"},
    .failedNote = {.one = "1 foto kunde inte behandlas", .other = "{n} foton kunde inte behandlas"},
    .photosLine = {.one = "1 foto", .other = "{n} foton"},
    .optionThorough = "Ta även bort tillverkardata, miniatyrer och extra bilder",
    .optionKeepOrientation = "Behåll fotots rotation",
    .showInFolder = "Visa i mapp",
    .removeFromList = "Ta bort från listan",
    .statusSkipped = "hoppades över",
    .badgeResidual = "rester",
    .givesAwayTitle = "Vad fotot avslöjar",
    .leavesTitle = "Vad rensningen lämnar kvar",
    .leavesNothing = "Inget — rensningen tar bort allt",
    .leavesHint = "”Ta även bort tillverkardata, miniatyrer och extra bilder” tar bort även detta.",
    .leavesHintOn = "”Ta även bort tillverkardata, miniatyrer och extra bilder” är på: även detta tas bort.",
    .residualMaker = "{segment}: kameratillverkarens data (inställningar, datum, serienummer)",
    .residualThumbnail = "En miniatyr: en liten kopia av bilden",
    .residualAppendedImage = "En andra bild efter fotot",
    .residualAppendedExif = "En andra bild efter fotot, med egna EXIF-data",
    .residualAppendedGps = "En andra bild efter fotot, med egen GPS-position",
    .residualDataAfterEnd = "Okända data efter bildens slut",
    .residualBetweenScans = "En kommentar eller ett datablock inuti bilddata",
    .residualTime = "När bilden senast ändrades",
    .residualRenderingXmp = "Hur HDR- eller djupbilden visas; behålls så att fotot ser likadant ut",
    .residualUnknownBox = "{box}: ett datablock med okänt syfte, behålls oförändrat",
    .readingDetail = "Läser…",
    .bytesRemoved = "{size} borttaget",
    .savedAs = "Sparad som {name}",
    .unitByte = "B",
    .unitKilo = "KB",
    .unitMega = "MB",
    .decimalSeparator = ",",
    .moreItems = {.other = "{n} till"},
    .groupImage = "Bild",
    .groupCapture = "Tagning",
    .groupLocation = "Plats",
    .groupInterop = "Interoperabilitet",
    .groupThumbnail = "Miniatyr",
    .groupComments = "Kommentarer",
    .groupPngText = "PNG-text",
    .labelPosition = "Position",
    .labelAltitude = "Höjd",
    .hemisphereNorth = "N",
    .hemisphereSouth = "S",
    .hemisphereEast = "Ö",
    .hemisphereWest = "V",
    .coordinate = "{deg}° {hemi}",
    .binaryValue = "{size} binära data",
    .compressedValue = "Komprimerad text, {size}",
};

}  // namespace

// Gives access to the constant above without copying it. The table is initialised at compile time,
// so it is complete even when this is called before main() starts, and the reference stays valid
// for the whole run. Since it is const, a caller that needs different wording has to make its own
// copy.
const AppStringTable& AppStringsSv::table() const {
  return kTable;
}

// Creates the catalogue on first use and returns that same object from then on, so its address is
// stable and can be kept or compared. The language guarantees that simultaneous first calls
// construct it once. The object needs no set-up after construction, because its table() reads only
// the file's constant; callers can use the result straight away.
const AppStringsSv& AppStringsSv::instance() {
  static const AppStringsSv catalogue;
  return catalogue;
}

}  // namespace clarvo
