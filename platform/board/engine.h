#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/board/mix.h"
#include "platform/board/row_mix.h"
#include "platform/board/video_memory.h"

namespace orvane::board {

// Engine register ports (16-bit, write-only except the status and the pixel data).
namespace port {
inline constexpr uint16_t kCurrentY = 0x82E8;
inline constexpr uint16_t kCurrentX = 0x86E8;
inline constexpr uint16_t kDestY = 0x8AE8;  // also the axial step of a line
inline constexpr uint16_t kDestX = 0x8EE8;  // also the diagonal step of a line
inline constexpr uint16_t kErrorTerm = 0x92E8;
inline constexpr uint16_t kMajorCount = 0x96E8;
inline constexpr uint16_t kCommand = 0x9AE8;  // read: status
inline constexpr uint16_t kStatusHigh = 0x9AE9;
inline constexpr uint16_t kBackgroundColor = 0xA2E8;
inline constexpr uint16_t kForegroundColor = 0xA6E8;
inline constexpr uint16_t kWriteMask = 0xAAE8;
inline constexpr uint16_t kReadMask = 0xAEE8;
inline constexpr uint16_t kPattern = 0xB2E8;
inline constexpr uint16_t kBackgroundMix = 0xB6E8;
inline constexpr uint16_t kForegroundMix = 0xBAE8;
inline constexpr uint16_t kMultifunction = 0xBEE8;
inline constexpr uint16_t kPixelData = 0xE2E8;
inline constexpr uint16_t kAdvancedFunction = 0x4AE8;
}  // namespace port

// Command word bits.
namespace cmd {
inline constexpr uint16_t kWrite = 0x0001;
inline constexpr uint16_t kAcrossPlane = 0x0002;
inline constexpr uint16_t kLastPixelOff = 0x0004;
inline constexpr uint16_t kDirectionCode = 0x0008;
inline constexpr uint16_t kDraw = 0x0010;
inline constexpr uint16_t kXPositive = 0x0020;
inline constexpr uint16_t kYMajor = 0x0040;
inline constexpr uint16_t kYPositive = 0x0080;
inline constexpr uint16_t kHostData = 0x0100;
inline constexpr uint16_t kWideTransfer = 0x0200;
inline constexpr uint16_t kLowByteFirst = 0x1000;
inline constexpr int kOpLine = 1;
inline constexpr int kOpFillRect = 2;
inline constexpr int kOpCopyRect = 6;
}  // namespace cmd

// Multifunction control indices (bits 15-12 of a BEE8h write).
namespace mf {
inline constexpr int kMinorCount = 0x0;
inline constexpr int kClipTop = 0x1;
inline constexpr int kClipLeft = 0x2;
inline constexpr int kClipBottom = 0x3;
inline constexpr int kClipRight = 0x4;
inline constexpr int kPixelControl = 0xA;
}  // namespace mf

struct EngineRegisters {
  uint16_t currentY = 0, currentX = 0;
  uint16_t destY = 0, destX = 0;  // axial and diagonal steps of a line
  uint16_t errorTerm = 0, majorCount = 0, command = 0;
  uint16_t backgroundColor = 0, foregroundColor = 0;
  uint16_t writeMask = 0xFF, readMask = 0xFF, pattern = 0;
  uint16_t backgroundMix = 0x07, foregroundMix = 0x27;
  std::array<uint16_t, 16> multifunction{};  // 12-bit values

  uint16_t minorCount() const { return multifunction[mf::kMinorCount]; }
  uint16_t clipTop() const { return multifunction[mf::kClipTop]; }
  uint16_t clipLeft() const { return multifunction[mf::kClipLeft]; }
  uint16_t clipBottom() const { return multifunction[mf::kClipBottom]; }
  uint16_t clipRight() const { return multifunction[mf::kClipRight]; }
  uint16_t pixelControl() const { return multifunction[mf::kPixelControl]; }
};

// The 8514/A-compatible drawing engine over video memory. Commands run to completion when
// their command word arrives, except that a host-data command then consumes the pixel-data
// stream and a read command delivers it; the command queue is the board's business.
class Engine {
 public:
  enum class CommandState : uint8_t { Idle, AwaitingHostData, DeliveringData };

  explicit Engine(VideoMemory& vram) : vram_(&vram) { reset(); }
  // A copy draws into the same video memory as its original until it is moved onto its own:
  // a board copying its whole state moves the engine onto the copy's memory.
  void useMemory(VideoMemory& vram) { vram_ = &vram; }

  void reset();
  const EngineRegisters& registers() const { return regs_; }

