#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "driver/core/records.h"
#include "gdi/draw_mode.h"
#include "gdi/objects.h"
#include "gdi/output.h"
#include "gdi/session.h"
#include "tests/driver/blt_session.h"
#include "tests/reference/blt_reference.h"
#include "tests/reference/output_reference.h"

// A device started as Windows starts it, with GDI's memory bitmaps (sized exactly, so that a
// stray access faults), its physical objects and video memory as plain pixels.
namespace orvane::outputtest {

using api::FarPtr;
using driver::BITMAP;
using driver::POINT;
using driver::RECT;
using reference::PlainBitmap;
using reference::PlainScreen;

using blttest::BltDevice;
using blttest::configOf;
using blttest::deviceName;

// A memory bitmap of GDI's: its header and where its scans lie. A huge one has its scans in
// 64 KB segments with the segment's tail (the fill bytes) unused.
struct MemBitmap {
  FarPtr header;
  int width = 0, height = 0, bpp = 8;  // 1, 4, 8 or 16
  int widthBytes = 0, scanBytes = 0;
  int scansPerSegment = 0;  // 0: one segment
  uint16_t selector = 0;
  int segments = 1;

  FarPtr scanAt(int y) const {
    if (scansPerSegment == 0) return FarPtr(selector, static_cast<uint16_t>(y * scanBytes));
    return FarPtr(static_cast<uint16_t>(selector + (y / scansPerSegment) * 8),
                  static_cast<uint16_t>((y % scansPerSegment) * scanBytes));
  }
};

inline int widthBytesFor(int width, int bpp) {
  const int bits = width * (bpp == 16 ? 8 : bpp);
  return (bits + 15) / 16 * 2;
}

class OutputTest : public blttest::BltSessionTest {
 protected:
  OutputTest() : paint(s) {}

  FarPtr screenDevice() { return s.pdevice(); }

  // ---- memory bitmaps ----

  // The device's own colour format, or monochrome.
  MemBitmap bitmap(int width, int height, bool mono, int widthBytes = 0) {
    return makeBitmap(width, height, mono ? 1 : bpp(), widthBytes, 0);
  }
  // A bitmap whose scans span segments, scansPerSegment to a segment.
  MemBitmap hugeBitmap(int width, int height, bool mono, int scansPerSegment) {
    return makeBitmap(width, height, mono ? 1 : bpp(), 0, scansPerSegment);
  }

  MemBitmap makeBitmap(int width, int height, int format, int widthBytes, int scansPerSegment) {
    MemBitmap b;
    b.width = width;
    b.height = height;
    b.bpp = format;
    b.widthBytes = widthBytes ? widthBytes : widthBytesFor(width, format);
    b.scanBytes = b.widthBytes * (format == 16 ? 2 : 1);
    b.scansPerSegment = scansPerSegment;
    uint32_t bytes = static_cast<uint32_t>(height * b.scanBytes);
    BITMAP h{};
    if (scansPerSegment) {
      b.segments = (height + scansPerSegment - 1) / scansPerSegment;
      bytes = static_cast<uint32_t>((b.segments - 1) * 65536 +
                                    (height - (b.segments - 1) * scansPerSegment) * b.scanBytes);
      h.bmSegmentIndex = 8;
      h.bmScanSegment = static_cast<int16_t>(scansPerSegment);
      h.bmFillBytes = static_cast<int16_t>(65536 - scansPerSegment * b.scanBytes);
    }
    const FarPtr bits = s.allocate(bytes);
    b.selector = bits.selector();
    h.bmWidth = static_cast<int16_t>(width);
    h.bmHeight = static_cast<int16_t>(height);
    h.bmWidthBytes = static_cast<int16_t>(b.widthBytes);
    h.bmPlanes = format == 16 ? 2 : 1;
    h.bmBitsPixel = static_cast<uint8_t>(format == 16 ? 8 : format);
    h.bmBits = bits.raw();
    b.header = s.allocate(sizeof h);
    mem().store(b.header, h);
    return b;
  }

  PlainBitmap read(const MemBitmap& b) {
    PlainBitmap p(b.width, b.height, b.widthBytes, b.bpp);
    for (int y = 0; y < b.height; ++y)
      std::memcpy(p.scan(y), mem().span(b.scanAt(y), static_cast<uint32_t>(b.scanBytes)),
                  static_cast<size_t>(b.scanBytes));
    return p;
  }
  void write(const MemBitmap& b, const PlainBitmap& p) {
    for (int y = 0; y < b.height; ++y)
      std::memcpy(mem().span(b.scanAt(y), static_cast<uint32_t>(b.scanBytes)), p.scan(y),
                  static_cast<size_t>(b.scanBytes));
  }
  // Random bytes everywhere, padding included (bit 15 of 16-bit pixels clear).
  PlainBitmap scribble(const MemBitmap& b, uint32_t stream) {
    PlainBitmap p(b.width, b.height, b.widthBytes, b.bpp);
    std::mt19937 rng(stream);
    for (uint8_t& v : p.bytes) v = static_cast<uint8_t>(rng());
    if (b.bpp == 16)
      for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.widthBytes; ++x) p.scan(y)[b.widthBytes + x] &= 0x7F;
    write(b, p);
    return p;
  }

  void expectBitmap(const MemBitmap& b, const PlainBitmap& expected, const std::string& what = "") {
    const PlainBitmap now = read(b);
    int shown = 0;
    for (int y = 0; y < b.height && shown < 6; ++y)
      for (int i = 0; i < b.scanBytes && shown < 6; ++i)
        if (now.scan(y)[i] != expected.scan(y)[i]) {
          ADD_FAILURE() << what << ": scan " << y << " byte " << i << " is " << int(now.scan(y)[i])
                        << ", expected " << int(expected.scan(y)[i]);
          ++shown;
        }
  }

