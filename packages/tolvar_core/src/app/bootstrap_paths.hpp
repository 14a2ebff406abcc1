#pragma once
/// Where the settings folder lives. The rules of both platforms are plain functions, so each can be
/// tested anywhere; `settingsDirectory` picks the running platform's.

#include <string>
#include <string_view>

#include "app/app_spec.hpp"
#include "platform/environment.hpp"

namespace tolvar {

/// Joins by Windows rules: one backslash between the parts, none added after a trailing '\' or '/',
/// and an empty left part gives the right part alone.
std::string joinWindowsPath(std::string_view left, std::string_view right);

/// The same with '/'.
std::string joinPosixPath(std::string_view left, std::string_view right);

/// TOLVAR_DATA_DIR when non-empty; else APPDATA (set, even empty) or `tempDir`, then "Tolvar"; then
/// `spec.id`.
std::string windowsSettingsDirectory(const AppSpec& spec, const EnvLookup& env, std::string_view tempDir);

/// TOLVAR_DATA_DIR when non-empty; else $XDG_CONFIG_HOME, $HOME/.config or `tempDir`, then "Tolvar";
/// then `spec.id`.
std::string posixSettingsDirectory(const AppSpec& spec, const EnvLookup& env, std::string_view tempDir);

/// The running platform's rule, on the process environment unless `env` is given. Does not create it.
std::string settingsDirectory(const AppSpec& spec, const EnvLookup& env = processEnvironment());

}  // namespace tolvar
