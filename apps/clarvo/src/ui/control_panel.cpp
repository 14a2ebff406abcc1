/*
 * Turns the window's input into controller calls and the controller's state into what the controls
 * show. Chosen or dropped URLs become native paths, dropped folders are expanded into photos, and
 * the result goes to the controller. The enabled flags, label and mode are stored nowhere here:
 * they are worked out on each read, so a state change in the controller or the catalogue notifier
 * only has to emit `changed`. Without a controller the actions do nothing.
 */
#include "control_panel.hpp"

#include <QCoreApplication>

#include "files_scripts.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <QDir>

#include "logic/format/photo_format.hpp"
#include "state/qt_text.hpp"
#include "watched.hpp"

namespace clarvo {

namespace {

bool isPhotoName(const std::filesystem::path& path) {
  return hasPhotoExtension(path.filename().string());
}

/// The photos under one folder, sorted by path; unreadable sub-folders and links are passed over.
std::vector<std::string> photosUnder(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::vector<std::string> found;
  std::error_code error;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
  // The constructor and `increment` report through `error` instead of throwing. An error ends the
  // walk, and the photos found before it are still returned.
  for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    // Kept apart from `error`, so that one entry whose status cannot be read is skipped without
    // ending the whole walk.
    std::error_code statError;
    // A link met inside the folder is not followed: it can lead to a photo the user may not read.
    if (it->is_symlink(statError)) continue;
    if (it->is_regular_file(statError) && isPhotoName(it->path())) found.push_back(it->path().string());
  }
  // Directory iteration has no defined order. The sort compares bytes, so `Z.jpg` comes before
  // `a.jpg` in the same folder.
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

// The empty note ignores the phase: a busy panel with no files shows the note and leaves only the
// mode choice enabled.
PanelControls panelControls(bool filesEmpty, ClvPhase phase) {
  const bool idle = phase == ClvPhase::idle;
  return {.add = idle,
          .clear = idle && !filesEmpty,
          .modeChoice = true,
          .apply = idle && !filesEmpty,
          .emptyNote = filesEmpty};
}

// Any failure hides the cleaned count: with 5 cleaned and 1 failed the message is `failedNote(1)`.
std::string runMessage(const AppStrings& strings, ClvRunCounts counts) {
  return counts.failed != 0 ? strings.failedNote(counts.failed) : strings.doneNote(counts.cleaned);
}

std::string nativeLocalPath(const QUrl& url) {
  if (!url.isLocalFile()) return {};
  return QDir::toNativeSeparators(url.toLocalFile()).toStdString();
}

std::vector<std::string> expandDroppedPaths(const std::vector<std::string>& paths) {
  namespace fs = std::filesystem;
  std::vector<std::string> result;
  for (const auto& path : paths) {
    std::error_code error;
    // A dropped link to a folder stands for that folder; links met inside it are not followed.
    if (fs::is_directory(fs::status(path, error))) {
      auto photos = photosUnder(path);
      result.insert(result.end(), photos.begin(), photos.end());
    } else {
      // The photo name test applies only inside folders. A directly dropped path goes on whatever
      // its extension, and so does one whose status cannot be read, since that does not count as a
      // directory.
      result.push_back(path);
    }
  }
  return result;
}

ClvControlPanel::ClvControlPanel(QObject* parent) : QObject(parent) {}

void ClvControlPanel::setController(QObject* controller) {
  if (!rewatch(this, controller_, controller, &ClvController::stateChanged, [this] { emit changed(); }))
    return;
  emit controllerChanged();
  // The flags, label and mode also depend on the controller but notify through `changed`, so both
  // signals are needed for bindings to refresh.
  emit changed();
}

void ClvControlPanel::setStrings(QObject* strings) {
  if (!rewatch(this, strings_, strings, &AppStringsNotifier::stateChanged, [this] { emit changed(); }))
    return;
  emit stringsChanged();
  emit changed();
}

const AppStrings& ClvControlPanel::appStrings() const {
  return strings_ ? strings_->state() : appStringsFor(tolvar::TolvarLocale::en);
}

PanelControls ClvControlPanel::controls() const {
  // Busy with no files is the combination that turns off add, clear and apply until a controller
  // is set.
  if (!controller_) return panelControls(true, ClvPhase::busy);
  return panelControls(controller_->state().files().empty(), controller_->state().phase());
}

QString ClvControlPanel::applyLabel() const {
  const auto count = controller_ ? static_cast<std::int64_t>(controller_->state().files().size()) : 0;
  return tolvar::toQString(appStrings().applyButton(count));
}

QString ClvControlPanel::mode() const {
  return controller_ ? controller_->modeName() : QStringLiteral("copy");
}

QStringList ClvControlPanel::nameFilters() {
#ifdef _WIN32
  return {QStringLiteral(
      "Photos and videos (*.jpg *.jpeg *.png *.webp *.heic *.heif *.hif *.avif *.mp4 *.m4v *.mov "
      "*.3gp)")};
#else
  // Name patterns are case-sensitive outside Windows; IMG_0001.JPG is a photo too.
  return {QStringLiteral(
      "Photos and videos (*.jpg *.jpeg *.png *.webp *.heic *.heif *.hif *.avif *.mp4 *.m4v *.mov "
      "*.3gp *.JPG *.JPEG *.PNG *.WEBP *.HEIC *.HEIF *.HIF *.AVIF *.MP4 *.M4V *.MOV *.3GP)")};
#endif
}

// URLs that name no local file are dropped one by one, and the controller is not called when none
// remain.
void ClvControlPanel::addChosen(const QList<QUrl>& urls) {
  if (!controller_ || urls.isEmpty()) return;
  std::vector<std::string> paths;
  for (const auto& url : urls)
    if (auto path = nativeLocalPath(url); !path.empty()) paths.push_back(std::move(path));
  if (!paths.empty()) controller_->addFiles(paths);
}

void ClvControlPanel::addDropped(const QList<QUrl>& urls) {
  // Checked before any folder is walked, so a drop during a run costs no disk access and adds
  // nothing.
  if (!controller_ || !addEnabled()) return;
  std::vector<std::string> paths;
  for (const auto& url : urls)
    if (auto path = nativeLocalPath(url); !path.empty()) paths.push_back(std::move(path));
  paths = expandDroppedPaths(paths);
  if (!paths.empty()) controller_->addFiles(paths);
}

void ClvControlPanel::clear() {
  if (controller_ && clearEnabled()) controller_->clearFiles();
}

void ClvControlPanel::chooseMode(const QString& mode) {
  if (!controller_) return;
  // Only the exact text `inPlace` selects that mode. An empty or unknown value falls back to copy,
  // which leaves no way to reach in-place by a mistyped option.
  controller_->setMode(mode == QLatin1String("inPlace") ? QStringLiteral("inPlace") : QStringLiteral("copy"));
}

void ClvControlPanel::chooseThorough(bool on) {
  if (controller_) controller_->setThorough(on);
}

void ClvControlPanel::chooseKeepOrientation(bool on) {
  if (controller_) controller_->setKeepOrientation(on);
}

void ClvControlPanel::apply() {
  if (!controller_ || !applyEnabled()) return;
  // The catalogue is taken now: the message comes in the language in force when the run began.
  const AppStrings* strings = &appStrings();
  // Passing `this` as context runs the continuation in the panel's thread and drops it if the
  // panel is destroyed first.
  controller_->apply().then(this, [this, strings](ClvRunCounts counts) {
    // The qualified name is required: inside the class, `runMessage` means the signal, which hides
    // the free function.
    emit runMessage(tolvar::toQString(clarvo::runMessage(*strings, counts)));
  });
}

QString ClvControlPanel::addToFiles() {
  // The program the scripts start is this one, as installed.
  const std::string program = QCoreApplication::applicationFilePath().toStdString();
  if (!installFilesScripts(filesScriptsFolder(), program)) return {};
  const auto& strings = strings_ ? strings_->state() : appStringsFor(tolvar::TolvarLocale::en);
  return tolvar::toQString(strings.windowWords().addedToFiles);
}

QString ClvControlPanel::addToThunar() {
  // Installed beside the program: <prefix>/bin/clarvo and <prefix>/share/clarvo/thunar-uca.xml.
  const QString ours =
      QCoreApplication::applicationDirPath() + QStringLiteral("/../share/clarvo/thunar-uca.xml");
  if (!installThunarActions(thunarActionsFile(), "/etc/xdg/Thunar/uca.xml", ours.toStdString())) return {};
  const auto& strings = strings_ ? strings_->state() : appStringsFor(tolvar::TolvarLocale::en);
  return tolvar::toQString(strings.windowWords().addedToThunar);
}

}  // namespace clarvo
