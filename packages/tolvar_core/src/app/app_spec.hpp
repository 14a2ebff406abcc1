#pragma once
/// The identity of one program of the family; the program defines its one value next to `main`.

#include <string>

namespace tolvar {

/// A size in logical pixels.
struct AppSize {
  double width = 0;
  double height = 0;
  friend bool operator==(const AppSize&, const AppSize&) = default;
};

struct AppSpec {
  /// Names the settings folder, the installer's registry key and the source of tracked links.
  std::string id;
  std::string displayName;
  std::string version;
  std::string company;
  /// The maker's site with its scheme and no path, e.g. "https://tolvar.example".
  std::string website;
  AppSize windowSize;
  AppSize minWindowSize;
  /// The program's own licence as the About dialog names it, e.g. "MIT"; empty for none shown.
  std::string license;
  friend bool operator==(const AppSpec&, const AppSpec&) = default;
};

/// The maker's site as set at build time (CMake cache entry CLARVO_WEBSITE).
std::string defaultWebsite();

}  // namespace tolvar
