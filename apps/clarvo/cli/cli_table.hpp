#pragma once
/// The rows of an aligned table, kept in an unnamed temporary file rather than in memory until the
/// table is written: a run over 100,000 photos then holds one row at a time, and the columns are
/// still as wide as their widest cell.

#include <cstddef>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace clarvo::cli {

using Cells = std::vector<std::string>;

/// Columns are measured in code points so that accented names line up.
std::size_t displayWidth(std::string_view text);

class TableRows {
 public:
  /// `firstColumnCap`: the first column is no wider than this (or its header); longer cells overflow.
  TableRows(Cells header, std::size_t firstColumnCap);
  ~TableRows();
  TableRows(const TableRows&) = delete;
  TableRows& operator=(const TableRows&) = delete;

  /// Adds a row of as many cells as the header; throws std::bad_alloc when neither the temporary
  /// file nor memory can take it.
  void add(const Cells& cells);
  std::size_t size() const { return count_; }
  /// The header and every row, in order, each line without trailing spaces and ending in a newline.
  void write(std::ostream& out);

 private:
  bool spill(const Cells& cells);
  /// Reads the next spilled row into `cells`; false at the end or on a read error.
  bool readSpilled(Cells& cells);
  void emit(std::ostream& out, const Cells& cells) const;

  Cells header_;
  std::size_t firstColumnCap_;
  std::vector<std::size_t> widths_;
  std::size_t count_ = 0;
  std::FILE* file_ = nullptr;  ///< the rows spilled so far, in order
  bool spillable_ = true;      ///< false once a temporary file could not be had or written
  std::vector<Cells> held_;    ///< the rows after those spilled, in memory
};

}  // namespace clarvo::cli
