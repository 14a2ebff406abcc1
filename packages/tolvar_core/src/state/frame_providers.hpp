#pragma once
/// The frame's providers, by the names C++ and QML reach them.

#include "app/app_spec.hpp"
#include "services/settings.hpp"
#include "state/locale_controller.hpp"
#include "state/provider.hpp"
#include "state/shell_strings_notifier.hpp"
#include "state/theme_mode_controller.hpp"

namespace tolvar {

/// The program's identity; only the bootstrap's override gives it a value.
extern const Provider<const AppSpec> appSpecProvider;
/// The settings store; only the bootstrap's override gives it a value.
extern const Provider<SettingsService> settingsServiceProvider;
extern const Provider<TolvarLocaleController> tolvarLocaleProvider;
extern const Provider<ThemeModeController> themeModeProvider;
/// Derived: the shell's texts in the current interface language.
extern const Provider<TolvarShellStringsNotifier> tolvarShellStringsProvider;

/// Makes the frame's providers reachable from QML by name; the bootstrap calls it.
void registerFrameProviders();

}  // namespace tolvar
