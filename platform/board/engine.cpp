/*
 * Carries out the drawing commands of the board's graphics engine: lines, rectangle fills,
 * rectangle copies and pixel transfers to and from the host. Register writes are mostly just
 * stored, and a write to the command register starts the work through execute(). Mixes, masks and
 * scissors are first digested into plan_, and for fills and copies further into rows_, so the
 * pixel loops need not decode registers. Commands without host data finish inside the register
 * write, while the others set up stream_ and advance as the host writes or reads units. Both
 * digests have to be current before pixels are drawn.
 */
#include "platform/board/engine.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace orvane::board {

namespace {

constexpr int kCoordinateMask = 0x7FF;  // the engine reads coordinates modulo 2048
constexpr int kCountMask = 0x7FF;
constexpr int kLastColumn = 2047;

// Also right for negative values: -1 & 7FFh is 2047, so a walk to the left past column 0 re-enters
// at the right end.
constexpr int wrap(int v) {
  return v & kCoordinateMask;
}

// Direction codes in 45-degree steps counter-clockwise from +X, with Y growing downwards.
constexpr int kDirectionDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int kDirectionDy[8] = {0, -1, -1, -1, 0, 1, 1, 1};

// Lets the fast transfer paths copy 16-bit units as bytes with memcpy; other hosts take the
// shifting loops.
constexpr bool kLittleEndianHost = std::endian::native == std::endian::little;

// What a copy reads from a source off the grid: long enough for any row of either depth.
constexpr std::array<uint8_t, 2048> kOffGridRow{};

}  // namespace

// Opens the right and bottom scissors to the end of the coordinate range; preparePlan then limits
// them to the actual grid. The plan is rebuilt last because it is derived from the registers set
// here.
void Engine::reset() {
  regs_ = EngineRegisters{};
  regs_.multifunction[mf::kClipRight] = kLastColumn;
  regs_.multifunction[mf::kClipBottom] = kLastColumn;
  abandonCommand();
  preparePlan();
}

// Drops a transfer in either direction. It also serves as the normal end of a read, once the host
// has taken the last unit.
void Engine::abandonCommand() {
  stream_.active = false;
  reading_ = false;
  readBuffer_.clear();
  readPos_ = 0;
}

Engine::CommandState Engine::state() const {
  if (awaitingHostData()) return CommandState::AwaitingHostData;
  if (deliveringData()) return CommandState::DeliveringData;
  return CommandState::Idle;
}

// Stores a register and returns the state the engine is in afterwards. Registers that feed the
// plan go through setPlanRegister; coordinates and counts are stored directly and take effect with
// the next command.
Engine::CommandState Engine::writeAnyRegister(uint16_t portNumber, uint16_t value) {
  // Coordinates and counts change nothing of the plan; everything else makes it stale.
  switch (portNumber) {
    case port::kCurrentY: regs_.currentY = value; break;
    case port::kCurrentX: regs_.currentX = value; break;
    case port::kDestY: regs_.destY = value; break;
    case port::kDestX: regs_.destX = value; break;
    case port::kErrorTerm: regs_.errorTerm = value; break;
    case port::kMajorCount: regs_.majorCount = value; break;
    case port::kBackgroundColor: setPlanRegister(regs_.backgroundColor, value); break;
    case port::kForegroundColor: setPlanRegister(regs_.foregroundColor, value); break;
    case port::kWriteMask: setPlanRegister(regs_.writeMask, value); break;
    case port::kReadMask: setPlanRegister(regs_.readMask, value); break;
    case port::kBackgroundMix: setPlanRegister(regs_.backgroundMix, value); break;
    case port::kForegroundMix: setPlanRegister(regs_.foregroundMix, value); break;
    case port::kMultifunction:
      // The top four bits choose the register and the low twelve are its value: 1005h stores 005h
      // at index 1. The minor count is kept apart because the plan does not depend on it.
      if ((value >> 12) != mf::kMinorCount)
        setPlanRegister(regs_.multifunction[value >> 12], value & 0x0FFF);
      else
        regs_.multifunction[mf::kMinorCount] = value & 0x0FFF;
      break;
    case port::kCommand: regs_.command = value; return execute(value);
    case port::kPattern:
      regs_.pattern = value;
      // During an across-plane transfer a pattern write draws at once, using up the rest of the
      // current row. At other times it is only stored.
      if (awaitingHostData() && stream_.across) applyPattern(value);
      return state();
    default: return state();
  }
  // A command waiting for data sees register changes from its next pixel on.
  if (awaitingHostData()) {
    // The order matters: prepareStream works out the last visible pixel and the fast path from the
    // fresh plan. Moving the scissors here can end the transfer, which is why the state is asked
    // for afterwards.
    preparePlan();
    prepareStream();
  }
  return state();
}

void Engine::preparePlan() {
  planStale_ = false;
  // The row plan is built from this plan, so it is marked as not built and prepareRows makes it
  // again when a fill or copy needs it.
  rowsFor_ = RowsFor::None;
  const uint8_t pixelMask = vram_->pixelMask();
  plan_.function[0] = mixFunction(regs_.backgroundMix);
  plan_.function[1] = mixFunction(regs_.foregroundMix);
  plan_.source[0] = mixSource(regs_.backgroundMix);
  plan_.source[1] = mixSource(regs_.foregroundMix);
  plan_.color[0] = static_cast<uint8_t>(regs_.backgroundColor & pixelMask);
  plan_.color[1] = static_cast<uint8_t>(regs_.foregroundColor & pixelMask);
  plan_.writeMask = static_cast<uint8_t>(regs_.writeMask & pixelMask);
  plan_.readMask = static_cast<uint8_t>(regs_.readMask);
  plan_.pixelMask = pixelMask;
  switch (regs_.pixelControl() & 0xC0) {
    case 0x80: plan_.select = Select::Host; break;
    case 0xC0: plan_.select = Select::Memory; break;
    default: plan_.select = Select::Fixed; break;
  }
  plan_.clipX0 = regs_.clipLeft();
  // Limiting the scissors to the grid means that a coordinate inside them is also a valid video
  // memory position, so the drawing loops need only the clip test.
  plan_.clipX1 = std::min<int>(regs_.clipRight(), vram_->width() - 1);
  plan_.clipY0 = regs_.clipTop();
  plan_.clipY1 = std::min<int>(regs_.clipBottom(), vram_->height() - 1);
}

