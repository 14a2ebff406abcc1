/// Italian texts of the main screen.

#include "app_string_table.hpp"

namespace clarvo {
namespace {

// Provides the Italian wording as a constant table, reached by calling table() on the object that
// instance() returns. The oneOther rule goes with separate .one and .other texts for the counted
// notes. The .one texts spell out the digit, as in "1 foto", and have no {n}, so they fit a count
// of exactly 1; "{n} foto" covers 7 as "7 foto", the noun being the same in both. Status words
// such as "pulita" and "saltata" are feminine to agree with "foto". The hemisphere letter O stands
// for ovest, west, while the Dutch table uses O for east, so these letters must not be copied
// between languages.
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
    .residualRenderingXmp = "Come mostrare l’immagine HDR o di profondità; resta perché la foto appaia uguale",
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
};

}  // namespace

// Gives access to the table without copying it. The constant lives in an unnamed namespace, so its
// name is private to this source file and can be kTable in the other language files too without a
// clash at link time; this method is the way out for it. Text comes back raw: "{size} rimossi"
// still contains its placeholder, and the caller has to fill it in.
const AppStringTable& AppStringsIt::table() const {
  return kTable;
}

// Hands out one shared object, created when the function is first entered rather than at program
// start. That makes it usable from other static initialisers, whatever order the source files are
// initialised in. Returning a reference matters: the object stays owned by this function, and
// callers must not delete it. Concurrent first calls are serialised by the language, so no lock is
// needed here.
const AppStringsIt& AppStringsIt::instance() {
  static const AppStringsIt catalogue;
  return catalogue;
}

}  // namespace clarvo
