#include "photo_detail.hpp"

#include <QVariantMap>
#include <QtConcurrent/QtConcurrentRun>

#include "state/qt_text.hpp"
#include "watched.hpp"

namespace clarvo {

namespace {

constexpr int kFirstAppMarker = 0xE0;

const PhotoMetadata* analysisOf(const ClvState& state, const std::optional<std::string>& path) {
  if (!path) return nullptr;
  auto it = state.metadata().find(*path);
  return it == state.metadata().end() ? nullptr : &it->second;
}

std::string itemValue(const AppStrings& strings, const InventoryItem& item) {
  switch (item.form) {
    case InventoryValueForm::binary:
      return strings.binaryValue(item.size);
    case InventoryValueForm::compressed:
      return strings.compressedValue(item.size);
    case InventoryValueForm::text:
      break;
  }
  return item.value;
}

std::string_view hemisphereWord(const AppStrings& strings, Hemisphere h) {
  switch (h) {
    case Hemisphere::south:
      return strings.hemisphereSouth();
    case Hemisphere::east:
      return strings.hemisphereEast();
    case Hemisphere::west:
      return strings.hemisphereWest();
    case Hemisphere::north:
      break;
  }
  return strings.hemisphereNorth();
}

/// The decoded position first in the GPS section: what a person reads off a map.
std::vector<DetailLine> gpsLines(const AppStrings& strings, const GpsPosition& gps) {
  std::vector<DetailLine> lines;
  std::string position;
  for (const auto* part : {&gps.latitude, &gps.longitude}) {
    if (!*part) continue;
    if (!position.empty()) position += ", ";
    position += strings.coordinate((*part)->degrees, hemisphereWord(strings, (*part)->hemisphere));
  }
  if (!position.empty()) lines.push_back({std::string(strings.labelPosition()), position, true});
  if (gps.altitudeMetres) {
    const auto metres = static_cast<long long>(*gps.altitudeMetres + (*gps.altitudeMetres < 0 ? -0.5 : 0.5));
    lines.push_back({std::string(strings.labelAltitude()), std::to_string(metres) + " m", true});
  }
  return lines;
}

}  // namespace

std::string groupTitle(const AppStrings& strings, InventoryGroup group) {
  const std::string exif = std::string(strings.badgeExif()) + " \u00B7 ";
  switch (group) {
    case InventoryGroup::exifImage:
      return exif + std::string(strings.groupImage());
    case InventoryGroup::exifPhoto:
      return exif + std::string(strings.groupCapture());
    case InventoryGroup::exifGps:
      return exif + std::string(strings.groupLocation());
    case InventoryGroup::exifInteroperability:
      return exif + std::string(strings.groupInterop());
    case InventoryGroup::exifThumbnail:
      return exif + std::string(strings.groupThumbnail());
    case InventoryGroup::xmp:
      return std::string(strings.badgeXmp());
    case InventoryGroup::iptc:
      return std::string(strings.badgeIptc());
    case InventoryGroup::comment:
      return std::string(strings.groupComments());
    case InventoryGroup::pngText:
      return std::string(strings.groupPngText());
  }
  return {};
}

std::string residualLine(const AppStrings& strings, const ResidualItem& item) {
  switch (item.kind) {
    case ResidualKind::makerSegment: {
      std::string segment = "APP" + std::to_string(item.marker - kFirstAppMarker);
      if (!item.name.empty()) segment += " " + item.name;
      return strings.residualMaker(segment);
    }
    case ResidualKind::thumbnail:
      return std::string(strings.residualThumbnail());
    case ResidualKind::appendedImage:
      return std::string(item.hasGps    ? strings.residualAppendedGps()
                         : item.hasExif ? strings.residualAppendedExif()
                                        : strings.residualAppendedImage());
    case ResidualKind::dataAfterEnd:
      return std::string(strings.residualDataAfterEnd());
    case ResidualKind::betweenScans:
      return std::string(strings.residualBetweenScans());
    case ResidualKind::timeChunk:
      return std::string(strings.residualTime());
    case ResidualKind::unknownChunk:
      // A chunk no WebP reader needs: whoever wrote it put their own data there.
      return strings.residualMaker(item.name);
    case ResidualKind::renderingXmp:
      return std::string(strings.residualRenderingXmp());
    case ResidualKind::unknownBox:
      return strings.residualUnknownBox(item.name);
  }
  return {};
}

DetailLists detailLists(const AppStrings& strings, const PhotoInventory* inventory,
                        const ResidualReport* residual, bool thorough) {
  DetailLists lists;
  if (inventory) {
    std::size_t shown = 0;
    std::size_t left = inventory->omitted;
    std::optional<InventoryGroup> current;
    bool gpsDone = false;
    auto open = [&](InventoryGroup group) {
      if (current == group) return;
      current = group;
      lists.givesAway.push_back({groupTitle(strings, group), {}});
    };
    auto add = [&](DetailLine line) {
      if (shown >= kMaxDetailLines) {
        ++left;
        return;
      }
      ++shown;
      lists.givesAway.back().lines.push_back(std::move(line));
    };
    auto addGps = [&] {
      if (gpsDone || !inventory->gps) return;
      gpsDone = true;
      open(InventoryGroup::exifGps);
      for (auto& line : gpsLines(strings, *inventory->gps)) add(std::move(line));
    };
    for (const InventoryItem& item : inventory->items) {
      if (item.group > InventoryGroup::exifGps) addGps();
      open(item.group);
      if (item.group == InventoryGroup::exifGps) addGps();
      std::string label = item.name.empty() && item.group == InventoryGroup::comment
                              ? std::string(strings.badgeComment())
                              : item.name;
      add({std::move(label), itemValue(strings, item), item.kind != InventoryKind::other});
    }
    addGps();
    // A section that only gained its title past the limit says nothing: drop it.
    while (!lists.givesAway.empty() && lists.givesAway.back().lines.empty()) lists.givesAway.pop_back();
    if (left > 0) lists.givesAwayMore = strings.moreItems(static_cast<std::int64_t>(left));
  }
  if (residual) {
    for (const ResidualItem& item : residual->items) lists.leaves.push_back(residualLine(strings, item));
    if (residual->omitted > 0)
      lists.leavesMore = strings.moreItems(static_cast<std::int64_t>(residual->omitted));
    const bool any = !residual->items.empty() || residual->omitted > 0;
    lists.leavesNote = std::string(!any       ? strings.leavesNothing()
                                   : thorough ? strings.leavesHintOn()
                                              : strings.leavesHint());
  }
  return lists;
}

PhotoDetailData readPhotoDetail(const std::string& path) {
  PhotoDetailData data;
  try {
    data.inventory = listPhotoMetadataFile(path);
    data.residual = residualOfFile(path, ResidualScope::headerAndTail);
  } catch (...) {
    // Both never throw; an allocation failure on a hostile file leaves the lists empty.
  }
  return data;
}

// ---- ClvPhotoDetail -------------------------------------------------------------------------------

ClvPhotoDetail::ClvPhotoDetail(QObject* parent) : QObject(parent) {
  // One read at a time: a new selection drops the queued one, and a slow file never piles up work.
  pool_.setMaxThreadCount(1);
}

ClvPhotoDetail::~ClvPhotoDetail() {
  pool_.clear();
  pool_.waitForDone();
}

void ClvPhotoDetail::setController(QObject* controller) {
  if (!rewatch(this, controller_, controller, &ClvController::stateChanged, [this] { follow(); })) return;
  emit controllerChanged();
  follow();
}

void ClvPhotoDetail::setStrings(QObject* strings) {
  if (!rewatch(this, strings_, strings, &AppStringsNotifier::stateChanged, [this] { retext(); })) return;
  emit stringsChanged();
  retext();
}

const AppStrings& ClvPhotoDetail::appStrings() const {
  return strings_ ? strings_->state() : appStringsFor(tolvar::TolvarLocale::en);
}

void ClvPhotoDetail::follow() {
  const ClvState empty;
  const ClvState& state = controller_ ? controller_->state() : empty;
  const PhotoMetadata* analysis = analysisOf(state, state.selected());
  std::optional<std::string> path = analysis ? state.selected() : std::nullopt;
  std::optional<PhotoMetadata> snapshot = analysis ? std::optional<PhotoMetadata>(*analysis) : std::nullopt;
  const bool thorough = state.options().thorough;

  // The same photo with the same analysis (a run in copy mode, a mode change) needs no new read.
  if (path == path_ && snapshot == analysis_) {
    if (thorough != thorough_) {
      thorough_ = thorough;
      retext();
    }
    return;
  }
  path_ = std::move(path);
  analysis_ = std::move(snapshot);
  thorough_ = thorough;
  data_.reset();
  const std::uint64_t generation = ++generation_;
  pool_.clear();
  if (!path_ || analysis_->unsupported) {
    loading_ = false;
    retext();
    return;
  }
  loading_ = true;
  retext();
  QtConcurrent::run(&pool_, readPhotoDetail, *path_).then(this, [this, generation](PhotoDetailData data) {
    if (generation != generation_) return;
    data_ = std::make_shared<const PhotoDetailData>(std::move(data));
    loading_ = false;
    retext();
  });
}

void ClvPhotoDetail::retext() {
  if (data_) {
    lists_ = detailLists(appStrings(), data_->inventory ? &*data_->inventory : nullptr,
                         data_->residual ? &*data_->residual : nullptr, thorough_);
  } else {
    lists_ = DetailLists{};
  }
  emit changed();
}

QVariantList ClvPhotoDetail::givesAway() const {
  QVariantList sections;
  for (const auto& section : lists_.givesAway) {
    QVariantList lines;
    for (const auto& line : section.lines)
      lines.push_back(QVariantMap{{"label", tolvar::toQString(line.label)},
                                  {"value", tolvar::toQString(line.value)},
                                  {"alert", line.alert}});
    sections.push_back(QVariantMap{{"title", tolvar::toQString(section.title)}, {"lines", lines}});
  }
  return sections;
}

QString ClvPhotoDetail::givesAwayMore() const {
  return tolvar::toQString(lists_.givesAwayMore);
}

QStringList ClvPhotoDetail::leaves() const {
  QStringList list;
  for (const auto& line : lists_.leaves) list.push_back(tolvar::toQString(line));
  return list;
}

QString ClvPhotoDetail::leavesMore() const {
  return tolvar::toQString(lists_.leavesMore);
}

QString ClvPhotoDetail::leavesNote() const {
  return tolvar::toQString(lists_.leavesNote);
}

}  // namespace clarvo
