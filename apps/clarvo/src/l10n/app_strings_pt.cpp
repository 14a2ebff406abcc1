/// Portuguese texts of the main screen.

#include "app_string_table.hpp"

namespace clarvo {
namespace {

// Provides the Portuguese wording as a constant table that callers obtain from instance() followed
// by table(). The oneOther rule pairs with two texts per counted note: "1 foto", with the digit
// written in, and "{n} fotos", which turns 6 into "6 fotos". Because the singular has no {n}, it
// would show 1 for whatever count it was picked for. Words such as "limpa", "ignorada" and "Salva"
// are feminine to agree with "foto". The hemisphere letters are N, S, L and O, for leste and
// oeste, so east is L and O means west, the reverse of O in the Dutch table.
constexpr AppStringTable kTable{
    .pluralRule = PluralRule::oneOther,
    .filesHeader = "Fotos",
    .addFiles = "Adicionar fotos…",
    .clearList = "Limpar lista",
    .emptyFiles = "Adicione fotos para verificar e limpar os metadados delas",
    .modeCopy = "Salvar cópias limpas",
    .modeCopySub = "Um novo arquivo ao lado de cada original — os originais ficam intactos",
    .modeInPlace = "Substituir originais",
    .modeInPlaceSub = "Sobrescreve os arquivos das fotos no lugar; em caso de dúvida, faça backups",
    .infoText =
        "A limpeza é sem perdas: os pixels são copiados byte a byte — só EXIF, XMP, IPTC, comentários e "
        "blocos de texto são removidos. A qualidade da imagem nunca muda.",
    .idleTitle = "Remova os metadados das fotos com segurança",
    .idleSubtitle =
        "Dados EXIF da câmera, localização, carimbos de data e hora e blocos de texto — removidos sem "
        "recomprimir a imagem.",
    .selectHint = "Selecione uma foto para ver o que ela contém",
    .statusReplaced = "limpa",
    .statusCopy = "cópia limpa",
    .statusFailed = "falhou",
    .unsupportedNote = "Não é JPEG, PNG, WebP, HEIC nem AVIF — ignorada",
    .missingNote = "Arquivo não encontrado — movido ou excluído",
    .badgeComment = "Comentário",
    .badgeText = "Texto",
    .badgeClean = "sem metadados",
    .remove = "Remover",
    .gpsWarning = "Esta foto contém coordenadas de GPS — vale a pena removê-las antes de compartilhar.",
    .labelCamera = "Câmera",
    .labelDate = "Tirada",
    .labelDimensions = "Dimensões",
    .applyButtonOne = "Remover metadados",
    .applyButtonOther = "Remover metadados ({n})",
    .doneNote = {.one = "Metadados removidos de 1 foto", .other = "Metadados removidos de {n} fotos"},
    .failedNote = {.one = "Não foi possível processar 1 foto",
                   .other = "Não foi possível processar {n} fotos"},
    .photosLine = {.one = "1 foto", .other = "{n} fotos"},
    .optionThorough = "Remover também dados do fabricante, miniaturas e imagens extras",
    .optionKeepOrientation = "Manter a rotação da foto",
    .showInFolder = "Mostrar na pasta",
    .removeFromList = "Remover da lista",
    .statusSkipped = "ignorada",
    .badgeResidual = "resíduos",
    .givesAwayTitle = "O que a foto revela",
    .leavesTitle = "O que a limpeza deixa",
    .leavesNothing = "Nada — a limpeza remove tudo",
    .leavesHint = "“Remover também dados do fabricante, miniaturas e imagens extras” remove isto também.",
    .leavesHintOn =
        "“Remover também dados do fabricante, miniaturas e imagens extras” está ativada: isto também sai.",
    .residualMaker = "{segment}: dados do fabricante da câmera (ajustes, datas, números de série)",
    .residualThumbnail = "Uma miniatura: uma cópia pequena da imagem",
    .residualAppendedImage = "Uma segunda imagem depois da foto",
    .residualAppendedExif = "Uma segunda imagem depois da foto, com seus próprios dados EXIF",
    .residualAppendedGps = "Uma segunda imagem depois da foto, com sua própria posição GPS",
    .residualDataAfterEnd = "Dados desconhecidos após o fim da imagem",
    .residualBetweenScans = "Um comentário ou bloco de dados dentro dos dados da imagem",
    .residualTime = "Quando a imagem foi alterada pela última vez",
    .residualRenderingXmp = "Como mostrar a imagem HDR ou de profundidade; mantido para que a foto fique igual",
    .residualUnknownBox = "{box}: um bloco de dados de uso desconhecido, mantido como está",
    .readingDetail = "Lendo…",
    .bytesRemoved = "{size} removidos",
    .savedAs = "Salva como {name}",
    .unitByte = "B",
    .unitKilo = "KB",
    .unitMega = "MB",
    .decimalSeparator = ",",
    .moreItems = {.other = "mais {n}"},
    .groupImage = "Imagem",
    .groupCapture = "Captura",
    .groupLocation = "Local",
    .groupInterop = "Interoperabilidade",
    .groupThumbnail = "Miniatura",
    .groupComments = "Comentários",
    .groupPngText = "Texto PNG",
    .labelPosition = "Posição",
    .labelAltitude = "Altitude",
    .hemisphereNorth = "N",
    .hemisphereSouth = "S",
    .hemisphereEast = "L",
    .hemisphereWest = "O",
    .coordinate = "{deg}° {hemi}",
    .binaryValue = "{size} de dados binários",
    .compressedValue = "Texto compactado, {size}",
};

}  // namespace

// Passes out kTable by reference; it is constant and lives as long as the program, so the
// reference can be stored. The entries are templates: "{size} removidos" or "Salva como {name}"
// need their placeholders replaced before display, and the names in braces must stay untranslated,
// as they are the same in the other language tables.
const AppStringTable& AppStringsPt::table() const {
  return kTable;
}

// Yields one catalogue for the whole program, made on the first call and reused after that. The
// language ensures a single construction even when threads race to be first. As the reference is
// const, a caller cannot alter the shared object for others. Adding a language along these lines
// takes the same three parts: a table, an accessor and this function.
const AppStringsPt& AppStringsPt::instance() {
  static const AppStringsPt catalogue;
  return catalogue;
}

}  // namespace clarvo
