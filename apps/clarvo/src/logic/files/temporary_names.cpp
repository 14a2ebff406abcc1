// The names temporary files get on every platform, so that any run, on any system, recognises a
// leftover in a folder it cleans.
#include <algorithm>
#include <random>

#include "file_ops.hpp"

namespace clarvo::detail {
namespace {

// A dot, this many random letters or digits, then the suffix. Short, so that a photo whose own
// name fills the folder's limit can still be cleaned.
constexpr std::size_t kRandomChars = 12;
constexpr std::string_view kTemporarySuffix = ".tolvar_tmp";
constexpr std::string_view kNameAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

}  // namespace

std::string randomTemporaryName() {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, kNameAlphabet.size() - 1);
  std::string name = ".";
  for (std::size_t i = 0; i < kRandomChars; ++i) name += kNameAlphabet[pick(generator)];
  name += kTemporarySuffix;
  return name;
}

bool isTemporaryName(std::string_view name) {
  if (name.size() != 1 + kRandomChars + kTemporarySuffix.size()) return false;
  if (name.front() != '.' || !name.ends_with(kTemporarySuffix)) return false;
  return std::all_of(name.begin() + 1, name.begin() + 1 + kRandomChars,
                     [](char c) { return kNameAlphabet.find(c) != std::string_view::npos; });
}

}  // namespace clarvo::detail
