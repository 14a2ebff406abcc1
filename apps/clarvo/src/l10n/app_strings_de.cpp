/// German texts of the main screen.

#include "app_string_table.hpp"

namespace clarvo {
namespace {

// Holds the German catalogue as constant data and hands it to the shared text logic. A caller
// takes the one AppStringsDe object from instance() and calls a member declared in AppStrings; the
// implementation inherited from TableAppStrings asks table() for this constant and takes the text
// from there. Marks in braces stand for values known at run time, so bytesRemoved for 12.3 KB
// reads "12,3 KB entfernt". Designators must keep the order in which AppStringTable declares its
// members, and a misspelt one does not compile. The unnamed namespace lets another language's
// source use the name kTable without a clash.
constexpr AppStringTable kTable{
    .pluralRule = PluralRule::oneOther,
    .filesHeader = "Fotos",
    .addFiles = "Fotos hinzufügen…",
    .clearList = "Liste leeren",
    .emptyFiles = "Fügen Sie Fotos hinzu, um ihre Metadaten zu prüfen und zu entfernen",
    .modeCopy = "Saubere Kopien speichern",
    .modeCopySub = "Eine neue Datei neben jedem Original — die Originale bleiben unverändert",
    .modeInPlace = "Originale ersetzen",
    .modeInPlaceSub = "Die Fotodateien direkt überschreiben; im Zweifel vorher Sicherungskopien anlegen",
    .infoText =
        "Die Bereinigung ist verlustfrei: Die Pixel werden Byte für Byte kopiert — nur EXIF, XMP, IPTC, "
        "Kommentare und Text-Chunks werden entfernt. Die Bildqualität ändert sich nie.",
    .idleTitle = "Fotometadaten sicher entfernen",
    .idleSubtitle =
        "EXIF-Kameradaten, Standort, Zeitstempel und Text-Chunks — entfernt, ohne das Bild neu zu "
        "komprimieren.",
    .selectHint = "Wählen Sie ein Foto aus, um zu sehen, was es enthält",
    .statusReplaced = "bereinigt",
    .statusCopy = "saubere Kopie",
    .statusFailed = "fehlgeschlagen",
    .unsupportedNote = "Kein JPEG, PNG, WebP, HEIC oder AVIF — übersprungen",
    .missingNote = "Datei nicht gefunden — verschoben oder gelöscht",
    .badgeComment = "Kommentar",
    .badgeText = "Text",
    .badgeClean = "keine Metadaten",
    .remove = "Entfernen",
    .gpsWarning = "Dieses Foto enthält GPS-Koordinaten — entfernen Sie sie am besten vor dem Teilen.",
    .labelCamera = "Kamera",
    .labelDate = "Aufgenommen",
    .labelDimensions = "Abmessungen",
    .applyButtonOne = "Metadaten entfernen",
    .applyButtonOther = "Metadaten entfernen ({n})",
    .doneNote = {.one = "Metadaten aus 1 Foto entfernt", .other = "Metadaten aus {n} Fotos entfernt"},
    .failedNote = {.one = "1 Foto konnte nicht verarbeitet werden",
                   .other = "{n} Fotos konnten nicht verarbeitet werden"},
    .photosLine = {.one = "1 Foto", .other = "{n} Fotos"},
    .optionThorough = "Auch Herstellerdaten, Vorschaubilder und Zusatzbilder entfernen",
    .optionKeepOrientation = "Drehung des Fotos beibehalten",
    .showInFolder = "Im Ordner anzeigen",
    .removeFromList = "Aus der Liste entfernen",
    .statusSkipped = "übersprungen",
    .badgeResidual = "Reste",
    .givesAwayTitle = "Was das Foto verrät",
    .leavesTitle = "Was nach dem Bereinigen bleibt",
    .leavesNothing = "Nichts — die Bereinigung entfernt alles",
    .leavesHint = "„Auch Herstellerdaten, Vorschaubilder und Zusatzbilder entfernen“ entfernt auch diese.",
    .leavesHintOn =
        "„Auch Herstellerdaten, Vorschaubilder und Zusatzbilder entfernen“ ist an: Auch diese werden "
        "entfernt.",
    .residualMaker = "{segment}: Herstellerdaten der Kamera (Einstellungen, Datumsangaben, Seriennummern)",
    .residualThumbnail = "Ein Vorschaubild: eine kleine Kopie des Bildes",
    .residualAppendedImage = "Ein zweites Bild hinter dem Foto",
    .residualAppendedExif = "Ein zweites Bild hinter dem Foto, mit eigenen EXIF-Daten",
    .residualAppendedGps = "Ein zweites Bild hinter dem Foto, mit eigener GPS-Position",
    .residualDataAfterEnd = "Unbekannte Daten nach dem Bildende",
    .residualBetweenScans = "Ein Kommentar oder Datenblock in den Bilddaten",
    .residualTime = "Wann das Bild zuletzt geändert wurde",
    .residualRenderingXmp =
        "Wie das HDR- oder Tiefenbild angezeigt wird; bleibt, damit das Foto gleich aussieht",
    .residualUnknownBox = "{box}: ein Datenblock unbekannter Verwendung, unverändert behalten",
    .readingDetail = "Wird gelesen…",
    .bytesRemoved = "{size} entfernt",
    .savedAs = "Gespeichert als {name}",
    .unitByte = "B",
    .unitKilo = "KB",
    .unitMega = "MB",
    .decimalSeparator = ",",
    .moreItems = {.other = "{n} weitere"},
    .groupImage = "Bild",
    .groupCapture = "Aufnahme",
    .groupLocation = "Ort",
    .groupInterop = "Interoperabilität",
    .groupThumbnail = "Vorschaubild",
    .groupComments = "Kommentare",
    .groupPngText = "PNG-Text",
    .labelPosition = "Position",
    .labelAltitude = "Höhe",
    .hemisphereNorth = "N",
    .hemisphereSouth = "S",
    .hemisphereEast = "O",
    .hemisphereWest = "W",
    .coordinate = "{deg}° {hemi}",
    .binaryValue = "{size} Binärdaten",
    .compressedValue = "Komprimierter Text, {size}",
    .statusNothing = "nichts entfernt",
    .failNotAFile = "Jetzt ein Ordner oder Gerät, keine Fotodatei",
    .failPermission = "Zugriff verweigert",
    .failNoSpace = "Nicht genug Speicherplatz",
    .failNameTooLong = "Der neue Name ist für diesen Ordner zu lang",
    .failNoMemory = "Nicht genug Arbeitsspeicher",
    .failChanged = "Während der Bereinigung von einem anderen Programm geändert — erneut versuchen",
    .failInUse = "Ein anderes Programm schreibt gerade hinein — später erneut versuchen",
    .failRead = "Konnte nicht gelesen werden",
    .failWrite = "Konnte nicht geschrieben werden — das Original ist unverändert",
    .failVerify = "Die bereinigte Datei hat die Prüfung nicht bestanden — das Original ist unverändert",
    .failReadOnlyDisk = "Das Laufwerk ist schreibgeschützt",
    .failMountPoint = "Eigenständig eingehängt — kann nicht an Ort und Stelle ersetzt werden",
    .details =
        {
            .allDetails = "Alle Details",
            .labelLens = "Objektiv",
            .labelCameraSerial = "Kamera-Seriennummer",
            .labelLensSerial = "Objektiv-Seriennummer",
            .labelImageId = "Eindeutige Bild-ID",
            .labelOwner = "Kamerabesitzer",
            .labelAuthor = "Urheber",
            .labelCopyright = "Copyright",
            .labelSoftware = "Software",
            .labelComputer = "Computer oder Telefon",
            .labelHistory = "Bearbeitet mit",
            .labelDigitised = "Digitalisiert",
            .labelModified = "Geändert",
            .labelPlace = "Ort",
            .labelThumbnail = "Vorschaubild",
            .thumbnailValue = "Vorschaubild, {size}",
            .makerNoteValue = "Private Herstellerdaten der Kamera, {size}",
            .orientation = {"Aufrecht", "Horizontal gespiegelt", "180° drehen", "Vertikal gespiegelt",
                            "Spiegeln, dann 90° gegen den Uhrzeigersinn drehen",
                            "90° im Uhrzeigersinn drehen", "Spiegeln, dann 90° im Uhrzeigersinn drehen",
                            "90° gegen den Uhrzeigersinn drehen"},
            .flashFired = "Ausgelöst",
            .flashNotFired = "Nicht ausgelöst",
            .flashAlwaysOn = "erzwungen",
            .flashOff = "ausgeschaltet",
            .flashAutoMode = "automatisch",
            .flashRedEye = "Rote-Augen-Reduzierung",
            .flashNone = "Kein Blitz",
            .exposureProgram = {"Nicht festgelegt", "Manuell", "Programmautomatik", "Blendenpriorität",
                                "Zeitpriorität", "Kreativ (Schärfentiefe)", "Sport (kurze Verschlusszeit)",
                                "Porträt", "Landschaft"},
            .meteringMode = {"Unbekannt", "Integral", "Mittenbetont", "Spot", "Multi-Spot", "Mehrfeld",
                             "Selektiv"},
            .meteringOther = "Andere",
            .wordAuto = "Automatisch",
            .wordManual = "Manuell",
            .autoBracket = "Belichtungsreihe",
            .uncalibrated = "Nicht kalibriert",
            .unitInches = "Zoll",
            .unitCentimetres = "Zentimeter",
            .aboveSeaLevel = "Über dem Meeresspiegel",
            .belowSeaLevel = "Unter dem Meeresspiegel",
        },
    .phones =
        {
            .declineVideo = "Ein Video, kein Foto — übersprungen",
            .declineHeifLayout = "Ein HEIF-Aufbau, den diese Version nicht liest — übersprungen",
            .declineDamaged = "Beschädigtes {format}: {why} — übersprungen",
            .damagedBoxes =
                "seine Boxen reichen über das Dateiende hinaus, oder die Meta-Box fehlt oder ist doppelt",
            .damagedTables = "seine Elementtabellen sind nicht lesbar",
            .damagedItems = "seine Elemente zeigen aus der Datei hinaus oder widersprechen sich",
            .damagedShared =
                "seine Metadaten liegen außerhalb der Mediendaten oder teilen Bytes mit dem Bild",
        },
};

}  // namespace

// Connects the inherited text members to the German data. The base class declares table() as
// protected and pure virtual, and its members reach this override by virtual dispatch; that works
// although the override is private, since access is checked against the class the call is made
// through. A count of 1 thus gives applyButton the bare "Metadaten entfernen", and a count of 5
// gives "Metadaten entfernen (5)".
const AppStringTable& AppStringsDe::table() const {
  // The reference outlives the call because kTable sits at namespace scope. Some entries depend on
  // each other: leavesHint and leavesHintOn quote optionThorough word for word, so a new wording
  // of that label has to go into all three. The lists without names work by position and follow
  // the EXIF numbering: orientation starts at value 1, so its sixth entry, "90° im Uhrzeigersinn
  // drehen", belongs to value 6, while exposureProgram and meteringMode start at 0, so the eighth
  // program, "Porträt", belongs to value 7. Swapping entries compiles but mislabels photos.
  return kTable;
}

// The way in for code outside the class: the constructor is private and AppStrings deletes
// copying, so no second German catalogue can be made by a caller. The object is lent as a const
// reference; the caller must not delete it.
const AppStringsDe& AppStringsDe::instance() {
  // Built when control first reaches this line, and the language makes threads that arrive at the
  // same time wait until it is ready. A global object may therefore call instance() during its own
  // start-up, whatever the order of source files, as the constexpr table needs no start-up code
  // either. The const object has no initialiser, which compiles because the class has no data
  // member left uninitialised; adding a plain int member without a default value would break this
  // line.
  static const AppStringsDe catalogue;
  // Each call gives the same address, so two references to the German catalogue can be compared by
  // address. The object is destroyed at program exit in reverse order of construction, so a static
  // object finished before the first call here must not use the catalogue in its destructor.
  return catalogue;
}

}  // namespace clarvo
