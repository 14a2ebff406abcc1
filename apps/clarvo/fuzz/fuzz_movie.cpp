// libFuzzer entry: see fuzz_checks.cpp for what must hold.
#include <cstdio>
#include <cstdlib>

#include "fuzz_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (const auto failure = clarvo::fuzz::checkMovie(clarvo::ByteSpan(data, size))) {
    std::fprintf(stderr, "checkMovie: %s\n", failure->c_str());
    std::abort();
  }
  return 0;
}
