/// French texts of the main screen.

#include "app_string_table.hpp"

namespace clarvo {
namespace {

// Designated initialisers must follow the order in which AppStringTable declares its members, so a
// text moved elsewhere in this list is no longer valid C++. A member left out takes its default,
// as the `one` form of moreItems does. Some texts depend on each other: leavesHint and
// leavesHintOn quote optionThorough word for word, so the three must change together. Status words
// such as "nettoyée" and "ignorée" are feminine to agree with "photo". Adjacent literals are
// joined with nothing between them, so the space that ends the first half of infoText has to stay,
// or "IPTC," and "commentaires" would run together.
constexpr AppStringTable kTable{
    .pluralRule = PluralRule::oneOther,
    .filesHeader = "Photos",
    .addFiles = "Ajouter des photos…",
    .clearList = "Vider la liste",
    .emptyFiles = "Ajoutez des photos pour vérifier et nettoyer leurs métadonnées",
    .modeCopy = "Enregistrer des copies propres",
    .modeCopySub = "Un nouveau fichier à côté de chaque original — les originaux restent intacts",
    .modeInPlace = "Remplacer les originaux",
    .modeInPlaceSub = "Réécrire les fichiers photo sur place ; en cas de doute, faites des sauvegardes",
    .infoText =
        "Le nettoyage est sans perte : les pixels sont copiés octet par octet — seuls EXIF, XMP, IPTC, "
        "commentaires et blocs de texte sont supprimés. La qualité de l’image ne change jamais.",
    .idleTitle = "Supprimez les métadonnées de vos photos en toute sécurité",
    .idleSubtitle =
        "Données EXIF de l’appareil, localisation, horodatages et blocs de texte — supprimées sans "
        "recompresser l’image.",
    .selectHint = "Sélectionnez une photo pour voir ce qu’elle contient",
    .statusReplaced = "nettoyée",
    .statusCopy = "copie propre",
    .statusFailed = "échec",
    .unsupportedNote = "Ni JPEG, ni PNG, ni WebP, ni HEIC, ni AVIF — ignorée",
    .missingNote = "Fichier introuvable — déplacé ou supprimé",
    .badgeComment = "Commentaire",
    .badgeText = "Texte",
    .badgeClean = "sans métadonnées",
    .remove = "Retirer",
    .gpsWarning = "Cette photo contient des coordonnées GPS — mieux vaut les supprimer avant de la partager.",
    .labelCamera = "Appareil photo",
    .labelDate = "Prise de vue",
    .labelDimensions = "Dimensions",
    .applyButtonOne = "Supprimer les métadonnées",
    .applyButtonOther = "Supprimer les métadonnées ({n})",
    .doneNote = {.one = "Métadonnées supprimées de 1 photo", .other = "Métadonnées supprimées de {n} photos"},
    .failedNote = {.one = "1 photo n’a pas pu être traitée",
                   .other = "{n} photos n’ont pas pu être traitées"},
    .photosLine = {.one = "1 photo", .other = "{n} photos"},
    .optionThorough = "Supprimer aussi les données constructeur, vignettes et images annexes",
    .optionKeepOrientation = "Conserver la rotation de la photo",
    .showInFolder = "Afficher dans le dossier",
    .removeFromList = "Retirer de la liste",
    .statusSkipped = "ignorée",
    .badgeResidual = "résidus",
    .givesAwayTitle = "Ce que la photo révèle",
    .leavesTitle = "Ce que le nettoyage laisse",
    .leavesNothing = "Rien — le nettoyage retire tout",
    .leavesHint =
        "« Supprimer aussi les données constructeur, vignettes et images annexes » retire aussi ceci.",
    .leavesHintOn =
        "« Supprimer aussi les données constructeur, vignettes et images annexes » est activé : ceci part "
        "aussi.",
    .residualMaker = "{segment} : données du constructeur (réglages, dates, numéros de série)",
    .residualThumbnail = "Une vignette : petite copie de l’image",
    .residualAppendedImage = "Une seconde image après la photo",
    .residualAppendedExif = "Une seconde image après la photo, avec ses propres données EXIF",
    .residualAppendedGps = "Une seconde image après la photo, avec sa propre position GPS",
    .residualDataAfterEnd = "Des données inconnues après la fin de l’image",
    .residualBetweenScans = "Un commentaire ou bloc de données dans les données de l’image",
    .residualTime = "La date de dernière modification de l’image",
    .residualRenderingXmp =
        "L’affichage de l’image HDR ou de profondeur, conservé pour que la photo reste identique",
    .residualUnknownBox = "{box} : un bloc de données d’usage inconnu, conservé tel quel",
    .readingDetail = "Lecture…",
    .bytesRemoved = "{size} supprimés",
    .savedAs = "Enregistrée sous {name}",
    .unitByte = "o",
    .unitKilo = "Ko",
    .unitMega = "Mo",
    .decimalSeparator = ",",
    .moreItems = {.other = "{n} de plus"},
    .groupImage = "Image",
    .groupCapture = "Prise de vue",
    .groupLocation = "Lieu",
    .groupInterop = "Interopérabilité",
    .groupThumbnail = "Vignette",
    .groupComments = "Commentaires",
    .groupPngText = "Texte PNG",
    .labelPosition = "Position",
    .labelAltitude = "Altitude",
    .hemisphereNorth = "N",
    .hemisphereSouth = "S",
    .hemisphereEast = "E",
    .hemisphereWest = "O",
    .coordinate = "{deg}° {hemi}",
    .binaryValue = "{size} de données binaires",
    .compressedValue = "Texte compressé, {size}",
    .statusNothing = "rien retiré",
    .failNotAFile = "C’est maintenant un dossier ou un périphérique, pas un fichier photo",
    .failPermission = "Permission refusée",
    .failNoSpace = "Espace disque insuffisant",
    .failNameTooLong = "Le nouveau nom est trop long pour ce dossier",
    .failNoMemory = "Mémoire insuffisante",
    .failChanged = "Modifié par un autre programme pendant le nettoyage — réessayez",
    .failInUse = "Un autre programme est en train de l’écrire — réessayez plus tard",
    .failRead = "Lecture impossible",
    .failWrite = "Écriture impossible — l’original est intact",
    .failVerify = "Le fichier nettoyé n’a pas passé la vérification — l’original est intact",
    .failReadOnlyDisk = "Le disque est en lecture seule",
    .failMountPoint = "Monté à part — impossible de le remplacer sur place",
    .details =
        {
            .allDetails = "Tous les détails",
            .labelLens = "Objectif",
            .labelCameraSerial = "N° de série de l’appareil",
            .labelLensSerial = "N° de série de l’objectif",
            .labelImageId = "ID unique de l’image",
            .labelOwner = "Propriétaire de l’appareil",
            .labelAuthor = "Auteur",
            .labelCopyright = "Copyright",
            .labelSoftware = "Logiciel",
            .labelComputer = "Ordinateur ou téléphone",
            .labelHistory = "Retouchée avec",
            .labelDigitised = "Numérisation",
            .labelModified = "Modification",
            .labelPlace = "Lieu",
            .labelThumbnail = "Vignette",
            .thumbnailValue = "Vignette, {size}",
            .makerNoteValue = "Données privées du constructeur, {size}",
            .orientation = {"Normale", "Miroir horizontal", "Rotation de 180°", "Miroir vertical",
                            "Miroir, puis rotation de 90° antihoraire", "Rotation de 90° horaire",
                            "Miroir, puis rotation de 90° horaire", "Rotation de 90° antihoraire"},
            .flashFired = "Déclenché",
            .flashNotFired = "Non déclenché",
            .flashAlwaysOn = "forcé",
            .flashOff = "désactivé",
            .flashAutoMode = "auto",
            .flashRedEye = "anti-yeux rouges",
            .flashNone = "Sans flash",
            .exposureProgram = {"Non défini", "Manuel", "Programme", "Priorité ouverture", "Priorité vitesse",
                                "Créatif (profondeur de champ)", "Action (vitesse rapide)", "Portrait",
                                "Paysage"},
            .meteringMode = {"Inconnue", "Moyenne", "Pondérée centrale", "Spot", "Multi-spot", "Matricielle",
                             "Partielle"},
            .meteringOther = "Autre",
            .wordAuto = "Automatique",
            .wordManual = "Manuel",
            .autoBracket = "Bracketing auto",
            .uncalibrated = "Non calibré",
            .unitInches = "Pouces",
            .unitCentimetres = "Centimètres",
            .aboveSeaLevel = "Au-dessus du niveau de la mer",
            .belowSeaLevel = "Sous le niveau de la mer",
        },
    .replacing =
        {
            .failNewerKept = "Modifié par un autre programme pendant le nettoyage — votre version plus "
                             "récente est conservée",
        },
    .window =
        {
            .lightSource = {"Lumière du jour", "Fluorescent", "Tungstène (incandescent)", "Flash",
                            "Beau temps", "Nuageux", "Ombre", "Fluorescent lumière du jour",
                            "Fluorescent blanc jour", "Fluorescent blanc froid", "Fluorescent blanc",
                            "Fluorescent blanc chaud", "Tungstène de studio ISO"},
            .standardLight = "Lumière normalisée {x}",
            .sceneCaptureType = {"Standard", "Paysage", "Portrait", "Scène de nuit"},
            .normal = "Normal",
            .soft = "Doux",
            .hard = "Dur",
            .low = "Faible",
            .high = "Forte",
            .gainControl = {"Aucun", "Gain faible en hausse", "Gain fort en hausse", "Gain faible en baisse",
                            "Gain fort en baisse"},
            .customRendered = {"Traitement normal", "Traitement personnalisé"},
            .yCbCrPositioning = {"Centré", "Co-situé"},
            .fileSource = {"Scanner de film", "Scanner de tirages", "Appareil photo numérique"},
            .directlyPhotographed = "Photographié directement",
            .notifyCopies = "Copies nettoyées enregistrées",
            .notifyReplaced = "Originaux remplacés",
            .notifyBody = "Nettoyées : {cleaned} · ignorées : {skipped} · en échec : {failed}",
            .notifyShow = "Voir les résultats",
            .addToFiles = "Ajouter « Supprimer les métadonnées » à Fichiers",
            .addedToFiles = "« Supprimer les métadonnées » est dans le menu Scripts de Fichiers",
            .addToThunar = "Ajouter « Supprimer les métadonnées » à Thunar",
            .addedToThunar = "« Supprimer les métadonnées » est dans le menu contextuel de Thunar",
        },
    .movies =
        {
            .groupVideo = "Vidéo",
            .labelDuration = "Durée",
            .locationTrack = "Positions au fil du temps",
            .motionVideo = "Vidéo de la photo animée, {seconds} s",
            .motionVideoHolds = "Vidéo de la photo animée, {seconds} s, contient {what}",
            .nounPosition = "une position",
            .nounCamera = "un appareil",
            .nounDate = "une date",
            .listJoin = ", ",
            .residualHeaderTimes = "Dates de création et de modification dans les en-têtes de la vidéo",
            .residualLocationTrack = "Une piste de positions au fil du temps",
            .badgeVideoTags = "Balises vidéo",
        },
    .phones =
        {
            .declineVideo = "Une vidéo, pas une photo — ignorée",
            .declineHeifLayout = "Une structure HEIF que cette version ne lit pas — ignorée",
            .declineDamaged = "{format} endommagé : {why} — ignorée",
            .damagedBoxes =
                "ses boîtes dépassent la fin du fichier, ou sa boîte meta manque ou est en double",
            .damagedTables = "ses tables d’éléments sont illisibles",
            .damagedItems = "ses éléments pointent hors du fichier ou se contredisent",
            .damagedShared =
                "ses métadonnées sont hors des données média ou partagent des octets avec l’image",
            .labelSigner = "Signataire",
            .mobileCountry = "indicatif de pays mobile {code}",
            .roleGainMap = "carte de gain",
            .roleDepthMap = "carte de profondeur",
            .rolePreview = "aperçu",
            .roleStereo = "vue stéréo",
            .rolePanorama = "image de panorama",
            .roleMultiAngle = "vue multi-angle",
            .credentialsNote = "signé sur la photo : aucun nettoyage ne garde la signature valide",
        },
    .thorough =
        {
            .droppedAfterImage =
                "Vidéo de la photo animée ou carte de gain HDR supprimée : impossible à nettoyer sans risque"
                "nettoyée sans risque et a été supprimée",
        },
};

}  // namespace

// The lists in the table have no keys, so position alone ties a text to its EXIF value, and the
// first value differs. orientation, yCbCrPositioning and fileSource begin at 1: Orientation 6 is
// index 5, "Rotation de 90° horaire". exposureProgram, meteringMode and sceneCaptureType begin at
// 0: program 3 is index 3, "Priorité ouverture". lightSource closes the gaps between EXIF codes: 1
// to 4 sit at indexes 0 to 3, 9 to 16 at 4 to 11, and 24 at 12. Inserting or sorting entries would
// shift the later texts onto the wrong values.
const AppStringTable& AppStringsFr::table() const {
  // The texts go out with their placeholders unfilled, so the names in braces must stay
  // untranslated. With {n} as 3, applyButtonOther reads "Supprimer les métadonnées (3)", while the
  // `one` forms of doneNote, failedNote and photosLine spell out the 1 and hold no placeholder.
  // Texts meant for the middle of a sentence start in lower case and have no full stop:
  // damagedTables placed in declineDamaged for HEIC gives "HEIC endommagé : ses tables d’éléments
  // sont illisibles — ignorée". The nouns of the movies group bring their own article, so "une
  // position" and "une date" can be joined with listJoin unchanged.
  return kTable;
}

// Gives access to one shared French catalogue without a global object that needs construction at
// start-up. The object is made inside the function when the first call arrives, so code that runs
// during the initialisation of other globals can already use it, whatever order the linker places
// the files in. The table behind it is constexpr and needs no set-up at run time either, so
// calling table() on the result works from that first call on. No call has to come before this
// one, and repeated calls build nothing new.
const AppStringsFr& AppStringsFr::instance() {
  // A function-local static is initialised once, and since C++11 the language makes threads that
  // arrive during that first call wait until it is finished, so no lock is needed here. A const
  // object without an initialiser compiles only while the class can be default-constructed as
  // const: a new plain data member, such as an int, would need a default value, or the class a
  // constructor written by hand. Dropping `static` would create a new object on each call and
  // leave the returned reference dangling.
  static const AppStringsFr catalogue;
  // The reference stays valid after the function returns because the object has static storage
  // duration. Callers do not own it and must not delete it. The object is const, so it can be
  // shared between threads for reading, and its address is the same on each call.
  return catalogue;
}

}  // namespace clarvo
