// Times adding a folder of photos to the work list (header-only analysis) against reading every file
// whole and analysing the bytes, the approach the header-only reading replaces.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "di/clv_controller.hpp"
#include "logic/analysis/analyzer.hpp"
#include "services/settings.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's order alone. The input must not be empty. For an
// even count it picks the upper middle value: of 4 times, the third smallest.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: clv-add-bench FOLDER [ROUNDS]\n");
    return 2;
  }
  // Text that is not a number becomes 0 and is raised to 1, so the medians have at least one time
  // to work on.
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1]))
    if (entry.is_regular_file()) paths.push_back(entry.path().string());
  // Directory order is unspecified; sorting gives both methods and repeated runs the same order.
  std::sort(paths.begin(), paths.end());

  std::vector<double> addTimes, wholeTimes;
  for (int r = 0; r < rounds; ++r) {
    // A new settings folder and controller each round keep earlier rounds' work list out of the
    // timing; both are made before the clock starts.
    QTemporaryDir settingsDir;
    auto settings = std::make_shared<tolvar::JsonSettingsService>(settingsDir.path().toStdString());
    clarvo::ClvController controller(settings);
    auto start = Clock::now();
    controller.addFiles(paths);
    addTimes.push_back(secondsSince(start));

    start = Clock::now();
    std::size_t exif = 0;
    for (const auto& p : paths) {
      // Opened at the end so that tellg gives the file size, then rewound for the read.
      std::ifstream f(p, std::ios::binary | std::ios::ate);
      std::vector<std::uint8_t> bytes(static_cast<std::size_t>(f.tellg()));
      f.seekg(0);
      f.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      // Adds 1 for a file with EXIF; the total also shows below when the folder holds photos
      // without it.
      exif += clarvo::analyzePhotoBytes(bytes).hasExif;
    }
    wholeTimes.push_back(secondsSince(start));
    if (exif != paths.size()) std::fprintf(stderr, "note: %zu of %zu files carry EXIF\n", exif, paths.size());
  }
  const double add = median(addTimes), whole = median(wholeTimes);
  std::printf("files: %zu, rounds: %d (medians)\n", paths.size(), rounds);
  std::printf("addFiles (header-only analysis): %.3f s\n", add);
  std::printf("read whole + analyse (baseline):  %.3f s\n", whole);
  std::printf("ratio addFiles / baseline: %.3f\n", add / whole);
  return 0;
}
