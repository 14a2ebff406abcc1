/// Dutch texts of the main screen.

#include "app_string_table.hpp"

namespace clarvo {
namespace {

// C++ requires designated initialisers in declaration order, so a new entry goes where
// AppStringTable declares it; whatever is not named here keeps its declared default. The compass
// letters must not be aligned with the other languages: "O" is hemisphereEast in Dutch but
// hemisphereWest in the French, Italian and Portuguese tables, and south is "Z". leavesHint and
// leavesHintOn quote optionThorough in full, so a change to the option belongs in both.
// damagedBoxes is built from two literals that are joined directly, and the space after "ontbreekt
// of" is what separates it from "staat".
constexpr AppStringTable kTable{
    .pluralRule = PluralRule::oneOther,
    .filesHeader = "Foto’s",
    .addFiles = "Foto’s toevoegen…",
    .clearList = "Lijst leegmaken",
    .emptyFiles = "Voeg foto’s toe om hun metadata te controleren en te verwijderen",
    .modeCopy = "Schone kopieën opslaan",
    .modeCopySub = "Een nieuw bestand naast elk origineel — originelen blijven onaangeroerd",
    .modeInPlace = "Originelen vervangen",
    .modeInPlaceSub = "De fotobestanden worden ter plaatse overschreven; maak bij twijfel een back-up",
    .infoText =
        "Het opschonen is verliesloos: de pixels worden byte voor byte gekopieerd — alleen EXIF, XMP, IPTC, "
        "commentaar en tekstblokken worden verwijderd. De beeldkwaliteit verandert nooit.",
    .idleTitle = "Fotometadata veilig verwijderen",
    .idleSubtitle =
        "EXIF-cameragegevens, locatie, tijdstempels en tekstblokken — verwijderd zonder de afbeelding "
        "opnieuw te comprimeren.",
    .selectHint = "Selecteer een foto om te zien wat erin zit",
    .statusReplaced = "opgeschoond",
    .statusCopy = "schone kopie",
    .statusFailed = "mislukt",
    .unsupportedNote = "Geen JPEG, PNG, WebP, HEIC of AVIF — overgeslagen",
    .missingNote = "Bestand niet gevonden — verplaatst of verwijderd",
    .badgeComment = "Commentaar",
    .badgeText = "Tekst",
    .badgeClean = "geen metadata",
    .remove = "Verwijderen",
    .gpsWarning = "Deze foto bevat GPS-coördinaten — verwijder ze bij voorkeur voordat je hem deelt.",
    .labelCamera = "Camera",
    .labelDate = "Genomen",
    .labelDimensions = "Afmetingen",
    .applyButtonOne = "Metadata verwijderen",
    .applyButtonOther = "Metadata verwijderen ({n})",
    .doneNote = {.one = "Metadata uit 1 foto verwijderd", .other = "Metadata uit {n} foto’s verwijderd"},
    .failedNote = {.one = "1 foto kon niet worden verwerkt",
                   .other = "{n} foto’s konden niet worden verwerkt"},
    .photosLine = {.one = "1 foto", .other = "{n} foto’s"},
    .optionThorough = "Ook fabrikantgegevens, miniaturen en extra afbeeldingen verwijderen",
    .optionKeepOrientation = "Draaiing van de foto behouden",
    .showInFolder = "In map tonen",
    .removeFromList = "Uit lijst verwijderen",
    .statusSkipped = "overgeslagen",
    .badgeResidual = "restanten",
    .givesAwayTitle = "Wat de foto prijsgeeft",
    .leavesTitle = "Wat het opschonen laat staan",
    .leavesNothing = "Niets — het opschonen verwijdert alles",
    .leavesHint =
        "‘Ook fabrikantgegevens, miniaturen en extra afbeeldingen verwijderen’ verwijdert ook deze.",
    .leavesHintOn =
        "‘Ook fabrikantgegevens, miniaturen en extra afbeeldingen verwijderen’ staat aan: ook deze gaan weg.",
    .residualMaker = "{segment}: fabrikantgegevens van de camera (instellingen, datums, serienummers)",
    .residualThumbnail = "Een miniatuur: een kleine kopie van de afbeelding",
    .residualAppendedImage = "Een tweede afbeelding na de foto",
    .residualAppendedExif = "Een tweede afbeelding na de foto, met eigen EXIF-gegevens",
    .residualAppendedGps = "Een tweede afbeelding na de foto, met een eigen gps-positie",
    .residualDataAfterEnd = "Onbekende gegevens na het einde van de afbeelding",
    .residualBetweenScans = "Een opmerking of gegevensblok binnen de beeldgegevens",
    .residualTime = "Wanneer de afbeelding het laatst is gewijzigd",
    .residualRenderingXmp =
        "Hoe het HDR- of dieptebeeld wordt getoond; blijft, zodat de foto er hetzelfde uitziet",
    .residualUnknownBox = "{box}: een gegevensblok met onbekend doel, ongewijzigd behouden",
    .readingDetail = "Lezen…",
    .bytesRemoved = "{size} verwijderd",
    .savedAs = "Opgeslagen als {name}",
    .unitByte = "B",
    .unitKilo = "KB",
    .unitMega = "MB",
    .decimalSeparator = ",",
    .moreItems = {.other = "nog {n}"},
    .groupImage = "Afbeelding",
    .groupCapture = "Opname",
    .groupLocation = "Locatie",
    .groupInterop = "Interoperabiliteit",
    .groupThumbnail = "Miniatuur",
    .groupComments = "Opmerkingen",
    .groupPngText = "PNG-tekst",
    .labelPosition = "Positie",
    .labelAltitude = "Hoogte",
    .hemisphereNorth = "N",
    .hemisphereSouth = "Z",
    .hemisphereEast = "O",
    .hemisphereWest = "W",
    .coordinate = "{deg}° {hemi}",
    .binaryValue = "{size} binaire gegevens",
    .compressedValue = "Gecomprimeerde tekst, {size}",
    .statusNothing = "niets verwijderd",
    .failNotAFile = "Nu een map of apparaat, geen fotobestand",
    .failPermission = "Toegang geweigerd",
    .failNoSpace = "Niet genoeg schijfruimte",
    .failNameTooLong = "De nieuwe naam is te lang voor deze map",
    .failNoMemory = "Niet genoeg geheugen",
    .failChanged = "Tijdens het opschonen door een ander programma gewijzigd — probeer het opnieuw",
    .failInUse = "Een ander programma schrijft erin — probeer het later opnieuw",
    .failRead = "Kon niet worden gelezen",
    .failWrite = "Kon niet worden geschreven — het origineel is ongewijzigd",
    .failVerify = "Het opgeschoonde bestand kwam niet door de controle — het origineel is ongewijzigd",
    .failReadOnlyDisk = "De schijf is alleen-lezen",
    .failMountPoint = "Apart aangekoppeld — kan niet ter plekke worden vervangen",
    .details =
        {
            .allDetails = "Alle details",
            .labelLens = "Lens",
            .labelCameraSerial = "Serienummer camera",
            .labelLensSerial = "Serienummer lens",
            .labelImageId = "Unieke afbeeldings-ID",
            .labelOwner = "Eigenaar camera",
            .labelAuthor = "Maker",
            .labelCopyright = "Copyright",
            .labelSoftware = "Software",
            .labelComputer = "Computer of telefoon",
            .labelHistory = "Bewerkt met",
            .labelDigitised = "Gedigitaliseerd",
            .labelModified = "Gewijzigd",
            .labelPlace = "Plaats",
            .labelThumbnail = "Miniatuur",
            .thumbnailValue = "Miniatuur, {size}",
            .makerNoteValue = "Privégegevens van de camerafabrikant, {size}",
            .orientation = {"Rechtop", "Horizontaal gespiegeld", "180° draaien", "Verticaal gespiegeld",
                            "Spiegelen, dan 90° linksom draaien", "90° rechtsom draaien",
                            "Spiegelen, dan 90° rechtsom draaien", "90° linksom draaien"},
            .flashFired = "Afgegaan",
            .flashNotFired = "Niet afgegaan",
            .flashAlwaysOn = "geforceerd",
            .flashOff = "uitgeschakeld",
            .flashAutoMode = "automatisch",
            .flashRedEye = "rode-ogenreductie",
            .flashNone = "Geen flitser",
            .exposureProgram = {"Niet ingesteld", "Handmatig", "Programma", "Diafragmavoorkeur",
                                "Sluitertijdvoorkeur", "Creatief (scherptediepte)",
                                "Actie (korte sluitertijd)", "Portret", "Landschap"},
            .meteringMode = {"Onbekend", "Gemiddeld", "Centrumgewogen", "Spot", "Multispot", "Meervlaks",
                             "Gedeeltelijk"},
            .meteringOther = "Anders",
            .wordAuto = "Automatisch",
            .wordManual = "Handmatig",
            .autoBracket = "Automatische bracketing",
            .uncalibrated = "Niet gekalibreerd",
            .unitInches = "Inch",
            .unitCentimetres = "Centimeter",
            .aboveSeaLevel = "Boven zeeniveau",
            .belowSeaLevel = "Onder zeeniveau",
        },
    .phones =
        {
            .declineVideo = "Een video, geen foto — overgeslagen",
            .declineHeifLayout = "Een HEIF-opbouw die deze versie niet leest — overgeslagen",
            .declineDamaged = "Beschadigde {format}: {why} — overgeslagen",
            .damagedBoxes = "de boxen lopen voorbij het einde van het bestand, of de meta-box ontbreekt of "
                            "staat er twee keer in",
            .damagedTables = "de itemtabellen zijn niet te lezen",
            .damagedItems = "de items wijzen buiten het bestand of spreken elkaar tegen",
            .damagedShared = "de metadata liggen buiten de mediagegevens of delen bytes met de afbeelding",
        },
};

}  // namespace

// Lists such as orientation and exposureProgram are matched to EXIF values by position alone, so a
// translator may reword an entry but not move it. orientation begins at EXIF value 1, which puts
// value 8, "90° linksom draaien", at index 7. exposureProgram begins at 0, so value 4,
// "Sluitertijdvoorkeur", is at index 4. meteringMode covers 0 to 6, and the far-off EXIF value 255
// has its own text in meteringOther.
const AppStringTable& AppStringsNl::table() const {
  // The reference points at a constant with static storage, so it may be kept for as long as the
  // program runs. The texts still contain their placeholders: for a PNG file with damagedTables as
  // {why}, declineDamaged reads "Beschadigde PNG: de itemtabellen zijn niet te lezen —
  // overgeslagen". This works because the damaged texts start in lower case and end without a full
  // stop, which new ones have to do too.
  return kTable;
}

// The function holds the catalogue instead of a global variable, so the object is ready whenever
// somebody asks for it, even from the constructor of another global. Calls may come in any order
// and from several threads, because the local static inside takes care of the one construction.
const AppStringsNl& AppStringsNl::instance() {
  // Control passes through this declaration on each call, but the construction happens only the
  // first time. There is no initialiser, so the class must stay default-constructible as a const
  // object; a data member without a default value would stop this line from compiling unless the
  // class gets its own constructor.
  static const AppStringsNl catalogue;
  // Returning a reference to a local variable is valid here only because that variable is static.
  // An automatic one would be destroyed at the closing brace, and table() would then be called on
  // an object that no longer exists.
  return catalogue;
}

}  // namespace clarvo