// Computes one pixel: picks the source of the chosen mix, applies the mix and replaces only the
// bits the write mask enables. With d = F0h, a mix result of 3Ch and a write mask of 0Fh, the
// outcome is F0h | 0Ch = FCh.
uint8_t Engine::mixPixel(bool foreground, uint8_t host, uint8_t source, uint8_t d) const {
  const int i = foreground ? 1 : 0;
  uint8_t s;
  switch (plan_.source[i]) {
    case ColorSource::Background: s = plan_.color[0]; break;
    case ColorSource::Foreground: s = plan_.color[1]; break;
    case ColorSource::HostData: s = host; break;
    default: s = source; break;
  }
  const uint8_t r = applyMix(plan_.function[i], s, d);
  return static_cast<uint8_t>(((d & ~plan_.writeMask) | (r & plan_.writeMask)) & plan_.pixelMask);
}

// Draws a pixel that has neither host data nor a separate source, so the destination stands in for
// video memory, both as mix source and as select value. Without memory selection the foreground
// mix is used.
void Engine::plot(int x, int y) {
  if (!visible(x, y)) return;
  const uint8_t d = vram_->at(x, y);
  const bool foreground = plan_.select != Select::Memory || (d & plan_.readMask) != 0;
  vram_->put(x, y, mixPixel(foreground, 0, d, d));
}

Engine::CommandState Engine::execute(uint16_t command) {
  // Any command write ends a transfer still in progress, even one whose draw bit is clear.
  abandonCommand();
  if (!(command & cmd::kDraw)) return CommandState::Idle;
  if (planStale_) preparePlan();
  const int op = command >> 13;
  const int xStep = (command & cmd::kXPositive) ? 1 : -1;
  const int yStep = (command & cmd::kYPositive) ? 1 : -1;
  // Counts are held as one less than the size: 0 gives 1 pixel and 7FFh gives 2048, so neither
  // dimension can be zero.
  const int width = (regs_.majorCount & kCountMask) + 1;
  const int height = (regs_.minorCount() & kCountMask) + 1;
  const int x0 = wrap(regs_.currentX);
  const int y0 = wrap(regs_.currentY);
  const bool write = command & cmd::kWrite;

  switch (op) {
    case cmd::kOpLine:
      // The points are computed before beginStream, which takes the length of a line transfer from
      // their number.
      buildLine(command);
      if (command & cmd::kHostData) {
        // With host data the write bit gives the direction: set, the host supplies pixels; clear,
        // it reads them.
        beginStream(command, !write);
        return state();
      }
      if (write)
        for (size_t i = 0; i < lineX_.size(); ++i) plot(lineX_[i], lineY_[i]);
      return CommandState::Idle;
    case cmd::kOpFillRect:
      if (command & cmd::kHostData) {
        beginStream(command, !write);
        return state();
      }
      if (write) fillRect(x0, y0, width, height, xStep, yStep);
      return CommandState::Idle;
    case cmd::kOpCopyRect:
      if (write)
        copyRect(x0, y0, wrap(regs_.destX), wrap(regs_.destY), width, height, xStep, yStep);
      return CommandState::Idle;
    default: return CommandState::Idle;
  }
}

// ---- row plans ----

void Engine::prepareRows(bool copy) {
  const RowsFor wanted = copy ? RowsFor::Copy : RowsFor::Fill;
  if (rowsFor_ == wanted) return;
  rowsFor_ = wanted;
  const bool four = vram_->bitsPerPixel() == 4;
  // At 4 bits a pixel one byte holds two pixels, so values are doubled to act on both: 5h becomes
  // 55h.
  const auto both = [four](uint8_t v) {
    return four ? static_cast<uint8_t>((v & 0x0F) | (v << 4)) : v;
  };
  for (int i = 0; i < 2; ++i) {
    RowOperand operand = RowOperand::Constant;
    uint8_t constant = 0;  // host data outside a host transfer
    switch (plan_.source[i]) {
      case ColorSource::Background: constant = both(plan_.color[0]); break;
      case ColorSource::Foreground: constant = both(plan_.color[1]); break;
      case ColorSource::HostData: break;
      case ColorSource::VideoMemory:
        operand = copy ? RowOperand::Row : RowOperand::Destination;
        break;
    }
    rows_.kernel[i] = rowKernel(plan_.function[i], operand);
    rows_.constant[i] = constant;
  }
  rows_.writeMask = both(plan_.writeMask);
  rows_.selects = plan_.select == Select::Memory;
  if (!rows_.selects) return;
  // Two-colour means that each mix either leaves the destination alone or replaces it with a
  // colour register. Such rows can be drawn by masking alone, without running a kernel for each
  // mix.
  rows_.twoColour = true;
  for (int i = 0; i < 2; ++i) {
    const bool leave = plan_.function[i] == 0x3;
    const bool colour = plan_.function[i] == 0x7 && (plan_.source[i] == ColorSource::Background ||
                                                     plan_.source[i] == ColorSource::Foreground);
    rows_.twoColour = rows_.twoColour && (leave || colour);
    rows_.keep[i] = leave ? 0xFF : 0x00;
  }
  const uint8_t m = plan_.readMask;
  // The 256-entry table depends only on the read mask and the depth, so it is kept while both stay
  // the same.
  if (rows_.bitsMask == m && rows_.bitsFour == four) return;
  rows_.bitsMask = m;
  rows_.bitsFour = four;
  for (int b = 0; b < 256; ++b) {
    uint8_t bits;
    if (four)
      bits = static_cast<uint8_t>((((b >> 4) & m & 0x0F) ? 0xF0 : 0) | ((b & m & 0x0F) ? 0x0F : 0));
    else
      bits = (b & m) ? 0xFF : 0x00;
    rows_.foregroundBits[static_cast<size_t>(b)] = bits;
  }
}

Engine::SelectWord Engine::selectWord() const {
  // (apply is inline in the header)
  const auto repeat = [](uint8_t v) { return uint64_t{v} * 0x0101010101010101ull; };
  return {repeat(static_cast<uint8_t>(rows_.bitsMask)),
          repeat(rows_.constant[0]),
          repeat(rows_.constant[1]),
          repeat(rows_.keep[0]),
          repeat(rows_.keep[1]),
          repeat(rows_.writeMask)};
}

