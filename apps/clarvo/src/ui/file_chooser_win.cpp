// Windows: Qt's file dialog is the system's own (IFileOpenDialog), with the "Photos" filter.
#include "file_chooser.hpp"

namespace clarvo {

void ClvFileChooser::open() {
  if (busy_) return;
  setBusy(true);
  openWidgetDialog();
}

bool ClvFileChooser::portalAvailable() {
  return false;
}

bool ClvFileChooser::openPortal() {
  return false;
}

void ClvFileChooser::watchRequest(const QString&) {}

void ClvFileChooser::unwatchRequest() {}

void ClvFileChooser::onPortalResponse(uint, const QVariantMap&) {}

}  // namespace clarvo
