#pragma once
/// Names and values that come from outside (a file's name, what a photo says about itself) shown so
/// that they cannot pass themselves off as something else: every character that acts on the text
/// around it rather than showing is written out as "[U+202E]". The window's rows, tooltips, card
/// and messages and the command-line tool's output all go through this one function.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace clarvo {

/// One code point at the start of `text` (which must not be empty) and its length; absent for a
/// byte that starts no valid sequence (overlong forms, surrogates and values past U+10FFFF included).
std::optional<std::pair<char32_t, std::size_t>> decodeUtf8(std::string_view text);

/// Whether `c` acts rather than shows: C0 and C1 controls and DEL (BEL, ESC, a line break, CSI), the
/// line and paragraph separators, and the marks, embeddings, overrides and isolates that reorder the
/// text around them ("invoice_[U+202E]fdp.jpg" would read "invoice_gpj.pdf").
bool actsOnText(char32_t c);

/// `text` with each such character written as "[U+XXXX]" and each byte that starts no valid UTF-8
/// sequence written as `invalid` (U+FFFD unless told).
std::string visibleText(std::string_view text, std::string_view invalid = "\uFFFD");

}  // namespace clarvo
