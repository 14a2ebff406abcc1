/// Portuguese texts of the main screen.

#include "app_string_table.hpp"

namespace clarvo {
namespace {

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
    .unsupportedNote = "Não é JPEG nem PNG — ignorada",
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
};

}  // namespace

const AppStringTable& AppStringsPt::table() const {
  return kTable;
}

const AppStringsPt& AppStringsPt::instance() {
  static const AppStringsPt catalogue;
  return catalogue;
}

}  // namespace clarvo
