#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/reference/color_reference.h"
#include "tests/reference/output_reference.h"
#include "tests/reference/text_reference.h"

// The small desktop of `orvane view` as its description lays it down (docs/architecture.md),
// written from that alone: the desktop brush, the windows' frames, title bars and clients, the
// Notepad's menu bar and lines, the Palette window's strip and the Shapes window's shapes, in
// the device's own pixel values, and the DAC they are shown through. Nothing here knows how
// the desktop goes about it.
namespace orvane::reference {

// ---- the layout ----

enum class DesktopKind { Palette, Shapes, Notepad };

struct DesktopWindow {
  DesktopKind kind;
  Rect frame;
};

// The three windows at the start, back to front; the front one is active.
inline std::vector<DesktopWindow> desktopWindows() {
  return {{DesktopKind::Palette, {16, 16, 316, 116}},
          {DesktopKind::Shapes, {336, 40, 626, 260}},
          {DesktopKind::Notepad, {40, 150, 460, 450}}};
}

inline const char* desktopTitle(DesktopKind k) {
  return k == DesktopKind::Palette ? "Palette" : k == DesktopKind::Shapes ? "Shapes" : "Notepad";
}

// A frame is a black outline, a three-pixel border in the face colour and a black inner
// outline; inside it the title bar, 18 rows, a black row, the Notepad's menu bar, 18 rows, a
// black row, and the client area.
inline constexpr int kDesktopBorder = 5;
inline constexpr int kDesktopBar = 18;

inline Rect desktopTitleBar(const DesktopWindow& w) {
  const Rect& f = w.frame;
  return {f.left + kDesktopBorder, f.top + kDesktopBorder, f.right - kDesktopBorder,
          f.top + kDesktopBorder + kDesktopBar};
}
inline Rect desktopMenuBar(const DesktopWindow& w) {
  if (w.kind != DesktopKind::Notepad) return {};
  const Rect t = desktopTitleBar(w);
  return {t.left, t.bottom + 1, t.right, t.bottom + 1 + kDesktopBar};
}
inline Rect desktopClient(const DesktopWindow& w) {
  const Rect above = w.kind == DesktopKind::Notepad ? desktopMenuBar(w) : desktopTitleBar(w);
  return {w.frame.left + kDesktopBorder, above.bottom + 1, w.frame.right - kDesktopBorder,
          w.frame.bottom - kDesktopBorder};
}
// Line k of text in an area: 16 rows from 2 rows into it, 2 pixels in from each side.
inline Rect lineIn(const Rect& area, int k) {
  const int top = area.top + 2 + 16 * k;
  return {area.left + 2, top, area.right - 2, top + 16};
}
// Line k of the Notepad; its text starts 2 pixels further in.
inline Rect desktopTextLine(const DesktopWindow& notepad, int k) {
  return lineIn(desktopClient(notepad), k);
}
// "File" in the Notepad's menu bar, 36 pixels wide; the menu it opens below, 100 pixels wide,
// a black outline around two items of 16 rows, "New" and "Exit", 2 pixels in.
inline Rect desktopMenuLabel(const DesktopWindow& notepad) {
  const Rect bar = desktopMenuBar(notepad);
  return {bar.left, bar.top, bar.left + 36, bar.bottom};
}
inline Rect desktopMenu(const DesktopWindow& notepad) {
  const Rect label = desktopMenuLabel(notepad);
  return {label.left, label.bottom + 1, label.left + 100, label.bottom + 1 + 4 + 2 * 16};
}
inline Rect desktopMenuItem(const DesktopWindow& notepad, int item) {
  return lineIn(desktopMenu(notepad), item);
}

// The Palette window's strip, 256 x 24 pixels in the middle of its client area.
inline Rect desktopStrip(const DesktopWindow& palette) {
  const Rect c = desktopClient(palette);
  const int x = c.left + (c.width() - 256) / 2, y = c.top + (c.height() - 24) / 2;
  return {x, y, x + 256, y + 24};
}

struct Rgb {
  uint8_t r, g, b;
};

// What the Shapes window shows at the start, in client pixels, in the order drawn: a line, a
// red rectangle and a blue triangle, both corners included, with black one-pixel outlines.
enum class DesktopShapeKind { Line, Rectangle, Triangle };
struct DesktopShape {
  DesktopShapeKind kind;
  int x0, y0, x1, y1;
  Rgb fill;
};
inline std::vector<DesktopShape> desktopShapes() {
  return {{DesktopShapeKind::Line, 140, 8, 270, 50, {255, 0, 0}},
          {DesktopShapeKind::Rectangle, 150, 62, 260, 100, {255, 0, 0}},
          {DesktopShapeKind::Triangle, 150, 112, 270, 182, {0, 0, 255}}};
}
// The fills the shapes a drag adds take in turn (as their kinds go line, rectangle, triangle):
// red, green, blue, yellow, magenta, cyan.
inline Rgb desktopShapeColor(int n) {
  static constexpr Rgb kColors[6] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                     {255, 255, 0}, {255, 0, 255}, {0, 255, 255}};
  return kColors[n % 6];
}

