// libFuzzer entry: the streamed strip, in memory and through the real file calls, must write
// exactly what the in-memory strip makes (see fuzz_checks.cpp).
#include <cstdio>
#include <cstdlib>

#include "fuzz_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const clarvo::ByteSpan bytes(data, size);
  for (const auto check : {clarvo::fuzz::checkStream, clarvo::fuzz::checkStreamedFile}) {
    if (const auto failure = check(bytes)) {
      std::fprintf(stderr, "streamed strip: %s\n", failure->c_str());
      std::abort();
    }
  }
  return 0;
}
