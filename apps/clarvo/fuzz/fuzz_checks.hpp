#pragma once
/// What must hold for any input to the engine: shared by the libFuzzer targets and by the
/// regression test that replays crashers/ and the fixtures in the normal build.

#include <optional>
#include <string>

#include "logic/jpeg/jpeg.hpp"

namespace clarvo::fuzz {

/// Each returns the first broken rule, or nothing when the input passes.
std::optional<std::string> checkJpeg(ByteSpan bytes);
std::optional<std::string> checkPng(ByteSpan bytes);
std::optional<std::string> checkWebp(ByteSpan bytes);
/// The HEIF walk and strip: the same through a file's window, a file it cannot follow left as it
/// is, and a cleaned file that walks, holds no metadata item and every other item's bytes.
std::optional<std::string> checkHeif(ByteSpan bytes);
/// The movie walk and strip: every kept sample's bytes where the cleaned tables say, nothing
/// removed left, idempotent.
std::optional<std::string> checkMovie(ByteSpan bytes);
std::optional<std::string> checkAnalysis(ByteSpan bytes);
/// The inventory: bounded, readable, the same through a reader, and empty after a strip.
std::optional<std::string> checkInventory(ByteSpan bytes);
/// The streamed strip's kept ranges against the in-memory strip, byte for byte, with and without
/// each strip option.
std::optional<std::string> checkStream(ByteSpan bytes);
/// The whole strip run through a file layer in memory, in both modes, with and without proving
/// the written file: it holds the in-memory strip, the outcome names it, and `left` is what it holds.
std::optional<std::string> checkStreamedInMemory(ByteSpan bytes);
/// The same through the real file calls: a file cleaned in place holds the in-memory strip.
std::optional<std::string> checkStreamedFile(ByteSpan bytes);

}  // namespace clarvo::fuzz
