#pragma once
// Helpers shared by the frame's tests.

#include <atomic>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "app/app_spec.hpp"
#include "platform/environment.hpp"
#include "platform/file_io.hpp"

namespace tolvar::test {

inline std::string utf8(const std::filesystem::path& path) {
  const auto u8 = path.u8string();
  return std::string(u8.begin(), u8.end());
}

/// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("tolvar-frame-" + std::to_string(random()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }
  /// The folder as UTF-8 text, the form the settings store takes.
  std::string text() const { return utf8(path_); }

 private:
  std::filesystem::path path_;
};

inline std::string readText(const std::filesystem::path& path) {
  return readWholeFile(path);
}

inline void writeText(const std::filesystem::path& path, std::string_view text) {
  writeFileFlushed(path, text);
}

/// This program's identity, as the tests expect it.
inline AppSpec clarvoSpec() {
  return AppSpec{.id = "clarvo",
                 .displayName = "Clarvo",
                 .version = "0.1.0",
                 .company = "Tolvar",
                 .website = "https://tolvar.example",
                 .windowSize = {1100, 760},
                 .minWindowSize = {680, 480},
                 .license = "MIT"};
}

/// An environment of exactly these variables, names matched exactly.
inline EnvLookup envOf(std::map<std::string, std::string, std::less<>> vars) {
  return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
    const auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

}  // namespace tolvar::test
