/// Japanese texts of the main screen.

#include "app_string_table.hpp"

namespace clarvo {
namespace {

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
    .unsupportedNote = "JPEG または PNG ではありません — スキップしました",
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
};

}  // namespace

const AppStringTable& AppStringsJa::table() const {
  return kTable;
}

const AppStringsJa& AppStringsJa::instance() {
  static const AppStringsJa catalogue;
  return catalogue;
}

}  // namespace clarvo
