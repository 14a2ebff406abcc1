#include "app/bootstrap_paths.hpp"

namespace tolvar {

namespace {

constexpr std::string_view kMakerFolder = "Tolvar";
constexpr std::string_view kDataDirVariable = "TOLVAR_DATA_DIR";

std::string join(std::string_view left, std::string_view right, char separator, bool slashIsSeparator) {
  if (left.empty()) return std::string(right);
  std::string joined(left);
  const char last = left.back();
  if (last != separator && !(slashIsSeparator && last == '/')) joined += separator;
  joined += right;
  return joined;
}

// A set, non-empty TOLVAR_DATA_DIR is taken as it is, without the maker's folder.
std::optional<std::string> dataDirOverride(const EnvLookup& env) {
  auto value = env(kDataDirVariable);
  if (value && !value->empty()) return value;
  return std::nullopt;
}

}  // namespace

std::string joinWindowsPath(std::string_view left, std::string_view right) {
  return join(left, right, '\\', /*slashIsSeparator=*/true);
}

std::string joinPosixPath(std::string_view left, std::string_view right) {
  return join(left, right, '/', /*slashIsSeparator=*/false);
}

std::string windowsSettingsDirectory(const AppSpec& spec, const EnvLookup& env, std::string_view tempDir) {
  std::string base;
  if (auto dataDir = dataDirOverride(env)) {
    base = *dataDir;
  } else {
    // An empty APPDATA still counts: it gives a folder relative to the working directory.
    const auto appData = env("APPDATA");
    base = joinWindowsPath(appData ? std::string_view(*appData) : tempDir, kMakerFolder);
  }
  return joinWindowsPath(base, spec.id);
}

std::string posixSettingsDirectory(const AppSpec& spec, const EnvLookup& env, std::string_view tempDir) {
  std::string base;
  if (auto dataDir = dataDirOverride(env)) {
    base = *dataDir;
  } else {
    // Empty XDG_CONFIG_HOME or HOME count as unset, as the XDG base-directory rules say.
    std::string root(tempDir);
    if (auto config = env("XDG_CONFIG_HOME"); config && !config->empty())
      root = *config;
    else if (auto home = env("HOME"); home && !home->empty())
      root = joinPosixPath(*home, ".config");
    base = joinPosixPath(root, kMakerFolder);
  }
  return joinPosixPath(base, spec.id);
}

}  // namespace tolvar
