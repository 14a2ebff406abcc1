// Replays every saved fuzzer finding, every seed and every fixture through the fuzzers' checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz_checks.hpp"

namespace clarvo::fuzz {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputs() {
  std::vector<fs::path> files;
  // The iterator reads only the top level of each directory and throws if a directory cannot be
  // opened, which fails the test.
  for (const char* dir : {CLARVO_CRASHER_DIR, CLARVO_SEED_DIR, CLARVO_FIXTURE_DIR}) {
    for (const auto& entry : fs::directory_iterator(dir)) {
      const auto ext = entry.path().extension();
      if (entry.is_regular_file() && ext != ".md" && ext != ".sh") files.push_back(entry.path());
    }
  }
  // Directory iteration order is unspecified, so sorting keeps the replay order the same from run
  // to run.
  std::sort(files.begin(), files.end());
  return files;
}

TEST(FuzzRegression, EverySavedInputPassesEveryCheck) {
  const auto files = inputs();
  // With no files the loop below would run no check and the test would still pass.
  ASSERT_FALSE(files.empty());
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (const auto check : {checkJpeg, checkPng, checkWebp, checkHeif, checkMovie, checkAnalysis, checkInventory,
                             checkStream, checkStreamedInMemory, checkStreamedFile}) {
      // A check returns a message on failure and nothing on success. EXPECT rather than ASSERT
      // lets the remaining checks and files run after one fails.
      const auto failure = check(bytes);
      EXPECT_FALSE(failure.has_value()) << file.filename() << ": " << failure.value_or("");
    }
  }
}

}  // namespace
}  // namespace clarvo::fuzz