// Applies the prepared mixes to n bytes at d. A null s marks a fill, in which case the select bits
// come from d itself; prepareRows(false) has chosen kernels that do not take a source row.
void Engine::mixRow(uint8_t* d, const uint8_t* s, size_t n) {
  if (!rows_.selects) {
    rows_.kernel[1](d, s, rows_.constant[1], rows_.writeMask, n);
    return;
  }
  // When d supplies the select bits, each one has to be read before its own byte is overwritten;
  // the loops below keep to that.
  const uint8_t* select = s ? s : d;
  if (rows_.twoColour) {
    const uint8_t c0 = rows_.constant[0], c1 = rows_.constant[1];
    const uint8_t k0 = rows_.keep[0], k1 = rows_.keep[1], wm = rows_.writeMask;
    if (!rows_.bitsFour) {
      // One pixel a byte: the select bit as arithmetic, so that rows go a vector at a time.
      const auto m = static_cast<uint8_t>(rows_.bitsMask);
      if (wm == 0xFF && !k0 && !k1) {  // opaque text: nothing of the destination is read
        for (size_t i = 0; i < n; ++i) d[i] = (select[i] & m) ? c1 : c0;
        return;
      }
      if (wm == 0xFF && k0 && !k1) {  // transparent text
        for (size_t i = 0; i < n; ++i)
          if (select[i] & m) d[i] = c1;
        return;
      }
      for (size_t i = 0; i < n; ++i) {
        // Negating the comparison gives FFh when the bit is set and 00h when it is not. It picks
        // the colour and, through k0 and k1, whether the byte is written: a kept mix clears the
        // write bits and the destination survives.
        const auto f = static_cast<uint8_t>(-static_cast<int>((select[i] & m) != 0));
        const auto value = static_cast<uint8_t>((c1 & f) | (c0 & ~f));
        const auto write = static_cast<uint8_t>(~((k1 & f) | (k0 & ~f)) & wm);
        d[i] = static_cast<uint8_t>((d[i] & ~write) | (value & write));
      }
      return;
    }
    for (size_t i = 0; i < n; ++i) {
      // With two pixels in a byte each half may choose differently, so the mask comes from the
      // table and not from a single test.
      const uint8_t f = rows_.foregroundBits[select[i]];
      const auto value = static_cast<uint8_t>((c1 & f) | (c0 & ~f));
      const auto write = static_cast<uint8_t>(~((k1 & f) | (k0 & ~f)) & wm);
      d[i] = static_cast<uint8_t>((d[i] & ~write) | (value & write));
    }
    return;
  }
  // Both mixes over copies of the row, then each pixel takes the one its select bit names:
  // the destination's for a fill, the source's for a copy.
  uint8_t* fg = rowForeground_.data();
  uint8_t* bg = rowBackground_.data();
  // Each mix may read the destination, so each starts from its own copy. The kernels run with a
  // full mask, because blendRow applies the write mask once at the end.
  std::memcpy(fg, d, n);
  std::memcpy(bg, d, n);
  rows_.kernel[1](fg, s, rows_.constant[1], 0xFF, n);
  rows_.kernel[0](bg, s, rows_.constant[0], 0xFF, n);
  uint8_t* choice = rowChoice_.data();
  // The choices are collected before blendRow changes d, since in a fill select points at d.
  for (size_t i = 0; i < n; ++i) choice[i] = rows_.foregroundBits[select[i]];
  blendRow(d, fg, bg, choice, rows_.writeMask, n);
}

// ---- fills ----

void Engine::fillRect(int x0, int y0, int width, int height, int xStep, int yStep) {
  prepareRows(false);
  // A fill pixel depends on nothing but itself, so each row can go as ascending runs.
  const int lo = xStep > 0 ? x0 : x0 - width + 1;
  // The width is at most 2048, so a row crosses an end of the axis at most once. Starting at 2040
  // and going right for 16 pixels, hi is 2055 and the runs are 2040 to 2047 and 0 to 7.
  const int hi = lo + width - 1;
  auto run = [&](int y, int a, int b) {
    a = std::max(a, plan_.clipX0);
    b = std::min(b, plan_.clipX1);
    if (a <= b) fillRun(y, a, b);
  };
  for (int r = 0; r < height; ++r) {
    const int y = wrap(y0 + r * yStep);
    if (y < plan_.clipY0 || y > plan_.clipY1) continue;
    if (hi > kLastColumn) {
      run(y, lo, kLastColumn);
      run(y, 0, hi - 2048);
    } else if (lo < 0) {
      run(y, 0, hi);
      // Going left from column 3 for 8 pixels, lo is -4: the runs are 0 to 3 and 2044 to 2047.
      run(y, lo + 2048, kLastColumn);
    } else {
      run(y, lo, hi);
    }
  }
}

void Engine::fillRun(int y, int xa, int xb) {
  // When the result depends on neither the destination nor a select bit, the whole run has one
  // value and setRun can store it. The mix is then evaluated once, with 0 in place of the ignored
  // destination.
  if (plan_.select != Select::Memory && plan_.writeMask == plan_.pixelMask &&
      mixIgnoresDestination(plan_.function[1])) {
    const ColorSource source = plan_.source[1];
    if (source == ColorSource::Background || source == ColorSource::Foreground) {
      const uint8_t s = plan_.color[source == ColorSource::Background ? 0 : 1];
      setRun(y, xa, xb, static_cast<uint8_t>(applyMix(plan_.function[1], s, 0) & plan_.pixelMask));
      return;
    }
  }
  uint8_t* row = vram_->writableRow(y);
  if (vram_->bitsPerPixel() == 8) {
    mixRow(row + xa, nullptr, static_cast<size_t>(xb - xa + 1));
    return;
  }
  // Nibbles of bytes the run only half covers go one at a time.
  if (xa & 1) plot(xa++, y);
  // A run from 3 to 6 plots pixels 3 and 6 singly and leaves 4 and 5, which fill byte 2. If the
  // ends have used up the run, xa has passed xb and no row is mixed.
  if (xa <= xb && !(xb & 1)) plot(xb--, y);
  if (xa <= xb) mixRow(row + xa / 2, nullptr, static_cast<size_t>(xb - xa + 1) / 2);
}

// Stores one finished pixel value over a run that is already clipped. At 4 bits a pixel an odd
// start and an even end share their byte with a neighbour, so they go through put and only the
// full bytes between them through memset.
void Engine::setRun(int y, int xa, int xb, uint8_t value) {
  uint8_t* row = vram_->writableRow(y);
  if (vram_->bitsPerPixel() == 8) {
    std::memset(row + xa, value, static_cast<size_t>(xb - xa + 1));
    return;
  }
  int x = xa, end = xb;
  if (x & 1) vram_->put(x++, y, value);
  if (x <= end && !(end & 1)) vram_->put(end--, y, value);
  if (x <= end)
    std::memset(row + x / 2, (value << 4) | value, static_cast<size_t>(end - x + 1) / 2);
}

