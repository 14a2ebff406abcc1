/// Chinese texts of the main screen.

#include "app_string_table.hpp"

namespace clarvo {
namespace {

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
    .unsupportedNote = "不是 JPEG 或 PNG——已跳过",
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
};

}  // namespace

const AppStringTable& AppStringsZh::table() const {
  return kTable;
}

const AppStringsZh& AppStringsZh::instance() {
  static const AppStringsZh catalogue;
  return catalogue;
}

}  // namespace clarvo
