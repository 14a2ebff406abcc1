/// Indonesian texts of the main screen.

#include "app_string_table.hpp"

namespace clarvo {
namespace {

// Keeps the Indonesian wording in one compile-time table and hands it out by reference: instance()
// yields the shared catalogue, and table() on it yields kTable. Indonesian nouns do not change
// after a number, so the rule is invariant and counted texts fill just .other: "{n} foto" gives "1
// foto" and "5 foto". Placeholders in braces are stored as they stand, since nothing here replaces
// them, so a translation must keep their spelling. leavesHint and leavesHintOn quote the
// optionThorough label word for word, so those three texts have to change together. Hemispheres
// use the Indonesian abbreviations LU, LS, BT and BB, placed after the degrees, as in "6° LS".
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
    .unsupportedNote = "Bukan JPEG, PNG, WebP, HEIC, atau AVIF — dilewati",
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
    .optionThorough = "Hapus juga data pabrikan, gambar mini, dan gambar tambahan",
    .optionKeepOrientation = "Pertahankan rotasi foto",
    .showInFolder = "Tampilkan di folder",
    .removeFromList = "Hapus dari daftar",
    .statusSkipped = "dilewati",
    .badgeResidual = "sisa",
    .givesAwayTitle = "Yang diungkap foto ini",
    .leavesTitle = "Yang tersisa setelah dibersihkan",
    .leavesNothing = "Tidak ada — pembersihan menghapus semuanya",
    .leavesHint = "“Hapus juga data pabrikan, gambar mini, dan gambar tambahan” menghapus ini juga.",
    .leavesHintOn = "“Hapus juga data pabrikan, gambar mini, dan gambar tambahan” aktif: ini juga dihapus.",
    .residualMaker = "{segment}: data pabrikan kamera (pengaturan, tanggal, nomor seri)",
    .residualThumbnail = "Gambar mini: salinan kecil dari gambar",
    .residualAppendedImage = "Gambar kedua setelah foto",
    .residualAppendedExif = "Gambar kedua setelah foto, dengan data EXIF sendiri",
    .residualAppendedGps = "Gambar kedua setelah foto, dengan posisi GPS sendiri",
    .residualDataAfterEnd = "Data tak dikenal setelah akhir gambar",
    .residualBetweenScans = "Komentar atau blok data di dalam data gambar",
    .residualTime = "Kapan gambar terakhir diubah",
    .residualRenderingXmp = "Cara menampilkan gambar HDR atau kedalaman; dipertahankan agar foto tampak sama",
    .residualUnknownBox = "{box}: blok data yang kegunaannya tidak diketahui, disimpan apa adanya",
    .readingDetail = "Membaca…",
    .bytesRemoved = "{size} dihapus",
    .savedAs = "Disimpan sebagai {name}",
    .unitByte = "B",
    .unitKilo = "KB",
    .unitMega = "MB",
    .decimalSeparator = ",",
    .moreItems = {.other = "{n} lagi"},
    .groupImage = "Gambar",
    .groupCapture = "Pemotretan",
    .groupLocation = "Lokasi",
    .groupInterop = "Interoperabilitas",
    .groupThumbnail = "Gambar mini",
    .groupComments = "Komentar",
    .groupPngText = "Teks PNG",
    .labelPosition = "Posisi",
    .labelAltitude = "Ketinggian",
    .hemisphereNorth = "LU",
    .hemisphereSouth = "LS",
    .hemisphereEast = "BT",
    .hemisphereWest = "BB",
    .coordinate = "{deg}° {hemi}",
    .binaryValue = "{size} data biner",
    .compressedValue = "Teks terkompresi, {size}",
};

}  // namespace

// Returns a reference to the file's constant, so the call copies no text. kTable has static
// storage and is initialised at compile time, which keeps the reference valid for the whole run
// and lets even the start-up code of another source file read it. The result does not depend on
// the state of the object it is called on.
const AppStringTable& AppStringsId::table() const {
  return kTable;
}

// The catalogue is built on the first call and the same object comes back on later ones, so
// callers may keep the reference. The language makes the initialisation of a local static
// thread-safe, so two threads that arrive first together still get one object. It is const and
// handed out as const, so users can read the texts but not swap them.
const AppStringsId& AppStringsId::instance() {
  static const AppStringsId catalogue;
  return catalogue;
}

}  // namespace clarvo
