/*
 * Gives the text tests a running driver session together with the independent model it is checked
 * against. TextSession loads a font twice, into the driver's memory and through FreeType, and
 * turns DRAWMODE records into the pixel values the model draws with. A screen test scribbles
 * random pixels, lets the model draw on the returned canvas, makes the same call through text()
 * and compares with expectScreen(). The font and the record have to be ready before the scribble,
 * so that the canvas matches the screen at the moment of the call.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "driver/core/records.h"
#include "gdi/draw_mode.h"
#include "gdi/fonts.h"
#include "gdi/session.h"
#include "gdi/text.h"
#include "tests/driver/device_matrix.h"
#include "tests/reference/text_reference.h"

// A device started as Windows starts it, with either text routine bound, raster fonts loaded
// as GDI hands them over and the visible screen read as pixels.
namespace orvane::texttest {

using api::FarPtr;
using reference::Canvas;
using reference::RefFont;

using TextDevice = devices::Device;

// Every device on both processors: ENABLE binds EXTTEXTOUTP in protected mode on an 80386,
// else EXTTEXTOUTR.
inline std::vector<TextDevice> textDevices() {
  return devices::onBothProcessors(devices::fullBoards());
}

using TextParam = TextDevice;

// The binding is part of the name because the same device appears once for each processor, and
// gtest needs distinct names.
inline std::string textName(const TextDevice& d) {
  return std::string(d.name) + "_" + d.binding();
}
inline std::string textParamName(const ::testing::TestParamInfo<TextParam>& info) {
  return textName(info.param);
}

// A font as the driver gets it and as FreeType reads the same file.
struct LoadedFont {
  FarPtr font;
  RefFont ref;
};

struct FontChoice {
  const char* file;
  // Index of the font within the file, which may hold several sizes.
  int face = 0;
  // Whole-number stretch in width and height.
  int sx = 1, sy = 1;
  int first = -1, last = -1;  // a range cut, when first >= 0
};

class TextSession {
 public:
  explicit TextSession(const TextDevice& device)
      : device_(device), session_(device.build, device.config()) {}

  gdi::Session& session() { return session_; }
  board::S3Board& board() { return session_.machine().board(); }
  api::MemoryAccess& mem() { return session_.machine().memory(); }
  const TextDevice& device() const { return device_; }
  bool hiColor() const { return device_.bpp == 16; }
  int width() const { return session_.gdiInfo().dpHorzRes; }
  int height() const { return session_.gdiInfo().dpVertRes; }
  reference::ScreenGeometry geometry() const { return {width(), height(), hiColor()}; }
  int layout() const { return gdi::boundLayout(session_); }

  // Each face is read from disk once per process. The reference stays valid, since a map never
  // moves its elements, but it is shared: copy the font before changing it.
  static const gdi::RasterFont& fileFont(const std::string& file, int face) {
    static std::map<std::pair<std::string, int>, gdi::RasterFont> fonts;
    auto key = std::make_pair(file, face);
    auto it = fonts.find(key);
    if (it == fonts.end())
      it = fonts.emplace(key, gdi::readFontFile(gdi::findFontFile(file))[face]).first;
    return it->second;
  }

  LoadedFont load(const FontChoice& c, std::optional<int> layout = std::nullopt) {
    gdi::RasterFont f = fileFont(c.file, c.face);
    // The cut comes before the scaling, and the FreeType side gets the same numbers, so both
    // halves of the result describe the same font.
    if (c.first >= 0) f = gdi::cutFont(f, c.first, c.last);
    if (c.sx != 1 || c.sy != 1) f = gdi::scaleFont(f, c.sx, c.sy);
    LoadedFont l;
    // Without an explicit layout the font gets the one that the bound routine reads.
    l.font = gdi::loadFont(session_, f, layout.value_or(this->layout()));
    l.ref = reference::freeTypeFont(gdi::findFontFile(c.file), c.face, c.sx, c.sy, c.first, c.last);
    return l;
  }

  // The DRAWMODE record and the pixel values its colours draw.
  FarPtr drawMode(const gdi::DrawModeSettings& s) { return gdi::createDrawMode(session_, s); }
  reference::TextMode modeOf(FarPtr record) {
    const auto dm = mem().load<driver::DRAWMODE>(record);
    reference::TextMode m;
    m.bkMode = dm.bkMode;
    // Keeps the bits that a pixel of this depth can hold: 16, 4 or 8.
    const uint32_t mask = hiColor() ? 0xFFFF : (device_.bpp == 4 ? 0x0F : 0xFF);
    m.bk = static_cast<uint16_t>(dm.bkColor & mask);
    m.text = static_cast<uint16_t>(dm.TextColor & mask);
    m.characterExtra = dm.CharacterExtra;
    m.tBreakExtra = dm.TBreakExtra;
    m.breakExtra = dm.BreakExtra;
    m.breakErr = dm.BreakErr;
    m.breakRem = dm.BreakRem;
    m.breakCount = dm.BreakCount;
    return m;
  }

  // A DRAWMODE of GDI's holding exactly these values (colours as physical colours).
  FarPtr recordOf(const reference::TextMode& m) {
    // The reverse of modeOf, but without its mask: the colours go in exactly as given.
    driver::DRAWMODE dm{};
    dm.bkMode = static_cast<int16_t>(m.bkMode);
    dm.bkColor = m.bk;
    dm.TextColor = m.text;
    dm.CharacterExtra = static_cast<int16_t>(m.characterExtra);
    dm.TBreakExtra = static_cast<int16_t>(m.tBreakExtra);
    dm.BreakExtra = static_cast<int16_t>(m.breakExtra);
    dm.BreakErr = static_cast<int16_t>(m.breakErr);
    dm.BreakRem = static_cast<int16_t>(m.breakRem);
    dm.BreakCount = static_cast<int16_t>(m.breakCount);
    return gdi::placeBytes(session_, &dm, sizeof dm);
  }

  // ---- the visible screen ----

  uint16_t pixel(int x, int y) {
    // A high colour pixel is split between two bytes, the low one at x and the high one at x +
    // 1024: 0x7C1F is 0x1F and 0x7C.
    if (hiColor())
      return static_cast<uint16_t>(board().pixel(x, y) | board().pixel(x + 1024, y) << 8);
    return board().pixel(x, y);
  }
  Canvas screen() {
    Canvas c{width(), height(), {}};
    c.px.resize(static_cast<size_t>(c.width * c.height));
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) c.set(x, y, pixel(x, y));
    return c;
  }
  void putPixel(int x, int y, uint16_t v) {
    // Writes straight into video memory and not through the engine, so its registers stay as the
    // driver left them.
    auto vram = board().videoMemory();
    const int bpp = board().gridBitsPerPixel();
    const size_t stride = static_cast<size_t>(board().gridWidth() * bpp / 8);
    auto put = [&](int px, uint8_t value) {
      // At 4 bits two pixels share a byte: pixel 5 is at 5 * 4 / 8 = byte 2, in the low half
      // because it is odd. The other half must be kept.
      uint8_t& b = vram[static_cast<size_t>(y) * stride + static_cast<size_t>(px * bpp / 8)];
      if (bpp == 8)
        b = value;
      else
        b = (px & 1) ? static_cast<uint8_t>((b & 0xF0) | (value & 0x0F))
                     : static_cast<uint8_t>((b & 0x0F) | (value & 0x0F) << 4);
    };
    put(x, static_cast<uint8_t>(v));
    if (hiColor()) put(x + 1024, static_cast<uint8_t>(v >> 8));
  }
  // Random pixels on the visible screen only, so that any cached glyph stays.
  Canvas scribble(uint32_t stream) {
    std::mt19937 rng(stream);
    // High colour uses 15 of the 16 bits here, so the top bit stays clear.
    const uint32_t mask = hiColor() ? 0x7FFF : (device_.bpp == 4 ? 0x0F : 0xFF);
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x) putPixel(x, y, static_cast<uint16_t>(rng() & mask));
    return screen();
  }

  // Every visible pixel as expected; at most a few differences reported.
  void expectScreen(const Canvas& expected, const std::string& what) {
    int shown = 0;
    for (int y = 0; y < expected.height && shown < 6; ++y)
      for (int x = 0; x < expected.width && shown < 6; ++x)
        if (pixel(x, y) != expected.get(x, y)) {
          ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << pixel(x, y)
                        << ", expected " << expected.get(x, y);
          ++shown;
        }
  }

  // Between entries: no violation, the default clip, the write mask at maxColorIndex.
  void expectEngineAtRest() {
    EXPECT_TRUE(board().violations().empty());
    const auto& r = board().engineRegisters();
    EXPECT_EQ(r.clipLeft(), 0);
    EXPECT_EQ(r.clipTop(), 0);
    // In high colour the right limit is 1024 + 1023 = 2047, so that the high bytes are inside it.
    EXPECT_EQ(r.clipRight(), hiColor() ? 2047 : 1023);
    EXPECT_EQ(r.clipBottom(), hiColor() ? 510 : 1021);
    EXPECT_EQ(r.writeMask, device_.bpp == 4 ? 0x0F : 0xFF);
  }

  uint32_t text(const LoadedFont& f, FarPtr dm, const reference::TextSpec& s,
                std::optional<int16_t> count = std::nullopt, FarPtr dst = {}) {
    // Without dst the text goes to the screen; a bitmap's header sends it there instead.
    gdi::TextOut c;
    c.dst = dst;
    c.x = static_cast<int16_t>(s.x);
    c.y = static_cast<int16_t>(s.y);
    // Left unset when the spec has none, since a missing rectangle and an empty one mean different
    // things.
    if (s.clip) c.clip = rectOf(*s.clip);
    if (s.opaque) c.opaque = rectOf(*s.opaque);
    c.text = s.text;
    c.font = f.font;
    c.drawMode = dm;
    c.widths = s.widths;
    c.options = s.options;
    c.count = count;
    return gdi::extTextOut(session_, c);
  }

  static driver::RECT rectOf(const reference::Rect& r) {
    return {static_cast<int16_t>(r.left), static_cast<int16_t>(r.top),
            static_cast<int16_t>(r.right), static_cast<int16_t>(r.bottom)};
  }

 private:
  TextDevice device_;
  gdi::Session session_;
};

// Each test gets a new session; the fonts cached by fileFont are all that outlives it.
class TextTest : public ::testing::TestWithParam<TextParam> {
 protected:
  TextTest() : t(GetParam()) {}
  TextSession t;
};

}  // namespace orvane::texttest
