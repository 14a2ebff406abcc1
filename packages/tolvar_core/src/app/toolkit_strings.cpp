/*
 * Keeps the standard dialogs' texts in a constant table with one row per language, found by using
 * the language's value as the index. The rows must therefore follow the enumeration's order.
 */
#include "app/toolkit_strings.hpp"

#include <array>

namespace tolvar {

namespace {
// In TolvarLocale order.
constexpr std::array<TolvarToolkitStrings, kTolvarLocales.size()> kToolkitStrings = {{
    {"View licenses", "Licenses", "Show menu", "Close"},                  // en
    {"Показать лицензии", "Лицензии", "Показать меню", "Закрыть"},        // ru
    {"Lihat lisensi", "Lisensi", "Tampilkan menu", "Tutup"},              // id
    {"Zobrazit licence", "Licence", "Zobrazit nabídku", "Zavřít"},        // cs
    {"Lizenzen anzeigen", "Lizenzen", "Menü anzeigen", "Schließen"},      // de
    {"Ver licencias", "Licencias", "Mostrar menú", "Cerrar"},             // es
    {"Afficher les licences", "Licences", "Afficher le menu", "Fermer"},  // fr
    {"Visualizza licenze", "Licenze", "Mostra menu", "Chiudi"},           // it
    {"Licenties bekijken", "Licenties", "Menu tonen", "Sluiten"},         // nl
    {"Wyświetl licencje", "Licencje", "Pokaż menu", "Zamknij"},           // pl
    {"Ver licenças", "Licenças", "Mostrar menu", "Fechar"},               // pt
    {"Visa licenser", "Licenser", "Visa meny", "Stäng"},                  // sv
    {"Lisansları görüntüle", "Lisanslar", "Menüyü göster", "Kapat"},      // tr
    {"查看许可", "许可", "显示菜单", "关闭"},                             // zh
    {"ライセンスを表示", "ライセンス", "メニューを表示", "閉じる"},       // ja
    {"라이선스 보기", "라이선스", "메뉴 표시", "닫기"},                   // ko
}};
}  // namespace

// The reference points into the constant table, so it stays valid for the whole run.
const TolvarToolkitStrings& toolkitStringsFor(TolvarLocale locale) {
  const auto index = static_cast<std::size_t>(locale);
  // A value outside the table gets row 0, English; a negative one is caught too, because it turned
  // into a huge unsigned index. The array takes its size from the language list, so a language
  // added there without a row here would get empty texts.
  return kToolkitStrings[index < kToolkitStrings.size() ? index : 0];
}

}  // namespace tolvar