// ---- block copies ----

void Engine::copyRect(int sx0, int sy0, int dx0, int dy0, int width, int height, int xStep,
                      int yStep) {
  prepareRows(true);
  // Plain means every pixel is simply the source pixel, with all bits written and no selection, so
  // a row can be moved with memmove.
  const bool plain = vram_->bitsPerPixel() == 8 && plan_.select != Select::Memory &&
                     plan_.source[1] == ColorSource::VideoMemory && plan_.function[1] == 0x7 &&
                     plan_.writeMask == plan_.pixelMask;
  const int gridWidth = vram_->width();
  // The common shape (glyphs from the cache, screen copies that neither wrap nor smear):
  // every row is one piece with the same columns, so the clipping is done once.
  if (vram_->bitsPerPixel() == 8 && xStep > 0 && dx0 + width - 1 <= kLastColumn &&
      sx0 + width <= gridWidth && (sy0 != dy0 || sx0 + width <= dx0 || dx0 + width <= sx0)) {
    const int a = std::max(dx0, plan_.clipX0);
    const int b = std::min(dx0 + width - 1, plan_.clipX1);
    if (a > b) return;
    const auto n = static_cast<size_t>(b - a + 1);
    // Clipping on the left moves the source start by the same amount: with dx0 = 100, sx0 = 10 and
    // a left scissor at 105, a is 105 and from is 15.
    const int from = a + sx0 - dx0;
    // A glyph (rows of at most 16 pixels selecting between the colour registers) goes a row
    // as one or two 8-byte words, when both sides stay on the grid without wrapping and have
    // the words' bytes of memory: the bytes past the row's pixels keep their value.
    constexpr size_t kWordPixels = 8;
    if (!plain && n <= 2 * kWordPixels && rows_.selects && rows_.twoColour && !rows_.bitsFour &&
        yStep > 0 && dy0 + height - 1 <= kLastColumn) {
      const int top = std::max(dy0, plan_.clipY0);
      const int bottom = std::min(dy0 + height - 1, plan_.clipY1);
      const auto stride = static_cast<size_t>(vram_->stride());
      if (top > bottom) return;
      // Rows cut off above the top scissor are skipped in the source as well, so glyph and
      // destination stay in step.
      const int sTop = sy0 + (top - dy0), sBottom = sy0 + (bottom - dy0);
      const size_t words = n > kWordPixels ? 2 : 1;
      const size_t span = words * kWordPixels;
      // Each word touches a full eight bytes even where fewer pixels are drawn. The lowest rows
      // reach furthest into memory, so testing them covers the rows above; when a test fails, the
      // row loop below does the copy.
      if (sBottom < vram_->height() &&
          static_cast<size_t>(bottom) * stride + static_cast<size_t>(a) + span <= vram_->size() &&
          static_cast<size_t>(sBottom) * stride + static_cast<size_t>(from) + span <=
              vram_->size()) {
        const SelectWord select = selectWord();
        uint8_t* dst = vram_->writableRows(top, bottom) + a;
        const uint8_t* src = vram_->row(sTop) + from;
        if (words == 1) {
          for (int y = top; y <= bottom; ++y, dst += stride, src += stride)
            select.apply(dst, src, n);
        } else {
          for (int y = top; y <= bottom; ++y, dst += stride, src += stride) {
            select.apply(dst, src, kWordPixels);
            // The first word takes eight pixels and this one the remaining one to eight: a glyph
            // 12 pixels wide splits into 8 and 4.
            select.apply(dst + kWordPixels, src + kWordPixels, n - kWordPixels);
          }
        }
        return;
      }
    }
    for (int r = 0; r < height; ++r) {
      const int sy = wrap(sy0 + r * yStep);
      const int dy = wrap(dy0 + r * yStep);
      if (dy < plan_.clipY0 || dy > plan_.clipY1) continue;
      const bool sourceOnGrid = sy < vram_->height();
      // The zero row is read from its start, not from column from: its bytes are all the same, so
      // the column makes no difference.
      const uint8_t* src = sourceOnGrid ? vram_->row(sy) + from : kOffGridRow.data();
      uint8_t* dst = vram_->writableRow(dy) + a;
      if (plain)
        std::memmove(dst, src, n);
      else
        mixRow(dst, src, n);
    }
    return;
  }
  // Rows go in the command's Y order and pixels in its X order, each source pixel read just
  // before its destination is written: overlapping copies come out as the hardware makes them.
  for (int r = 0; r < height; ++r) {
    const int sy = wrap(sy0 + r * yStep);
    const int dy = wrap(dy0 + r * yStep);
    if (dy < plan_.clipY0 || dy > plan_.clipY1) continue;
    // Pieces end where either side wraps at column 2047 or the source leaves the grid, so each
    // is contiguous on both sides; they go in the walking order.
    for (int c = 0; c < width;) {
      const int dx = wrap(dx0 + c * xStep), sx = wrap(sx0 + c * xStep);
      int n = width - c;
      if (xStep > 0) {
        n = std::min({n, kLastColumn + 1 - dx, kLastColumn + 1 - sx});
        // Cutting at the grid's edge leaves each piece wholly on or wholly off the grid, so
        // copyPiece needs a single test for its source.
        if (sx < gridWidth) n = std::min(n, gridWidth - sx);
      } else {
        n = std::min({n, dx + 1, sx + 1});
        // Going left from beyond the grid, the piece stops at the first off-grid column: with a
        // grid of 1024 and sx = 1030 it covers the 7 columns 1030 down to 1024.
        if (sx >= gridWidth) n = std::min(n, sx - gridWidth + 1);
      }
      const int dlo = xStep > 0 ? dx : dx - n + 1;
      const int slo = xStep > 0 ? sx : sx - n + 1;
      copyPiece(slo, sy, dlo, dy, n, xStep, plain);
      c += n;
    }
  }
}

// Takes the source pixel as a value, so a caller can read it before other writes change it. The
// select bit comes from that source, not from the destination as in plot.
void Engine::copyPixel(int x, int y, uint8_t s) {
  const uint8_t d = vram_->at(x, y);
  const bool foreground = plan_.select != Select::Memory || (s & plan_.readMask) != 0;
  vram_->put(x, y, mixPixel(foreground, 0, s, d));
}

