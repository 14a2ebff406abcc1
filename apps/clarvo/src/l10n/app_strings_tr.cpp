/// Turkish texts of the main screen.

#include "app_string_table.hpp"

namespace clarvo {
namespace {

// Supplies one language's wording from a compile-time table, reached through instance() and then
// table(). A Turkish noun stays singular after a number, so the count texts set only other:
// photosLine gives "1 fotoğraf" and "5 fotoğraf" from the same pattern. The placeholders stand as
// separate words with no case ending attached, since an ending would have to change with the sound
// of the inserted number or name. Names in braces must be kept exactly, while their position may
// move, as in "{name} olarak kaydedildi". The label in optionThorough is quoted in leavesHint and
// leavesHintOn and has to match there.
constexpr AppStringTable kTable{
    .pluralRule = PluralRule::invariant,
    .filesHeader = "Fotoğraflar",
    .addFiles = "Fotoğraf ekle…",
    .clearList = "Listeyi temizle",
    .emptyFiles = "Meta verilerini kontrol edip temizlemek için fotoğraf ekleyin",
    .modeCopy = "Temiz kopyaları kaydet",
    .modeCopySub = "Her orijinalin yanına yeni bir dosya — orijinaller olduğu gibi kalır",
    .modeInPlace = "Orijinalleri değiştir",
    .modeInPlaceSub = "Fotoğraf dosyalarının üzerine yerinde yazılır; emin değilseniz yedek alın",
    .infoText =
        "Temizleme kayıpsızdır: pikseller bayt bayt kopyalanır — yalnızca EXIF, XMP, IPTC, yorumlar ve metin "
        "blokları kaldırılır. Görüntü kalitesi asla değişmez.",
    .idleTitle = "Fotoğraf meta verilerini güvenle kaldırın",
    .idleSubtitle =
        "EXIF kamera verileri, konum, zaman damgaları ve metin blokları — görüntü yeniden sıkıştırılmadan "
        "kaldırılır.",
    .selectHint = "Neler içerdiğini görmek için bir fotoğraf seçin",
    .statusReplaced = "temizlendi",
    .statusCopy = "temiz kopya",
    .statusFailed = "başarısız",
    .unsupportedNote = "JPEG, PNG, WebP, HEIC veya AVIF değil — atlandı",
    .missingNote = "Dosya bulunamadı — taşınmış veya silinmiş",
    .badgeComment = "Yorum",
    .badgeText = "Metin",
    .badgeClean = "meta veri yok",
    .remove = "Kaldır",
    .gpsWarning = "Bu fotoğraf GPS koordinatları içeriyor — paylaşmadan önce kaldırmanız iyi olur.",
    .labelCamera = "Kamera",
    .labelDate = "Çekim tarihi",
    .labelDimensions = "Boyutlar",
    .applyButtonOne = "Meta verileri kaldır",
    .applyButtonOther = "Meta verileri kaldır ({n})",
    .doneNote = {.other = "{n} fotoğraftan meta veriler kaldırıldı"},
    .failedNote = {.other = "{n} fotoğraf işlenemedi"},
    .photosLine = {.other = "{n} fotoğraf"},
    .optionThorough = "Üretici verilerini, küçük resimleri ve ek görüntüleri de kaldır",
    .optionKeepOrientation = "Fotoğrafın dönüşünü koru",
    .showInFolder = "Klasörde göster",
    .removeFromList = "Listeden kaldır",
    .statusSkipped = "atlandı",
    .badgeResidual = "kalıntılar",
    .givesAwayTitle = "Fotoğrafın ele verdikleri",
    .leavesTitle = "Temizlikten sonra kalanlar",
    .leavesNothing = "Hiçbir şey — temizlik hepsini kaldırır",
    .leavesHint = "“Üretici verilerini, küçük resimleri ve ek görüntüleri de kaldır” bunları da kaldırır.",
    .leavesHintOn =
        "“Üretici verilerini, küçük resimleri ve ek görüntüleri de kaldır” açık: bunlar da kaldırılır.",
    .residualMaker = "{segment}: kamera üreticisinin verileri (ayarlar, tarihler, seri numaraları)",
    .residualThumbnail = "Küçük resim: görüntünün küçük bir kopyası",
    .residualAppendedImage = "Fotoğraftan sonra ikinci bir görüntü",
    .residualAppendedExif = "Fotoğraftan sonra, kendi EXIF verileri olan ikinci bir görüntü",
    .residualAppendedGps = "Fotoğraftan sonra, kendi GPS konumu olan ikinci bir görüntü",
    .residualDataAfterEnd = "Görüntünün sonundan sonra bilinmeyen veriler",
    .residualBetweenScans = "Görüntü verilerinin içinde bir yorum ya da veri bloğu",
    .residualTime = "Görüntünün son değiştirilme zamanı",
    .residualRenderingXmp = "HDR veya derinlik görüntüsünün nasıl gösterileceği; fotoğraf aynı görünsün diye korunur",
    .residualUnknownBox = "{box}: amacı bilinmeyen bir veri bloğu, olduğu gibi korunur",
    .readingDetail = "Okunuyor…",
    .bytesRemoved = "{size} kaldırıldı",
    .savedAs = "{name} olarak kaydedildi",
    .unitByte = "B",
    .unitKilo = "KB",
    .unitMega = "MB",
    .decimalSeparator = ",",
    .moreItems = {.other = "{n} tane daha"},
    .groupImage = "Görüntü",
    .groupCapture = "Çekim",
    .groupLocation = "Konum",
    .groupInterop = "Birlikte çalışabilirlik",
    .groupThumbnail = "Küçük resim",
    .groupComments = "Yorumlar",
    .groupPngText = "PNG metni",
    .labelPosition = "Konum bilgisi",
    .labelAltitude = "Yükseklik",
    .hemisphereNorth = "K",
    .hemisphereSouth = "G",
    .hemisphereEast = "D",
    .hemisphereWest = "B",
    .coordinate = "{deg}° {hemi}",
    .binaryValue = "{size} ikili veri",
    .compressedValue = "Sıkıştırılmış metin, {size}",
};

}  // namespace

// Passes out the file-local constant by reference, so calling it repeatedly costs no copying of
// the many texts. The result does not depend on the object's state or on earlier calls. The
// reference outlives the AppStringsTr it was obtained from, because the table belongs to the
// program and not to the object.
const AppStringTable& AppStringsTr::table() const {
  return kTable;
}

// Holds the single shared catalogue as a local static: the first call constructs it, later calls
// skip construction and return the same object. Concurrent first calls are serialised by the
// language, so no lock is needed here. Because the object is const and its table() only returns a
// constant, several threads can read through the reference at once.
const AppStringsTr& AppStringsTr::instance() {
  static const AppStringsTr catalogue;
  return catalogue;
}

}  // namespace clarvo
