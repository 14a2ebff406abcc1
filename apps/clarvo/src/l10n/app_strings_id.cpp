/// Indonesian texts of the main screen.

#include "app_string_table.hpp"

namespace clarvo {
namespace {

constexpr AppStringTable kTable{
    .pluralRule = PluralRule::invariant,
    .filesHeader = "Foto",
    .addFiles = "Tambah foto…",
    .clearList = "Kosongkan daftar",
    .emptyFiles = "Tambahkan foto untuk memeriksa dan membersihkan metadatanya",
    .modeCopy = "Simpan salinan bersih",
    .modeCopySub = "File baru di samping setiap file asli — file asli tetap utuh",
    .modeInPlace = "Ganti file asli",
    .modeInPlaceSub = "Timpa file foto langsung di tempatnya; jika ragu, buat cadangan",
    .infoText =
        "Pembersihan bersifat lossless: piksel disalin byte demi byte — hanya EXIF, XMP, IPTC, komentar, dan "
        "potongan teks yang dihapus. Kualitas gambar tidak pernah berubah.",
    .idleTitle = "Hapus metadata foto dengan aman",
    .idleSubtitle =
        "Data kamera EXIF, lokasi, stempel waktu, dan potongan teks — dihapus tanpa mengompres ulang gambar.",
    .selectHint = "Pilih foto untuk melihat isinya",
    .statusReplaced = "dibersihkan",
    .statusCopy = "salinan bersih",
    .statusFailed = "gagal",
    .unsupportedNote = "Bukan JPEG atau PNG — dilewati",
    .missingNote = "File tidak ditemukan — dipindahkan atau dihapus",
    .badgeComment = "Komentar",
    .badgeText = "Teks",
    .badgeClean = "tanpa metadata",
    .remove = "Hapus",
    .gpsWarning = "Foto ini berisi koordinat GPS — sebaiknya dihapus sebelum dibagikan.",
    .labelCamera = "Kamera",
    .labelDate = "Diambil",
    .labelDimensions = "Dimensi",
    .applyButtonOne = "Hapus metadata",
    .applyButtonOther = "Hapus metadata ({n})",
    .doneNote = {.other = "Metadata dihapus dari {n} foto"},
    .failedNote = {.other = "{n} foto gagal diproses"},
    .photosLine = {.other = "{n} foto"},
};

}  // namespace

const AppStringTable& AppStringsId::table() const {
  return kTable;
}

const AppStringsId& AppStringsId::instance() {
  static const AppStringsId catalogue;
  return catalogue;
}

}  // namespace clarvo