  // ---- physical objects ----

  // The device value (an index, or a 16-bit pixel) and the physical colour of an RGB colour.
  uint32_t physical(uint32_t rgb, FarPtr device = {}) {
    return gdi::colorInfo(s, rgb, device).physical;
  }
  uint16_t valueOf(uint32_t physicalColor) const {
    if (hiColor()) return static_cast<uint16_t>(physicalColor & 0xFFFF);
    return static_cast<uint16_t>(physicalColor & (bpp() == 4 ? 0x0F : 0xFF));
  }
  // Monochrome value of a physical colour: byte 1 bit 0, or in drv32k byte 3 bit 0.
  bool lightOf(uint32_t physicalColor) const { return (physicalColor >> (hiColor() ? 24 : 8)) & 1; }

  gdi::Pen pen(uint32_t rgb, uint16_t style = gdi::kPenSolid, int16_t width = 1) {
    return gdi::createPen(s, {style, {width, 0}, rgb});
  }
  gdi::PhysicalObject brush(const driver::LOGBRUSH& b, uint32_t background = 0,
                            POINT origin = {0, 0}) {
    return gdi::realizeBrush(s, b, background, origin);
  }
  FarPtr drawMode(int rop2, int16_t bkMode = gdi::kOpaque, uint32_t bk = 0x00FFFFFF,
                  uint32_t text = 0, FarPtr device = {}) {
    gdi::DrawModeSettings m;
    m.rop2 = static_cast<int16_t>(rop2);
    m.bkMode = bkMode;
    m.bkColor = bk;
    m.textColor = text;
    return gdi::createDrawMode(s, m, device);
  }

  // A physical object of our own making, byte for byte.
  FarPtr record(const std::vector<uint8_t>& bytes) {
    const FarPtr p = s.allocate(static_cast<uint32_t>(bytes.size()));
    std::memcpy(mem().span(p, static_cast<uint32_t>(bytes.size())), bytes.data(), bytes.size());
    return p;
  }

  // ---- video memory ----

  // A pixel of video memory as it is now, without a copy of it all.
  uint16_t livePixel(int x, int y) {
    const uint16_t lo = board().pixel(x, y);
    return hiColor()
               ? static_cast<uint16_t>(lo | board().pixel(x + reference::kHighByteColumn, y) << 8)
               : lo;
  }
  void setLivePixel(int x, int y, uint16_t value) {
    auto put = [&](int px, uint8_t v) {
      const int bits = board().gridBitsPerPixel();
      uint8_t& b = board().videoMemory()[static_cast<size_t>(y) * board().gridWidth() * bits / 8 +
                                         static_cast<size_t>(px) * bits / 8];
      if (bits == 8)
        b = v;
      else
        b = (px & 1) ? static_cast<uint8_t>((b & 0xF0) | (v & 0x0F))
                     : static_cast<uint8_t>((b & 0x0F) | (v & 0x0F) << 4);
    };
    put(x, static_cast<uint8_t>(value));
    if (hiColor()) put(x + reference::kHighByteColumn, static_cast<uint8_t>(value >> 8));
  }

  // A screen pixel through a Rop2 with the pen or pattern value p.
  void ropScreenPixel(PlainScreen& v, int x, int y, int rop2, uint16_t p) const {
    const uint16_t d = pixel(v, x, y);
    const uint8_t lo = reference::rop2(rop2, static_cast<uint8_t>(p), static_cast<uint8_t>(d));
    const uint8_t hi =
        reference::rop2(rop2, static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(d >> 8));
    const uint16_t mask = hiColor() ? 0xFFFF : (bpp() == 4 ? 0x0F : 0xFF);
    setPixel(v, x, y, static_cast<uint16_t>((lo | hi << 8) & mask));
  }

  // The brush pattern rows, where colour patterns are staged: working store, not kept, once a
  // test has filled with a colour pattern.
  bool patternRow(int y) const {
    const int first = hiColor() ? 503 : 1014;
    return patternRowsUsed && y >= first && y < first + 8;
  }
  bool patternRowsUsed = false;

  // All of video memory (but the pattern rows once they are in use).
  void expectScreen(const PlainScreen& expected, const std::string& what = "") {
    const PlainScreen now = screen();
    ASSERT_EQ(now.bytes.size(), expected.bytes.size());
    if (now.bytes == expected.bytes) return;
    int shown = 0;
    for (int y = 0; y < now.height && shown < 6; ++y)
      for (int x = 0; x < now.width && shown < 6 && !patternRow(y); ++x)
        if (now.get(x, y) != expected.get(x, y)) {
          ADD_FAILURE() << what << ": engine pixel (" << x << ", " << y << ") is "
                        << int(now.get(x, y)) << ", expected " << int(expected.get(x, y));
          ++shown;
        }
  }

  // What every screen call must leave: no protocol violation and the default engine clip.
  void expectDefaultClip() {
    EXPECT_TRUE(board().violations().empty());
    const auto& r = board().engineRegisters();
    const bool two = hiColor();
    EXPECT_EQ(r.clipLeft(), 0);
    EXPECT_EQ(r.clipTop(), 0);
    EXPECT_EQ(r.clipRight(), two ? 2047 : 1023);
    EXPECT_EQ(r.clipBottom(), two ? 510 : 1021);
  }

  uint16_t output(const gdi::OutputCall& c) { return gdi::output(s, c); }

  gdi::Painter paint;
};

}  // namespace orvane::outputtest
