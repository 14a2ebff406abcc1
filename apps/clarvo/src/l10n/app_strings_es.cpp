/// Spanish texts of the main screen.

#include "app_string_table.hpp"

namespace clarvo {
namespace {

// Supplies the Spanish wording behind the AppStrings interface, with all the text in one constant
// and two small functions around it. A screen holding the object from instance() calls, say,
// photosLine; the inherited code fetches this table through table() and picks the form for the
// count: "1 foto" for 1, "3 fotos" for 3. The table is fixed at compile time and is shared,
// unchanged, by every call. Long texts are split into adjacent literals that the compiler joins
// without adding anything, so the space before a closing quote, as in "eliminados sin ", keeps two
// words apart.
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
    .unsupportedNote = "No es JPEG, PNG, WebP, HEIC ni AVIF — omitida",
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
    .optionThorough = "Quitar también datos del fabricante, miniaturas e imágenes extra",
    .optionKeepOrientation = "Mantener la rotación de la foto",
    .showInFolder = "Mostrar en la carpeta",
    .removeFromList = "Quitar de la lista",
    .statusSkipped = "omitida",
    .badgeResidual = "restos",
    .givesAwayTitle = "Lo que revela la foto",
    .leavesTitle = "Lo que queda tras limpiar",
    .leavesNothing = "Nada: la limpieza lo quita todo",
    .leavesHint = "«Quitar también datos del fabricante, miniaturas e imágenes extra» quita también esto.",
    .leavesHintOn =
        "«Quitar también datos del fabricante, miniaturas e imágenes extra» está activada: esto también se "
        "quita.",
    .residualMaker = "{segment}: datos del fabricante de la cámara (ajustes, fechas, números de serie)",
    .residualThumbnail = "Una miniatura: una copia pequeña de la imagen",
    .residualAppendedImage = "Una segunda imagen tras la foto",
    .residualAppendedExif = "Una segunda imagen tras la foto, con sus propios datos EXIF",
    .residualAppendedGps = "Una segunda imagen tras la foto, con su propia posición GPS",
    .residualDataAfterEnd = "Datos desconocidos tras el final de la imagen",
    .residualBetweenScans = "Un comentario o bloque de datos dentro de los datos de la imagen",
    .residualTime = "Cuándo se modificó la imagen por última vez",
    .residualRenderingXmp =
        "Cómo mostrar la imagen HDR o de profundidad; se conserva para que la foto se vea igual",
    .residualUnknownBox = "{box}: un bloque de datos de uso desconocido, conservado tal cual",
    .readingDetail = "Leyendo…",
    .bytesRemoved = "{size} eliminados",
    .savedAs = "Guardada como {name}",
    .unitByte = "B",
    .unitKilo = "KB",
    .unitMega = "MB",
    .decimalSeparator = ",",
    .moreItems = {.other = "{n} más"},
    .groupImage = "Imagen",
    .groupCapture = "Captura",
    .groupLocation = "Ubicación",
    .groupInterop = "Interoperabilidad",
    .groupThumbnail = "Miniatura",
    .groupComments = "Comentarios",
    .groupPngText = "Texto PNG",
    .labelPosition = "Posición",
    .labelAltitude = "Altitud",
    .hemisphereNorth = "N",
    .hemisphereSouth = "S",
    .hemisphereEast = "E",
    .hemisphereWest = "O",
    .coordinate = "{deg}° {hemi}",
    .binaryValue = "{size} de datos binarios",
    .compressedValue = "Texto comprimido, {size}",
    .statusNothing = "nada quitado",
    .failNotAFile = "Ahora es una carpeta o un dispositivo, no un archivo de foto",
    .failPermission = "Permiso denegado",
    .failNoSpace = "No hay espacio suficiente en el disco",
    .failNameTooLong = "El nombre nuevo es demasiado largo para esta carpeta",
    .failNoMemory = "No hay memoria suficiente",
    .failChanged = "Otro programa lo cambió durante la limpieza — inténtalo de nuevo",
    .failInUse = "Otro programa lo está escribiendo — inténtalo más tarde",
    .failRead = "No se pudo leer",
    .failWrite = "No se pudo escribir — el original no ha cambiado",
    .failVerify = "El archivo limpio no superó la comprobación — el original no ha cambiado",
    .failReadOnlyDisk = "El disco es de solo lectura",
    .failMountPoint = "Montado por separado — no se puede reemplazar en su sitio",
    .details =
        {
            .allDetails = "Todos los detalles",
            .labelLens = "Objetivo",
            .labelCameraSerial = "N.º de serie de la cámara",
            .labelLensSerial = "N.º de serie del objetivo",
            .labelImageId = "ID único de la imagen",
            .labelOwner = "Propietario de la cámara",
            .labelAuthor = "Autor",
            .labelCopyright = "Copyright",
            .labelSoftware = "Software",
            .labelComputer = "Ordenador o teléfono",
            .labelHistory = "Editada con",
            .labelDigitised = "Digitalizada",
            .labelModified = "Modificada",
            .labelPlace = "Lugar",
            .labelThumbnail = "Miniatura",
            .thumbnailValue = "Miniatura, {size}",
            .makerNoteValue = "Datos privados del fabricante, {size}",
            .orientation = {"Normal", "Volteada en horizontal", "Girar 180°", "Volteada en vertical",
                            "Voltear y girar 90° a la izquierda", "Girar 90° a la derecha",
                            "Voltear y girar 90° a la derecha", "Girar 90° a la izquierda"},
            .flashFired = "Disparado",
            .flashNotFired = "No disparado",
            .flashAlwaysOn = "forzado",
            .flashOff = "desactivado",
            .flashAutoMode = "automático",
            .flashRedEye = "reducción de ojos rojos",
            .flashNone = "Sin flash",
            .exposureProgram = {"Sin definir", "Manual", "Programa", "Prioridad de apertura",
                                "Prioridad de obturación", "Creativo (profundidad de campo)",
                                "Acción (obturación rápida)", "Retrato", "Paisaje"},
            .meteringMode = {"Desconocida", "Promedio", "Ponderada al centro", "Puntual", "Multipunto",
                             "Matricial", "Parcial"},
            .meteringOther = "Otra",
            .wordAuto = "Automático",
            .wordManual = "Manual",
            .autoBracket = "Horquillado automático",
            .uncalibrated = "Sin calibrar",
            .unitInches = "Pulgadas",
            .unitCentimetres = "Centímetros",
            .aboveSeaLevel = "Sobre el nivel del mar",
            .belowSeaLevel = "Bajo el nivel del mar",
        },
    .phones =
        {
            .declineVideo = "Un vídeo, no una foto — omitida",
            .declineHeifLayout = "Una estructura HEIF que esta versión no lee — omitida",
            .declineDamaged = "{format} dañado: {why} — omitida",
            .damagedBoxes = "sus cajas pasan del final del archivo, o su caja meta falta o está repetida",
            .damagedTables = "sus tablas de elementos no se pueden leer",
            .damagedItems = "sus elementos apuntan fuera del archivo o se contradicen",
            .damagedShared =
                "sus metadatos están fuera de los datos multimedia o comparten bytes con la imagen",
        },
};

}  // namespace

