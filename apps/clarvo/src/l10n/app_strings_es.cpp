/// Spanish texts of the main screen.

#include "app_string_table.hpp"

namespace clarvo {
namespace {

constexpr AppStringTable kTable{
    .pluralRule = PluralRule::oneOther,
    .filesHeader = "Fotos",
    .addFiles = "Añadir fotos…",
    .clearList = "Vaciar lista",
    .emptyFiles = "Añade fotos para revisar y limpiar sus metadatos",
    .modeCopy = "Guardar copias limpias",
    .modeCopySub = "Un archivo nuevo junto a cada original: los originales no se tocan",
    .modeInPlace = "Reemplazar originales",
    .modeInPlaceSub = "Sobrescribe los archivos de las fotos en su sitio; si dudas, haz copias de seguridad",
    .infoText =
        "La limpieza es sin pérdidas: los píxeles se copian byte a byte — solo se eliminan EXIF, XMP, IPTC, "
        "comentarios y fragmentos de texto. La calidad de la imagen nunca cambia.",
    .idleTitle = "Elimina los metadatos de tus fotos de forma segura",
    .idleSubtitle =
        "Datos EXIF de la cámara, ubicación, marcas de tiempo y fragmentos de texto — eliminados sin "
        "recomprimir la imagen.",
    .selectHint = "Selecciona una foto para ver qué contiene",
    .statusReplaced = "limpiada",
    .statusCopy = "copia limpia",
    .statusFailed = "error",
    .unsupportedNote = "No es JPEG ni PNG — omitida",
    .missingNote = "Archivo no encontrado — movido o eliminado",
    .badgeComment = "Comentario",
    .badgeText = "Texto",
    .badgeClean = "sin metadatos",
    .remove = "Quitar",
    .gpsWarning = "Esta foto contiene coordenadas GPS — conviene quitarlas antes de compartirla.",
    .labelCamera = "Cámara",
    .labelDate = "Tomada",
    .labelDimensions = "Dimensiones",
    .applyButtonOne = "Eliminar metadatos",
    .applyButtonOther = "Eliminar metadatos ({n})",
    .doneNote = {.one = "Metadatos eliminados de 1 foto", .other = "Metadatos eliminados de {n} fotos"},
    .failedNote = {.one = "No se pudo procesar 1 foto", .other = "No se pudieron procesar {n} fotos"},
    .photosLine = {.one = "1 foto", .other = "{n} fotos"},
};

}  // namespace

const AppStringTable& AppStringsEs::table() const {
  return kTable;
}

const AppStringsEs& AppStringsEs::instance() {
  static const AppStringsEs catalogue;
  return catalogue;
}

}  // namespace clarvo
