/*
 * Collects table rows one at a time and prints them as aligned columns once the whole set is
 * known. Adding a row widens the column widths and appends its cells to a temporary file, or to
 * memory once the file can take no more. Writing prints the header, then reads the file back from
 * its start, then prints the rows held in memory, which keeps the order of arrival. Widths are
 * final only after the last row, so rows are added before the table is written.
 */
#include "cli_table.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace clarvo::cli {
namespace {

constexpr std::string_view kColumnGap = "  ";

/// An unnamed file, the user's alone, in the temporary folder: nothing of it outlives the process.
std::FILE* openSpill() {
#ifndef _WIN32
  const char* folder = std::getenv("TMPDIR");
  if (folder == nullptr || *folder == '\0') folder = "/tmp";
  // O_TMPFILE gives a file with no name in the folder; where the open fails, std::tmpfile below
  // takes over.
  const int fd = ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) {
    if (std::FILE* file = ::fdopen(fd, "w+b")) return file;
    ::close(fd);
  }
#endif
  return std::tmpfile();
}

// Stores the number lowest byte first, so 258 becomes 2, 1, 0, 0; get rebuilds it in the same
// order.
bool put(std::FILE* file, std::uint32_t value) {
  std::array<unsigned char, 4> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
  return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

bool get(std::FILE* file, std::uint32_t& value) {
  std::array<unsigned char, 4> bytes{};
  if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) return false;
  value = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) value |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
  return true;
}

}  // namespace

std::size_t displayWidth(std::string_view text) {
  // Counts every byte except UTF-8 continuation bytes (10xxxxxx), so a two-byte "é" counts as one
  // column.
  return static_cast<std::size_t>(std::count_if(
      text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

TableRows::TableRows(Cells header, std::size_t firstColumnCap)
    : header_(std::move(header)), firstColumnCap_(firstColumnCap), widths_(header_.size(), 0) {
  for (std::size_t i = 0; i < header_.size(); ++i) widths_[i] = displayWidth(header_[i]);
}

TableRows::~TableRows() {
  if (file_ != nullptr) std::fclose(file_);
}

void TableRows::add(const Cells& cells) {
  for (std::size_t i = 0; i < cells.size() && i < widths_.size(); ++i)
    widths_[i] = std::max(widths_[i], displayWidth(cells[i]));
  // Once one row is held in memory, all later ones are too; spilling again would print them ahead
  // of it.
  if (!held_.empty() || !spill(cells)) held_.push_back(cells);
  ++count_;
}

bool TableRows::spill(const Cells& cells) {
  if (!spillable_) return false;
  if (file_ == nullptr) {
    file_ = openSpill();
    if (file_ == nullptr) {
      spillable_ = false;
      return false;
    }
  }
  // Remembers where the row begins, so that a half-written one can be cut off by seeking back
  // here.
  const long start = std::ftell(file_);
  bool written = put(file_, static_cast<std::uint32_t>(cells.size()));
  for (const std::string& cell : cells)
    written = written && put(file_, static_cast<std::uint32_t>(cell.size())) &&
              std::fwrite(cell.data(), 1, cell.size(), file_) == cell.size();
  if (written) return true;
  // A full disk: what was spilled stays readable up to this row, the rest is held in memory.
  spillable_ = false;
  std::fflush(file_);
  if (start < 0 || std::fseek(file_, start, SEEK_SET) != 0) {
    std::fclose(file_);
    file_ = nullptr;  // rows spilled before are lost to the table; a rare disk fault
  }
  return false;
}

bool TableRows::readSpilled(Cells& cells) {
  std::uint32_t count = 0;
  // A row reads back only if it has as many cells as the header.
  if (!get(file_, count) || count != header_.size()) return false;
  cells.resize(count);
  for (std::string& cell : cells) {
    std::uint32_t length = 0;
    if (!get(file_, length)) return false;
    cell.resize(length);
    if (length > 0 && std::fread(cell.data(), 1, length, file_) != length) return false;
  }
  return true;
}

void TableRows::emit(std::ostream& out, const Cells& cells) const {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += kColumnGap;
    line += cells[i];
    const std::size_t width = displayWidth(cells[i]);
    if (i + 1 < cells.size() && width < widths_[i]) line.append(widths_[i] - width, ' ');
  }
  // For a line of blanks only, npos + 1 wraps to 0 and the whole line is erased.
  line.erase(line.find_last_not_of(' ') + 1);
  out << line << '\n';
}

void TableRows::write(std::ostream& out) {
  // With a widest cell of 80, a cap of 40 and a header of 4, the column becomes 40; a longer cell
  // is printed whole and pushes the rest of its row right.
  if (!widths_.empty())
    widths_[0] = std::min(widths_[0], std::max(firstColumnCap_, displayWidth(header_[0])));
  emit(out, header_);
  if (file_ != nullptr) {
    // Where the spill ends: rows after a write that failed were never in it.
    const long end = std::ftell(file_);
    std::fflush(file_);
    std::rewind(file_);
    Cells cells;
    while (std::ftell(file_) < end && readSpilled(cells)) emit(out, cells);
  }
  for (const Cells& cells : held_) emit(out, cells);
}

}  // namespace clarvo::cli
