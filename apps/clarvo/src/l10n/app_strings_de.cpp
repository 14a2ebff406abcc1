/// German texts of the main screen.

#include "app_string_table.hpp"

namespace clarvo {
namespace {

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
    .unsupportedNote = "Kein JPEG oder PNG — übersprungen",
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
};

}  // namespace

const AppStringTable& AppStringsDe::table() const {
  return kTable;
}

const AppStringsDe& AppStringsDe::instance() {
  static const AppStringsDe catalogue;
  return catalogue;
}

}  // namespace clarvo