// Copies one piece that wraps on neither side. slo and dlo are the lowest columns whichever way
// the walk goes; xStep matters only when the row overlaps itself.
void Engine::copyPiece(int slo, int sy, int dlo, int dy, int n, int xStep, bool plain) {
  const int dhi = dlo + n - 1, shi = slo + n - 1;
  const int a = std::max(dlo, plan_.clipX0);
  const int b = std::min(dhi, plan_.clipX1);
  if (a > b) return;
  // Off the grid, a source reads as zeros.
  const bool onGrid = sy < vram_->height() && shi < vram_->width();
  const uint8_t* src = onGrid ? vram_->row(sy) : kOffGridRow.data();
  const int offset = slo - dlo;  // source column of destination column x: x + offset
  const bool sameRow = onGrid && sy == dy;
  // A row walking into its own source reads pixels it has just written (the row smears). It
  // goes in pieces no longer than the distance walked, in the walking order: each reads only
  // pixels the walk has finished with or not yet reached.
  const bool smears =
      sameRow && ((xStep > 0 && dlo > slo && dlo <= shi) || (xStep < 0 && dlo < slo && dhi >= slo));
  if (!smears) {
    copySpan(dy, src, a, b, offset, plain, sameRow);
    return;
  }
  // Moving right by 2, pixels 2 and 3 come from 0 and 1, then 4 and 5 from the 2 and 3 just
  // written, so the first two pixels repeat along the row. Each step's source and destination are
  // disjoint, which is why copySpan is told false for sameRow.
  const int step = offset < 0 ? -offset : offset;
  if (xStep > 0) {
    for (int x = a; x <= b; x += step)
      copySpan(dy, src, x, std::min(b, x + step - 1), offset, plain, false);
  } else {
    // A walk to the left starts at the right end, so the shortened last piece falls at a.
    for (int x = b; x >= a; x -= step)
      copySpan(dy, src, std::max(a, x - step + 1), x, offset, plain, false);
  }
}

// Copies columns a to b of one row with the source at x + offset. The result is as if all source
// pixels were read before any was written; a caller that wants smearing has to split the span
// itself.
void Engine::copySpan(int dy, const uint8_t* src, int a, int b, int offset, bool plain,
                      bool sameRow) {
  uint8_t* dst = vram_->writableRow(dy);
  if (vram_->bitsPerPixel() == 8) {
    const auto n = static_cast<size_t>(b - a + 1);
    const uint8_t* s = src + a + offset;
    // memmove copes with overlap by itself, so a plain copy needs no saved source even within one
    // row.
    if (plain) {
      std::memmove(dst + a, s, n);
      return;
    }
    // Every source pixel is read before its destination is written, so a row copied over
    // itself takes its source from a copy.
    if (sameRow) s = static_cast<const uint8_t*>(std::memcpy(rowSource_.data(), s, n));
    mixRow(dst + a, s, n);
    return;
  }
  // 4 bits per pixel: read every source pixel first, lined up on the destination's bytes,
  // then write the whole bytes as a row and the half-covered ones pixel by pixel.
  const auto nibble = [src](int x) {
    // The even pixel of a byte is its high half: for x = 4 the shift is 4, for x = 5 it is 0.
    return static_cast<uint8_t>((src[x >> 1] >> ((~x & 1) * 4)) & 0x0F);
  };
  const bool leftHalf = a & 1, rightHalf = !(b & 1);
  // The two edge pixels are read here, before mixRow runs, because in a copy within one row mixRow
  // may overwrite them.
  const uint8_t leftSource = leftHalf ? nibble(a + offset) : 0;
  const uint8_t rightSource = rightHalf ? nibble(b + offset) : 0;
  const int ia = leftHalf ? a + 1 : a;
  const int ib = rightHalf ? b - 1 : b;
  const size_t bytes = ia <= ib ? static_cast<size_t>(ib - ia + 1) / 2 : 0;
  uint8_t* s = rowSource_.data();
  if (offset % 2 == 0) {
    std::memcpy(s, src + (ia + offset) / 2, bytes);
  } else {
    for (size_t k = 0; k < bytes; ++k) {
      const int p = ia + 2 * static_cast<int>(k) + offset;  // odd: the low nibble of a byte
      // At an odd offset each destination byte takes halves of two source bytes. With ia = 2 and
      // offset = 1, the first byte joins pixel 3, the low half of byte 1, with pixel 4, the high
      // half of byte 2.
      s[k] = static_cast<uint8_t>((src[p >> 1] << 4) | (src[(p + 1) >> 1] >> 4));
    }
  }
  if (bytes > 0) mixRow(dst + ia / 2, s, bytes);
  if (leftHalf) copyPixel(a, dy, leftSource);
  if (rightHalf) copyPixel(b, dy, rightSource);
}

// ---- lines ----

void Engine::buildLine(uint16_t command) {
  lineX_.clear();
  lineY_.clear();
  const int steps = regs_.majorCount & kCountMask;
  const bool lastPixelOff = command & cmd::kLastPixelOff;
  int x = wrap(regs_.currentX);
  int y = wrap(regs_.currentY);
  auto push = [&](int px, int py) {
    lineX_.push_back(static_cast<int16_t>(wrap(px)));
    lineY_.push_back(static_cast<int16_t>(wrap(py)));
  };
  // The direction form moves along one of eight fixed directions and uses no error term.
  if (command & cmd::kDirectionCode) {
    const int direction = (command >> 5) & 7;
    const int n = steps + (lastPixelOff ? 0 : 1);
    for (int i = 0; i < n; ++i)
      push(x + i * kDirectionDx[direction], y + i * kDirectionDy[direction]);
    return;
  }
  const bool yMajor = command & cmd::kYMajor;
  const int sx = (command & cmd::kXPositive) ? 1 : -1;
  const int sy = (command & cmd::kYPositive) ? 1 : -1;
  // In a line command the destination registers hold the signed error increments, hence the casts.
  // For 4 across and 2 down, with axial 4, diagonal -4 and error 0, the walk from (0,0) gives
  // (1,1), (2,1), (3,2) and (4,2).
  const int axial = static_cast<int16_t>(regs_.destY);
  const int diagonal = static_cast<int16_t>(regs_.destX);
  int error = static_cast<int16_t>(regs_.errorTerm);
  for (int i = 0; i <= steps; ++i) {
    if (i == steps && lastPixelOff) break;
    push(x, y);
    if (error >= 0) {
      x += sx;
      y += sy;
      error += diagonal;
    } else {
      if (yMajor)
        y += sy;
      else
        x += sx;
      error += axial;
    }
  }
}

