#include "fuzz/board_ports_corpus.h"

#include "fuzz/port_stream.h"

namespace orvane::fuzz {

namespace {

// Engine ports and command words, spelled out here as a driver's source would.
constexpr uint16_t kCurY = 0x82E8, kCurX = 0x86E8, kDestY = 0x8AE8, kDestX = 0x8EE8;
constexpr uint16_t kError = 0x92E8, kMajor = 0x96E8, kCommand = 0x9AE8;
constexpr uint16_t kBgColor = 0xA2E8, kFgColor = 0xA6E8, kWriteMask = 0xAAE8, kReadMask = 0xAEE8;
constexpr uint16_t kPattern = 0xB2E8, kBgMix = 0xB6E8, kFgMix = 0xBAE8, kMulti = 0xBEE8;
constexpr uint16_t kPixelData = 0xE2E8, kAdvanced = 0x4AE8;
constexpr uint16_t kCrtc = 0x3D4, kCrtcMono = 0x3B4;

constexpr uint16_t kFillDown = 0x40B3;     // fill, X and Y positive
constexpr uint16_t kCopyDown = 0xC0B3;     // block copy, X and Y positive
constexpr uint16_t kCopyUp = 0xC013;       // block copy, X and Y negative
constexpr uint16_t kHostWords = 0x53B1;    // fill from 16-bit host units, low byte first
constexpr uint16_t kHostBytes = 0x41B1;    // fill from 8-bit host units
constexpr uint16_t kReadWords = 0x53B0;    // read to the host, 16-bit units, low byte first
constexpr uint16_t kReadBytes = 0x41B0;    // read to the host, 8-bit units
constexpr uint16_t kMonoWords = 0x53B3;    // across-the-plane host data, 16-bit units
constexpr uint16_t kMonoBytesHi = 0x41B3;  // across-the-plane host data, 8-bit units

uint16_t mf(int index, int value) {
  return static_cast<uint16_t>(index << 12 | (value & 0x0FFF));
}
uint16_t u(int v) {
  return static_cast<uint16_t>(v & 0xFFFF);
}
uint16_t crtc(int index, int value) {
  return static_cast<uint16_t>((value & 0xFF) << 8 | index);
}

BoardSetup at(int modeIndex) {
  BoardSetup s;
  s.modeIndex = modeIndex;
  return s;
}
constexpr int k201 = 0, k204 = 3, k205 = 4, k206 = 5, k301 = 6, kText = 7;

// A fill of the whole rectangle with one colour, replace.
void solidFill(PortStreamWriter& w, int x, int y, int width, int height, int color) {
  w.engine({{kFgColor, u(color)},
            {kFgMix, 0x27},
            {kMulti, mf(0xA, 0)},
            {kCurX, u(x)},
            {kCurY, u(y)},
            {kMajor, u(width - 1)},
            {kMulti, mf(0, height - 1)},
            {kCommand, kFillDown}});
}

void openClip(PortStreamWriter& w) {
  w.engine({{kMulti, mf(1, 0)}, {kMulti, mf(2, 0)}, {kMulti, mf(3, 2047)}, {kMulti, mf(4, 2047)}});
}

std::vector<uint16_t> ramp(size_t n, uint16_t step, uint16_t start = 0) {
  std::vector<uint16_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint16_t>(start + i * step);
  return v;
}

CorpusInput fills8() {
  PortStreamWriter w(at(k205));
  solidFill(w, 0, 0, 1024, 768, 0x2C);
  w.engine({{kMulti, mf(1, 100)}, {kMulti, mf(2, 50)}, {kMulti, mf(3, 199)}, {kMulti, mf(4, 300)}});
  solidFill(w, 0, 0, 400, 400, 0x71);
  openClip(w);
  // Right to left, bottom up, and wrapping at column 2047.
  w.engine({{kCurX, 700}, {kCurY, 500}, {kMajor, 99}, {kMulti, mf(0, 9)}, {kCommand, 0x4013}});
  solidFill(w, -5, -3, 20, 10, 0x05);
  // XOR under a partial write mask.
  w.engine({{kFgColor, 0x5A},
            {kFgMix, 0x25},
            {kWriteMask, 0xF0},
            {kCurX, 33},
            {kCurY, 40},
            {kMajor, 200},
            {kMulti, mf(0, 30)},
            {kCommand, kFillDown}});
  w.engine({{kWriteMask, 0xFF}});
  w.waitIdle().frame();
  return {"fill_8bpp", w.bytes()};
}

CorpusInput fillMixes4() {
  PortStreamWriter w(at(k204));
  solidFill(w, 0, 0, 300, 100, 0x6);
  // XOR under a partial write mask, odd start and width.
  w.engine({{kFgColor, 0x0B},
            {kFgMix, 0x25},
            {kWriteMask, 0x05},
            {kMulti, mf(0xA, 0)},
            {kCurX, 3},
            {kCurY, 2},
            {kMajor, 100},
            {kMulti, mf(0, 50)}});
  w.engine({{kCommand, 0x4093}, {kWriteMask, 0xFF}});
  // The destination's plane 2 picks the mix.
  w.engine({{kBgColor, 3},
            {kFgColor, 9},
            {kBgMix, 0x07},
            {kFgMix, 0x2B},
            {kReadMask, 0x04},
            {kMulti, mf(0xA, 0xC0)},
            {kCurX, 11},
            {kCurY, 20}});
  w.engine({{kMajor, 64}, {kMulti, mf(0, 30)}, {kCommand, kFillDown}});
  // Every other mix once, with video memory as the source.
  for (int code = 0; code < 16; ++code)
    w.engine({{kFgMix, u(0x60 | code)},
              {kMulti, mf(0xA, 0)},
              {kCurX, u(code * 9 + 1)},
              {kCurY, 60},
              {kMajor, 7},
              {kMulti, mf(0, 3)},
              {kCommand, kFillDown}});
  w.waitIdle().frame();
  return {"fill_mixes_4bpp", w.bytes()};
}

CorpusInput copies8() {
  PortStreamWriter w(at(k205));
  for (int i = 0; i < 8; ++i) solidFill(w, i * 16, 0, 16, 64, 0x10 + i * 0x11);
  // Plain copy, then the screen scrolled down (overlapping, so bottom-up).
  w.engine({{kFgMix, 0x67},
            {kMulti, mf(0xA, 0)},
            {kMajor, 127},
            {kMulti, mf(0, 63)},
            {kCurX, 0},
            {kCurY, 0},
            {kDestX, 300},
            {kDestY, 100}});
  w.engine({{kCommand, kCopyDown}});
  w.engine({{kMajor, 1023},
            {kMulti, mf(0, 751)},
            {kCurX, 1023},
            {kCurY, 751},
            {kDestX, 1023},
            {kDestY, 767},
            {kCommand, kCopyUp}});
  // AND with the destination, and a row walking into its own source.
  w.engine({{kFgMix, 0x6C},
            {kMajor, 99},
            {kMulti, mf(0, 19)},
            {kCurX, 5},
            {kCurY, 20},
            {kDestX, 400},
            {kDestY, 300},
            {kCommand, kCopyDown}});
  w.engine({{kFgMix, 0x65},
            {kMajor, 60},
            {kMulti, mf(0, 0)},
            {kCurX, 10},
            {kCurY, 30},
            {kDestX, 13},
            {kDestY, 30},
            {kCommand, kCopyDown}});
  // The same walking right to left; a row copied leftwards over itself; a source partly off
  // the grid.
  w.engine({{kCurX, 90}, {kCurY, 31}, {kDestX, 85}, {kDestY, 31}, {kCommand, 0xC093}});
  w.engine({{kCurX, 20}, {kCurY, 32}, {kDestX, 12}, {kDestY, 32}, {kCommand, kCopyDown}});
  w.engine({{kFgMix, 0x67},
            {kMajor, 29},
            {kCurX, 1010},
            {kCurY, 2},
            {kDestX, 5},
            {kDestY, 500},
            {kCommand, kCopyDown}});
  w.waitIdle().frame();
  return {"copy_8bpp", w.bytes()};
}

CorpusInput copies4() {
  PortStreamWriter w(at(k204));
  for (int i = 0; i < 8; ++i) solidFill(w, i * 5, 0, 5, 16, i + 3);
  // Odd offsets between source and destination, a partial mask, and an overlapping copy.
  w.engine({{kFgMix, 0x6C},
            {kWriteMask, 0x0E},
            {kMulti, mf(0xA, 0)},
            {kMajor, 36},
            {kMulti, mf(0, 15)},
            {kCurX, 1},
            {kCurY, 0},
            {kDestX, 100}});
  w.engine({{kDestY, 40}, {kCommand, kCopyDown}, {kWriteMask, 0xFF}, {kFgMix, 0x67}});
  w.engine({{kCurX, 40},
            {kCurY, 15},
            {kDestX, 43},
            {kDestY, 17},
            {kMajor, 39},
            {kMulti, mf(0, 15)},
            {kCommand, kCopyUp}});
  // An even offset, with OR.
  w.engine({{kFgMix, 0x6B},
            {kCurX, 2},
            {kCurY, 0},
            {kDestX, 202},
            {kDestY, 0},
            {kMajor, 30},
            {kMulti, mf(0, 7)},
            {kCommand, kCopyDown}});
  w.waitIdle().frame();
  return {"copy_4bpp", w.bytes()};
}

CorpusInput expandPlane() {
  PortStreamWriter w(at(k205));
  // A glyph kept one bit deep in plane 2 of off-screen memory, drawn in two colours.
  for (int x = 0; x < 16; ++x) solidFill(w, x, 800, 1, 8, (x * 5) % 3 ? 0x04 : 0xB3);
  w.engine({{kBgColor, 0x11},
            {kFgColor, 0xEE},
            {kBgMix, 0x03},
            {kFgMix, 0x27},
            {kMulti, mf(0xA, 0xC0)},
            {kReadMask, 0x04},
            {kMajor, 15},
            {kMulti, mf(0, 7)}});
  w.engine({{kCurX, 0}, {kCurY, 800}, {kDestX, 200}, {kDestY, 10}, {kCommand, kCopyDown}});
  w.engine({{kBgMix, 0x07}, {kDestY, 30}, {kCommand, kCopyDown}, {kReadMask, 0xFF}});
  w.waitIdle().frame();
  return {"copy_expand_plane", w.bytes()};
}

CorpusInput hostWrites8() {
  PortStreamWriter w(at(k205));
  w.engine({{kMulti, mf(0xA, 0)},
            {kFgMix, 0x47},
            {kCurX, 0},
            {kCurY, 0},
            {kMajor, 63},
            {kMulti, mf(0, 3)},
            {kCommand, kHostWords}});
  w.outString16(kPixelData, ramp(128, 0x0203, 0x0100));
  // High byte first, XOR with the screen, odd width, one unit at a time at the end.
  w.engine({{kFgMix, 0x45},
            {kCurX, 7},
            {kCurY, 10},
            {kMajor, 12},
            {kMulti, mf(0, 1)},
            {kCommand, 0x43B1}});
  w.outString16(kPixelData, ramp(12, 0x1111));
  w.out16(kPixelData, 0xA55A).out16(kPixelData, 0x5AA5);
  // High byte first, replace; the mix changes halfway, while the command waits for data.
  w.engine({{kFgMix, 0x47},
            {kCurX, 100},
            {kCurY, 20},
            {kMajor, 31},
            {kMulti, mf(0, 3)},
            {kCommand, 0x43B1}});
  w.outString16(kPixelData, ramp(32, 0x0101, 0x2040));
  w.engine({{kFgMix, 0x4B}});
  w.outString16(kPixelData, ramp(32, 0x0303));
  w.waitIdle().frame();
  return {"host_write_8bpp", w.bytes()};
}

CorpusInput hostWrites4() {
  PortStreamWriter w(at(k204));
  w.engine({{kMulti, mf(0xA, 0)},
            {kFgMix, 0x47},
            {kCurX, 3},
            {kCurY, 0},
            {kMajor, 20},
            {kMulti, mf(0, 2)},
            {kCommand, kHostBytes}});
  std::vector<uint8_t> bytes(33);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 37);
  w.outString8(kPixelData, bytes);
  w.engine({{kCurX, 8}, {kCurY, 8}, {kMajor, 31}, {kMulti, mf(0, 3)}, {kCommand, kHostWords}});
  w.outString16(kPixelData, ramp(32, 0x1357));
  w.waitIdle().frame();
  return {"host_write_4bpp", w.bytes()};
}

// A rectangle drawn from host bits, one pixel per bit: a 1 takes the foreground colour, a 0
// the background colour.
void hostBits(PortStreamWriter& w, int x, int y, int width, int height) {
  w.engine({{kBgColor, 0x03},
            {kFgColor, 0x0C},
            {kBgMix, 0x07},
            {kFgMix, 0x27},
            {kMulti, mf(0xA, 0x80)},
            {kCurX, u(x)},
            {kCurY, u(y)},
            {kMajor, u(width - 1)}});
  w.engine({{kMulti, mf(0, height - 1)}, {kCommand, kMonoWords}});
}

CorpusInput monochrome() {
  PortStreamWriter w(at(k205));
  hostBits(w, 10, 10, 48, 8);
  w.outString16(kPixelData, ramp(24, 0x3C5A, 0x8001));
  w.engine(
      {{kBgMix, 0x03}, {kCurY, 30}, {kMajor, 12}, {kMulti, mf(0, 2)}, {kCommand, kMonoBytesHi}});
  w.outString8(kPixelData, {0xF0, 0x0F, 0xAA, 0x55, 0x81, 0x7E});
  // Whole pixels whose read-mask bit picks the mix, then the destination's bit does.
  w.engine(
      {{kReadMask, 0x80}, {kCurY, 40}, {kMajor, 7}, {kMulti, mf(0, 0)}, {kCommand, kHostWords}});
  w.outString16(kPixelData, {0x80FF, 0x7F01, 0x0080, 0xFFFF});
  w.engine({{kMulti, mf(0xA, 0xC0)}, {kReadMask, 0x04}, {kCurY, 10}, {kCommand, kHostWords}});
  w.outString16(kPixelData, {0x1111, 0x2222, 0x3333, 0x4444});
  w.engine({{kReadMask, 0xFF}});
  w.waitIdle().frame();
  return {"host_mono", w.bytes()};
}

CorpusInput patternPort() {
  PortStreamWriter w(at(k205));
  // Each pattern word supplies the select bits for the rest of its row.
  hostBits(w, 40, 12, 37, 4);
  for (const uint16_t row : {0xA5A5, 0x8181, 0x0F0F, 0xFF00}) w.engine({{kPattern, row}});
  w.waitIdle();
  // Eight-bit units, high byte first.
  w.engine({{kCurX, 3}, {kCurY, 40}, {kMajor, 15}, {kMulti, mf(0, 1)}, {kCommand, 0x41B3}});
  w.engine({{kPattern, 0x1234}});
  w.engine({{kPattern, 0xFFFF}});
  w.waitIdle().frame();
  return {"pattern_port", w.bytes()};
}

CorpusInput pixelReads() {
  PortStreamWriter w(at(k205));
  for (int i = 0; i < 4; ++i) solidFill(w, i * 3, 0, 3, 4, 0x41 + i);
  w.engine({{kCurX, 0}, {kCurY, 0}, {kMajor, 11}, {kMulti, mf(0, 3)}, {kCommand, kReadWords}});
  w.waitReadData().inString16(kPixelData, 24);
  w.engine({{kCurX, 1}, {kCurY, 1}, {kMajor, 4}, {kMulti, mf(0, 1)}, {kCommand, kReadBytes}});
  w.waitReadData().inString8(kPixelData, 10);
  // Bottom-up, one unit at a time.
  w.engine({{kCurX, 2}, {kCurY, 3}, {kMajor, 3}, {kMulti, mf(0, 1)}, {kCommand, 0x5330}});
  for (int i = 0; i < 4; ++i) w.waitReadData().in16(kPixelData);
  w.setMode(0x204);
  solidFill(w, 0, 0, 8, 2, 0x7);
  w.engine({{kCurX, 1}, {kCurY, 0}, {kMajor, 6}, {kMulti, mf(0, 1)}, {kCommand, kReadWords}});
  w.waitReadData().inString16(kPixelData, 4);
  // Across the plane: one bit per pixel, set where the read mask finds a bit.
  w.engine({{kMulti, mf(0xA, 0x80)},
            {kReadMask, 0x04},
            {kCurX, 0},
            {kCurY, 0},
            {kMajor, 15},
            {kMulti, mf(0, 1)},
            {kCommand, 0x53B2}});
  w.waitReadData().inString16(kPixelData, 2);
  return {"pixel_read", w.bytes()};
}

CorpusInput lines() {
  PortStreamWriter w(at(k205));
  w.engine({{kFgColor, 0x0F}, {kFgMix, 0x27}, {kMulti, mf(0xA, 0)}});
  // Direction codes, every one of the eight, the last pixel on and off.
  for (int d = 0; d < 8; ++d)
    w.engine(
        {{kCurX, 300}, {kCurY, 300}, {kMajor, 40}, {kCommand, u(0x2019 | d << 5 | (d & 1) << 2)}});
  // Bresenham: from (10, 10), 100 across and 37 down.
  w.engine({{kCurX, 10},
            {kCurY, 10},
            {kDestY, 2 * 37},
            {kDestX, u(2 * (37 - 100))},
            {kError, u(2 * 37 - 100)},
            {kMajor, 100},
            {kCommand, 0x20B1}});
  // Y major, X negative, XOR.
  w.engine({{kFgMix, 0x25},
            {kCurX, 500},
            {kCurY, 20},
            {kDestY, 2 * 30},
            {kDestX, u(2 * (30 - 90))},
            {kError, u(2 * 30 - 90)},
            {kMajor, 90},
            {kCommand, 0x20D5}});
  // A line of host bits.
  w.engine({{kFgMix, 0x27},
            {kBgMix, 0x07},
            {kMulti, mf(0xA, 0x80)},
            {kCurX, 50},
            {kCurY, 400},
            {kMajor, 31},
            {kCommand, 0x231B}});
  w.outString16(kPixelData, {0xF0F0, 0x3333});
  w.waitIdle().frame();
  return {"lines", w.bytes()};
}

CorpusInput palette() {
  PortStreamWriter w(at(k205));
  w.out8(0x3C6, 0xFF).out8(0x3C8, 0);
  std::vector<uint8_t> entries;
  for (int i = 0; i < 48; ++i) entries.push_back(static_cast<uint8_t>((i * 11) & 0x3F));
  w.outString8(0x3C9, entries);
  w.out8(0x3C8, 250).out8(0x3C9, 63).out8(0x3C9, 0).out8(0x3C9, 31);
  w.out8(0x3C7, 0).inString8(0x3C9, 48).in8(0x3C7).in8(0x3C8);
  w.out8(0x3C6, 0x0F).in8(0x3C6).in8(0x3CC);
  for (int i = 0; i < 20; ++i) w.in8(0x3DA);
  solidFill(w, 0, 0, 64, 64, 250);
  w.frame();
  return {"palette", w.bytes()};
}

// The 64 x 64 pointer pattern: 256 pairs of AND and XOR words, here a box with a hole.
std::vector<uint16_t> cursorPattern() {
  std::vector<uint16_t> words;
  for (int row = 0; row < 64; ++row)
    for (int q = 0; q < 4; ++q) {
      const bool edge = row < 4 || row >= 60;
      words.push_back(edge ? 0x0000 : 0x0FF0);                      // AND
      words.push_back(edge ? 0xFFFF : (q == 1 ? 0xF00F : 0x0000));  // XOR
    }
  return words;
}

void cursorRegisters(PortStreamWriter& w, uint16_t port, int kilobyte) {
  w.out16(port, crtc(0x38, 0x48)).out16(port, crtc(0x39, 0xA0));
  w.out16(port, crtc(0x46, 0)).out16(port, crtc(0x47, 100));
  w.out16(port, crtc(0x48, 0)).out16(port, crtc(0x49, 50));
  w.out16(port, crtc(0x4A, 0x0F)).out16(port, crtc(0x4B, 0x01));
  w.out16(port, crtc(0x4C, kilobyte >> 8)).out16(port, crtc(0x4D, kilobyte));
  w.out16(port, crtc(0x4E, 3)).out16(port, crtc(0x4F, 5));
  w.out16(port, crtc(0x45, 1));
}

// The pattern in the last kilobytes of video memory: row 1023 of 1024-byte rows.
void cursorPatternAtTheEnd(PortStreamWriter& w) {
  w.engine({{kMulti, mf(0xA, 0)},
            {kFgMix, 0x47},
            {kCurX, 0},
            {kCurY, 1023},
            {kMajor, 1023},
            {kMulti, mf(0, 0)},
            {kCommand, kHostWords}});
  w.outString16(kPixelData, cursorPattern());
}

CorpusInput cursor8() {
  PortStreamWriter w(at(k205));
  cursorPatternAtTheEnd(w);
  solidFill(w, 0, 0, 300, 200, 0x20);
  cursorRegisters(w, kCrtc, 1023);
  w.frame();
  return {"cursor_8bpp", w.bytes()};
}

CorpusInput cursor4() {
  PortStreamWriter w(at(k205));
  cursorPatternAtTheEnd(w);
  w.setMode(0x8204);  // the pattern stays
  cursorRegisters(w, kCrtc, 1023);
  w.out16(kCrtc, crtc(0x47, 250)).out16(kCrtc, crtc(0x46, 3));  // partly off the right edge
  w.frame();
  return {"cursor_4bpp", w.bytes()};
}

CorpusInput cursor15() {
  // The AND plane at the address, the XOR plane 1 KB on; units are half-pixels.
  PortStreamWriter w(at(k205));
  cursorPatternAtTheEnd(w);
  w.setMode(0x8301);
  cursorRegisters(w, kCrtc, 1022);
  w.out16(kCrtc, crtc(0x47, 201));
  w.frame();
  return {"cursor_hicolor", w.bytes()};
}

CorpusInput hiColor() {
  PortStreamWriter w(at(k301));
  w.out16(kCrtc, crtc(0x38, 0x48)).out16(kCrtc, crtc(0x31, 0x09)).out16(kCrtc, crtc(0x38, 0));
  solidFill(w, 0, 0, 1280, 480, 0x1F);
  w.engine({{kFgMix, 0x47}, {kCurX, 100}, {kCurY, 100}, {kMajor, 31}, {kMulti, mf(0, 1)}});
  w.engine({{kCommand, kHostWords}});
  w.outString16(kPixelData, ramp(32, 0x0421, 0x7C00));
  w.waitIdle().frame();
  return {"hicolor", w.bytes()};
}

CorpusInput modes() {
  PortStreamWriter w(at(kText));
  w.frame();
  w.setMode(0x206);
  solidFill(w, 1000, 900, 280, 124, 0x9);
  w.setMode(0x8201);
  w.engine({{kAdvanced, 0x0007}});
  solidFill(w, 600, 400, 40, 80, 0x33);
  w.setMode(0x202).setMode(0x203).setMode(0x3);
  return {"modes", w.bytes()};
}

CorpusInput wideScreen() {
  PortStreamWriter w(at(k206));
  solidFill(w, 1000, 900, 280, 124, 0x9);
  solidFill(w, 1279, 1023, 1, 1, 0xF);
  w.waitIdle().frame();
  return {"fill_1280_4bpp", w.bytes()};
}

CorpusInput halfMegabyte() {
  BoardSetup s = at(k204);
  s.halfMegabyte = true;
  s.want256Colors = false;
  PortStreamWriter w(s);
  w.setMode(0x205);  // refused: 256 colours need 1 MB
  solidFill(w, 0, 0, 1024, 1024, 0xA);
  w.engine({{kFgMix, 0x67},
            {kMajor, 99},
            {kMulti, mf(0, 99)},
            {kCurX, 0},
            {kCurY, 0},
            {kDestX, 901},
            {kDestY, 901},
            {kCommand, kCopyDown}});
  w.waitIdle().frame();
  return {"half_megabyte", w.bytes()};
}

CorpusInput byteWrites() {
  BoardSetup s = at(k201);
  s.monoAddressing = true;
  PortStreamWriter w(s);
  // The CRTC answers at 3B4h: unlock, read the chip and memory registers, set the bank.
  w.out8(kCrtcMono, 0x38).out8(kCrtcMono + 1, 0x48);
  w.out8(kCrtcMono, 0x30).in8(kCrtcMono + 1);
  w.out8(kCrtcMono, 0x36).in8(kCrtcMono + 1);
  w.out8(kCrtcMono, 0x35).out8(kCrtcMono + 1, 0x02);
  w.out8(kCrtcMono, 0x41).in8(kCrtcMono + 1).in16(kCrtcMono);
  // Register halves written a byte at a time; each byte takes a queue entry.
  w.waitQueue(8);
  w.out8(kFgColor, 0x5C).out8(kFgColor + 1, 0x00).out8(kFgMix, 0x27).out8(kMulti + 1, 0xA0);
  w.out8(kMulti, 0x00).out8(kCurX, 20).out8(kCurY, 30).out8(kMajor, 99);
  w.waitQueue(3);
  w.out8(kMulti, 49).out8(kMulti + 1, 0x00).out8(kCommand, 0xB3);
  w.waitQueue(1).out8(kCommand + 1, 0x40);
  w.in8(kCommand).in8(kCommand + 1).in16(0x9AE9);
  w.waitIdle().frame();
  return {"byte_writes", w.bytes()};
}

CorpusInput queueOverflow() {
  PortStreamWriter w(at(k205));
  // Nine register writes paid for by one wait: the ninth breaks the queue contract.
  w.waitQueue(8);
  for (int i = 0; i < 9; ++i) w.out16(kFgColor, u(i));
  solidFill(w, 0, 0, 8, 8, 1);
  return {"strict_queue_overflow", w.bytes(), true};
}

}  // namespace

std::vector<CorpusInput> boardPortsCorpus() {
  return {fills8(),       fillMixes4(), copies8(),      copies4(),    expandPlane(), hostWrites8(),
          hostWrites4(),  monochrome(), patternPort(),  pixelReads(), lines(),       palette(),
          cursor8(),      cursor4(),    cursor15(),     hiColor(),    modes(),       wideScreen(),
          halfMegabyte(), byteWrites(), queueOverflow()};
}

}  // namespace orvane::fuzz