// ---- colours ----

inline constexpr Rgb kDesktopBrush{64, 112, 160};
inline constexpr Rgb kFace{192, 192, 192};
inline constexpr Rgb kNavy{0, 0, 128};
inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kWhite{255, 255, 255};

// The device value of a colour the device has exactly: the DAC index of the reserved colour,
// or its 5-5-5 value.
inline uint16_t exactValue(int bpp, Rgb c) {
  if (bpp == 16) return pixel15(c.r, c.g, c.b);
  for (const Reserved& e : reservedColors(bpp))
    if (e.color.r == c.r && e.color.g == c.g && e.color.b == c.b) return e.dacIndex;
  return 0;
}

// The desktop brush at screen pixel (x, y): the colour dither of its colour at 16 and 256
// colours (realized at origin 0, 0), the colour itself at 32768.
inline uint16_t desktopBrushValue(int bpp, int x, int y) {
  if (bpp == 16) return pixel15(kDesktopBrush.r, kDesktopBrush.g, kDesktopBrush.b);
  return codeIndex(bpp, ditherCodes(kDesktopBrush.r, kDesktopBrush.g, kDesktopBrush.b)[(y & 7) * 8 + (x & 7)]);
}

// A hue at t from 0 to 1, red, yellow, green, cyan, blue, magenta, each step a straight ramp
// of one component, rounded to the nearest.
inline Rgb spectrumColor(double t) {
  const double h = t * 6.0;
  const int part = std::min(static_cast<int>(h), 5);
  const auto up = static_cast<uint8_t>(std::lround((h - part) * 255.0));
  const auto down = static_cast<uint8_t>(255 - up);
  switch (part) {
    case 0: return {255, up, 0};
    case 1: return {down, 255, 0};
    case 2: return {0, 255, up};
    case 3: return {0, down, 255};
    case 4: return {up, 0, 255};
    default: return {255, 0, down};
  }
}

// Column x of the strip: palette entry x at 256 colours, colour x / 16 at 16, at 32768 the
// hue of x / 256 with each component cut to its top five bits.
inline uint16_t stripValue(int bpp, int x) {
  if (bpp == 8) return static_cast<uint16_t>(x);
  if (bpp == 4) return static_cast<uint16_t>(x / 16);
  const Rgb c = spectrumColor(x / 256.0);
  return static_cast<uint16_t>((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3));
}