// ---- host data ----

void Engine::streamPixel(int c, int& x, int& y) const {
  if (stream_.isLine) {
    x = lineX_[static_cast<size_t>(c)];
    y = lineY_[static_cast<size_t>(c)];
    return;
  }
  x = wrap(stream_.x0 + c * stream_.xStep);
  y = wrap(stream_.y0 + stream_.row * stream_.yStep);
}

// Records the command's geometry in stream_, so later writes to the position and count registers
// do not disturb a running transfer. For reads it also fetches the first row, so the first unit is
// ready at once.
void Engine::beginStream(uint16_t command, bool toHost) {
  Stream& s = stream_;
  s = Stream{};
  s.toHost = toHost;
  s.unitBits = (command & cmd::kWideTransfer) ? 16 : 8;
  s.lowFirst = command & cmd::kLowByteFirst;
  s.across = (command & cmd::kAcrossPlane) && plan_.select == Select::Host;
  // An across-plane unit carries one bit per pixel, so 16 bits serve 16 pixels; otherwise 16 bits
  // hold 2 pixels at 8 bits each or 4 at 4 bits.
  s.pixelsPerUnit = s.across ? s.unitBits : s.unitBits / vram_->bitsPerPixel();
  s.isLine = (command >> 13) == cmd::kOpLine;
  s.xStep = (command & cmd::kXPositive) ? 1 : -1;
  s.yStep = (command & cmd::kYPositive) ? 1 : -1;
  s.x0 = wrap(regs_.currentX);
  s.y0 = wrap(regs_.currentY);
  if (s.isLine) {
    s.width = static_cast<int>(lineX_.size());
    s.rows = 1;
  } else {
    s.width = (regs_.majorCount & kCountMask) + 1;
    s.rows = (regs_.minorCount() & kCountMask) + 1;
  }
  // A line without pixels returns before active or reading_ is set, so the engine does not wait
  // for data that has no place to go.
  if (s.width == 0) return;
  if (toHost) {
    // Rows are read from video memory as the host takes them, as the engine's FIFO does.
    s.row = 0;
    fillReadRow();
    reading_ = true;
    return;
  }
  s.active = true;
  prepareStream();
}

// Finds the last pixel inside the scissors as row * width + column, searching backwards; -1 means
// none is visible. For width 10, row 2 and column 3 the position is 23.
int64_t Engine::lastVisiblePosition() const {
  const Stream& s = stream_;
  if (s.isLine) {
    for (int c = s.width - 1; c >= 0; --c)
      if (visible(lineX_[static_cast<size_t>(c)], lineY_[static_cast<size_t>(c)])) return c;
    return -1;
  }
  for (int r = s.rows - 1; r >= 0; --r) {
    const int y = wrap(s.y0 + r * s.yStep);
    if (y < plan_.clipY0 || y > plan_.clipY1) continue;
    // Every row covers the same columns: if this one shows none, no row does.
    for (int c = s.width - 1; c >= 0; --c) {
      const int x = wrap(s.x0 + c * s.xStep);
      if (x >= plan_.clipX0 && x <= plan_.clipX1) return static_cast<int64_t>(r) * s.width + c;
    }
    return -1;
  }
  return -1;
}

void Engine::prepareStream() {
  Stream& s = stream_;
  // A command whose remaining pixels all fall outside the scissors has nothing left to wait
  // for: it ends, so a stream cut short beside the clip (or a fully clipped one) leaves the
  // engine idle.
  s.lastVisible = lastVisiblePosition();
  const auto replacesWithHost = [&](int i) {
    return plan_.function[i] == 0x7 && plan_.source[i] == ColorSource::HostData;
  };
  // The fast path stores host bytes unchanged, so each mix that could be chosen has to be a plain
  // replace with host data. When the host selects, that means both mixes, and the select bit then
  // makes no difference.
  const bool replace = plan_.select == Select::Fixed  ? replacesWithHost(1)
                       : plan_.select == Select::Host ? replacesWithHost(0) && replacesWithHost(1)
                                                      : false;
  s.fastRows = !s.isLine && !s.across && s.xStep > 0 && s.x0 + s.width - 1 <= kLastColumn &&
               plan_.writeMask == plan_.pixelMask && replace;
  // Visible columns counted from the start of the row, as s.col is: with x0 = 100, width 50 and
  // scissors 110 to 200, they run from 10 to 49.
  s.fastLo = std::max(s.x0, plan_.clipX0) - s.x0;
  s.fastHi = std::min(s.x0 + s.width - 1, plan_.clipX1) - s.x0;
  // A fully clipped command has lastVisible -1, so even position 0 lies past it and the transfer
  // ends before any data is taken.
  if (s.position() > s.lastVisible) endStream();
}

void Engine::endStream() {
  stream_.active = false;
}

void Engine::finishUnitStep() {
  Stream& s = stream_;
  // Each row starts with a new unit. The transfer ends after the last row, or earlier once the
  // remaining pixels are all clipped.
  if (s.col >= s.width) {
    s.col = 0;
    ++s.row;
  }
  if (s.row >= s.rows || s.position() > s.lastVisible) endStream();
}

// Draws column c of the current row from host data. An across-plane transfer passes a select bit
// and value is ignored; otherwise value is the pixel and bit is ignored. Clipped pixels use up
// their data without drawing.
void Engine::plotHost(int c, uint8_t value, bool bit) {
  int x, y;
  streamPixel(c, x, y);
  if (!visible(x, y)) return;
  const uint8_t d = vram_->at(x, y);
  bool foreground;
  uint8_t host;
  if (stream_.across) {
    foreground = bit;
    host = bit ? plan_.pixelMask : 0;
  } else {
    host = static_cast<uint8_t>(value & plan_.pixelMask);
    switch (plan_.select) {
      case Select::Host: foreground = (value & plan_.readMask) != 0; break;
      case Select::Memory: foreground = (d & plan_.readMask) != 0; break;
      default: foreground = true; break;
    }
  }
  vram_->put(x, y, mixPixel(foreground, host, d, d));
}

