/// Korean texts of the main screen.

#include "app_string_table.hpp"

namespace clarvo {
namespace {

// Holds the Korean wording in a constant table, served by table() on the shared object from
// instance(). Nouns keep one form after a number, so the rule is invariant and counted texts fill
// .other alone, with the counters 장 for photos and 개 for items: "사진 3장". savedAs writes the
// particle as "(으)로" because the right form, 으로 or 로, depends on the last sound of the file name,
// which is unknown until {name} is filled in. Coordinates lead with the hemisphere word, as in "북위
// 37°".
constexpr AppStringTable kTable{
    .pluralRule = PluralRule::invariant,
    .filesHeader = "사진",
    .addFiles = "사진 추가…",
    .clearList = "목록 비우기",
    .emptyFiles = "사진을 추가해 메타데이터를 확인하고 제거하세요",
    .modeCopy = "깨끗한 사본 저장",
    .modeCopySub = "원본 옆에 새 파일이 저장됩니다 — 원본은 그대로 유지됩니다",
    .modeInPlace = "원본 교체",
    .modeInPlaceSub = "사진 파일을 그 자리에서 덮어씁니다. 확실하지 않다면 백업하세요",
    .infoText =
        "정리는 무손실입니다. 픽셀은 바이트 단위로 그대로 복사되며 EXIF, XMP, IPTC, 코멘트, 텍스트 청크만 "
        "제거됩니다. 화질은 절대 변하지 않습니다.",
    .idleTitle = "사진 메타데이터를 안전하게 제거하세요",
    .idleSubtitle =
        "EXIF 카메라 정보, 위치, 타임스탬프, 텍스트 청크를 이미지를 다시 압축하지 않고 제거합니다.",
    .selectHint = "사진을 선택하면 포함된 정보를 볼 수 있습니다",
    .statusReplaced = "정리됨",
    .statusCopy = "깨끗한 사본",
    .statusFailed = "실패",
    .unsupportedNote = "JPEG, PNG, WebP, HEIC 또는 AVIF가 아님 — 건너뜀",
    .missingNote = "파일을 찾을 수 없음 — 이동되었거나 삭제됨",
    .badgeComment = "코멘트",
    .badgeText = "텍스트",
    .badgeClean = "메타데이터 없음",
    .remove = "제거",
    .gpsWarning = "이 사진에는 GPS 좌표가 포함되어 있습니다 — 공유 전에 제거하는 것이 좋습니다.",
    .labelCamera = "카메라",
    .labelDate = "촬영일",
    .labelDimensions = "크기",
    .applyButtonOne = "메타데이터 제거",
    .applyButtonOther = "메타데이터 제거 ({n})",
    .doneNote = {.other = "사진 {n}장의 메타데이터를 제거했습니다"},
    .failedNote = {.other = "사진 {n}장을 처리하지 못했습니다"},
    .photosLine = {.other = "사진 {n}장"},
    .optionThorough = "제조사 데이터, 미리보기 이미지, 추가 이미지도 제거",
    .optionKeepOrientation = "사진 회전 유지",
    .showInFolder = "폴더에서 보기",
    .removeFromList = "목록에서 제거",
    .statusSkipped = "건너뜀",
    .badgeResidual = "잔여 데이터",
    .givesAwayTitle = "사진이 드러내는 정보",
    .leavesTitle = "정리 후 남는 것",
    .leavesNothing = "없음 — 정리하면 모두 제거됩니다",
    .leavesHint = "‘제조사 데이터, 미리보기 이미지, 추가 이미지도 제거’를 켜면 이것들도 제거됩니다.",
    .leavesHintOn = "‘제조사 데이터, 미리보기 이미지, 추가 이미지도 제거’가 켜져 있어 이것들도 제거됩니다.",
    .residualMaker = "{segment}: 카메라 제조사 데이터(설정, 날짜, 일련번호)",
    .residualThumbnail = "미리보기 이미지: 사진의 작은 사본",
    .residualAppendedImage = "사진 뒤에 있는 두 번째 이미지",
    .residualAppendedExif = "사진 뒤에 있는 두 번째 이미지(자체 EXIF 데이터 포함)",
    .residualAppendedGps = "사진 뒤에 있는 두 번째 이미지(자체 GPS 위치 포함)",
    .residualDataAfterEnd = "이미지 끝 뒤의 알 수 없는 데이터",
    .residualBetweenScans = "이미지 데이터 안의 주석 또는 데이터 블록",
    .residualTime = "이미지를 마지막으로 변경한 시간",
    .residualRenderingXmp = "HDR 또는 심도 이미지를 표시하는 방법(사진이 그대로 보이도록 유지)",
    .residualUnknownBox = "{box}: 용도를 알 수 없는 데이터 블록(그대로 유지)",
    .readingDetail = "읽는 중…",
    .bytesRemoved = "{size} 제거됨",
    .savedAs = "{name}(으)로 저장됨",
    .unitByte = "B",
    .unitKilo = "KB",
    .unitMega = "MB",
    .decimalSeparator = ".",
    .moreItems = {.other = "{n}개 더"},
    .groupImage = "이미지",
    .groupCapture = "촬영",
    .groupLocation = "위치",
    .groupInterop = "상호 운용성",
    .groupThumbnail = "미리보기 이미지",
    .groupComments = "주석",
    .groupPngText = "PNG 텍스트",
    .labelPosition = "좌표",
    .labelAltitude = "고도",
    .hemisphereNorth = "북위",
    .hemisphereSouth = "남위",
    .hemisphereEast = "동경",
    .hemisphereWest = "서경",
    .coordinate = "{hemi} {deg}°",
    .binaryValue = "이진 데이터 {size}",
    .compressedValue = "압축된 텍스트, {size}",
};

}  // namespace

// Returns the file's own constant by reference; it exists for the whole run, so callers may hold
// on to the reference. The texts still carry their placeholders. The optionThorough label is
// quoted inside ‘ ’ in both leavesHint and leavesHintOn, so an edit to one of the three has to be
// carried over to the others.
const AppStringTable& AppStringsKo::table() const {
  return kTable;
}

// Builds the catalogue when first asked for and gives every later caller the same object. The
// language guards this step against simultaneous first calls, so no extra locking is required. The
// const reference leaves ownership here and permits reading alone.
const AppStringsKo& AppStringsKo::instance() {
  static const AppStringsKo catalogue;
  return catalogue;
}

}  // namespace clarvo
