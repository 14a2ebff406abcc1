#include "state/frame_providers.hpp"

#include "state/scope.hpp"

namespace tolvar {

const Provider<AppSpec> appSpecProvider = requiredProvider<AppSpec>("appSpecProvider");
const Provider<SettingsService> settingsServiceProvider =
    requiredProvider<SettingsService>("settingsServiceProvider");

const Provider<TolvarLocaleController> tolvarLocaleProvider("tolvarLocaleProvider", [](TolvarScope& scope) {
  return std::make_shared<TolvarLocaleController>(scope.share(settingsServiceProvider),
                                                  [&scope] { return scope.read(appSpecProvider); });
});

const Provider<ThemeModeController> themeModeProvider("themeModeProvider", [](TolvarScope& scope) {
  return std::make_shared<ThemeModeController>(scope.share(settingsServiceProvider));
});

const Provider<TolvarShellStringsNotifier> tolvarShellStringsProvider(
    "tolvarShellStringsProvider", [](TolvarScope& scope) {
      return std::make_shared<TolvarShellStringsNotifier>(scope.read(tolvarLocaleProvider),
                                                          scope.read(appSpecProvider));
    });

}  // namespace tolvar
