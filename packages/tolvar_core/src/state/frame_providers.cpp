/*
 * Defines the frame's providers as recipes that a TolvarScope runs on first use. Recipes reach
 * their dependencies through the same scope, so reading the shell strings first creates the locale
 * controller, which in turn needs the settings store. The AppSpec and the settings store have no
 * recipe of their own and throw unless the scope holds an override.
 */
#include "state/frame_providers.hpp"

#include "state/scope.hpp"

namespace tolvar {

const Provider<const AppSpec> appSpecProvider = requiredProvider<const AppSpec>("appSpecProvider");
const Provider<SettingsService> settingsServiceProvider =
    requiredProvider<SettingsService>("settingsServiceProvider");

const Provider<TolvarLocaleController> tolvarLocaleProvider("tolvarLocaleProvider", [](TolvarScope& scope) {
  return std::make_shared<TolvarLocaleController>(
      scope.share(settingsServiceProvider),
      [&scope]() -> const AppSpec& { return scope.read(appSpecProvider); });
});

const Provider<ThemeModeController> themeModeProvider("themeModeProvider", [](TolvarScope& scope) {
  return std::make_shared<ThemeModeController>(scope.share(settingsServiceProvider));
});

// The notifier gets plain references; the locale controller stays alive because the scope owns it
// and releases it later.
const Provider<TolvarShellStringsNotifier> tolvarShellStringsProvider(
    "tolvarShellStringsProvider", [](TolvarScope& scope) {
      return std::make_shared<TolvarShellStringsNotifier>(scope.read(tolvarLocaleProvider),
                                                          scope.read(appSpecProvider));
    });

void registerFrameProviders() {
  for (const ProviderBase* p : std::initializer_list<const ProviderBase*>{
           &appSpecProvider, &settingsServiceProvider, &tolvarLocaleProvider, &themeModeProvider,
           &tolvarShellStringsProvider})
    ProviderBase::registerForQml(*p);
}

}  // namespace tolvar