void Engine::feedUnit(uint16_t unit) {
  Stream& s = stream_;
  uint8_t b[2];
  if (s.unitBits == 16) {
    // b[0] is drawn first: 1234h at 8 bits a pixel gives 12h then 34h, or 34h then 12h with the
    // low byte first.
    b[0] = static_cast<uint8_t>(s.lowFirst ? unit : unit >> 8);
    b[1] = static_cast<uint8_t>(s.lowFirst ? unit >> 8 : unit);
  } else {
    b[0] = static_cast<uint8_t>(unit);
    b[1] = 0;
  }
  // At the end of a row the surplus pixels of a unit are dropped: with width 5 and 2 pixels a
  // unit, the third unit supplies one pixel.
  const int n = std::min(s.pixelsPerUnit, s.width - s.col);
  const int bpp = vram_->bitsPerPixel();
  for (int k = 0; k < n; ++k) {
    if (s.across)
      plotHost(s.col + k, 0, (b[k >> 3] >> (7 - (k & 7))) & 1);
    else if (bpp == 8)
      plotHost(s.col + k, b[k], false);
    else
      plotHost(s.col + k, static_cast<uint8_t>((b[k >> 1] >> ((k & 1) ? 0 : 4)) & 0x0F), false);
  }
  s.col += n;
  finishUnitStep();
}

void Engine::applyPattern(uint16_t pattern) {
  Stream& s = stream_;
  const uint8_t b0 = static_cast<uint8_t>(s.lowFirst ? pattern : pattern >> 8);
  const uint8_t b1 = static_cast<uint8_t>(s.lowFirst ? pattern >> 8 : pattern);
  // Sixteen select bits repeated along the row from its first pixel.
  for (int c = s.col; c < s.width; ++c) {
    const int k = c & 15;
    plotHost(c, 0, (((k < 8) ? b0 : b1) >> (7 - (k & 7))) & 1);
  }
  s.col = s.width;
  finishUnitStep();
}

namespace {

// Unit i of a host-data string: bytes, words, or words as bytes low byte first (kPairs).
template <bool kPairs, typename Unit>
uint16_t unitAt(const Unit* units, size_t i) {
  if constexpr (kPairs)
    return static_cast<uint16_t>(units[2 * i] | (units[2 * i + 1] << 8));
  else
    return static_cast<uint16_t>(units[i]);
}

}  // namespace

// Feeds a string of units to the transfer, whole stretches at a time where the fast path applies
// and singly elsewhere. The loop stops when the command ends, so units left over in the string are
// ignored.
template <typename Unit, bool kPairs>
void Engine::writeUnits(const Unit* units, size_t count) {
  const uint16_t unitMask = stream_.unitBits == 8 ? 0x00FF : 0xFFFF;
  constexpr size_t kStep = kPairs ? 2 : 1;
  while (count > 0 && awaitingHostData()) {
    if (stream_.fastRows) {
      const size_t used = writeFastRow<Unit, kPairs>(units, count);
      // A result of 0 means nothing was consumed; feedUnit then takes one unit, after which the
      // fast path is tried again.
      if (used > 0) {
        units += used * kStep;
        count -= used;
        continue;
      }
    }
    feedUnit(unitAt<kPairs>(units, 0) & unitMask);
    units += kStep;
    --count;
  }
}

// Writes as many whole units as fit in the current row and returns how many it used. Rows or
// stretches outside the scissors still consume their units, which keeps the host's data in step
// with the position.
template <typename Unit, bool kPairs>
size_t Engine::writeFastRow(const Unit* units, size_t count) {
  Stream& s = stream_;
  const int ppu = s.pixelsPerUnit;
  const int unitBytes = s.unitBits / 8;
  const int bpp = vram_->bitsPerPixel();
  const int pixelsPerByte = 8 / bpp;
  // Whole units inside the row only; a row's partial last unit takes the pixel path.
  const int whole = (s.width - s.col) / ppu;
  if (whole <= 0) return 0;
  const size_t k = std::min<size_t>(static_cast<size_t>(whole), count);
  const int first = s.col;
  const int last = s.col + static_cast<int>(k) * ppu - 1;
  const int y = wrap(s.y0 + s.row * s.yStep);
  if (y >= plan_.clipY0 && y <= plan_.clipY1) {
    const int a = std::max(first, s.fastLo);
    const int b = std::min(last, s.fastHi);
    if (a <= b) {
      const int xa = s.x0 + a;
      // At 4 bits a pixel the copy works in whole bytes. An odd start column, an odd length or an
      // odd number of clipped pixels would split a byte, so those cases go to the pixel path.
      if (bpp == 4 && ((xa & 1) || ((b + 1 - a) & 1) || ((a - first) & 1))) return 0;
      uint8_t* dst = vram_->writableRow(y) + xa / pixelsPerByte;
      const size_t bytes = static_cast<size_t>(b - a + 1) / static_cast<size_t>(pixelsPerByte);
      const size_t from = static_cast<size_t>(a - first) / static_cast<size_t>(pixelsPerByte);
      constexpr int kUnitBytes = kPairs ? 2 : static_cast<int>(sizeof(Unit));
      // Words as bytes lie low byte first whatever the host's order.
      const bool straight = (kLittleEndianHost || kPairs) && kUnitBytes == unitBytes &&
                            (unitBytes == 1 || s.lowFirst);
      if (straight) {
        std::memcpy(dst, reinterpret_cast<const uint8_t*>(units) + from, bytes);
      } else {
        for (size_t j = 0; j < bytes; ++j) {
          const size_t q = from + j;
          const uint16_t unit = unitAt<kPairs>(units, q / static_cast<size_t>(unitBytes));
          // Byte q of the row belongs to unit q / unitBytes. With the low byte first, even q takes
          // the low half of a word and odd q the high half; otherwise it is the other way round.
          const bool lowByte = unitBytes == 1 || ((q & 1) == 0) == s.lowFirst;
          dst[j] = static_cast<uint8_t>(lowByte ? unit : unit >> 8);
        }
      }
    }
  }
  s.col += static_cast<int>(k) * ppu;
  finishUnitStep();
  return k;
}

// The templates are defined here and not in the header, so callers elsewhere link to these
// instances; a new unit type needs its own line.
template void Engine::writeUnits<uint8_t, false>(const uint8_t*, size_t);
template void Engine::writeUnits<uint16_t, false>(const uint16_t*, size_t);
template void Engine::writeUnits<uint8_t, true>(const uint8_t*, size_t);

// ---- reads to the host ----