// Gives the inherited members their Spanish source. They hold the logic for counts, sizes and
// marks, so this override adds no behaviour, and a change of wording belongs in kTable. Plural
// forms are stored as whole sentences because more than the noun can change: failedNote for 1 is
// "No se pudo procesar 1 foto", for 4 "No se pudieron procesar 4 fotos".
const AppStringTable& AppStringsEs::table() const {
  // Returns the constant itself, with no copy made. When editing it, keep each mark's spelling and
  // use it once per text, because replaced() swaps just the first match. The damaged… entries are
  // clauses in lower case without a full stop, so that they fit the {why} of declineDamaged: "HEIC
  // dañado: sus tablas de elementos no se pueden leer — omitida". Hemisphere letters must not be
  // carried over from another language: "O" is west here but east in German. The «…» part of
  // leavesHint and leavesHintOn has to match optionThorough exactly.
  return kTable;
}

// Static, so it can be called before any catalogue exists, and defined inside the class's scope,
// which gives it access to the private constructor. It takes no arguments and reports no failure;
// the result is a reference, so callers have no null case to handle.
const AppStringsEs& AppStringsEs::instance() {
  // A function-local static is created on the first call and skipped on later ones, with the
  // language guarding against two threads creating it at once. Being const and without data
  // members, it can then be read from several threads with no lock. Giving the class a mutable
  // cache would end that and call for locking.
  static const AppStringsEs catalogue;
  // The reference may be kept for as long as the program runs normally, for example by a screen
  // that asks for texts again on each redraw. During shutdown the object is destroyed along with
  // other statics, so code running that late should not call its virtual members. Callers bind the
  // result to a reference, const AppStrings& or const AppStringsEs&; taking it by value does not
  // compile, since copying is deleted.
  return catalogue;
}

}  // namespace clarvo
