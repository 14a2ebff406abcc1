#include "file_chooser.hpp"

#include <QApplication>
#include <QFileDialog>
#include <QWindow>

#include "control_panel.hpp"

namespace clarvo {

ClvFileChooser::ClvFileChooser(QObject* parent) : QObject(parent) {}

ClvFileChooser::~ClvFileChooser() {
  unwatchRequest();
  if (dialog_) dialog_->deleteLater();
}

void ClvFileChooser::setWindow(QWindow* window) {
  if (window_ == window) return;
  window_ = window;
  emit windowChanged();
}

void ClvFileChooser::setTitle(const QString& title) {
  if (title_ == title) return;
  title_ = title;
  emit titleChanged();
}

void ClvFileChooser::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  emit busyChanged();
}

void ClvFileChooser::openWidgetDialog() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    // Qt's widget dialog needs the widget application object; without it there is no dialog.
    finish({});
    return;
  }
  auto* dialog = new QFileDialog(nullptr, title_);
  dialog_ = dialog;
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setFileMode(QFileDialog::ExistingFiles);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setNameFilters(ClvControlPanel::nameFilters());
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->setObjectName(QStringLiteral("clarvoFileDialog"));
  connect(dialog, &QFileDialog::finished, this, [this, dialog](int result) {
    finish(result == QDialog::Accepted ? dialog->selectedUrls() : QList<QUrl>{});
  });
  dialog->winId();
  if (dialog->windowHandle() && window_) dialog->windowHandle()->setTransientParent(window_);
  dialog->open();
}

void ClvFileChooser::finish(const QList<QUrl>& urls) {
  setBusy(false);
  if (!urls.isEmpty()) emit chosen(urls);
}

}  // namespace clarvo
