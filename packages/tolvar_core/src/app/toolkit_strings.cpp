#include "app/toolkit_strings.hpp"

#include <array>

namespace tolvar {

namespace {
// In TolvarLocale order.
constexpr std::array<TolvarToolkitStrings, kTolvarLocales.size()> kToolkitStrings = {{
    {"View licenses", "Licenses", "Show menu"},                 // en
    {"Показать лицензии", "Лицензии", "Показать меню"},         // ru
    {"Lihat lisensi", "Lisensi", "Tampilkan menu"},             // id
    {"Zobrazit licence", "Licence", "Zobrazit nabídku"},        // cs
    {"Lizenzen anzeigen", "Lizenzen", "Menü anzeigen"},         // de
    {"Ver licencias", "Licencias", "Mostrar menú"},             // es
    {"Afficher les licences", "Licences", "Afficher le menu"},  // fr
    {"Visualizza licenze", "Licenze", "Mostra menu"},           // it
    {"Licenties bekijken", "Licenties", "Menu tonen"},          // nl
    {"Wyświetl licencje", "Licencje", "Pokaż menu"},            // pl
    {"Ver licenças", "Licenças", "Mostrar menu"},               // pt
    {"Visa licenser", "Licenser", "Visa meny"},                 // sv
    {"Lisansları görüntüle", "Lisanslar", "Menüyü göster"},     // tr
    {"查看许可", "许可", "显示菜单"},                           // zh
    {"ライセンスを表示", "ライセンス", "メニューを表示"},       // ja
    {"라이선스 보기", "라이선스", "메뉴 표시"},                 // ko
}};
}  // namespace

const TolvarToolkitStrings& toolkitStringsFor(TolvarLocale locale) {
  const auto index = static_cast<std::size_t>(locale);
  return kToolkitStrings[index < kToolkitStrings.size() ? index : 0];
}

}  // namespace tolvar
