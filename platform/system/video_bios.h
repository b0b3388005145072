#pragma once

#include <cstdint>
#include <vector>

#include "platform/api/regs.h"
#include "platform/board/s3_board.h"

namespace orvane::system {

// INT 10h: the video BIOS functions a display driver calls, recorded in order. The text screen
// follows the real BIOS: mode 3 gives 25 rows; loading the 8×8 font then gives as many rows as
// the selected scan-line count allows (350 lines: 43, 400 lines: 50). The character-generator
// query (1130h) reports the rows of the DOS session the machine was started from, a machine
// setting, so a driver started from a 43- or 50-row screen learns it even after its banner
// has been shown in a fresh mode 3.
class VideoBios {
 public:
  VideoBios(board::S3Board& board, int textRows);

  void call(api::Regs& regs);
  const std::vector<api::Regs>& calls() const { return calls_; }

  int textRows() const { return rows_; }
  int sessionRows() const { return sessionRows_; }
  int scanLines() const { return scanLines_; }
  bool defaultPaletteLoading() const { return defaultPaletteLoading_; }
  uint16_t cursorShape() const { return cursorShape_; }

  struct Snapshot {
    std::vector<api::Regs> calls;
    int rows, sessionRows, scanLines, charHeight;
    bool defaultPaletteLoading;
    uint16_t cursorShape;
  };
  Snapshot snapshot() const {
    return {calls_, rows_, sessionRows_, scanLines_, charHeight_, defaultPaletteLoading_,
            cursorShape_};
  }
  void restore(const Snapshot& s) {
    calls_ = s.calls;
    rows_ = s.rows;
    sessionRows_ = s.sessionRows;
    scanLines_ = s.scanLines;
    charHeight_ = s.charHeight;
    defaultPaletteLoading_ = s.defaultPaletteLoading;
    cursorShape_ = s.cursorShape;
  }

 private:
  void setTextMode();

  board::S3Board& board_;
  std::vector<api::Regs> calls_;
  int rows_;
  int sessionRows_;
  int scanLines_;
  int charHeight_;
  bool defaultPaletteLoading_ = true;
  uint16_t cursorShape_ = 0x0607;
};

}  // namespace orvane::system
