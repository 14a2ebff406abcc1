#pragma once
/// Texts of the standard dialogs that Qt's own translations do not carry (the About dialog's
/// licence button and page), in every interface language.

#include <string_view>

#include "app/tolvar_locale.hpp"

namespace tolvar {

struct TolvarToolkitStrings {
  std::string_view viewLicenses;  ///< the About dialog's button
  std::string_view licenses;      ///< the title of the licence page
  std::string_view showMenu;      ///< a menu button's tooltip when it sets none of its own
  /// The dialogs' close button: Qt's own translations lack some of the sixteen languages.
  std::string_view close;
};

const TolvarToolkitStrings& toolkitStringsFor(TolvarLocale locale);

}  // namespace tolvar
