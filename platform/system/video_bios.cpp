/*
 * Answers the video BIOS calls by register, switching on AH, and keeps the board's console in step
 * with the text rows. The scan lines chosen by one call decide the rows of later ones, so callers
 * select lines, set mode 3 and then load the small font.
 */
#include "platform/system/video_bios.h"

#include <stdexcept>

namespace orvane::system {

VideoBios::VideoBios(board::S3Board& board, int textRows)
    : board_(board), rows_(textRows), sessionRows_(textRows) {
  // Rows are scan lines divided by character height, rounded down: 400/16 = 25, 350/8 = 43, 400/8
  // = 50.
  switch (textRows) {
    case 25:
      scanLines_ = 400;
      charHeight_ = 16;
      break;
    case 43:
      scanLines_ = 350;
      charHeight_ = 8;
      break;
    case 50:
      scanLines_ = 400;
      charHeight_ = 8;
      break;
    default: throw std::invalid_argument("text rows must be 25, 43 or 50");
  }
  board_.console().reset(rows_);
}

void VideoBios::setTextMode() {
  board_.setMode(3);
  rows_ = 25;
  charHeight_ = scanLines_ == 350 ? 14 : 16;
  board_.console().reset(rows_);
}

void VideoBios::call(api::Regs& r) {
  // Copied before the switch, so the log holds the registers as passed in, and unsupported
  // functions appear too.
  calls_.push_back(r);
  switch (r.ah()) {
    case 0x00:
      // Bit 7 is masked off, so 83h also counts as mode 3.
      if ((r.al() & 0x7F) == 3) setTextMode();
      return;
    case 0x01: cursorShape_ = r.cx; return;
    case 0x11:
      if (r.al() == 0x12 && board_.mode() == 3) {
        // The 8×8 font: as many rows as the scan lines hold.
        charHeight_ = 8;
        rows_ = scanLines_ / 8 >= 50 ? 50 : scanLines_ == 350 ? 43 : 25;
        board_.console().reset(rows_);
      } else if (r.al() == 0x30) {
        r.cx = static_cast<uint16_t>(sessionRows_ == 25 ? 16 : 8);
        // DL is the last row's number, 49 for 50 rows; DH is kept.
        r.dx = static_cast<uint16_t>((r.dx & 0xFF00) | (sessionRows_ - 1));
        r.es = 0;
        r.bp = 0;
      }
      return;
    case 0x12:
      // The bound on AL also keeps the index inside kLines.
      if (r.bl() == 0x30 && r.al() <= 2) {
        static constexpr int kLines[] = {200, 350, 400};
        scanLines_ = kLines[r.al()];
        r.ax = api::Regs::make(r.ah(), 0x12);
      } else if (r.bl() == 0x31 && r.al() <= 1) {
        defaultPaletteLoading_ = r.al() == 0;
        r.ax = api::Regs::make(r.ah(), 0x12);
      }
      return;
    case 0x4F:
      if (r.al() == 0x02) {
        // Bit 14 asks for a linear frame buffer, which the board lacks; bit 15 (keep video
        // memory) is the board's to honour.
        const uint16_t request = r.bx & 0xBFFF;
        const bool ok = board_.setMode(request);
        if (ok && (request & 0x3FFF) == 3) setTextMode();
        // AL = 4Fh says the function is supported; AH is 0 for success and 1 for failure.
        r.ax = ok ? 0x004F : 0x014F;
      }
      return;
    default: return;
  }
}

}  // namespace orvane::system
