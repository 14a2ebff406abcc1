/// Turkish texts of the main screen.

#include "app_string_table.hpp"

namespace clarvo {
namespace {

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
    .unsupportedNote = "JPEG veya PNG değil — atlandı",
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
};

}  // namespace

const AppStringTable& AppStringsTr::table() const {
  return kTable;
}

const AppStringsTr& AppStringsTr::instance() {
  static const AppStringsTr catalogue;
  return catalogue;
}

}  // namespace clarvo
