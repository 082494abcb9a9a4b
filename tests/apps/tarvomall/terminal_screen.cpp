/*
 * Plays a program's output onto rows of cells, one cell a column. write() cuts the bytes into
 * escape sequences, control characters and UTF-8 characters, handing CSI sequences to control()
 * and characters to put(); an unfinished piece waits in partial_. They share the cursor (row_,
 * column_) and pendingWrap_, which stands for a cursor past the last column. The wrapped mark that
 * put() leaves on a row lets resize() join rows into lines again.
 */
#include "terminal_screen.h"

#include <algorithm>
#include <cstdint>

namespace {

// Columns of a character: the East Asian wide ranges two (CJK, Hangul, full-width forms), the
// rest one. The tests write ASCII and CJK only.
int widthOf(std::uint32_t c) {
  const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
                    (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                    (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
  return wide ? 2 : 1;
}

// The numbers of a CSI sequence's parameters ("2;5"); `fallback` for a missing first one.
int firstNumber(const std::string& parameters, int fallback) {
  // "2;5" gives 2, "?25" gives 25, and ";5" the fallback; a written 0 stays 0.
  int n = 0;
  bool any = false;
  for (char c : parameters) {
    if (c == ';') break;
    if (c < '0' || c > '9') continue;
    n = n * 10 + (c - '0');
    any = true;
  }
  return any ? n : fallback;
}

}  // namespace

// With fewer than two columns a wide character would have no cell for its second half.
TerminalScreen::TerminalScreen(int columns) : columns_(std::max(columns, 2)) {}

// Rows are made when first needed, so row_ may stand below the last one. Growing rows_ can move
// the rows: a reference from an earlier call must not be used after it.
TerminalScreen::Row& TerminalScreen::current() {
  while (rows_.size() <= static_cast<std::size_t>(row_))
    rows_.push_back(Row{std::vector<Cell>(columns_, Cell{" ", 1}), false});
  return rows_[static_cast<std::size_t>(row_)];
}

void TerminalScreen::blank(Row& row, int from, int to) {
  for (int c = std::max(from, 0); c < std::min(to, columns_); ++c)
    row.cells[static_cast<std::size_t>(c)] = Cell{" ", 1};
}

void TerminalScreen::put(const std::string& character, int width) {
  // On 80 columns a wide character at column 79 does not fit (79 + 2 > 80): the last cell stays as
  // it is and the character starts the next row.
  if (pendingWrap_ || column_ + width > columns_) {
    current().wrapped = true;
    ++row_;
    column_ = 0;
    pendingWrap_ = false;
  }
  Row& row = current();
  auto& cells = row.cells;
  if (insert_) {
    cells.insert(cells.begin() + column_, static_cast<std::size_t>(width), Cell{" ", 1});
    cells.resize(static_cast<std::size_t>(columns_));
  }
  // A wide character partly overwritten leaves a blank.
  for (int c = column_; c < column_ + width; ++c) {
    // Width 0 is a right half, whose left half goes; width 2 a left half, whose right half goes.
    // The old widths are read here, so the new cells are written afterwards.
    if (cells[static_cast<std::size_t>(c)].width == 0 && c > 0) cells[static_cast<std::size_t>(c) - 1] = Cell{" ", 1};
    if (cells[static_cast<std::size_t>(c)].width == 2 && c + 1 < columns_)
      cells[static_cast<std::size_t>(c) + 1] = Cell{" ", 1};
  }
  cells[static_cast<std::size_t>(column_)] = Cell{character, width};
  if (width == 2) cells[static_cast<std::size_t>(column_) + 1] = Cell{"", 0};
  column_ += width;
  if (column_ >= columns_) {
    column_ = columns_ - 1;
    pendingWrap_ = true;
  }
}

void TerminalScreen::control(char final, const std::string& parameters) {
  // A missing number counts as 1 for moves and counts, as 0 for the modes of J and K.
  const int n = firstNumber(parameters, 1);
  const int mode = firstNumber(parameters, 0);
  Row& row = current();
  auto& cells = row.cells;
  switch (final) {
    case 'A':
      row_ = std::max(0, row_ - n);
      break;
    case 'B':
      row_ += n;
      break;
    case 'C':
      column_ = std::min(columns_ - 1, column_ + n);
      break;
    case 'D':
      column_ = std::max(0, column_ - n);
      break;
    case 'G':
      column_ = std::clamp(n - 1, 0, columns_ - 1);
      break;
    case 'J':
      if (mode == 2) {
        for (Row& r : rows_) blank(r, 0, columns_);
      } else {
        blank(row, column_, columns_);
        // Nothing follows the row any more; with the mark left, resize() would join the next line
        // to it.
        row.wrapped = false;
        rows_.resize(static_cast<std::size_t>(row_) + 1);
      }
      break;
    case 'K':
      if (mode == 0 || mode == 2) {
        blank(row, mode == 2 ? 0 : column_, columns_);
        row.wrapped = false;
      } else {
        blank(row, 0, column_ + 1);
      }
      break;
    case 'P':
      // On 80 columns, 5 characters deleted at column 78 are cut to the 2 that are there; blanks
      // come in at the right.
      cells.erase(cells.begin() + column_, cells.begin() + std::min(columns_, column_ + n));
      cells.resize(static_cast<std::size_t>(columns_), Cell{" ", 1});
      break;
    case '@':
      cells.insert(cells.begin() + column_, static_cast<std::size_t>(n), Cell{" ", 1});
      cells.resize(static_cast<std::size_t>(columns_));
      break;
    case 'X':
      blank(row, column_, column_ + n);
      break;
    case 'h':
    case 'l':
      // Modes and colours return before pendingWrap_ is cleared, so that one sent between two
      // characters does not cancel the wrap due.
      if (parameters == "4") insert_ = final == 'h';
      return;
    default:
      return;  // colours and the rest change nothing shown here
  }
  pendingWrap_ = false;
}

void TerminalScreen::write(std::string_view bytes) {
  partial_.append(bytes);
  std::size_t i = 0;
  const std::size_t size = partial_.size();
  while (i < size) {
    const auto byte = static_cast<unsigned char>(partial_[i]);
    if (byte == 0x1b) {
      // Cut off here, the sequence stays in partial_ from its ESC on and is read afresh with the
      // next bytes.
      if (i + 1 >= size) break;
      const char kind = partial_[i + 1];
      if (kind == '[') {
        std::size_t end = i + 2;
        while (end < size && (static_cast<unsigned char>(partial_[end]) < 0x40 || partial_[end] > 0x7e)) ++end;
        if (end >= size) break;
        control(partial_[end], partial_.substr(i + 2, end - i - 2));
        i = end + 1;
      } else if (kind == ']') {
        std::size_t end = i + 2;
        while (end < size && partial_[end] != '\a' &&
               !(partial_[end] == 0x1b && end + 1 < size && partial_[end + 1] == '\\'))
          ++end;
        if (end >= size || (partial_[end] == 0x1b && end + 1 >= size)) break;
        // A bell ends the string in one byte, ESC and a backslash in two.
        i = end + (partial_[end] == '\a' ? 1 : 2);
      } else if (kind == '(' || kind == ')') {
        if (i + 2 >= size) break;
        i += 3;
      } else {
        i += 2;
      }
      continue;
    }
    if (byte < 0x20 || byte == 0x7f) {
      switch (byte) {
        case '\r':
          column_ = 0;
          pendingWrap_ = false;
          break;
        case '\n':
          ++row_;
          pendingWrap_ = false;
          break;
        case '\b':
          // With a wrap due the cursor counts as past the last column, so the first backspace just
          // takes the wrap back.
          if (!pendingWrap_ && column_ > 0) --column_;
          pendingWrap_ = false;
          break;
        case '\t':
          column_ = std::min(columns_ - 1, (column_ / 8 + 1) * 8);
          pendingWrap_ = false;
          break;
        default:
          break;
      }
      ++i;
      continue;
    }
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    if (i + length > size) break;
    // The shift leaves the lead byte's own bits: for 好 (E5 A5 BD) 0xFF >> 4 is 0x0F, giving 5, and
    // the next bytes add six bits each, to 0x597D.
    std::uint32_t c = length == 1 ? byte : byte & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(partial_[i + k]) & 0x3F);
    put(partial_.substr(i, length), widthOf(c));
    i += length;
  }
  partial_.erase(0, i);
}

void TerminalScreen::resize(int columns) {
  columns = std::max(columns, 2);
  // Makes sure the cursor's row exists, or no line below would take the cursor along.
  current();
  // Each line the margin wrapped, joined, its trailing blanks dropped (up to the cursor), and the
  // cursor's place in it.
  struct Line {
    std::vector<Cell> cells;
    int cursor = -1;
  };
  std::vector<Line> lines;
  bool continued = false;
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    if (!continued) lines.emplace_back();
    Line& line = lines.back();
    // On 80 columns, column 5 of a line's second row is place 85.
    if (static_cast<int>(r) == row_)
      line.cursor = static_cast<int>(line.cells.size()) + column_ + (pendingWrap_ ? 1 : 0);
    line.cells.insert(line.cells.end(), rows_[r].cells.begin(), rows_[r].cells.end());
    continued = rows_[r].wrapped;
    if (!continued) {
      std::size_t keep = line.cells.size();
      while (keep > 0 && line.cells[keep - 1].text == " " && static_cast<int>(keep) > line.cursor) --keep;
      line.cells.resize(keep);
    }
  }
  columns_ = columns;
  rows_.clear();
  pendingWrap_ = false;
  for (const Line& line : lines) {
    rows_.push_back(Row{std::vector<Cell>(columns_, Cell{" ", 1}), false});
    int column = 0;
    // Goes one step past the last cell, where the cursor stands after the text.
    for (std::size_t k = 0; k <= line.cells.size(); ++k) {
      if (static_cast<int>(k) == line.cursor) {
        // With 40 characters laid out on 40 columns and the cursor after them, the cursor goes to
        // column 0 of a new row.
        if (column >= columns_) {
          rows_.back().wrapped = true;
          rows_.push_back(Row{std::vector<Cell>(columns_, Cell{" ", 1}), false});
          column = 0;
        }
        row_ = static_cast<int>(rows_.size()) - 1;
        column_ = column;
      }
      if (k == line.cells.size()) break;
      const Cell& cell = line.cells[k];
      if (cell.width == 0) continue;
      if (column + cell.width > columns_) {
        rows_.back().wrapped = true;
        rows_.push_back(Row{std::vector<Cell>(columns_, Cell{" ", 1}), false});
        column = 0;
      }
      rows_.back().cells[static_cast<std::size_t>(column)] = cell;
      if (cell.width == 2) rows_.back().cells[static_cast<std::size_t>(column) + 1] = Cell{"", 0};
      column += cell.width;
    }
  }
}

std::vector<std::string> TerminalScreen::rows() const {
  std::vector<std::string> texts;
  for (const Row& row : rows_) {
    std::string text;
    for (const Cell& cell : row.cells) text += cell.text;
    // On a blank row the search gives npos, and npos + 1 is 0: all of it is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    texts.push_back(std::move(text));
  }
  return texts;
}
