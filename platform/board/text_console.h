#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvane::board {

// The text screen of mode 3: what DOS and the BIOS print, as characters. Line feed moves down
// a row keeping the column, carriage return goes to column 0, as the BIOS teletype does.
class TextConsole {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kMaxRows = 50;
  static constexpr size_t kMaxWritten = 16u << 20;  // what a saved board keeps of the record

  // Sees what is put on the text screen, for a trace of everything that reaches the board.
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void consoleReset(int rows) = 0;
    virtual void consolePut(char c) = 0;
  };
  void setListener(Listener* listener) { listener_ = listener; }

  TextConsole() : TextConsole(25) {}
  explicit TextConsole(int rows) { reset(rows); }

  void reset(int rows) {
    if (listener_) listener_->consoleReset(rows);
    rows_ = rows;
    cells_.assign(static_cast<size_t>(rows_) * kColumns, ' ');
    row_ = col_ = 0;
    written_.clear();
  }

  void put(char c) {
    if (listener_) listener_->consolePut(c);
    written_.push_back(c);
    switch (c) {
      case '\r': col_ = 0; return;
      case '\n': lineFeed(); return;
      case '\b':
        if (col_ > 0) --col_;
        return;
      case '\a': return;
      default: break;
    }
    cells_[static_cast<size_t>(row_) * kColumns + col_] = c;
    if (++col_ == kColumns) {
      col_ = 0;
      lineFeed();
    }
  }

  void write(const std::string& s) {
    for (char c : s) put(c);
  }

  int rows() const { return rows_; }
  char at(int row, int col) const { return cells_[static_cast<size_t>(row) * kColumns + col]; }
  // Row r without trailing blanks.
  std::string line(int row) const {
    std::string s(cells_.begin() + row * kColumns, cells_.begin() + (row + 1) * kColumns);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }
  // Every character ever written since the last reset, control characters included.
  const std::string& written() const { return written_; }
  int cursorRow() const { return row_; }
  int cursorColumn() const { return col_; }

  template <typename Archive>
  void serialize(Archive& a) {
    a.value(rows_);
    a.value(row_);
    a.value(col_);
    a.vector(cells_, static_cast<size_t>(kMaxRows) * kColumns);
    a.string(written_, kMaxWritten);
    if (rows_ < 1 || rows_ > kMaxRows || row_ < 0 || row_ >= rows_ || col_ < 0 ||
        col_ >= kColumns || cells_.size() != static_cast<size_t>(rows_) * kColumns)
      a.fail();
  }

 private:
  void lineFeed() {
    if (++row_ < rows_) return;
    row_ = rows_ - 1;
    cells_.erase(cells_.begin(), cells_.begin() + kColumns);
    cells_.insert(cells_.end(), kColumns, ' ');
  }

  int rows_ = 25;
  int row_ = 0, col_ = 0;
  std::vector<char> cells_;
  std::string written_;
  Listener* listener_ = nullptr;
};

}  // namespace orvane::board