  // A register write at its even port (xxE8h); returns what the engine is doing afterwards.
  // Coordinates and counts, most of a command's writes, are only kept while no command waits
  // for host data.
  CommandState writeRegister(uint16_t portNumber, uint16_t value) {
    if (!awaitingHostData()) {
      uint16_t* r = nullptr;
      switch (portNumber) {
        case port::kCurrentY: r = &regs_.currentY; break;
        case port::kCurrentX: r = &regs_.currentX; break;
        case port::kDestY: r = &regs_.destY; break;
        case port::kDestX: r = &regs_.destX; break;
        case port::kMajorCount: r = &regs_.majorCount; break;
        default: break;
      }
      if (r) {
        *r = value;
        return deliveringData() ? CommandState::DeliveringData : CommandState::Idle;
      }
    }
    return writeAnyRegister(portNumber, value);
  }

  // Pixel-data transfer units through E2E8h, in the command's unit size.
  void writePixelData(uint16_t unit) { writeUnits(&unit, 1); }
  void writePixelData(const uint16_t* units, size_t count) { writeUnits(units, count); }
  void writePixelData(const uint8_t* units, size_t count) { writeUnits(units, count); }
  // 16-bit units as bytes in memory, low byte first.
  void writePixelWordBytes(const uint8_t* bytes, size_t count) {
    writeUnits<uint8_t, true>(bytes, count);
  }
  uint16_t peekPixelData() const {
    return readPos_ < readBuffer_.size() ? readBuffer_[readPos_] : 0;
  }
  uint16_t readPixelData();
  // Bulk read of at most pendingReadUnits() units.
  void readPixelData(uint16_t* out, size_t count) { readUnits(out, count); }
  void readPixelData(uint8_t* out, size_t count) { readUnits(out, count); }

  CommandState state() const;
  bool awaitingHostData() const { return stream_.active && !stream_.toHost; }
  bool deliveringData() const { return reading_; }
  size_t pendingReadUnits() const;
  // Drops a pending host-data or read command, as a new command word does.
  void abandonCommand();

  // The registers and the command in progress, for a saved board. What is derived from them
  // per command (the row kernels) is made again by the next command.
  template <typename Archive>
  void serialize(Archive& a) {
    a.value(regs_);
    a.value(plan_);
    a.value(stream_);
    a.vector(lineX_, kMaxLinePixels);
    a.vector(lineY_, kMaxLinePixels);
    a.value(reading_);
    a.vector(readBuffer_, kMaxRowUnits);
    a.value(readPos_);
    if constexpr (Archive::kReading) {
      rows_.bitsMask = -1;
      planStale_ = true;
      rowsFor_ = RowsFor::None;
      if (!consistent())
        a.fail();
      else if (stream_.active)
        prepareStream();  // the fast-row bounds, from the plan and the stream's own fields
    }
  }

 private:
  enum class Select : uint8_t { Fixed, Host, Memory };

  // Everything a pixel write needs, prepared from the registers once per command (and again
  // when a register changes while a command waits for data).
  struct Plan {
    uint8_t function[2];  // [0] background mix, [1] foreground mix
    ColorSource source[2];
    uint8_t color[2];  // background and foreground registers at this depth
    uint8_t writeMask, readMask, pixelMask;
    Select select;
    int clipX0, clipX1, clipY0, clipY1;  // scissors cut to the grid, inclusive
  };

  // The row kernels of a fill or copy, chosen once per command: per mix (background,
  // foreground) the kernel and its constant, at the byte level of the grid (4-bit values and
  // masks repeated in both nibbles).
  struct RowPlan {
    RowKernel kernel[2];
    uint8_t constant[2];
    uint8_t writeMask;
    bool selects;  // the read mask picks the mix pixel by pixel
    // Per byte of the selecting pixels: the bits of the pixels that take the foreground mix,
    // for the read mask and depth it was made for (remade only when they change: glyphs from
    // the cache come one small copy a command).
    std::array<uint8_t, 256> foregroundBits;
    int bitsMask = -1;
    bool bitsFour = false;
    // Selecting between two colour registers, each replacing or leaving the pixel (glyphs
    // expanded from the cache): no row of mix results is needed.
    bool twoColour = false;
    uint8_t keep[2] = {0, 0};  // FFh: the mix leaves the pixel
  };
  static constexpr size_t kMaxRowBytes = 2048;

  // A host-data command in progress: rows of `width` pixels, or the pixels of a line.
  struct Stream {
    bool active = false;
    bool toHost = false;
    bool across = false;    // one pixel per bit
    bool lowFirst = false;  // 16-bit units: low byte first
    int unitBits = 16;
    int pixelsPerUnit = 2;
    bool isLine = false;
    int x0 = 0, y0 = 0, xStep = 1, yStep = 1;
    int width = 0, rows = 0;
    int row = 0, col = 0;
    int64_t lastVisible = -1;     // linear index of the last pixel that can still be written
    bool fastRows = false;        // whole rows copy straight into memory
    int fastLo = 0, fastHi = -1;  // the row's visible pixels, relative to its start

    int64_t position() const { return static_cast<int64_t>(row) * width + col; }
  };

