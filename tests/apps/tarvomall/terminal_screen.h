#pragma once
// What a terminal window shows after the bytes a program wrote to it, for tests that look at the
// window as a person does rather than at the bytes: characters (a CJK one two columns wide, moved
// whole to the next row when it does not fit at the end of one), wrapping at the right margin as
// xterm does (the cursor waits at the last column until the next character), carriage return, line
// feed, backspace, tab, and the cursor and erase sequences a line editor sends (CSI A B C D G J K P
// @ X, insert mode); other escape sequences are skipped. A change of width lays each wrapped line
// out afresh, cursor included, as most terminals do. Rows are never scrolled away: the first row
// is the first one written.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class TerminalScreen {
 public:
  explicit TerminalScreen(int columns);
  // Takes the program's output, as much as has come: a character or sequence cut at the end is
  // completed by the next call.
  void write(std::string_view bytes);
  void resize(int columns);
  // The rows as text, trailing blanks removed.
  std::vector<std::string> rows() const;
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }

 private:
  struct Cell {
    std::string text;  // a character; "" for the second column of a wide one
    int width = 1;
  };
  struct Row {
    std::vector<Cell> cells;
    bool wrapped = false;  // continued on the next row by the margin
  };
  void put(const std::string& character, int width);
  void control(char final, const std::string& parameters);
  Row& current();
  void blank(Row& row, int from, int to);

  int columns_;
  std::vector<Row> rows_;
  int row_ = 0, column_ = 0;
  bool pendingWrap_ = false;
  bool insert_ = false;
  std::string partial_;  // an incomplete character or sequence
};