// The DAC, 6-bit components: the reserved colours, every 80h component raised to C0h except
// in the grey; at 256 colours GDI's entries 10-245 hold the hue of (i - 10) / 236, and each
// of `turns` presses of F11 moves them four entries down (entry 10 + j showing what 10 +
// (j + 4) mod 236 showed).
inline std::array<std::array<uint8_t, 3>, 256> desktopDac(int bpp, int turns = 0) {
  std::array<std::array<uint8_t, 3>, 256> dac{};
  for (const Reserved& e : reservedColors(bpp)) {
    const SystemColor& c = e.color;
    const bool grey = c.r == 0x80 && c.g == 0x80 && c.b == 0x80;
    const auto six = [&](uint8_t v) {
      return static_cast<uint8_t>((v == 0x80 && !grey ? 0xC0 : v) >> 2);
    };
    dac[e.dacIndex] = {six(c.r), six(c.g), six(c.b)};
  }
  if (bpp == 8)
    for (int i = 0; i < 236; ++i) {
      const Rgb c = spectrumColor(((i + 4 * turns) % 236) / 236.0);
      dac[static_cast<size_t>(10 + i)] = {static_cast<uint8_t>(c.r >> 2),
                                          static_cast<uint8_t>(c.g >> 2),
                                          static_cast<uint8_t>(c.b >> 2)};
    }
  return dac;
}

// ---- the picture ----

// The screen as device values, rows top first.
struct DesktopPicture {
  int width = 0, height = 0, bpp = 8;
  std::vector<uint16_t> px;

  DesktopPicture(int w, int h, int bits)
      : width(w), height(h), bpp(bits), px(static_cast<size_t>(w) * static_cast<size_t>(h)) {}
  uint16_t at(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
  void set(int x, int y, uint16_t v, const Rect& clip) {
    if (clip.contains(x, y) && x >= 0 && y >= 0 && x < width && y < height)
      px[static_cast<size_t>(y) * width + x] = v;
  }
  void fill(const Rect& r, Rgb c, const Rect& clip) {
    const uint16_t v = exactValue(bpp, c);
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) set(x, y, v, clip);
  }
};

// Text in the font with its top-left at (x, y): the set bits of each glyph, glyph after glyph
// at their widths, in `ink`; what lies under the rest of the text is already the colour
// behind it.
inline void drawDesktopText(DesktopPicture& p, const RefFont& font, int x, int y,
                            const std::string& text, Rgb ink, const Rect& clip) {
  const uint16_t v = exactValue(p.bpp, ink);
  for (unsigned char code : text) {
    const RefGlyph& g = font.glyph(font.index(code));
    for (int gy = 0; gy < font.height; ++gy)
      for (int gx = 0; gx < g.width; ++gx)
        if (g.at(gx, gy)) p.set(x + gx, y + gy, v, clip);
    x += g.width;
  }
}

inline int desktopTextWidth(const RefFont& font, const std::string& text) {
  int w = 0;
  for (unsigned char code : text) w += font.glyph(font.index(code)).width;
  return w;
}

// A shape of the Shapes window, clipped to its client area: a line by the screen's line rule;
// a rectangle with the outline on its outermost pixels; a triangle from the middle of the top
// edge to the two bottom corners, filled by the alternate rule, then outlined.
inline void drawDesktopShape(DesktopPicture& p, const DesktopShape& s, const Rect& client) {
  const uint16_t black = exactValue(p.bpp, kBlack), fill = exactValue(p.bpp, s.fill);
  const auto segment = [&](int x0, int y0, int x1, int y1) {
    for (const Pixel& q : screenSegment(client.left + x0, client.top + y0, client.left + x1,
                                        client.top + y1, p.width, p.height, client.left,
                                        client.top, client.right, client.bottom))
      p.set(q.first, q.second, black, client);
  };
  const int left = std::min(s.x0, s.x1), right = std::max(s.x0, s.x1);
  const int top = std::min(s.y0, s.y1), bottom = std::max(s.y0, s.y1);
  switch (s.kind) {
    case DesktopShapeKind::Line: segment(s.x0, s.y0, s.x1, s.y1); return;
    case DesktopShapeKind::Rectangle:
      for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
          const bool edge = x == left || x == right || y == top || y == bottom;
          p.set(client.left + x, client.top + y, edge ? black : fill, client);
        }
      return;
    case DesktopShapeKind::Triangle: {
      const std::vector<Pixel> corners = {
          {(left + right) / 2, top}, {right, bottom}, {left, bottom}, {(left + right) / 2, top}};
      std::vector<Pixel> onScreen;
      for (const Pixel& c : corners) onScreen.emplace_back(client.left + c.first, client.top + c.second);
      for (const Span& span : polygonSpans(onScreen))
        for (int x = span.x0; x < span.x1; ++x) p.set(x, span.y, fill, client);
      for (size_t i = 0; i + 1 < corners.size(); ++i)
        segment(corners[i].first, corners[i].second, corners[i + 1].first, corners[i + 1].second);
      return;
    }
  }
}

