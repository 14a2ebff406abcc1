#pragma once
/// The settings store: string values by key, kept in memory and mirrored to `settings.json`.

#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tolvar {

/// Completion of one settings write; `get()` rethrows the write's error.
using SettingsWrite = std::shared_future<void>;

class SettingsService {
 public:
  virtual ~SettingsService() = default;

  /// The stored value when it is a string; absent for a missing key or a value of another JSON type.
  virtual std::optional<std::string> getString(std::string_view key) const = 0;

  /// Visible to `getString` at once; the file is written later, after every earlier write.
  virtual SettingsWrite setString(std::string_view key, std::string value) = 0;
};

/// The file operations a write uses, replaceable so tests can make one step fail.
struct SettingsFileOps {
  std::function<void(const std::filesystem::path&, std::string_view)> writeFlushed;
  std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)> rename;
  std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)> copyOver;
  std::function<void(const std::filesystem::path&)> remove;

  static SettingsFileOps platform();
};

/// `dir`, the platform's separator and "settings.json", joined as plain text.
std::string settingsFilePath(std::string_view dir);

/// Starts reading `settings.json` in `dir` on another thread, for the next JsonSettingsService made for
/// that folder, which then waits for it rather than reading the file itself. Called while the program
/// does other start-up work; a later call replaces an untaken one.
void preloadSettings(std::string_view dir);

/// SettingsService on `settings.json` in one folder. Writes run on one writer thread, in call order,
/// each through `settings.json.tmp` and a rename, so an interrupted write leaves the previous file.
class JsonSettingsService final : public SettingsService {
 public:
  /// Creates `dir` when missing (throws std::filesystem::filesystem_error when it cannot) and reads the
  /// file; an unreadable or malformed file gives empty settings.
  explicit JsonSettingsService(std::string dir, SettingsFileOps ops = SettingsFileOps::platform());
  /// Lets every queued write finish, so nothing set before a normal exit is lost.
  ~JsonSettingsService() override;
  JsonSettingsService(const JsonSettingsService&) = delete;
  JsonSettingsService& operator=(const JsonSettingsService&) = delete;

  std::optional<std::string> getString(std::string_view key) const override;
  SettingsWrite setString(std::string_view key, std::string value) override;

  const std::string& filePath() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tolvar