  CommandState writeAnyRegister(uint16_t portNumber, uint16_t value);
  void preparePlan();
  void prepareStream();
  void setPlanRegister(uint16_t& reg, uint16_t value) {
    if (reg != value) planStale_ = true;
    reg = value;
  }
  CommandState execute(uint16_t command);

  bool visible(int x, int y) const {
    return x >= plan_.clipX0 && x <= plan_.clipX1 && y >= plan_.clipY0 && y <= plan_.clipY1;
  }
  uint8_t mixPixel(bool foreground, uint8_t host, uint8_t source, uint8_t d) const;
  void plot(int x, int y);

  void prepareRows(bool copy);
  // Up to 8 pixels of one byte each selecting between the colour registers (rows_.twoColour),
  // as one 64-bit word: d and s have 8 bytes each.
  struct SelectWord {
    uint64_t readMask, background, foreground, keepBackground, keepForeground, writeMask;
    void apply(uint8_t* d, const uint8_t* s, size_t n) const {
      constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full, kHigh = 0x8080808080808080ull;
      constexpr bool kSwap = std::endian::native != std::endian::little;
      uint64_t sv, dv;
      std::memcpy(&sv, s, 8);
      std::memcpy(&dv, d, 8);
      if constexpr (kSwap) {
        sv = __builtin_bswap64(sv);
        dv = __builtin_bswap64(dv);
      }
      // FFh in each byte whose source pixel has a bit under the read mask.
      const uint64_t t = sv & readMask;
      const uint64_t f = (((((t & kLow7) + kLow7) | t) & kHigh) >> 7) * 0xFF;
      const uint64_t value = (foreground & f) | (background & ~f);
      const uint64_t write = ~((keepForeground & f) | (keepBackground & ~f)) & writeMask &
                             (n >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * n)) - 1);
      uint64_t out = (dv & ~write) | (value & write);
      if constexpr (kSwap) out = __builtin_bswap64(out);
      std::memcpy(d, &out, 8);
    }
  };
  SelectWord selectWord() const;
  // n bytes of a destination row through the row plan; `s` is the source row of a copy (null
  // for a fill), and must not overlap `d` unless it is `d` itself.
  void mixRow(uint8_t* d, const uint8_t* s, size_t n);
  void copyPixel(int x, int y, uint8_t s);

  void fillRect(int x0, int y0, int width, int height, int xStep, int yStep);
  void fillRun(int y, int xa, int xb);
  void setRun(int y, int xa, int xb, uint8_t value);
  void copyRect(int sx0, int sy0, int dx0, int dy0, int width, int height, int xStep, int yStep);
  // One piece of a copy row, contiguous on both sides: destination columns dlo.., source
  // columns slo.. (all on the grid or all off it).
  void copyPiece(int slo, int sy, int dlo, int dy, int n, int xStep, bool plain);
  // Destination columns a..b of row dy from the source row `src` at column x + offset, every
  // source pixel read before its destination is written.
  void copySpan(int dy, const uint8_t* src, int a, int b, int offset, bool plain, bool sameRow);
  void buildLine(uint16_t command);

  void streamPixel(int c, int& x, int& y) const;
  void beginStream(uint16_t command, bool toHost);
  int64_t lastVisiblePosition() const;
  void finishUnitStep();
  void feedUnit(uint16_t unit);
  void plotHost(int c, uint8_t value, bool bit);
  void applyPattern(uint16_t pattern);
  template <typename Unit, bool kPairs = false>
  void writeUnits(const Unit* units, size_t count);
  template <typename Unit, bool kPairs>
  size_t writeFastRow(const Unit* units, size_t count);
  // The units of the read command's current row, taken from video memory now.
  void fillReadRow();
  // Takes the next row from memory once the host has taken the current one.
  void nextReadRow();
  // Ends the read with its last unit.
  void finishReadUnits();
  template <typename Unit>
  void readUnits(Unit* out, size_t count);
  void endStream();
  // A restored command in progress stays inside the grid, the line and the row it names.
  bool consistent() const;
  static constexpr size_t kMaxLinePixels = 2049;
  static constexpr size_t kMaxRowUnits = 2048;

  VideoMemory* vram_;
  EngineRegisters regs_;
  Plan plan_{};
  bool planStale_ = true;  // a register the plan is made from changed since it was made
  RowPlan rows_{};
  enum class RowsFor : uint8_t { None, Fill, Copy } rowsFor_ = RowsFor::None;
  std::array<uint8_t, kMaxRowBytes> rowSource_{}, rowForeground_{}, rowBackground_{}, rowChoice_{};
  Stream stream_;
  std::vector<int16_t> lineX_, lineY_;  // pixels of the current line command
  bool reading_ = false;                // a read command has units left for the host
  std::vector<uint16_t> readBuffer_;    // the units of its current row
  size_t readPos_ = 0;
};

}  // namespace orvane::board
