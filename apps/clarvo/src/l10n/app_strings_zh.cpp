/// Chinese texts of the main screen.

#include "app_string_table.hpp"

namespace clarvo {
namespace {

// Provides one language's wording as a constant table behind a shared AppStringsZh. Chinese nouns
// do not change with number, so the count texts set only other, and "{n} 张照片" serves 1 and 20
// alike. The coordinate pattern puts {hemi} before {deg}, because Chinese names the hemisphere
// first: 北纬 with 30 gives "北纬 30°". The decimal separator is a point. Both leavesHint texts quote
// the optionThorough label and must follow any change to it.
constexpr AppStringTable kTable{
    .pluralRule = PluralRule::invariant,
    .filesHeader = "照片",
    .addFiles = "添加照片…",
    .clearList = "清空列表",
    .emptyFiles = "添加照片以检查和清除其元数据",
    .modeCopy = "保存干净副本",
    .modeCopySub = "在每个原文件旁生成新文件——原文件保持不变",
    .modeInPlace = "替换原文件",
    .modeInPlaceSub = "直接覆盖原照片文件；不确定时请先备份",
    .infoText = "清理是无损的：像素按字节原样复制——仅移除 EXIF、XMP、IPTC、注释和文本块，图像质量绝不改变。",
    .idleTitle = "安全移除照片元数据",
    .idleSubtitle = "EXIF 相机数据、位置、时间戳和文本块——在不重新压缩图像的情况下移除。",
    .selectHint = "选择一张照片，查看其中包含的信息",
    .statusReplaced = "已清理",
    .statusCopy = "干净副本",
    .statusFailed = "失败",
    .unsupportedNote = "不是 JPEG、PNG、WebP、HEIC 或 AVIF——已跳过",
    .missingNote = "找不到文件——已移动或删除",
    .badgeComment = "注释",
    .badgeText = "文本",
    .badgeClean = "无元数据",
    .remove = "移除",
    .gpsWarning = "这张照片含有 GPS 坐标——分享前最好先移除。",
    .labelCamera = "相机",
    .labelDate = "拍摄时间",
    .labelDimensions = "尺寸",
    .applyButtonOne = "移除元数据",
    .applyButtonOther = "移除元数据 ({n})",
    .doneNote = {.other = "已移除 {n} 张照片的元数据"},
    .failedNote = {.other = "{n} 张照片处理失败"},
    .photosLine = {.other = "{n} 张照片"},
    .optionThorough = "同时移除厂商数据、缩略图和附加图像",
    .optionKeepOrientation = "保留照片的旋转方向",
    .showInFolder = "在文件夹中显示",
    .removeFromList = "从列表中移除",
    .statusSkipped = "已跳过",
    .badgeResidual = "残留",
    .givesAwayTitle = "照片透露了什么",
    .leavesTitle = "清理后仍会保留的内容",
    .leavesNothing = "无——清理会全部移除",
    .leavesHint = "开启“同时移除厂商数据、缩略图和附加图像”可一并移除这些内容。",
    .leavesHintOn = "已开启“同时移除厂商数据、缩略图和附加图像”：这些内容也会被移除。",
    .residualMaker = "{segment}：相机厂商数据（设置、日期、序列号）",
    .residualThumbnail = "缩略图：图像的小尺寸副本",
    .residualAppendedImage = "照片之后的第二张图像",
    .residualAppendedExif = "照片之后的第二张图像，带有自己的 EXIF 数据",
    .residualAppendedGps = "照片之后的第二张图像，带有自己的 GPS 位置",
    .residualDataAfterEnd = "图像结尾之后的未知数据",
    .residualBetweenScans = "图像数据内部的注释或数据块",
    .residualTime = "图像最后一次修改的时间",
    .residualRenderingXmp = "HDR 或深度图像的显示方式（保留以使照片外观不变）",
    .residualUnknownBox = "{box}：用途不明的数据块（原样保留）",
    .readingDetail = "正在读取…",
    .bytesRemoved = "已移除 {size}",
    .savedAs = "已另存为 {name}",
    .unitByte = "B",
    .unitKilo = "KB",
    .unitMega = "MB",
    .decimalSeparator = ".",
    .moreItems = {.other = "还有 {n} 项"},
    .groupImage = "图像",
    .groupCapture = "拍摄",
    .groupLocation = "位置",
    .groupInterop = "互操作性",
    .groupThumbnail = "缩略图",
    .groupComments = "注释",
    .groupPngText = "PNG 文本",
    .labelPosition = "坐标",
    .labelAltitude = "海拔",
    .hemisphereNorth = "北纬",
    .hemisphereSouth = "南纬",
    .hemisphereEast = "东经",
    .hemisphereWest = "西经",
    .coordinate = "{hemi} {deg}°",
    .binaryValue = "{size} 二进制数据",
    .compressedValue = "压缩文本，{size}",
};

}  // namespace

// Lends the constant table without copying; it lives as long as the program, so the reference can
// be stored. Callers see it as const and cannot alter the shared texts.
const AppStringTable& AppStringsZh::table() const {
  return kTable;
}

// Builds the object on the first call and returns the same one afterwards, with the language
// guarding against double construction by parallel threads. Ownership stays with this function's
// static.
const AppStringsZh& AppStringsZh::instance() {
  static const AppStringsZh catalogue;
  return catalogue;
}

}  // namespace clarvo
