/*
 * Gives tests a scratch folder, binary file access and a way to run the command line inside the
 * test process. A TempDir owns its folder, so paths built from it are good only while it is in
 * scope. Output from a run is captured in string streams and returned with the status, ready to be
 * split into lines.
 */
#pragma once
// Small helpers shared by the command-line and real-file tests.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <cstdlib>

#include "cli_run.hpp"

namespace clarvo::cli::testing {

namespace fs = std::filesystem;

inline fs::path fixture(const std::string& name) {
  return fs::path(CLARVO_FIXTURE_DIR) / name;
}

inline std::vector<std::uint8_t> readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

/// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    // mkdtemp overwrites the X characters in place, so the pattern must be a writable string.
    std::string pattern = (fs::temp_directory_path() / "clarvo-cli-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ec);
  }
  // A copy would remove the same folder a second time, while the other still used it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

struct RunResult {
  int status = 0;
  std::string out;
  std::string err;
};

inline RunResult run(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = runCli(args, {out, err, false});
  return {status, out.str(), err.str()};
}

// Newlines are dropped and a final one adds no empty entry: "a\nb\n" gives two lines, empty text
// gives none.
inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

}  // namespace clarvo::cli::testing
