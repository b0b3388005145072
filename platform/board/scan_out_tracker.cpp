/*
 * Works out, once per update, which screen rows have to be converted again. The current scan-out
 * state is compared with copies kept from the previous call, the differences become one flag per
 * screen row, and neighbouring flagged rows are joined into ranges. The order matters: the
 * written-row flags must be fetched before the cursor check reads them, and the stored cursor
 * registers may be refreshed only after it.
 */
#include "platform/board/scan_out_tracker.h"

#include <algorithm>

namespace orvane::board {

namespace {

// Bytes of the cursor pattern from its address: 256 AND/XOR word pairs, or in the
// 32768-colour form the AND plane and, 1024 bytes on, the XOR plane of 512 bytes each.
constexpr uint32_t kPatternBytes = 1024;
constexpr uint32_t kPlanarPatternBytes = 1024 + 512;

}  // namespace

// The loop does not stop at the first difference, so console_ matches the whole screen afterwards.
// Cell 165, for example, is row 2, column 5.
bool ScanOutTracker::textChanged(const ScanOutSource& src) {
  const TextConsole& c = src.console;
  const size_t cells = static_cast<size_t>(c.rows()) * TextConsole::kColumns;
  bool changed = console_.size() != cells;
  console_.resize(cells);
  for (size_t i = 0; i < cells; ++i) {
    const char now = c.at(static_cast<int>(i / TextConsole::kColumns),
                          static_cast<int>(i % TextConsole::kColumns));
    if (console_[i] == now) continue;
    console_[i] = now;
    changed = true;
  }
  return changed;
}

bool ScanOutTracker::paletteChanged(const ScanOutSource& src) {
  bool changed = src.dac.pixelMask() != pixelMask_;
  pixelMask_ = src.dac.pixelMask();
  for (int i = 0; i < 256; ++i) {
    const DacEntry& e = src.dac.entry(i);
    if (e == dac_[i]) continue;
    dac_[i] = e;
    changed = true;
  }
  return changed;
}

bool ScanOutTracker::cursorChanged(const ScanOutSource& src) const {
  for (int i = 0; i < kCursorRegisters; ++i)
    if (src.crtc.read(static_cast<uint8_t>(0x45 + i)) != cursorRegisters_[i]) return true;
  // A pattern written anew changes the cursor's pixels wherever it stands.
  const VideoMemory& vram = src.vram;
  const uint32_t bytes =
      src.mode.format == ScreenFormat::Direct15 ? kPlanarPatternBytes : kPatternBytes;
  const uint32_t stride = static_cast<uint32_t>(vram.stride());
  auto written = [&](uint32_t offset) {
    const uint32_t row = (offset % vram.size()) / stride;
    return row < written_.size() && written_[row] != 0;
  };
  // One probe per stride plus one at the last byte reaches each row the pattern crosses: with a
  // stride of 1024, a 1024-byte pattern at 1536 is probed at 1536 and 2559, in rows 1 and 2.
  const uint32_t address = src.crtc.cursorAddress();
  for (uint32_t k = 0; k < bytes; k += stride)
    if (written(address + k)) return true;
  return written(address + bytes - 1);
}

void ScanOutTracker::mark(RowRange r) {
  for (int y = std::max(r.first, 0); y < std::min(r.last, size_.height); ++y) rows_[y] = 1;
}

const std::vector<RowRange>& ScanOutTracker::update() {
  board_.takeWrittenRows(written_);
  const ScanOutSource src = board_.scanOut();
  const FrameSize size = frameSize(src);
  const bool text = showsText(src);
  // Must be worked out before size_ is overwritten below; it stays false on the first call.
  resized_ = started_ && !(size == size_);
  bool all = !started_ || !(size == size_) || text != text_ || src.mode.number != mode_;
  size_ = size;
  text_ = text;
  mode_ = src.mode.number;
  started_ = true;
  // Both are looked at every time, so the copies stay current.
  const bool palette = paletteChanged(src);
  const bool console = textChanged(src);
  // A DAC change behind text, or console output behind graphics, causes no redraw.
  all = all || (text ? console : palette);

  rows_.assign(static_cast<size_t>(size_.height), all ? 1 : 0);
  if (!all && !text) {
    // Memory may hold more or fewer rows than the screen shows, so only the rows both have are
    // copied.
    const size_t onGrid = std::min(rows_.size(), written_.size());
    for (size_t y = 0; y < onGrid; ++y) rows_[y] = written_[y];
  }
  const RowRange cursor = cursorRows(src);
  if (!all && cursorChanged(src)) {
    mark(cursor_);
    mark(cursor);
  }
  cursor_ = cursor;
  for (int i = 0; i < kCursorRegisters; ++i)
    cursorRegisters_[i] = src.crtc.read(static_cast<uint8_t>(0x45 + i));

  // Callers hold a reference to this vector, so each update replaces the ranges they got before.
  changed_.clear();
  // Flags 0, 1, 1, 0, 1 become the ranges {1, 3} and {4, 5}.
  for (int y = 0; y < size_.height;) {
    if (!rows_[y]) {
      ++y;
      continue;
    }
    const int first = y;
    while (y < size_.height && rows_[y]) ++y;
    changed_.push_back({first, y});
  }
  return changed_;
}

}  // namespace orvane::board
