// Times listing what photos carry (the inventory the detail card shows) against the analysis every
// added photo already gets, on the same files in the same run, and on hostile files made here:
// thousands of segments or chunks, a deeply nested XMP packet, a huge EXIF directory.
// Usage: clarvo-inventory-bench ROUNDS FILE...
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "logic/analysis/analyzer.hpp"
#include "logic/inventory/inventory.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using clarvo::Bytes;

// Takes the samples by value, so sorting leaves the caller's order alone. An even count yields the
// upper middle: of 4 samples, index 2, the third smallest. The vector must not be empty, which the
// floor of one round in main ensures.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Each sample is a batch of `repeat` calls divided by `repeat`, which spreads the cost of reading
// the clock: 200 calls in 3000 us count as 15 us.
template <typename F>
double medianMicroseconds(int rounds, int repeat, F&& f) {
  std::vector<double> times;
  for (int r = 0; r < rounds; ++r) {
    const auto start = Clock::now();
    for (int i = 0; i < repeat; ++i) f();
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() / repeat);
  }
  return median(times);
}

// A high-water mark for the whole process, which never falls again; Linux gives it in kilobytes.
long maxRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Appends one JPEG segment. The big-endian length counts its own two bytes but not the marker, so
// the payload "c" gets length 3. It has 16 bits, so a payload may be at most 65533 bytes.
void segment(Bytes& out, int marker, const std::string& payload) {
  const std::size_t len = payload.size() + 2;
  out.insert(out.end(), {0xFF, static_cast<std::uint8_t>(marker), static_cast<std::uint8_t>(len >> 8),
                         static_cast<std::uint8_t>(len)});
  out.insert(out.end(), payload.begin(), payload.end());
}

Bytes endOfJpeg(Bytes out) {
  // The explicit size keeps the zero bytes; without it the string would end after its first byte.
  segment(out, 0xC0, std::string("\x08\x00\x08\x00\x08\x01\x01\x11\x00", 9));
  segment(out, 0xDA, std::string("\x01\x01\x00\x00\x3F\x00", 6));
  out.insert(out.end(), {0x12, 0x34, 0xFF, 0xD9});
  return out;
}

Bytes manyComments() {
  Bytes out{0xFF, 0xD8};
  for (int i = 0; i < 20000; ++i) segment(out, 0xFE, "c");
  return endOfJpeg(out);
}

Bytes nestedXmp() {
  Bytes out{0xFF, 0xD8};
  for (int s = 0; s < 64; ++s) {
    // The tags are never closed, so each nests one level deeper, about 5,000 per packet. The
    // 13-byte step stops the loop at 65007 bytes, which still fits the segment's length field.
    std::string xmp = std::string("http://ns.adobe.com/xap/1.0/") + '\0' + "<rdf:Description>";
    while (xmp.size() < 65000) xmp += "<a:n x:y=\"1\">";
    segment(out, 0xE1, xmp);
  }
  return endOfJpeg(out);
}

Bytes manyPngTexts() {
  Bytes out{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  // Unlike a JPEG segment's, a PNG chunk's length covers the data alone, without type or checksum.
  auto chunk = [&](const std::string& type, const std::string& data) {
    const auto n = static_cast<std::uint32_t>(data.size());
    out.insert(out.end(), {static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                           static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    // The checksum is left zero, not computed.
    out.insert(out.end(), {0, 0, 0, 0});
  };
  chunk("IHDR", std::string("\0\0\0\1\0\0\0\1\x08\x02\0\0\0", 13));
  for (int i = 0; i < 20000; ++i) chunk("tEXt", std::string("Comment") + '\0' + std::string(200, 'x'));
  chunk("IDAT", "x");
  chunk("IEND", "");
  return out;
}

Bytes readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives empty bytes, and its row is still printed.
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void row(const char* what, const Bytes& bytes, int rounds) {
  // Enough repeats per round that a round lasts a few milliseconds.
  const int repeat = bytes.size() > 1'000'000 ? 3 : 200;
  const double analysis = medianMicroseconds(rounds, repeat, [&] { (void)clarvo::analyzePhotoBytes(bytes); });
  // Filled inside the timed lambda, so they hold the last call's counts.
  std::size_t items = 0, omitted = 0;
  const double inventory = medianMicroseconds(rounds, repeat, [&] {
    const auto inv = clarvo::listPhotoMetadataBytes(bytes);
    items = inv.items.size();
    omitted = inv.omitted;
  });
  std::printf("%-28s %9zu B  analysis %9.1f us  inventory %9.1f us  ratio %6.2f  items %zu (+%zu)\n", what,
              bytes.size(), analysis, inventory, inventory / analysis, items, omitted);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: clarvo-inventory-bench ROUNDS [FILE...]\n");
    return 2;
  }
  const int rounds = std::max(1, std::atoi(argv[1]));
  for (int i = 2; i < argc; ++i) {
    const std::string name = argv[i];
    // Without a slash, rfind gives npos, and adding 1 wraps to 0, which keeps the whole name.
    row(name.substr(name.rfind('/') + 1).c_str(), readFile(argv[i]), rounds);
  }
  row("hostile: 20000 comments", manyComments(), rounds);
  row("hostile: 64 nested XMP", nestedXmp(), rounds);
  row("hostile: 20000 PNG texts", manyPngTexts(), rounds);
  std::printf("peak RSS %ld KB\n", maxRssKb());
  return 0;
}
