/// Polish texts of the main screen.

#include "app_string_table.hpp"

namespace clarvo {
namespace {

constexpr AppStringTable kTable{
    .pluralRule = PluralRule::polish,
    .filesHeader = "Zdjęcia",
    .addFiles = "Dodaj zdjęcia…",
    .clearList = "Wyczyść listę",
    .emptyFiles = "Dodaj zdjęcia, aby sprawdzić i wyczyścić ich metadane",
    .modeCopy = "Zapisuj czyste kopie",
    .modeCopySub = "Nowy plik obok każdego oryginału — oryginały pozostają nietknięte",
    .modeInPlace = "Zastąp oryginały",
    .modeInPlaceSub = "Nadpisz pliki zdjęć na miejscu; w razie wątpliwości zrób kopie zapasowe",
    .infoText =
        "Czyszczenie jest bezstratne: piksele są kopiowane bajt po bajcie — usuwane są tylko EXIF, XMP, "
        "IPTC, komentarze i bloki tekstowe. Jakość obrazu nigdy się nie zmienia.",
    .idleTitle = "Bezpiecznie usuwaj metadane zdjęć",
    .idleSubtitle =
        "Dane EXIF aparatu, lokalizacja, znaczniki czasu i bloki tekstowe — usuwane bez ponownej kompresji "
        "obrazu.",
    .selectHint = "Wybierz zdjęcie, aby zobaczyć, co zawiera",
    .statusReplaced = "wyczyszczono",
    .statusCopy = "czysta kopia",
    .statusFailed = "błąd",
    .unsupportedNote = "To nie JPEG, PNG, WebP, HEIC ani AVIF — pominięto",
    .missingNote = "Nie znaleziono pliku — przeniesiony lub usunięty",
    .badgeComment = "Komentarz",
    .badgeText = "Tekst",
    .badgeClean = "brak metadanych",
    .remove = "Usuń",
    .gpsWarning = "To zdjęcie zawiera współrzędne GPS — warto je usunąć przed udostępnieniem.",
    .labelCamera = "Aparat",
    .labelDate = "Wykonano",
    .labelDimensions = "Wymiary",
    .applyButtonOne = "Usuń metadane",
    .applyButtonOther = "Usuń metadane ({n})",
    .doneNote = {.one = "Metadane usunięte z {n} zdjęcia",
                 .few = "Metadane usunięte z {n} zdjęć",
                 .other = "Metadane usunięte z {n} zdjęć"},
    .failedNote = {.one = "Nie udało się przetworzyć {n} zdjęcie",
                   .few = "Nie udało się przetworzyć {n} zdjęcia",
                   .other = "Nie udało się przetworzyć {n} zdjęć"},
    .photosLine = {.one = "{n} zdjęcie", .few = "{n} zdjęcia", .other = "{n} zdjęć"},
    .optionThorough = "Usuń też dane producenta, miniatury i dodatkowe obrazy",
    .optionKeepOrientation = "Zachowaj obrót zdjęcia",
    .showInFolder = "Pokaż w folderze",
    .removeFromList = "Usuń z listy",
    .statusSkipped = "pominięto",
    .badgeResidual = "pozostałości",
    .givesAwayTitle = "Co zdradza zdjęcie",
    .leavesTitle = "Co zostaje po czyszczeniu",
    .leavesNothing = "Nic — czyszczenie usuwa wszystko",
    .leavesHint = "„Usuń też dane producenta, miniatury i dodatkowe obrazy” usunie także to.",
    .leavesHintOn =
        "„Usuń też dane producenta, miniatury i dodatkowe obrazy” jest włączone: to także zniknie.",
    .residualMaker = "{segment}: dane producenta aparatu (ustawienia, daty, numery seryjne)",
    .residualThumbnail = "Miniatura: mała kopia obrazu",
    .residualAppendedImage = "Drugi obraz za zdjęciem",
    .residualAppendedExif = "Drugi obraz za zdjęciem, z własnymi danymi EXIF",
    .residualAppendedGps = "Drugi obraz za zdjęciem, z własną pozycją GPS",
    .residualDataAfterEnd = "Nieznane dane za końcem obrazu",
    .residualBetweenScans = "Komentarz lub blok danych wewnątrz danych obrazu",
    .residualTime = "Kiedy obraz był ostatnio zmieniony",
    .residualRenderingXmp = "Jak wyświetlić obraz HDR lub głębi; zostaje, by zdjęcie wyglądało tak samo",
    .residualUnknownBox = "{box}: blok danych o nieznanym przeznaczeniu, zachowany bez zmian",
    .readingDetail = "Odczytywanie…",
    .bytesRemoved = "Usunięto {size}",
    .savedAs = "Zapisano jako {name}",
    .unitByte = "B",
    .unitKilo = "KB",
    .unitMega = "MB",
    .decimalSeparator = ",",
    .moreItems = {.other = "jeszcze {n}"},
    .groupImage = "Obraz",
    .groupCapture = "Zdjęcie",
    .groupLocation = "Miejsce",
    .groupInterop = "Interoperacyjność",
    .groupThumbnail = "Miniatura",
    .groupComments = "Komentarze",
    .groupPngText = "Tekst PNG",
    .labelPosition = "Pozycja",
    .labelAltitude = "Wysokość",
    .hemisphereNorth = "N",
    .hemisphereSouth = "S",
    .hemisphereEast = "E",
    .hemisphereWest = "W",
    .coordinate = "{deg}° {hemi}",
    .binaryValue = "{size} danych binarnych",
    .compressedValue = "Skompresowany tekst, {size}",
};

}  // namespace

// Returns the constant itself, not a copy, so reading a text costs no more than following a
// reference. Selecting among .one, .few and .other and filling in {n} are left to the caller. The
// optionThorough label is repeated inside „ ” in leavesHint and leavesHintOn, so these three
// entries must be kept in step when the option is reworded.
const AppStringTable& AppStringsPl::table() const {
  return kTable;
}

// Returns the single object this function owns, constructed on the first call. Since C++11 a local
// static is initialised once even if several threads enter together; the others wait until it is
// ready. The texts themselves do not wait for this step, as kTable is already in place at compile
// time.
const AppStringsPl& AppStringsPl::instance() {
  static const AppStringsPl catalogue;
  return catalogue;
}

}  // namespace clarvo
