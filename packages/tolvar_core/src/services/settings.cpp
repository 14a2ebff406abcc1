#include "services/settings.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <system_error>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/file_io.hpp"

namespace tolvar {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kFileName = "settings.json";
constexpr std::string_view kTempSuffix = ".tmp";  // settings.json → settings.json.tmp
// Far deeper than anything this program writes (one level), and shallow enough that writing a
// hand-edited file back can never exhaust the writer thread's stack.
constexpr int kMaxNesting = 256;
constexpr int kIndent = 2;

// True when brackets outside strings nest deeper than `limit`; the text need not be valid JSON.
bool nestsDeeperThan(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

// The members of the file in file order, or an empty object for anything unusable.
Json loadValues(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::exists(file, error) && !error) return Json::object();  // first run
  try {
    const std::string text = readWholeFile(file);
    if (nestsDeeperThan(text, kMaxNesting)) return Json::object();
    Json parsed = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_object()) return parsed;
  } catch (const std::exception&) {
    // Unreadable settings are empty settings; the next write replaces the file.
  }
  return Json::object();
}

// What a file looked like when it was read: a file changed since is read again.
struct FileStamp {
  bool exists = false;
  std::uintmax_t size = 0;
  std::filesystem::file_time_type modified;
  bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const std::filesystem::path& file) {
  std::error_code error;
  FileStamp stamp;
  stamp.size = std::filesystem::file_size(file, error);
  if (error) return {};
  stamp.modified = std::filesystem::last_write_time(file, error);
  if (error) return {};
  stamp.exists = true;
  return stamp;
}

struct ReadAhead {
  FileStamp stamp;
  Json values;
};

// At most one file read ahead, taken by the first service made for it.
struct Preload {
  std::filesystem::path file;
  std::future<ReadAhead> read;
};
std::mutex preloadMutex;
std::optional<Preload> preloaded;

Json takePreloadedOrLoad(const std::filesystem::path& file) {
  std::optional<Preload> taken;
  {
    std::lock_guard lock(preloadMutex);
    if (preloaded && preloaded->file == file) taken.swap(preloaded);
  }
  if (taken && taken->read.valid()) {
    ReadAhead ahead = taken->read.get();
    if (ahead.stamp == stampOf(file)) return std::move(ahead.values);
  }
  return loadValues(file);
}

}  // namespace

void preloadSettings(std::string_view dir) {
  std::filesystem::path file = pathFromUtf8(settingsFilePath(dir));
  std::future<ReadAhead> read;
  try {
    read = std::async(std::launch::async, [file] {
      ReadAhead ahead;
      ahead.stamp = stampOf(file);
      ahead.values = loadValues(file);
      return ahead;
    });
  } catch (const std::system_error&) {
    return;  // no thread to spare: the service reads the file itself
  }
  std::lock_guard lock(preloadMutex);
  preloaded = Preload{std::move(file), std::move(read)};
}

SettingsFileOps SettingsFileOps::platform() {
  return SettingsFileOps{
      .writeFlushed = writeFileFlushed,
      .rename = renameReplacing,
      .copyOver = copyReplacing,
      .remove = [](const std::filesystem::path& path) { std::filesystem::remove(path); },
  };
}

std::string settingsFilePath(std::string_view dir) {
  return joinNative(dir, kFileName);
}

struct JsonSettingsService::State {
  std::string file;
  std::filesystem::path filePath;
  std::filesystem::path tempPath;
  SettingsFileOps ops;

  // The writer reads `values` while the UI thread may change it.
  mutable std::shared_mutex valuesMutex;
  Json values = Json::object();

  std::mutex queueMutex;
  std::condition_variable queueChanged;
  std::deque<std::promise<void>> queue;  // one entry per setString not yet written
  bool stopping = false;
  std::thread writer;

  void writeLoop();
  void writeOnce();
};

void JsonSettingsService::State::writeLoop() {
  for (;;) {
    std::promise<void> done;
    {
      std::unique_lock lock(queueMutex);
      queueChanged.wait(lock, [this] { return stopping || !queue.empty(); });
      if (queue.empty()) return;  // stopping, and every queued write is on disk
      done = std::move(queue.front());
      queue.pop_front();
    }
    try {
      writeOnce();
      done.set_value();
    } catch (...) {
      done.set_exception(std::current_exception());
    }
  }
}

void JsonSettingsService::State::writeOnce() {
  std::string text;
  {
    std::shared_lock lock(valuesMutex);
    // Replacing ill-formed UTF-8 (say, a file name in a foreign encoding) keeps one bad value from
    // failing this write and every later one.
    text = values.dump(kIndent, ' ', false, Json::error_handler_t::replace);
  }
  ops.writeFlushed(tempPath, text);
  try {
    ops.rename(tempPath, filePath);
  } catch (const std::filesystem::filesystem_error&) {
    // Some file systems refuse to rename over an existing file; copying is not atomic but saves the data.
    ops.copyOver(tempPath, filePath);
    ops.remove(tempPath);
  }
}

JsonSettingsService::JsonSettingsService(std::string dir, SettingsFileOps ops)
    : state_(std::make_unique<State>()) {
  std::filesystem::create_directories(pathFromUtf8(dir));
  state_->file = settingsFilePath(dir);
  state_->filePath = pathFromUtf8(state_->file);
  state_->tempPath = pathFromUtf8(state_->file + std::string(kTempSuffix));
  state_->ops = std::move(ops);
  state_->values = takePreloadedOrLoad(state_->filePath);
  state_->writer = std::thread([state = state_.get()] { state->writeLoop(); });
}

JsonSettingsService::~JsonSettingsService() {
  {
    std::lock_guard lock(state_->queueMutex);
    state_->stopping = true;
  }
  state_->queueChanged.notify_one();
  state_->writer.join();
}

std::optional<std::string> JsonSettingsService::getString(std::string_view key) const {
  std::shared_lock lock(state_->valuesMutex);
  const auto it = state_->values.find(std::string(key));
  if (it == state_->values.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

SettingsWrite JsonSettingsService::setString(std::string_view key, std::string value) {
  {
    std::unique_lock lock(state_->valuesMutex);
    state_->values[std::string(key)] = std::move(value);
  }
  SettingsWrite completion;
  {
    std::lock_guard lock(state_->queueMutex);
    state_->queue.emplace_back();
    completion = state_->queue.back().get_future().share();
  }
  state_->queueChanged.notify_one();
  return completion;
}

const std::string& JsonSettingsService::filePath() const {
  return state_->file;
}

}  // namespace tolvar