// What the desktop holds: the windows back to front, the Shapes window's shapes, the
// Notepad's lines, whether its menu is open.
struct DesktopState {
  std::vector<DesktopWindow> windows = desktopWindows();
  std::vector<DesktopShape> shapes = desktopShapes();
  std::vector<std::string> notepad;
  bool menuOpen = false;
};

// The whole desktop: the brush, then the windows back to front, each drawn whole, the front
// one's title bar active (navy, white text), the others' white with black text, centred; the
// Notepad's "File" 8 pixels into its menu bar and its lines of text, the Palette's strip in a
// black border, the Shapes window's shapes; the menu over everything, its items 8 pixels in.
inline DesktopPicture desktopPicture(int width, int height, int bpp, const DesktopState& state,
                                     const RefFont& font) {
  const std::vector<DesktopWindow>& windows = state.windows;
  DesktopPicture p(width, height, bpp);
  const Rect screen{0, 0, width, height};
  std::array<uint16_t, 64> brush{};
  for (int i = 0; i < 64; ++i) brush[static_cast<size_t>(i)] = desktopBrushValue(bpp, i % 8, i / 8);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) p.set(x, y, brush[static_cast<size_t>((y & 7) * 8 + (x & 7))], screen);
  for (size_t i = 0; i < windows.size(); ++i) {
    const DesktopWindow& w = windows[i];
    const bool active = i + 1 == windows.size();
    p.fill(w.frame, kBlack, screen);
    p.fill(w.frame.inset(1), kFace, screen);
    p.fill(w.frame.inset(kDesktopBorder - 1), kBlack, screen);
    const Rect title = desktopTitleBar(w);
    p.fill(title, active ? kNavy : kWhite, screen);
    const std::string name = desktopTitle(w.kind);
    drawDesktopText(p, font, title.left + (title.width() - desktopTextWidth(font, name)) / 2,
                    title.top + 1, name, active ? kWhite : kBlack, title);
    const Rect client = desktopClient(w);
    if (w.kind == DesktopKind::Notepad) {
      const Rect menu = desktopMenuBar(w);
      p.fill(menu, kWhite, screen);
      drawDesktopText(p, font, menu.left + 8, menu.top + 1, "File", kBlack, menu);
    }
    p.fill(client, kWhite, screen);
    switch (w.kind) {
      case DesktopKind::Palette: {
        const Rect strip = desktopStrip(w);
        p.fill(strip.inset(-1), kBlack, client);
        for (int y = strip.top; y < strip.bottom; ++y)
          for (int x = strip.left; x < strip.right; ++x)
            p.set(x, y, stripValue(bpp, x - strip.left), client);
        break;
      }
      case DesktopKind::Notepad:
        for (size_t k = 0; k < state.notepad.size(); ++k) {
          const Rect line = desktopTextLine(w, static_cast<int>(k)) & client;
          drawDesktopText(p, font, line.left + 2, line.top, state.notepad[k], kBlack, line);
        }
        break;
      case DesktopKind::Shapes:
        for (const DesktopShape& s : state.shapes) drawDesktopShape(p, s, client);
        break;
    }
  }
  if (state.menuOpen)
    for (const DesktopWindow& w : windows)
      if (w.kind == DesktopKind::Notepad) {
        const Rect menu = desktopMenu(w);
        p.fill(menu, kBlack, screen);
        p.fill(menu.inset(1), kWhite, screen);
        const char* items[2] = {"New", "Exit"};
        for (int i = 0; i < 2; ++i) {
          const Rect item = desktopMenuItem(w, i);
          drawDesktopText(p, font, item.left + 8, item.top, items[i], kBlack, item);
        }
      }
  return p;
}

}  // namespace orvane::reference
