/// Japanese texts of the main screen.

#include "app_string_table.hpp"

namespace clarvo {
namespace {

// Stores the Japanese wording as a constant table that callers reach through instance() and then
// table(). Japanese has no plural forms, so the rule is invariant and .other serves any count,
// with the counter word 枚 for photos and 件 for further items: "3 枚の写真". The coordinate pattern
// puts the hemisphere first, giving "北緯 35°" rather than "35° N". In infoText the literal is split
// in the middle of a word; the compiler joins the two pieces directly, so a space added at the
// break would show up on screen.
constexpr AppStringTable kTable{
    .pluralRule = PluralRule::invariant,
    .filesHeader = "写真",
    .addFiles = "写真を追加…",
    .clearList = "リストをクリア",
    .emptyFiles = "写真を追加してメタデータを確認・削除しましょう",
    .modeCopy = "クリーンなコピーを保存",
    .modeCopySub = "各オリジナルの隣に新しいファイルを作成 — オリジナルはそのまま残ります",
    .modeInPlace = "オリジナルを置き換え",
    .modeInPlaceSub = "写真ファイルをその場で上書きします。不安な場合はバックアップを取ってください",
    .infoText =
        "削除はロスレスです。ピクセルはバイト単位でそのままコピーされ、EXIF、XMP、IPTC、コメント、テキストチ"
        "ャンクのみが削除されます。画質は一切変わりません。",
    .idleTitle = "写真のメタデータを安全に削除",
    .idleSubtitle =
        "EXIF のカメラ情報、位置情報、タイムスタンプ、テキストチャンクを画像を再圧縮せずに削除します。",
    .selectHint = "写真を選ぶと内容を確認できます",
    .statusReplaced = "クリーニング済み",
    .statusCopy = "クリーンなコピー",
    .statusFailed = "失敗",
    .unsupportedNote = "JPEG、PNG、WebP、HEIC、AVIF のいずれでもありません — スキップしました",
    .missingNote = "ファイルが見つかりません — 移動または削除されました",
    .badgeComment = "コメント",
    .badgeText = "テキスト",
    .badgeClean = "メタデータなし",
    .remove = "削除",
    .gpsWarning = "この写真には GPS 座標が含まれています — 共有する前に削除しましょう。",
    .labelCamera = "カメラ",
    .labelDate = "撮影日時",
    .labelDimensions = "サイズ",
    .applyButtonOne = "メタデータを削除",
    .applyButtonOther = "メタデータを削除 ({n})",
    .doneNote = {.other = "{n} 枚の写真からメタデータを削除しました"},
    .failedNote = {.other = "{n} 枚の写真を処理できませんでした"},
    .photosLine = {.other = "{n} 枚の写真"},
    .optionThorough = "メーカーデータ・サムネイル・追加画像も削除",
    .optionKeepOrientation = "写真の回転を保持",
    .showInFolder = "フォルダーに表示",
    .removeFromList = "リストから削除",
    .statusSkipped = "スキップ",
    .badgeResidual = "残留データ",
    .givesAwayTitle = "この写真からわかること",
    .leavesTitle = "クリーニング後に残るもの",
    .leavesNothing = "なし（クリーニングですべて削除されます）",
    .leavesHint = "「メーカーデータ・サムネイル・追加画像も削除」をオンにすると、これらも削除されます。",
    .leavesHintOn = "「メーカーデータ・サムネイル・追加画像も削除」がオンのため、これらも削除されます。",
    .residualMaker = "{segment}：カメラメーカーのデータ（設定、日時、シリアル番号）",
    .residualThumbnail = "サムネイル：画像の小さなコピー",
    .residualAppendedImage = "写真の後ろにある2枚目の画像",
    .residualAppendedExif = "写真の後ろにある2枚目の画像（独自のEXIFデータ付き）",
    .residualAppendedGps = "写真の後ろにある2枚目の画像（独自のGPS位置付き）",
    .residualDataAfterEnd = "画像の終わりの後にある不明なデータ",
    .residualBetweenScans = "画像データ内のコメントまたはデータブロック",
    .residualTime = "画像が最後に変更された日時",
    .residualRenderingXmp = "HDR画像・深度画像の表示方法（写真の見た目を保つため残します）",
    .residualUnknownBox = "{box}：用途不明のデータブロック（そのまま残します）",
    .readingDetail = "読み込み中…",
    .bytesRemoved = "{size} 削除",
    .savedAs = "{name} として保存",
    .unitByte = "B",
    .unitKilo = "KB",
    .unitMega = "MB",
    .decimalSeparator = ".",
    .moreItems = {.other = "ほか {n} 件"},
    .groupImage = "画像",
    .groupCapture = "撮影",
    .groupLocation = "位置",
    .groupInterop = "相互運用性",
    .groupThumbnail = "サムネイル",
    .groupComments = "コメント",
    .groupPngText = "PNG テキスト",
    .labelPosition = "座標",
    .labelAltitude = "高度",
    .hemisphereNorth = "北緯",
    .hemisphereSouth = "南緯",
    .hemisphereEast = "東経",
    .hemisphereWest = "西経",
    .coordinate = "{hemi} {deg}°",
    .binaryValue = "バイナリデータ {size}",
    .compressedValue = "圧縮テキスト、{size}",
};

}  // namespace

// Exposes the constant by reference, with no copy and no work per call. The two hint texts reached
// this way quote the optionThorough label inside 「」, so a new wording for that option must be
// repeated in leavesHint and leavesHintOn, or the hints would name an option the user cannot find.
const AppStringTable& AppStringsJa::table() const {
  return kTable;
}

// Creates the catalogue on the first call and returns that same object afterwards. The
// initialisation of a function-local static is thread-safe, and the reference stays good until the
// program's static objects are destroyed at exit.
const AppStringsJa& AppStringsJa::instance() {
  static const AppStringsJa catalogue;
  return catalogue;
}

}  // namespace clarvo
