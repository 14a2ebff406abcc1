/// Italian texts of the main screen.

#include "app_string_table.hpp"

namespace clarvo {
namespace {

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
    .unsupportedNote = "Non è JPEG o PNG — saltata",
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
};

}  // namespace

const AppStringTable& AppStringsIt::table() const {
  return kTable;
}

const AppStringsIt& AppStringsIt::instance() {
  static const AppStringsIt catalogue;
  return catalogue;
}

}  // namespace clarvo
