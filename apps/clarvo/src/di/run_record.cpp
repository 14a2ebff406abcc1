/*
 * Saves a run's strip outcomes and loads them back all or nothing: a header, then for each outcome
 * five fields, each ended by a NUL, and a newline. The reader mirrors the writer field by field,
 * so the two must change together. The tests on a record's name and folder do not look at its
 * content.
 */
#include "run_record.hpp"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace clarvo {

namespace {

constexpr std::string_view kHeader = "clarvo-run 1\n";
// A path cannot contain NUL, but on POSIX it may contain a newline, so a newline could not
// separate the fields.
constexpr char kField = '\0';
constexpr std::size_t kFields = 5;

template <typename T>
bool parseNumber(std::string_view text, T& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be the number: "12x" stops before the x and fails, and an empty text is an
  // error.
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

bool isRunRecordName(std::string_view path) {
  return path.size() > kRunRecordSuffix.size() && path.ends_with(kRunRecordSuffix);
}

bool isInRunRecordFolder(const std::string& path, const std::vector<std::string>& folders) {
  namespace fs = std::filesystem;
  std::error_code error;
  // symlink_status does not follow a link, so a link to a record is refused, as is a missing file.
  if (!fs::is_regular_file(fs::symlink_status(path, error))) return false;
  const fs::path folder = fs::weakly_canonical(fs::absolute(path, error).parent_path(), error);
  if (error) return false;
  for (const std::string& allowed : folders) {
    if (allowed.empty()) continue;
    std::error_code e;
    const fs::path own = fs::weakly_canonical(fs::absolute(allowed, e), e);
    if (!e && own == folder) return true;
  }
  return false;
}

bool writeRunRecord(const std::string& file, const std::vector<StripOutcome>& outcomes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  // Only the user may read which photos were cleaned: set before anything is written.
  std::error_code error;
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::replace, error);
  out << kHeader;
  for (const StripOutcome& o : outcomes) {
    out << o.path << kField << o.output << kField << (o.ok ? '1' : '0') << kField << o.removedBytes << kField
        << static_cast<int>(o.reason) << kField << '\n';
  }
  // Without the flush, a failure on bytes still buffered would come after the state was read.
  out.flush();
  return static_cast<bool>(out);
}

std::optional<std::vector<StripOutcome>> readRunRecord(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();
  if (!std::string_view(text).starts_with(kHeader)) return std::nullopt;
  std::vector<StripOutcome> outcomes;
  std::size_t at = kHeader.size();
  while (at < text.size()) {
    if (outcomes.size() >= kMaxRunRecordPhotos) return std::nullopt;
    std::string_view fields[kFields];
    for (auto& field : fields) {
      const std::size_t end = text.find(kField, at);
      if (end == std::string::npos) return std::nullopt;
      field = std::string_view(text).substr(at, end - at);
      at = end + 1;
    }
    if (at >= text.size() || text[at] != '\n') return std::nullopt;
    ++at;
    StripOutcome o;
    int reason = 0;
    // The range is checked before the cast below, so verificationFailed has to stay the highest
    // StripReason: one numbered above it makes the whole record unreadable.
    if (fields[0].empty() || (fields[2] != "0" && fields[2] != "1") ||
        !parseNumber(fields[3], o.removedBytes) || !parseNumber(fields[4], reason) || reason < 0 ||
        reason > static_cast<int>(StripReason::verificationFailed))
      return std::nullopt;
    o.path = std::string(fields[0]);
    o.output = std::string(fields[1]);
    o.ok = fields[2] == "1";
    o.reason = static_cast<StripReason>(reason);
    outcomes.push_back(std::move(o));
  }
  return outcomes;
}

}  // namespace clarvo
