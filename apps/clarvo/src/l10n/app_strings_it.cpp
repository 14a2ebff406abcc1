/// Italian texts of the main screen.

#include "app_string_table.hpp"

namespace clarvo {
namespace {

// The members are named in the order AppStringTable declares them, which C++ requires of
// designated initialisers, so a new text goes at its declared place and not at the end. Members
// and whole groups not named here keep the default from their declaration. leavesHint and
// leavesHintOn repeat the wording of optionThorough between « and », so rewording the option means
// rewording both hints. "pulita" and "saltata" are feminine because they describe a "foto". As
// "foto" does not change in the plural, the two forms of photosLine differ only in the number, yet
// both are needed for the `one` and `other` cases.
constexpr AppStringTable kTable{
    .pluralRule = PluralRule::oneOther,
    .filesHeader = "Foto",
    .addFiles = "Aggiungi foto…",
    .clearList = "Svuota elenco",
    .emptyFiles = "Aggiungi foto per controllare e pulire i loro metadati",
    .modeCopy = "Salva copie pulite",
    .modeCopySub = "Un nuovo file accanto a ogni originale — gli originali restano intatti",
    .modeInPlace = "Sostituisci gli originali",
    .modeInPlaceSub = "Sovrascrive i file delle foto sul posto; se hai dubbi, fai un backup",
    .infoText =
        "La pulizia è senza perdite: i pixel vengono copiati byte per byte — vengono rimossi solo EXIF, XMP, "
        "IPTC, commenti e blocchi di testo. La qualità dell’immagine non cambia mai.",
    .idleTitle = "Rimuovi i metadati delle foto in sicurezza",
    .idleSubtitle =
        "Dati EXIF della fotocamera, posizione, timestamp e blocchi di testo — rimossi senza ricomprimere "
        "l’immagine.",
    .selectHint = "Seleziona una foto per vedere cosa contiene",
    .statusReplaced = "pulita",
    .statusCopy = "copia pulita",
    .statusFailed = "errore",
    .unsupportedNote = "Non è JPEG, PNG, WebP, HEIC o AVIF — saltata",
    .missingNote = "File non trovato — spostato o eliminato",
    .badgeComment = "Commento",
    .badgeText = "Testo",
    .badgeClean = "nessun metadato",
    .remove = "Rimuovi",
    .gpsWarning = "Questa foto contiene coordinate GPS — conviene rimuoverle prima di condividerla.",
    .labelCamera = "Fotocamera",
    .labelDate = "Scattata",
    .labelDimensions = "Dimensioni",
    .applyButtonOne = "Rimuovi i metadati",
    .applyButtonOther = "Rimuovi i metadati ({n})",
    .doneNote = {.one = "Metadati rimossi da 1 foto", .other = "Metadati rimossi da {n} foto"},
    .failedNote = {.one = "Impossibile elaborare 1 foto", .other = "Impossibile elaborare {n} foto"},
    .photosLine = {.one = "1 foto", .other = "{n} foto"},
    .optionThorough = "Rimuovi anche dati del produttore, miniature e immagini extra",
    .optionKeepOrientation = "Mantieni la rotazione della foto",
    .showInFolder = "Mostra nella cartella",
    .removeFromList = "Rimuovi dall’elenco",
    .statusSkipped = "saltata",
    .badgeResidual = "residui",
    .givesAwayTitle = "Cosa rivela la foto",
    .leavesTitle = "Cosa resta dopo la pulizia",
    .leavesNothing = "Niente: la pulizia rimuove tutto",
    .leavesHint = "«Rimuovi anche dati del produttore, miniature e immagini extra» rimuove anche questi.",
    .leavesHintOn =
        "«Rimuovi anche dati del produttore, miniature e immagini extra» è attiva: anche questi vengono "
        "rimossi.",
    .residualMaker = "{segment}: dati del produttore della fotocamera (impostazioni, date, numeri di serie)",
    .residualThumbnail = "Una miniatura: una piccola copia dell’immagine",
    .residualAppendedImage = "Una seconda immagine dopo la foto",
    .residualAppendedExif = "Una seconda immagine dopo la foto, con i propri dati EXIF",
    .residualAppendedGps = "Una seconda immagine dopo la foto, con la propria posizione GPS",
    .residualDataAfterEnd = "Dati sconosciuti dopo la fine dell’immagine",
    .residualBetweenScans = "Un commento o blocco di dati dentro i dati dell’immagine",
    .residualTime = "Quando l’immagine è stata modificata l’ultima volta",
    .residualRenderingXmp =
        "Come mostrare l’immagine HDR o di profondità; resta perché la foto appaia uguale",
    .residualUnknownBox = "{box}: un blocco di dati di uso sconosciuto, mantenuto così com’è",
    .readingDetail = "Lettura…",
    .bytesRemoved = "{size} rimossi",
    .savedAs = "Salvata come {name}",
    .unitByte = "B",
    .unitKilo = "KB",
    .unitMega = "MB",
    .decimalSeparator = ",",
    .moreItems = {.other = "altri {n}"},
    .groupImage = "Immagine",
    .groupCapture = "Scatto",
    .groupLocation = "Luogo",
    .groupInterop = "Interoperabilità",
    .groupThumbnail = "Miniatura",
    .groupComments = "Commenti",
    .groupPngText = "Testo PNG",
    .labelPosition = "Posizione",
    .labelAltitude = "Altitudine",
    .hemisphereNorth = "N",
    .hemisphereSouth = "S",
    .hemisphereEast = "E",
    .hemisphereWest = "O",
    .coordinate = "{deg}° {hemi}",
    .binaryValue = "{size} di dati binari",
    .compressedValue = "Testo compresso, {size}",
    .statusNothing = "nulla rimosso",
    .failNotAFile = "Ora è una cartella o un dispositivo, non un file foto",
    .failPermission = "Permesso negato",
    .failNoSpace = "Spazio su disco insufficiente",
    .failNameTooLong = "Il nuovo nome è troppo lungo per questa cartella",
    .failNoMemory = "Memoria insufficiente",
    .failChanged = "Modificato da un altro programma durante la pulizia — riprova",
    .failInUse = "Un altro programma lo sta scrivendo — riprova più tardi",
    .failRead = "Impossibile leggerlo",
    .failWrite = "Impossibile scriverlo — l’originale è intatto",
    .failVerify = "Il file pulito non ha superato la verifica — l’originale è intatto",
    .failReadOnlyDisk = "Il disco è di sola lettura",
    .failMountPoint = "Montato a sé — non si può sostituire sul posto",
    .details =
        {
            .allDetails = "Tutti i dettagli",
            .labelLens = "Obiettivo",
            .labelCameraSerial = "N. di serie fotocamera",
            .labelLensSerial = "N. di serie obiettivo",
            .labelImageId = "ID univoco immagine",
            .labelOwner = "Proprietario fotocamera",
            .labelAuthor = "Autore",
            .labelCopyright = "Copyright",
            .labelSoftware = "Software",
            .labelComputer = "Computer o telefono",
            .labelHistory = "Modificata con",
            .labelDigitised = "Digitalizzata",
            .labelModified = "Modificata",
            .labelPlace = "Luogo",
            .labelThumbnail = "Miniatura",
            .thumbnailValue = "Miniatura, {size}",
            .makerNoteValue = "Dati privati del produttore, {size}",
            .orientation = {"Normale", "Specchiata in orizzontale", "Ruota di 180°",
                            "Specchiata in verticale", "Specchia, poi ruota di 90° in senso antiorario",
                            "Ruota di 90° in senso orario", "Specchia, poi ruota di 90° in senso orario",
                            "Ruota di 90° in senso antiorario"},
            .flashFired = "Scattato",
            .flashNotFired = "Non scattato",
            .flashAlwaysOn = "forzato",
            .flashOff = "disattivato",
            .flashAutoMode = "automatico",
            .flashRedEye = "riduzione occhi rossi",
            .flashNone = "Senza flash",
            .exposureProgram = {"Non definito", "Manuale", "Programma", "Priorità diaframmi",
                                "Priorità tempi", "Creativo (profondità di campo)", "Azione (tempi rapidi)",
                                "Ritratto", "Paesaggio"},
            .meteringMode = {"Sconosciuta", "Media", "Pesata al centro", "Spot", "Multi-spot", "Multizona",
                             "Parziale"},
            .meteringOther = "Altra",
            .wordAuto = "Automatico",
            .wordManual = "Manuale",
            .autoBracket = "Bracketing automatico",
            .uncalibrated = "Non calibrato",
            .unitInches = "Pollici",
            .unitCentimetres = "Centimetri",
            .aboveSeaLevel = "Sopra il livello del mare",
            .belowSeaLevel = "Sotto il livello del mare",
        },
    .phones =
        {
            .declineVideo = "Un video, non una foto — saltata",
            .declineHeifLayout = "Una struttura HEIF che questa versione non legge — saltata",
            .declineDamaged = "{format} danneggiato: {why} — saltata",
            .damagedBoxes = "i suoi box superano la fine del file, oppure il box meta manca o è ripetuto",
            .damagedTables = "le sue tabelle degli elementi non sono leggibili",
            .damagedItems = "i suoi elementi puntano fuori dal file o si contraddicono",
            .damagedShared =
                "i suoi metadati sono fuori dai dati multimediali o condividono byte con l’immagine",
        },
};

}  // namespace

// Reads no data member, so the result does not depend on the object it is called on. The name
// kTable can be reused by each language file because the unnamed namespace keeps it private to its
// own file; this method is the way out for the Italian one. Moving the table into a header, or out
// of that namespace without constexpr, would bring the equal names into conflict.
const AppStringTable& AppStringsIt::table() const {
  // Hands out the table itself, not a copy, and its static storage keeps the reference valid until
  // the program ends. The caller has to fill the placeholders: with {n} as 5, moreItems.other
  // reads "altri 5", and with {deg} as 9 and hemisphereWest as {hemi}, coordinate reads "9° O". A
  // translation may move a placeholder within its sentence, but its name in braces has to stay as
  // it is.
  return kTable;
}

// Builds the catalogue on first use and returns that same object from then on. This avoids
// depending on the order in which globals of different files are initialised, which C++ leaves
// open. Until the first call no Italian catalogue object exists, although its texts are already in
// the program as constants.
const AppStringsIt& AppStringsIt::instance() {
  // The first caller pays for the construction, and concurrent first callers wait for it, as C++11
  // guarantees for local statics. If the constructor threw, the object would count as not
  // initialised and the next call would try again. `const` keeps callers from changing an object
  // that the whole program shares.
  static const AppStringsIt catalogue;
  // Binding the result to a reference keeps using the shared object, whereas storing it in a plain
  // variable would ask for a copy. The function keeps ownership, so there is nothing for the
  // caller to release.
  return catalogue;
}

}  // namespace clarvo