void Engine::fillReadRow() {
  Stream& s = stream_;
  readBuffer_.clear();
  readPos_ = 0;
  const int ppu = s.pixelsPerUnit;
  const size_t unitsPerRow = static_cast<size_t>((s.width + ppu - 1) / ppu);
  const int bpp = vram_->bitsPerPixel();
  // Reads ignore the scissors; pixels off the grid read as 0.
  const int y = wrap(s.y0 + s.row * s.yStep);
  if (kLittleEndianHost && !s.isLine && !s.across && bpp == 8 && s.unitBits == 16 && s.lowFirst &&
      s.xStep > 0 && y < vram_->height() && s.x0 + s.width <= vram_->width()) {
    // The buffer was cleared, so resizing fills it with zeros. A row of 5 pixels makes 3 units,
    // and the upper byte of the last one stays 0.
    readBuffer_.resize(unitsPerRow);
    std::memcpy(readBuffer_.data(), vram_->row(y) + s.x0, static_cast<size_t>(s.width));
    return;
  }
  readBuffer_.reserve(unitsPerRow);
  for (int c = 0; c < s.width; c += ppu) {
    uint8_t b[2] = {0, 0};
    const int n = std::min(ppu, s.width - c);
    for (int k = 0; k < n; ++k) {
      int x, py;
      streamPixel(c + k, x, py);
      const uint8_t p = vram_->pixel(x, py);
      if (s.across) {
        // Reading across the planes returns one bit per pixel, leftmost pixel in the top bit, set
        // when the pixel has any bit of the read mask.
        if (p & plan_.readMask) b[k >> 3] |= static_cast<uint8_t>(0x80 >> (k & 7));
      } else if (bpp == 8) {
        b[k] = p;
      } else {
        b[k >> 1] |= static_cast<uint8_t>(p << ((k & 1) ? 0 : 4));
      }
    }
    uint16_t unit = b[0];
    if (s.unitBits == 16) unit = s.lowFirst ? (b[0] | (b[1] << 8)) : ((b[0] << 8) | b[1]);
    readBuffer_.push_back(unit);
  }
}

void Engine::nextReadRow() {
  // The next row is fetched only when the host asks for more, so a read picks up the video memory
  // contents as they are at that moment.
  if (readPos_ < readBuffer_.size()) return;
  ++stream_.row;
  fillReadRow();
}

void Engine::finishReadUnits() {
  // Ends the command with the last unit itself, so the engine is idle as soon as the host has
  // everything and not one read later.
  if (readPos_ == readBuffer_.size() && stream_.row + 1 >= stream_.rows) abandonCommand();
}

size_t Engine::pendingReadUnits() const {
  if (!reading_) return 0;
  const Stream& s = stream_;
  const auto unitsPerRow = static_cast<size_t>((s.width + s.pixelsPerUnit - 1) / s.pixelsPerUnit);
  // What remains in the buffer plus the rows not yet fetched. For 3 units a row, 3 rows and one
  // unit taken from the first, that is 2 + 3 * 2 = 8.
  return readBuffer_.size() - readPos_ + unitsPerRow * static_cast<size_t>(s.rows - 1 - s.row);
}

uint16_t Engine::readPixelData() {
  // Without a read in progress the port answers with all bits set and nothing changes.
  if (!reading_) return 0xFFFF;
  nextReadRow();
  const uint16_t v = readBuffer_[readPos_++];
  finishReadUnits();
  return v;
}

template <typename Unit>
void Engine::readUnits(Unit* out, size_t count) {
  // Limiting the count first ensures that nextReadRow never goes past the last row. Elements of
  // out beyond the limit are left as they were.
  count = std::min(count, pendingReadUnits());
  while (count > 0) {
    nextReadRow();
    const size_t n = std::min(count, readBuffer_.size() - readPos_);
    if constexpr (sizeof(Unit) == sizeof(uint16_t))
      std::memcpy(out, readBuffer_.data() + readPos_, n * sizeof(uint16_t));
    else
      for (size_t i = 0; i < n; ++i) out[i] = static_cast<Unit>(readBuffer_[readPos_ + i]);
    readPos_ += n;
    out += n;
    count -= n;
    finishReadUnits();
  }
}

template void Engine::readUnits<uint8_t>(uint8_t*, size_t);
template void Engine::readUnits<uint16_t>(uint16_t*, size_t);

}  // namespace orvane::board

namespace orvane::board {

bool Engine::consistent() const {
  const auto onAxis = [](int v) { return v >= 0 && v <= kLastColumn; };
  for (int i = 0; i < 2; ++i)
    if (plan_.function[i] > 0x0F || static_cast<int>(plan_.source[i]) > 3) return false;
  // The plan's pixel mask and scissors have to fit the present video memory, as drawing relies on
  // the scissors to stay on the grid.
  if (static_cast<int>(plan_.select) > 2 || plan_.pixelMask != vram_->pixelMask() ||
      plan_.clipX0 < 0 || plan_.clipY0 < 0 || plan_.clipX1 > vram_->width() - 1 ||
      plan_.clipY1 > vram_->height() - 1)
    return false;
  if (lineX_.size() != lineY_.size()) return false;
  for (size_t i = 0; i < lineX_.size(); ++i)
    if (!onAxis(lineX_[i]) || !onAxis(lineY_[i])) return false;
  if (readPos_ > readBuffer_.size()) return false;
  // Without a transfer the stream's geometry is not in use, so its remaining values are not
  // examined.
  if (!stream_.active && !reading_) return true;
  const Stream& s = stream_;
  const bool units = (s.unitBits == 8 || s.unitBits == 16) && s.pixelsPerUnit >= 1 &&
                     s.pixelsPerUnit <= 16;
  const bool shape = s.width >= 1 && s.width <= static_cast<int>(kMaxLinePixels) && s.rows >= 1 &&
                     s.rows <= 2048 && s.row >= 0 && s.row < s.rows && s.col >= 0 &&
                     s.col <= s.width && (s.xStep == 1 || s.xStep == -1) &&
                     (s.yStep == 1 || s.yStep == -1) && onAxis(s.x0) && onAxis(s.y0) &&
                     (!s.isLine || static_cast<size_t>(s.width) == lineX_.size());
  if (!units || !shape) return false;
  // A unit carries at least one pixel, so a row cannot need more units than it has pixels.
  if (reading_ && readBuffer_.size() > static_cast<size_t>(s.width)) return false;
  return true;
}

}  // namespace orvane::board
