// Progress within a large file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "fixtures.hpp"
#include "operations.hpp"
#include "operations_detail.hpp"

namespace clarvo {
namespace {

namespace fs = std::filesystem;

TEST(ProgressWithinAFile, MovesEveryFewMegabytesAndNeverPastTheFile) {
  // The process id keeps test runs at the same time out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("clarvo-progress-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // Scan data of 2.5 steps: copied in three pieces, with progress after each.
  const Bytes photo = testing::JpegBuilder()
                          .segment(0xE1, "Exif")
                          .frame(8, 8)
                          .scan(static_cast<std::size_t>(detail::kProgressStep * 5 / 2))
                          .build();
  // Too small to report progress within itself: the three reports expected below all come from the
  // large file.
  const Bytes small = testing::JpegBuilder().segment(0xFE, "note").frame(8, 8).scan().build();
  const std::vector<std::string> paths = {(dir / "small.jpg").string(), (dir / "large.jpg").string()};
  // Each stream is a temporary that closes at the end of its statement, so both files are complete
  // on disk before the strip opens them.
  for (const auto& [path, bytes] : {std::pair{paths[0], small}, std::pair{paths[1], photo}})
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes));

  // Guards both vectors, as the callbacks may run on other threads. Once get() has returned they
  // are read without it.
  std::mutex mutex;
  std::vector<StripProgress> within, files;
  const auto outcomes = StripOps::stripWithProgress(
                            paths, StripMode::inPlace, StripOptions{},
                            [&](const StripOutcome&, const StripProgress& p) {
                              const std::lock_guard lock(mutex);
                              files.push_back(p);
                            },
                            [&](const StripProgress& p) {
                              const std::lock_guard lock(mutex);
                              within.push_back(p);
                            })
                            .get();
  // Comes before the first ASSERT, which would leave the test and the files behind.
  fs::remove_all(dir);
  ASSERT_TRUE(outcomes[1].ok);
  // Taken from the buffers in memory, since the strip rewrites the files in place: progress is
  // measured in input bytes.
  const std::int64_t total = std::ssize(photo) + std::ssize(small);
  ASSERT_EQ(within.size(), 3u);
  for (std::size_t i = 0; i < within.size(); ++i) {
    EXPECT_EQ(within[i].bytesTotal, total);
    EXPECT_EQ(within[i].filesDone, 0u);  // both files are still being written
    if (i > 0) {
      EXPECT_GT(within[i].bytesDone, within[i - 1].bytesDone);
    }
  }
  EXPECT_GE(within[0].bytesDone, detail::kProgressStep);
  EXPECT_LE(within.back().bytesDone, std::ssize(photo));  // the large file's own bytes, at most
  // The files' own reports still count finished files only.
  ASSERT_EQ(files.size(), 2u);
  // The counts add up in path order: the small file first, then both together.
  EXPECT_EQ(files[0].bytesDone, std::ssize(small));
  EXPECT_EQ(files[1].bytesDone, total);
}

}  // namespace
}  // namespace clarvo
