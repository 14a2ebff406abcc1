/// Portuguese texts of the main screen.

#include "app_string_table.hpp"

namespace clarvo {
namespace {

// Entries stand in the declaration order of AppStringTable, as designated initialisers demand, and
// members left out keep their declared default. The hemisphere letters follow Portuguese: east is
// "L" and west is "O", so "O" must not be read as east. leavesHint and leavesHintOn contain the
// optionThorough label word for word between “ and ”; these curly quotes are ordinary characters
// and need no escape, whereas a straight quote would end the literal. "limpa", "ignorada" and
// "Salva" are feminine to match "foto", so a new status word for a photo has to agree as well.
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
    .residualRenderingXmp =
        "Como mostrar a imagem HDR ou de profundidade; mantido para que a foto fique igual",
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
    .statusNothing = "nada removido",
    .failNotAFile = "Agora é uma pasta ou um dispositivo, não um arquivo de foto",
    .failPermission = "Permissão negada",
    .failNoSpace = "Espaço em disco insuficiente",
    .failNameTooLong = "O novo nome é longo demais para esta pasta",
    .failNoMemory = "Memória insuficiente",
    .failChanged = "Alterado por outro programa durante a limpeza — tente de novo",
    .failInUse = "Outro programa está gravando nele — tente mais tarde",
    .failRead = "Não foi possível ler",
    .failWrite = "Não foi possível gravar — o original não mudou",
    .failVerify = "O arquivo limpo não passou na verificação — o original não mudou",
    .failReadOnlyDisk = "O disco é somente leitura",
    .failMountPoint = "Montado à parte — não pode ser substituído no lugar",
    .details =
        {
            .allDetails = "Todos os detalhes",
            .labelLens = "Lente",
            .labelCameraSerial = "Nº de série da câmera",
            .labelLensSerial = "Nº de série da lente",
            .labelImageId = "ID único da imagem",
            .labelOwner = "Proprietário da câmera",
            .labelAuthor = "Autor",
            .labelCopyright = "Direitos autorais",
            .labelSoftware = "Software",
            .labelComputer = "Computador ou celular",
            .labelHistory = "Editada com",
            .labelDigitised = "Digitalizada",
            .labelModified = "Modificada",
            .labelPlace = "Lugar",
            .labelThumbnail = "Miniatura",
            .thumbnailValue = "Imagem em miniatura, {size}",
            .makerNoteValue = "Dados privados do fabricante da câmera, {size}",
            .orientation = {"Normal", "Espelhada na horizontal", "Girar 180°", "Espelhada na vertical",
                            "Espelhar e girar 90° à esquerda", "Girar 90° à direita",
                            "Espelhar e girar 90° à direita", "Girar 90° à esquerda"},
            .flashFired = "Disparado",
            .flashNotFired = "Não disparado",
            .flashAlwaysOn = "forçado",
            .flashOff = "desligado",
            .flashAutoMode = "automático",
            .flashRedEye = "redução de olhos vermelhos",
            .flashNone = "Sem flash",
            .exposureProgram = {"Não definido", "Manual", "Programa", "Prioridade de abertura",
                                "Prioridade do obturador", "Criativo (profundidade de campo)",
                                "Ação (obturador rápido)", "Retrato", "Paisagem"},
            .meteringMode = {"Desconhecida", "Média", "Ponderada ao centro", "Pontual", "Multipontual",
                             "Matricial", "Parcial"},
            .meteringOther = "Outra",
            .wordAuto = "Automático",
            .wordManual = "Manual",
            .autoBracket = "Bracketing automático",
            .uncalibrated = "Não calibrado",
            .unitInches = "Polegadas",
            .unitCentimetres = "Centímetros",
            .aboveSeaLevel = "Acima do nível do mar",
            .belowSeaLevel = "Abaixo do nível do mar",
        },
    .phones =
        {
            .declineVideo = "Um vídeo, não uma foto — ignorada",
            .declineHeifLayout = "Uma estrutura HEIF que esta versão não lê — ignorada",
            .declineDamaged = "{format} danificado: {why} — ignorada",
            .damagedBoxes =
                "as suas caixas passam do fim do ficheiro, ou a caixa meta falta ou está repetida",
            .damagedTables = "as suas tabelas de itens não podem ser lidas",
            .damagedItems = "os seus itens apontam para fora do ficheiro ou contradizem-se",
            .damagedShared =
                "os seus metadados estão fora dos dados multimédia ou partilham bytes com a imagem",
        },
};

}  // namespace

// Since the table is constexpr, each text in it must be a constant expression: a value worked out
// at run time, such as one taken from the system locale, cannot be placed there. Anything variable
// therefore goes in as a placeholder and is filled in after this method has returned the table.
// The method is const and changes nothing, so it can be called through the const reference that
// instance() returns.
const AppStringTable& AppStringsPt::table() const {
  // Returning a reference avoids copying a structure with well over a hundred members. The number
  // forms arrive separately: for one photo doneNote.one is complete as it stands, and for 4 photos
  // doneNote.other becomes "Metadados removidos de 4 fotos" once {n} is filled. moreItems sets
  // only `other`, so its `one` form holds just the default and carries no Portuguese text.
  return kTable;
}

// One object serves the whole program, and it comes into being when it is first asked for. A
// caller can go straight on to table() on the result, with no set-up call in between. The same
// pattern is used in the French, Italian and Dutch files, each with its own class and its own
// object, so using one language does not construct the others.
const AppStringsPt& AppStringsPt::instance() {
  // `static` gives the object a lifetime from the first call to the end of the program, and the
  // language guarantees a single construction even when threads race to be first. If the class has
  // a non-trivial destructor, it runs at normal exit, so destructors of globals that finished
  // construction earlier should not rely on this object.
  static const AppStringsPt catalogue;
  // The const reference lets callers read the catalogue but not replace or alter it. Its address
  // does not change between calls, so comparing addresses is enough to tell whether two references
  // mean this catalogue.
  return catalogue;
}

}  // namespace clarvo
