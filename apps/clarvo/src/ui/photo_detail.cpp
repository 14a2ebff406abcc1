#include "photo_detail.hpp"

#include <utility>

#include <QVariantMap>
#include <QtConcurrent/QtConcurrentRun>

#include "state/qt_text.hpp"
#include "watched.hpp"

namespace clarvo {

namespace {

// JPEG numbers its application segments from this marker: 0xED - 0xE0 = 13, which residualLine()
// writes as APP13.
constexpr int kFirstAppMarker = 0xE0;

// The pointer leads into the map inside state, so it is good only while that state is unchanged;
// follow() copies the value out before keeping it. Null means no selection or a photo not analysed
// yet.
const PhotoMetadata* analysisOf(const ClvState& state, const std::optional<std::string>& path) {
  if (!path) return nullptr;
  auto it = state.metadata().find(*path);
  return it == state.metadata().end() ? nullptr : &it->second;
}

DetailLists standIn(const AppStrings& strings, const PhotoMetadata& analysis) {
  DetailLists lists;
  lists.summary = quickSummary(strings, analysis);
  return lists;
}

}  // namespace

namespace {

/// An owner or role the engine names in English, in the interface's language; proper names
/// (Samsung, GoPro, Content Credentials) as they are.
std::string ownerText(const AppStrings& strings, const std::string& owner) {
  const PhoneWords& w = strings.phoneWords();
  const std::pair<std::string_view, std::string_view> roles[] = {
      {"gain map", w.roleGainMap},        {"depth map", w.roleDepthMap},
      {"preview", w.rolePreview},         {"stereo view", w.roleStereo},
      {"panorama frame", w.rolePanorama}, {"multi-angle view", w.roleMultiAngle}};
  for (const auto& [english, words] : roles)
    if (owner == english) return std::string(words);
  return owner;
}

/// What a leftover holds, entry by entry: the engine's own labels in the interface's language, the
/// file's own names (Samsung's entries, IPTC fields) as they are.
std::string holdsText(const AppStrings& strings, const ResidualItem& item) {
  constexpr std::string_view kCountryCode = "mobile country code ";
  const DetailWords& d = strings.detailWords();
  const std::pair<std::string_view, std::string_view> labels[] = {
      {"Device name", strings.labelCamera()},
      {"Model", strings.labelCamera()},
      {"Make", strings.labelCamera()},
      {"Camera serial number", d.labelCameraSerial},
      {"Firmware", d.labelSoftware},
      {"Claim generator", d.labelSoftware},
      {"Signer", strings.phoneWords().labelSigner},
      {"DateTimeOriginal", strings.labelDate()}};
  std::string text;
  for (std::size_t i = 0; i < item.holds.size(); ++i) {
    const TrailerEntry& e = item.holds[i];
    std::string name = e.name;
    for (const auto& [english, words] : labels)
      if (e.name == english) name = words;
    // "United States / Guam (mobile country code 310)": the country's name as it is, the words
    // around the code in the interface's language.
    std::string value = e.value;
    if (const auto at = value.find(kCountryCode); at != std::string::npos) {
      const std::size_t from = at + kCountryCode.size();
      const std::size_t end = std::min(value.find(')', from), value.size());
      value = value.substr(0, at) +
              replaced(strings.phoneWords().mobileCountry, "{code}",
                       std::string_view(value).substr(from, end - from)) +
              value.substr(end);
    }
    text += (i == 0 ? ": " : "; ") + name + " " + value;
  }
  if (item.contentCredentials)
    text += std::string(" \u2014 ") + std::string(strings.phoneWords().credentialsNote);
  return text;
}

}  // namespace

std::string residualLine(const AppStrings& strings, const ResidualItem& item) {
  switch (item.kind) {
    case ResidualKind::makerSegment: {
      std::string segment = "APP" + std::to_string(item.marker - kFirstAppMarker);
      if (!item.owner.empty())
        segment += " " + item.owner;
      else if (!item.name.empty())
        segment += " " + item.name;
      std::string line = strings.residualMaker(segment);
      line += holdsText(strings, item);
      return line;
    }
    case ResidualKind::thumbnail:
      return std::string(strings.residualThumbnail());
    case ResidualKind::appendedImage: {
      std::string line(item.hasGps    ? strings.residualAppendedGps()
                       : item.hasExif ? strings.residualAppendedExif()
                                      : strings.residualAppendedImage());
      // Its role (gain map, depth map, preview) and what its own EXIF names.
      if (!item.owner.empty()) line += " (" + ownerText(strings, item.owner) + ")";
      line += holdsText(strings, item);
      return line;
    }
    case ResidualKind::dataAfterEnd: {
      std::string line(strings.residualDataAfterEnd());
      // A known writer's trailer says what it holds, entry by entry, by the names it gives them.
      if (!item.name.empty()) line += " (" + item.name + ")";
      line += holdsText(strings, item);
      return line;
    }
    case ResidualKind::betweenScans:
      return std::string(strings.residualBetweenScans());
    case ResidualKind::timeChunk:
      return std::string(strings.residualTime());
    case ResidualKind::unknownChunk:
      // A chunk no WebP reader needs: whoever wrote it put their own data there.
      return strings.residualMaker(item.owner.empty() ? item.name : item.name + " " + item.owner) +
             holdsText(strings, item);
    case ResidualKind::renderingXmp:
      return std::string(strings.residualRenderingXmp());
    case ResidualKind::unknownBox: {
      std::string line = strings.residualUnknownBox(item.name);  // with its owner, where known
      if (!item.owner.empty()) line += " (" + item.owner + ")";
      line += holdsText(strings, item);
      return line;
    }
    case ResidualKind::headerTimes:
      return std::string(strings.movieWords().residualHeaderTimes);
    case ResidualKind::locationTrack:
      return std::string(strings.movieWords().residualLocationTrack);
    case ResidualKind::motionVideo:
      return motionVideoText(strings, item.seconds, item.hasGps, item.hasCamera, item.hasDate);
  }
  return {};
}

DetailLists detailLists(const AppStrings& strings, const PhotoInventory* inventory,
                        const ResidualReport* residual, bool thorough) {
  DetailLists lists;
  if (inventory) {
    PhotoDetails details = photoDetails(strings, *inventory);
    lists.summary = std::move(details.summary);
    lists.groups = std::move(details.groups);
    if (details.omitted > 0) lists.more = strings.moreItems(static_cast<std::int64_t>(details.omitted));
  }
  if (residual) {
    // Beside a motion photo's clip, the XMP the strip keeps is what declares the clip.
    const bool motion = std::ranges::any_of(
        residual->items, [](const ResidualItem& i) { return i.kind == ResidualKind::motionVideo; });
    for (const ResidualItem& item : residual->items) {
      lists.leaves.push_back(motion && item.kind == ResidualKind::renderingXmp
                                 ? std::string(strings.surfaceWords().residualMotionDeclaration)
                                 : residualLine(strings, item));
      lists.leavesAlert.push_back(item.identifying);
    }
    if (residual->omitted > 0)
      lists.leavesMore = strings.moreItems(static_cast<std::int64_t>(residual->omitted));
    const bool any = !residual->items.empty() || residual->omitted > 0;
    lists.leavesNote = std::string(!any       ? strings.leavesNothing()
                                   : thorough ? strings.leavesHintOn()
                                              : strings.leavesHint());
  }
  return lists;
}

std::vector<DetailItem> quickSummary(const AppStrings& strings, const PhotoMetadata& analysis) {
  std::vector<DetailItem> lines;
  const std::string camera = cameraText(analysis.cameraMake.value_or(""), analysis.cameraModel.value_or(""));
  if (!camera.empty())
    lines.push_back({std::string(kSummaryGroup), "camera", std::string(strings.labelCamera()),
                     visibleText(camera), true});
  if (const auto taken = momentText(analysis.dateTaken.value_or("")))
    lines.push_back(
        {std::string(kSummaryGroup), "taken", std::string(strings.labelDate()), visibleText(*taken), true});
  return lines;
}

PhotoDetailData readPhotoDetail(const std::string& path) {
  PhotoDetailData data;
  try {
    // The inventory is stored before the second read starts, so it survives if that one throws. An
    // exception leaving this function would end up in the future, and the continuation in follow()
    // takes a plain value, so it would not run and loading_ would stay true.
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
  // Queued work is dropped first, so the wait covers at most the one task that is running.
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
  // A run reads the photo afresh: its card too, even when the analysis came out the same.
  std::optional<StripOutcome> outcome;
  if (path)
    if (auto it = state.outcomes().find(*path); it != state.outcomes().end()) outcome = it->second;

  // The same photo with the same analysis and run (a mode change) needs no new read.
  if (path == path_ && snapshot == analysis_ && outcome == outcome_) {
    if (thorough != thorough_) {
      thorough_ = thorough;
      retext();
    }
    return;
  }
  const bool another = path != path_;
  path_ = std::move(path);
  analysis_ = std::move(snapshot);
  outcome_ = std::move(outcome);
  if (another) emit photoChanged();
  thorough_ = thorough;
  data_.reset();
  const std::uint64_t generation = ++generation_;
  pool_.clear();
  if (!path_ || analysis_->unsupported) {
    loading_ = false;
    show({});
    return;
  }
  // What the analysis already knows stands in until the full list is read.
  loading_ = true;
  show(standIn(appStrings(), *analysis_));
  const AppStrings* strings = &appStrings();  // one shared instance per language, never freed
  QtConcurrent::run(&pool_,
                    [path = *path_, strings, thorough] {
                      auto data = std::make_shared<const PhotoDetailData>(readPhotoDetail(path));
                      DetailLists lists = detailLists(*strings, data->inventory ? &*data->inventory : nullptr,
                                                      data->residual ? &*data->residual : nullptr, thorough);
                      return std::make_pair(std::move(data), std::move(lists));
                    })
      .then(this, [this, generation, strings,
                   thorough](std::pair<std::shared_ptr<const PhotoDetailData>, DetailLists> answer) {
        if (generation != generation_) return;
        data_ = std::move(answer.first);
        loading_ = false;
        // The language or the option changed during the read: word it again.
        if (strings != &appStrings() || thorough != thorough_) return retext();
        show(std::move(answer.second));
      });
}

void ClvPhotoDetail::retext() {
  if (!data_) {
    // Nothing read yet: only the stand-in lines, which follow the language at once.
    if (analysis_ && !analysis_->unsupported && loading_) show(standIn(appStrings(), *analysis_));
    return;
  }
  // Raising the number cannot discard a read that still matters: follow() resets data_ before it
  // starts one, so with data_ set no current read is in flight.
  const std::uint64_t generation = ++generation_;
  const AppStrings* strings = &appStrings();
  // The copied shared_ptr keeps the data alive if follow() resets data_ while the worker still
  // reads it.
  QtConcurrent::run(&pool_, [data = data_, strings, thorough = thorough_] {
    return detailLists(*strings, data->inventory ? &*data->inventory : nullptr,
                       data->residual ? &*data->residual : nullptr, thorough);
  }).then(this, [this, generation](DetailLists lists) {
    if (generation != generation_) return;
    show(std::move(lists));
  });
}

void ClvPhotoDetail::show(DetailLists lists) {
  lists_ = std::move(lists);
  emit changed();
}

namespace {

// QML sees tag as key and identifying as alert.
QVariantMap lineMap(const DetailItem& item) {
  return {{"key", tolvar::toQString(item.tag)},
          {"label", tolvar::toQString(item.label)},
          {"value", tolvar::toQString(item.value)},
          {"alert", item.identifying}};
}

}  // namespace

QVariantList ClvPhotoDetail::summary() const {
  QVariantList lines;
  for (const auto& item : lists_.summary) lines.push_back(lineMap(item));
  return lines;
}

QVariantList ClvPhotoDetail::sections() const {
  QVariantList sections;
  for (const auto& group : lists_.groups) {
    QVariantList lines;
    for (const auto& item : group.items) lines.push_back(lineMap(item));
    sections.push_back(QVariantMap{{"title", tolvar::toQString(group.title)}, {"lines", lines}});
  }
  return sections;
}

QString ClvPhotoDetail::more() const {
  return tolvar::toQString(lists_.more);
}

QString ClvPhotoDetail::allDetailsTitle() const {
  return tolvar::toQString(appStrings().detailWords().allDetails);
}

QStringList ClvPhotoDetail::leaves() const {
  QStringList list;
  for (const auto& line : lists_.leaves) list.push_back(tolvar::toQString(line));
  return list;
}

QVariantList ClvPhotoDetail::leavesAlert() const {
  QVariantList list;
  for (const bool alert : lists_.leavesAlert) list.push_back(alert);
  return list;
}

QString ClvPhotoDetail::leavesMore() const {
  return tolvar::toQString(lists_.leavesMore);
}

QString ClvPhotoDetail::leavesNote() const {
  return tolvar::toQString(lists_.leavesNote);
}

}  // namespace clarvo
