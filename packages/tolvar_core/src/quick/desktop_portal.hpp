#pragma once

// Where the desktop's portal answers on the session bus; the appearance settings and the file
// chooser both talk to it.
namespace tolvar::desktop_portal {
inline constexpr const char* kService = "org.freedesktop.portal.Desktop";
inline constexpr const char* kPath = "/org/freedesktop/portal/desktop";
}  // namespace tolvar::desktop_portal
