// libFuzzer entry: the streamed strip, in memory and through a file layer in memory, must write
// exactly what the in-memory strip makes (see fuzz_checks.cpp). The real file calls cost system
// calls per input; they take one input in 64, chosen by its bytes so that a run can be replayed.
#include <cstdio>
#include <cstdlib>

#include "fuzz_checks.hpp"

namespace {

constexpr std::uint32_t kRealFileShare = 64;

std::uint32_t hashOf(const std::uint8_t* data, std::size_t size) {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
  return hash;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const clarvo::ByteSpan bytes(data, size);
  const bool realFiles = hashOf(data, size) % kRealFileShare == 0;
  for (const auto check :
       {clarvo::fuzz::checkStream, clarvo::fuzz::checkStreamedInMemory, clarvo::fuzz::checkStreamedFile}) {
    if (check == clarvo::fuzz::checkStreamedFile && !realFiles) continue;
    if (const auto failure = check(bytes)) {
      std::fprintf(stderr, "streamed strip: %s\n", failure->c_str());
      std::abort();
    }
  }
  return 0;
}
