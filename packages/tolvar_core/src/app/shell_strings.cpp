/*
 * Holds the window shell's texts for each interface language and builds the lines that need a
 * value filled in. A caller first gets a language's texts from tolvarShellStringsFor, then passes
 * them to the label, notice or footer functions, which put the host or licence where the text has
 * its mark. The footer line builds on the feedback label, which in turn shortens the site address
 * to its host. The tables are constants and the functions keep no state, so calls do not affect
 * one another; the finished lines are new strings, while the lookups and tolvarSiteHost return
 * references or views.
 */
#include "app/shell_strings.hpp"

#include <cstddef>

namespace tolvar {
namespace {

// Must match the mark in the feedbackLabel texts byte for byte, since a mark that is not found
// leaves the text unfilled.
constexpr std::string_view kHostPlaceholder = "{host}";
// The same holds for this mark and the licenseNotice texts; translations may move it but must not
// translate it.
constexpr std::string_view kLicensePlaceholder = "{license}";
constexpr std::string_view kSchemeSeparator = "://";
// The spaces belong to the separator, so the footer adds none of its own around the company or the
// tagline.
constexpr std::string_view kCreditSeparator = " — ";
constexpr std::string_view kFeedbackSeparator = " · ";

// One entry per language, in the enumeration's order so a language's value is its index.
constexpr std::array<TolvarShellStrings, 16> kShellStrings = {
    // en
    TolvarShellStrings{
        .switchToDark = "Switch to dark",
        .switchToSystem = "Switch to system",
        .switchToLight = "Switch to light",
        .interfaceLanguage = "Interface language",
        .aboutLabel = "About",
        .freeNotice = "This utility is free to use and share.",
        .licenseNotice = "Open source under the {license} license.",
        .tagline = "utilities for your PC",
        .feedbackLabel = "Feedback on {host}",
    },
    // ru
    TolvarShellStrings{
        .switchToDark = "Включить тёмную тему",
        .switchToSystem = "Системная тема",
        .switchToLight = "Включить светлую тему",
        .interfaceLanguage = "Язык интерфейса",
        .aboutLabel = "О программе",
        .freeNotice = "Эта утилита бесплатна — пользуйтесь и делитесь.",
        .licenseNotice = "Открытый исходный код под лицензией {license}.",
        .tagline = "утилиты для ПК",
        .feedbackLabel = "Обратная связь на {host}",
    },
    // id
    TolvarShellStrings{
        .switchToDark = "Beralih ke tema gelap",
        .switchToSystem = "Tema sistem",
        .switchToLight = "Beralih ke tema terang",
        .interfaceLanguage = "Bahasa antarmuka",
        .aboutLabel = "Tentang",
        .freeNotice = "Alat ini gratis — gunakan dan bagikan.",
        .licenseNotice = "Sumber terbuka dengan lisensi {license}.",
        .tagline = "alat untuk PC Anda",
        .feedbackLabel = "Masukan di {host}",
    },
    // cs
    TolvarShellStrings{
        .switchToDark = "Přepnout na tmavé téma",
        .switchToSystem = "Systémové téma",
        .switchToLight = "Přepnout na světlé téma",
        .interfaceLanguage = "Jazyk rozhraní",
        .aboutLabel = "O aplikaci",
        .freeNotice = "Tento nástroj je zdarma — používejte a sdílejte.",
        .licenseNotice = "Otevřený zdrojový kód pod licencí {license}.",
        .tagline = "nástroje pro váš PC",
        .feedbackLabel = "Zpětná vazba na {host}",
    },
    // de
    TolvarShellStrings{
        .switchToDark = "Zum dunklen Design wechseln",
        .switchToSystem = "Systemdesign",
        .switchToLight = "Zum hellen Design wechseln",
        .interfaceLanguage = "Sprache der Oberfläche",
        .aboutLabel = "Über",
        .freeNotice = "Dieses Werkzeug ist kostenlos — nutzen und weitergeben.",
        .licenseNotice = "Open Source unter der {license}-Lizenz.",
        .tagline = "Werkzeuge für Ihren PC",
        .feedbackLabel = "Feedback auf {host}",
    },
    // es
    TolvarShellStrings{
        .switchToDark = "Cambiar a tema oscuro",
        .switchToSystem = "Tema del sistema",
        .switchToLight = "Cambiar a tema claro",
        .interfaceLanguage = "Idioma de la interfaz",
        .aboutLabel = "Acerca de",
        .freeNotice = "Esta utilidad es gratuita: úsala y compártela.",
        .licenseNotice = "Código abierto bajo la licencia {license}.",
        .tagline = "utilidades para tu PC",
        .feedbackLabel = "Comentarios en {host}",
    },
    // fr
    TolvarShellStrings{
        .switchToDark = "Passer au thème sombre",
        .switchToSystem = "Thème du système",
        .switchToLight = "Passer au thème clair",
        .interfaceLanguage = "Langue de l'interface",
        .aboutLabel = "À propos",
        .freeNotice = "Cet utilitaire est gratuit — utilisez-le et partagez-le.",
        .licenseNotice = "Logiciel libre sous licence {license}.",
        .tagline = "utilitaires pour votre PC",
        .feedbackLabel = "Votre avis sur {host}",
    },
    // it
    TolvarShellStrings{
        .switchToDark = "Passa al tema scuro",
        .switchToSystem = "Tema di sistema",
        .switchToLight = "Passa al tema chiaro",
        .interfaceLanguage = "Lingua dell'interfaccia",
        .aboutLabel = "Informazioni",
        .freeNotice = "Questa utility è gratuita: usala e condividila.",
        .licenseNotice = "Open source con licenza {license}.",
        .tagline = "utility per il tuo PC",
        .feedbackLabel = "Feedback su {host}",
    },
    // nl
    TolvarShellStrings{
        .switchToDark = "Naar donker thema",
        .switchToSystem = "Systeemthema",
        .switchToLight = "Naar licht thema",
        .interfaceLanguage = "Taal van de interface",
        .aboutLabel = "Over",
        .freeNotice = "Dit hulpmiddel is gratis — gebruik en deel het.",
        .licenseNotice = "Open source onder de {license}-licentie.",
        .tagline = "hulpmiddelen voor je pc",
        .feedbackLabel = "Feedback op {host}",
    },
    // pl
    TolvarShellStrings{
        .switchToDark = "Przełącz na ciemny motyw",
        .switchToSystem = "Motyw systemowy",
        .switchToLight = "Przełącz na jasny motyw",
        .interfaceLanguage = "Język interfejsu",
        .aboutLabel = "O programie",
        .freeNotice = "To narzędzie jest bezpłatne — korzystaj i udostępniaj.",
        .licenseNotice = "Otwarte oprogramowanie na licencji {license}.",
        .tagline = "narzędzia dla Twojego komputera",
        .feedbackLabel = "Opinie na {host}",
    },
    // pt
    TolvarShellStrings{
        .switchToDark = "Mudar para o tema escuro",
        .switchToSystem = "Tema do sistema",
        .switchToLight = "Mudar para o tema claro",
        .interfaceLanguage = "Idioma da interface",
        .aboutLabel = "Sobre",
        .freeNotice = "Este utilitário é gratuito — use e compartilhe.",
        .licenseNotice = "Código aberto sob a licença {license}.",
        .tagline = "utilitários para o seu PC",
        .feedbackLabel = "Comentários em {host}",
    },
    // sv
    TolvarShellStrings{
        .switchToDark = "Byt till mörkt tema",
        .switchToSystem = "Systemtema",
        .switchToLight = "Byt till ljust tema",
        .interfaceLanguage = "Gränssnittsspråk",
        .aboutLabel = "Om",
        .freeNotice = "Det här verktyget är gratis — använd och dela det.",
        .licenseNotice = "Öppen källkod under {license}-licensen.",
        .tagline = "verktyg för din dator",
        .feedbackLabel = "Återkoppling på {host}",
    },
    // tr
    TolvarShellStrings{
        .switchToDark = "Koyu temaya geç",
        .switchToSystem = "Sistem teması",
        .switchToLight = "Açık temaya geç",
        .interfaceLanguage = "Arayüz dili",
        .aboutLabel = "Hakkında",
        .freeNotice = "Bu araç ücretsizdir — kullanın ve paylaşın.",
        .licenseNotice = "{license} lisansı altında açık kaynak.",
        .tagline = "PC'niz için araçlar",
        .feedbackLabel = "{host} üzerinden geri bildirim",
    },
    // zh
    TolvarShellStrings{
        .switchToDark = "切换到深色主题",
        .switchToSystem = "跟随系统主题",
        .switchToLight = "切换到浅色主题",
        .interfaceLanguage = "界面语言",
        .aboutLabel = "关于",
        .freeNotice = "本工具免费使用，欢迎分享。",
        .licenseNotice = "依据 {license} 许可证开源。",
        .tagline = "为你的电脑提供的工具",
        .feedbackLabel = "在 {host} 上反馈",
    },
    // ja
    TolvarShellStrings{
        .switchToDark = "ダークテーマに切り替え",
        .switchToSystem = "システムテーマ",
        .switchToLight = "ライトテーマに切り替え",
        .interfaceLanguage = "インターフェース言語",
        .aboutLabel = "このアプリについて",
        .freeNotice = "このツールは無料です。ぜひ使って共有してください。",
        .licenseNotice = "{license} ライセンスのオープンソースです。",
        .tagline = "PCのためのツール",
        .feedbackLabel = "{host} でフィードバック",
    },
    // ko
    TolvarShellStrings{
        .switchToDark = "어두운 테마로 전환",
        .switchToSystem = "시스템 테마",
        .switchToLight = "밝은 테마로 전환",
        .interfaceLanguage = "인터페이스 언어",
        .aboutLabel = "정보",
        .freeNotice = "이 도구는 무료입니다 — 사용하고 공유하세요.",
        .licenseNotice = "{license} 라이선스에 따른 오픈 소스입니다.",
        .tagline = "PC를 위한 도구",
        .feedbackLabel = "{host}에서 피드백",
    },
};

// Compares only the declared sizes. A missing last entry would still compile and leave empty
// texts, and two swapped entries would show the wrong language, so a new language needs its entry
// at the same position as in the enumeration.
static_assert(kShellStrings.size() == kTolvarLocales.size());

// Guards the table lookups against values cast from outside the enumeration. A negative value
// becomes a huge unsigned one, so the single comparison rejects it as well: -1 and 16 both fail, 0
// to 15 pass.
constexpr bool isLanguage(TolvarLocale locale) {
  return static_cast<std::size_t>(locale) < kTolvarLocales.size();
}

// Replaces the first occurrence only, and the inserted value is not searched again, so a value
// that itself contains a mark stays as it is. Searching by bytes works for every language here
// because in UTF-8 an ASCII character such as "{" never occurs inside a longer character.
std::string replacePlaceholder(std::string_view text, std::string_view placeholder, std::string_view value) {
  const std::size_t at = text.find(placeholder);
  // A text without the mark is returned unchanged; the value is then dropped without an error.
  if (at == std::string_view::npos) return std::string(text);
  std::string out(text.substr(0, at));
  out.append(value);
  // In "Feedback on {host}" the mark starts at 12 and is 6 long, so this asks for the rest from
  // 18, the text's end. substr allows that position and gives an empty view. In the Turkish text
  // the mark starts at 0, so the part before it is empty instead.
  out.append(text.substr(at + placeholder.size()));
  return out;
}

}  // namespace

const TolvarShellStrings& tolvarShellStringsFor(TolvarLocale locale) {
  // Without this test an unknown value would index past the table.
  if (!isLanguage(locale)) return kShellStrings[static_cast<std::size_t>(TolvarLocale::en)];
  return kShellStrings[static_cast<std::size_t>(locale)];
}

// Searches by value rather than by index, so the menu table may be reordered without changing the
// names found here.
std::string_view tolvarLocaleDisplayName(TolvarLocale locale) {
  for (const TolvarLocaleName& entry : tolvarLocaleNames)
    if (entry.locale == locale) return entry.name;
  // localeName indexes its own array unchecked, so it may be called only after isLanguage has
  // accepted the value.
  return isLanguage(locale) ? localeName(locale) : std::string_view{};
}

std::string_view tolvarSiteHost(std::string_view website) {
  if (const std::size_t scheme = website.find(kSchemeSeparator); scheme != std::string_view::npos)
    website.remove_prefix(scheme + kSchemeSeparator.size());
  if (website.ends_with('/')) website.remove_suffix(1);
  return website;
}

// The result owns its characters, so the address may go away after the call, unlike with
// tolvarSiteHost.
std::string tolvarFeedbackLabel(const TolvarShellStrings& strings, std::string_view website) {
  return replacePlaceholder(strings.feedbackLabel, kHostPlaceholder, tolvarSiteHost(website));
}

// An empty licence gets no special treatment: the mark is just removed and the sentence around it
// stays. Whether to show the notice at all has to be decided before this call.
std::string tolvarLicenseNotice(const TolvarShellStrings& strings, std::string_view license) {
  return replacePlaceholder(strings.licenseNotice, kLicensePlaceholder, license);
}

std::string tolvarFooterLine(std::string_view company, const TolvarShellStrings& strings,
                             std::string_view website) {
  std::string line(company);
  line.append(kCreditSeparator);
  line.append(strings.tagline);
  line.append(kFeedbackSeparator);
  line.append(tolvarFeedbackLabel(strings, website));
  return line;
}

}  // namespace tolvar
