#pragma once
// Shared by the results-view, control-panel and screen tests: a stand-in strip runner whose run ends
// only when the test says so, and small file helpers.

#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "di/clv_controller.hpp"

namespace clarvo::uitest {

/// A strip runner that records what it was asked and delivers the outcomes the test gives, when the
/// test gives them: a run stays busy until `finish`. Unfinished runs are failed on destruction, so a
/// pool thread never waits forever.
class StandInRunner {
 public:
  struct Shared {
    std::mutex lock;
    std::vector<std::promise<std::vector<StripOutcome>>> pending;
    std::vector<std::vector<std::string>> files;
    std::vector<StripMode> modes;
  };

  StandInRunner() : shared_(std::make_shared<Shared>()) {}
  ~StandInRunner() {
    std::lock_guard guard(shared_->lock);
    for (auto& p : shared_->pending) {
      try {
        p.set_exception(std::make_exception_ptr(std::runtime_error("test ended")));
      } catch (...) {
      }
    }
    shared_->pending.clear();
  }

  ClvStripRunner runner() {
    return [shared = shared_](std::vector<std::string> files, StripMode mode) {
      std::lock_guard guard(shared->lock);
      shared->files.push_back(std::move(files));
      shared->modes.push_back(mode);
      shared->pending.emplace_back();
      return shared->pending.back().get_future();
    };
  }

  int runs() const {
    std::lock_guard guard(shared_->lock);
    return static_cast<int>(shared_->files.size());
  }
  StripMode lastMode() const {
    std::lock_guard guard(shared_->lock);
    return shared_->modes.back();
  }

  /// Ends the oldest unfinished run with `outcomes`.
  void finish(std::vector<StripOutcome> outcomes) {
    std::lock_guard guard(shared_->lock);
    shared_->pending.front().set_value(std::move(outcomes));
    shared_->pending.erase(shared_->pending.begin());
  }

 private:
  std::shared_ptr<Shared> shared_;
};

inline void writeText(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::filesystem::path fixture(const std::string& name) {
  return std::filesystem::path(CLARVO_FIXTURE_DIR) / name;
}

}  // namespace clarvo::uitest
