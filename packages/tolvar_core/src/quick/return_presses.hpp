#pragma once
/// Enter and Return press the focused button as Space does: Qt Quick's buttons answer Space only,
/// while people coming from most desktops expect Enter to work too.

class QQuickWindow;

namespace tolvar {

/// Makes Enter and Return on a focused button of `window` (menu entries included) act as Space.
/// The window owns what this installs; once per window.
void letReturnPressButtons(QQuickWindow* window);

}  // namespace tolvar
