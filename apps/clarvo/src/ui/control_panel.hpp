#pragma once
/// The control panel's decisions, kept out of QML so they can be tested: which controls are enabled,
/// the apply label, how chosen or dropped files become paths, and the message after a run.

#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include "di/app_strings_provider.hpp"
#include "di/clv_controller.hpp"

namespace clarvo {

struct PanelControls {
  bool add = false;
  bool clear = false;
  bool modeChoice = false;
  bool apply = false;
  bool emptyNote = false;
  friend bool operator==(const PanelControls&, const PanelControls&) = default;
};
/// Add while idle; clear and apply while idle with photos listed; the mode choice always; the
/// empty-list note while nothing is listed.
PanelControls panelControls(bool filesEmpty, ClvPhase phase);

/// The message after a run, in the catalogue in force when the run began: the failures when any
/// photo failed, else how many were cleaned.
std::string runMessage(const AppStrings& strings, ClvRunCounts counts);

/// A local file URL as the platform's own path form (C:\Photos\a.jpg on Windows); empty for a URL
/// that names no local file.
std::string nativeLocalPath(const QUrl& url);

/// Dropped paths as the list to add: files as they are, in order; a folder stands for its JPEG and
/// PNG files (any letter case), recursively, sorted; a dropped link to a folder counts as that
/// folder, but links inside it (to folders or to photos) are not followed.
std::vector<std::string> expandDroppedPaths(const std::vector<std::string>& paths);

class ClvControlPanel : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(ControlPanelModel)
  Q_PROPERTY(QObject* controller READ controller WRITE setController NOTIFY controllerChanged)
  /// The catalogue notifier (appStringsProvider): the apply label follows the language.
  Q_PROPERTY(QObject* strings READ strings WRITE setStrings NOTIFY stringsChanged)
  Q_PROPERTY(bool addEnabled READ addEnabled NOTIFY changed)
  Q_PROPERTY(bool clearEnabled READ clearEnabled NOTIFY changed)
  Q_PROPERTY(bool modeEnabled READ modeEnabled NOTIFY changed)
  Q_PROPERTY(bool applyEnabled READ applyEnabled NOTIFY changed)
  Q_PROPERTY(bool emptyNoteVisible READ emptyNoteVisible NOTIFY changed)
  Q_PROPERTY(QString applyLabel READ applyLabel NOTIFY changed)
  /// "copy" or "inPlace".
  Q_PROPERTY(QString mode READ mode NOTIFY changed)
  /// The next run's options, beside the mode; changeable whenever the mode is.
  Q_PROPERTY(bool thorough READ thorough NOTIFY changed)
  Q_PROPERTY(bool keepOrientation READ keepOrientation NOTIFY changed)
  /// The file dialog's one filter group.
  Q_PROPERTY(QStringList nameFilters READ nameFilters CONSTANT)

 public:
  explicit ClvControlPanel(QObject* parent = nullptr);

  QObject* controller() const { return controller_; }
  void setController(QObject* controller);
  QObject* strings() const { return strings_; }
  void setStrings(QObject* strings);

  bool addEnabled() const { return controls().add; }
  bool clearEnabled() const { return controls().clear; }
  bool modeEnabled() const { return controls().modeChoice; }
  bool applyEnabled() const { return controls().apply; }
  bool emptyNoteVisible() const { return controls().emptyNote; }
  QString applyLabel() const;
  QString mode() const;
  bool thorough() const { return controller_ && controller_->thorough(); }
  bool keepOrientation() const { return controller_ && controller_->keepOrientation(); }
  static QStringList nameFilters();

  /// The file dialog's answer: the chosen files in its order; nothing for a cancelled dialog.
  Q_INVOKABLE void addChosen(const QList<QUrl>& urls);
  /// Files and folders dropped on the window.
  Q_INVOKABLE void addDropped(const QList<QUrl>& urls);
  Q_INVOKABLE void clear();
  /// A mode option was chosen; an option without a value means copy.
  Q_INVOKABLE void chooseMode(const QString& mode);
  Q_INVOKABLE void chooseThorough(bool on);
  Q_INVOKABLE void chooseKeepOrientation(bool on);
  /// Starts a run; `runMessage` tells its result once it has finished.
  Q_INVOKABLE void apply();
  /// Puts the two "Remove metadata" entries into GNOME Files' scripts; the note to show, in the
  /// interface's language, or empty when they could not be written.
  Q_INVOKABLE QString addToFiles();
  /// The same for Thunar's custom actions (those the package installs beside the program).
  Q_INVOKABLE QString addToThunar();

 signals:
  void controllerChanged();
  void stringsChanged();
  void changed();
  void runMessage(const QString& text);

 private:
  PanelControls controls() const;
  const AppStrings& appStrings() const;

  QPointer<ClvController> controller_;
  QPointer<AppStringsNotifier> strings_;
};

}  // namespace clarvo
