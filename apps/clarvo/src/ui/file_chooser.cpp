/*
 * Keeps the dialog's window, title and busy state, signalling only real changes, and passes the
 * picked files on when a dialog ends.
 */
#include "file_chooser.hpp"

#include <QWindow>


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

void ClvFileChooser::finish(const QList<QUrl>& urls) {
  // Busy is cleared first, so a handler of `chosen` already sees the dialog as finished.
  setBusy(false);
  if (!urls.isEmpty()) emit chosen(urls);
}

}  // namespace clarvo
