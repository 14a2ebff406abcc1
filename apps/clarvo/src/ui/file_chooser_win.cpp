// Windows: the window opens the system's own dialog (IFileOpenDialog, with the "Photos" filter)
// through QtQuick.Dialogs (SystemFileDialog.qml); this chooser is never asked there.
#include "file_chooser.hpp"

namespace clarvo {

void ClvFileChooser::open() {}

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
