#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/board/s3_board.h"
#include "platform/board/scan_out.h"

namespace orvane::board {

// Follows what the monitor shows from one host frame to the next, so that a live view converts
// and uploads only the rows that changed: the rows video memory wrote (the board's dirty-row
// tracking), the rows the hardware cursor left and the rows it reached, and the whole frame
// when its size or format, the DAC, the pixel mask or the text screen changed. A board has at
// most one tracker: it takes the board's written-row flags.
class ScanOutTracker {
 public:
  explicit ScanOutTracker(S3Board& board) : board_(board) {}

  // The row ranges that may differ from what the previous call saw, in order and apart from
  // each other: the whole frame on the first call.
  const std::vector<RowRange>& update();

  // The frame as the last update saw it; resized() when its size differs from the update
  // before.
  FrameSize size() const { return size_; }
  bool resized() const { return resized_; }

  // Rows of the current frame as 0x00RRGGBB words (renderRows in scan_out.h).
  void render(RowRange rows, uint32_t* out, size_t pitch) const {
    renderRows(board_.scanOut(), rows.first, rows.last, out, pitch);
  }

 private:
  static constexpr int kCursorRegisters = 11;  // CRTC 45h-4Fh

  bool textChanged(const ScanOutSource& src);
  bool paletteChanged(const ScanOutSource& src);
  bool cursorChanged(const ScanOutSource& src) const;
  void mark(RowRange r);

  S3Board& board_;
  bool started_ = false;
  bool resized_ = false;
  FrameSize size_;
  uint16_t mode_ = 0;
  bool text_ = false;
  std::array<DacEntry, 256> dac_{};
  uint8_t pixelMask_ = 0;
  std::vector<char> console_;
  std::array<uint8_t, kCursorRegisters> cursorRegisters_{};
  RowRange cursor_;
  std::vector<uint8_t> written_;  // the board's flags, per row of video memory
  std::vector<uint8_t> rows_;     // per screen row: to convert
  std::vector<RowRange> changed_;
};

}  // namespace orvane::board
