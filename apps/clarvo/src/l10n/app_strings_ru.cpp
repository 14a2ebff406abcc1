/// Russian texts of the main screen.

#include "app_string_table.hpp"

namespace clarvo {
namespace {

// Keeps one language's wording as a compile-time constant and hands it out by reference:
// instance() gives the shared AppStringsRu, and its table() exposes kTable. Designated
// initialisers must follow the member order of AppStringTable, or the file does not compile.
// Russian needs three count forms: 1 and 21 take one, 3 takes few, 5 and 11 take other, so the one
// texts carry {n} instead of a fixed digit. With 3, the few form of failedNote reads "Не удалось
// обработать 3 фотографии". leavesHint and leavesHintOn quote optionThorough word for word, so a
// change to that label must be made in both.
constexpr AppStringTable kTable{
    .pluralRule = PluralRule::russian,
    .filesHeader = "Фотографии",
    .addFiles = "Добавить фото…",
    .clearList = "Очистить список",
    .emptyFiles = "Добавьте фото, чтобы проверить и очистить метаданные",
    .modeCopy = "Сохранять чистые копии",
    .modeCopySub = "Рядом с каждым оригиналом появится новый файл — оригиналы не тронуты",
    .modeInPlace = "Заменять оригиналы",
    .modeInPlaceSub = "Перезаписать файлы на месте; сомневаетесь — сделайте копии",
    .infoText =
        "Очистка без потерь: пиксели копируются байт в байт — удаляются только EXIF, XMP, IPTC, комментарии "
        "и текстовые чанки. Качество не меняется.",
    .idleTitle = "Убирайте метаданные фото безопасно",
    .idleSubtitle =
        "EXIF-данные камеры, геолокация, даты и текстовые чанки — удаляются без пересжатия изображения.",
    .selectHint = "Выберите фото, чтобы увидеть, что в нём есть",
    .statusReplaced = "очищено",
    .statusCopy = "чистая копия",
    .statusFailed = "ошибка",
    .unsupportedNote = "Не JPEG, не PNG, не WebP, не HEIC и не AVIF — пропущено",
    .missingNote = "Файл не найден — перемещён или удалён",
    .badgeComment = "Комментарий",
    .badgeText = "Текст",
    .badgeClean = "метаданных нет",
    .remove = "Убрать",
    .gpsWarning = "В этом фото есть GPS-координаты — их стоит убрать перед публикацией.",
    .labelCamera = "Камера",
    .labelDate = "Снято",
    .labelDimensions = "Размер",
    .applyButtonOne = "Убрать метаданные ({n})",
    .applyButtonOther = "Убрать метаданные ({n})",
    .doneNote = {.one = "Метаданные убраны у {n} фотографии",
                 .few = "Метаданные убраны у {n} фотографий",
                 .other = "Метаданные убраны у {n} фотографий"},
    .failedNote = {.one = "Не удалось обработать {n} фотографию",
                   .few = "Не удалось обработать {n} фотографии",
                   .other = "Не удалось обработать {n} фотографий"},
    .photosLine = {.one = "Фотография: {n}", .few = "Фотографии: {n}", .other = "Фотографий: {n}"},
    .optionThorough = "Удалять также данные производителя, миниатюры и вложенные изображения",
    .optionKeepOrientation = "Сохранять поворот фотографии",
    .showInFolder = "Показать в папке",
    .removeFromList = "Убрать из списка",
    .statusSkipped = "пропущено",
    .badgeResidual = "остатки",
    .givesAwayTitle = "Что выдаёт фотография",
    .leavesTitle = "Что остаётся после очистки",
    .leavesNothing = "Ничего — очистка убирает всё",
    .leavesHint = "«Удалять также данные производителя, миниатюры и вложенные изображения» уберёт и это.",
    .leavesHintOn =
        "«Удалять также данные производителя, миниатюры и вложенные изображения» включено: это тоже уйдёт.",
    .residualMaker = "{segment}: данные производителя камеры (настройки, даты, серийные номера)",
    .residualThumbnail = "Миниатюра: уменьшенная копия снимка",
    .residualAppendedImage = "Второе изображение после фотографии",
    .residualAppendedExif = "Второе изображение после фотографии со своими данными EXIF",
    .residualAppendedGps = "Второе изображение после фотографии со своими координатами GPS",
    .residualDataAfterEnd = "Неизвестные данные после конца изображения",
    .residualBetweenScans = "Комментарий или блок данных внутри данных изображения",
    .residualTime = "Когда изображение изменялось в последний раз",
    .residualRenderingXmp = "Как показывать HDR-изображение или карту глубины; сохраняется, чтобы фото выглядело так же",
    .residualUnknownBox = "{box}: блок данных неизвестного назначения, сохранён без изменений",
    .readingDetail = "Чтение…",
    .bytesRemoved = "Убрано: {size}",
    .savedAs = "Сохранено как {name}",
    .unitByte = "Б",
    .unitKilo = "КБ",
    .unitMega = "МБ",
    .decimalSeparator = ",",
    .moreItems = {.other = "ещё {n}"},
    .groupImage = "Изображение",
    .groupCapture = "Съёмка",
    .groupLocation = "Место",
    .groupInterop = "Совместимость",
    .groupThumbnail = "Миниатюра",
    .groupComments = "Комментарии",
    .groupPngText = "Текст PNG",
    .labelPosition = "Координаты",
    .labelAltitude = "Высота",
    .hemisphereNorth = "с. ш.",
    .hemisphereSouth = "ю. ш.",
    .hemisphereEast = "в. д.",
    .hemisphereWest = "з. д.",
    .coordinate = "{deg}° {hemi}",
    .binaryValue = "{size} двоичных данных",
    .compressedValue = "Сжатый текст, {size}",
};

}  // namespace

// Returns a reference, not a copy. kTable has static storage, so the table and the literals behind
// it stay valid until the program ends, and a caller may keep the reference. No state of the
// object is read, so the result is the same table on each call. The unnamed namespace hides kTable
// from other source files, which is why they have to come through here.
const AppStringTable& AppStringsRu::table() const {
  return kTable;
}

// The function-local static is built on the first call and reused afterwards, so repeated calls
// return the same object. Building it on demand also lets code that runs during the start-up of
// other files' statics call this without depending on initialisation order. Since C++11, threads
// that arrive together wait for one construction. The caller only borrows the reference and must
// not delete it.
const AppStringsRu& AppStringsRu::instance() {
  static const AppStringsRu catalogue;
  return catalogue;
}

}  // namespace clarvo
