#pragma once
/// The "add photos" dialog. On Linux desktops: the XDG desktop portal's FileChooser where a portal is
/// on the session bus and the user has not picked a platform theme; otherwise Qt's file dialog, which
/// is the desktop's own (GTK, KDE) through the platform theme and Qt's widget dialog where there is
/// none. On Windows: Qt's file dialog, which is the system's. Every form lets the user choose several
/// photos at once.

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <QWindow>

class QDBusMessage;

namespace clarvo {

/// The portal's OpenFile options: title aside, several files, modal, the one "Photos" filter.
QVariantMap portalOpenOptions(const QString& handleToken);
/// The files of a portal's Response: the chosen URIs when it says 0 (success), none otherwise.
QList<QUrl> portalChosenFiles(uint response, const QVariantMap& results);

class ClvFileChooser : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(FileChooser)
  /// The window the dialog belongs to.
  Q_PROPERTY(QWindow* window READ window WRITE setWindow NOTIFY windowChanged)
  Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
  /// A dialog is open; a second one is not started.
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

 public:
  explicit ClvFileChooser(QObject* parent = nullptr);
  ~ClvFileChooser() override;

  QWindow* window() const { return window_; }
  void setWindow(QWindow* window);
  QString title() const { return title_; }
  void setTitle(const QString& title);
  bool busy() const { return busy_; }

  /// Opens the dialog; `chosen` tells the files once the user has chosen (nothing on cancel).
  Q_INVOKABLE void open();

  /// Whether a portal answers on the session bus (its name is owned or can be started).
  static bool portalAvailable();

 signals:
  void windowChanged();
  void titleChanged();
  void busyChanged();
  void chosen(const QList<QUrl>& urls);

 private slots:
  void onPortalResponse(uint response, const QVariantMap& results);

 private:
  bool openPortal();
  void openWidgetDialog();  ///< Qt's widget dialog (Linux, where the desktop offers none)
  void setBusy(bool busy);
  void finish(const QList<QUrl>& urls);
  void watchRequest(const QString& path);
  void unwatchRequest();

  QPointer<QWindow> window_;
  QString title_;
  bool busy_ = false;
  QString requestPath_;
  QPointer<QObject> dialog_;  ///< Qt's widget dialog while it is open (Linux)
};

}  // namespace clarvo
