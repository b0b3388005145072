#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_WINFONTS_H

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// What text must look like, from the product's description alone: raster-font glyphs as
// FreeType reads the font files, and plain per-pixel models of the screen loops, the
// monochrome engine, extents and character widths. Nothing here knows how the driver goes
// about it.
namespace orvane::reference {

struct RefGlyph {
  int width = 0;
  std::vector<uint8_t> px;  // row-major, 0 or 1
  bool at(int x, int y) const { return px[static_cast<size_t>(y * width + x)] != 0; }
};

struct RefFont {
  int height = 0, first = 0, last = 0, defaultChar = 0, breakChar = 0, pixWidth = 0, points = 0;
  std::vector<RefGlyph> glyphs;  // index = code - first

  // Codes outside the range (compared as unsigned bytes) draw the default character.
  int index(int code) const {
    const unsigned i = static_cast<unsigned>(code - first) & 0xFF;
    return i > (static_cast<unsigned>(last - first) & 0xFF) ? defaultChar : static_cast<int>(i);
  }
  const RefGlyph& glyph(int i) const {
    static const RefGlyph none;
    return i >= 0 && i < static_cast<int>(glyphs.size()) ? glyphs[static_cast<size_t>(i)] : none;
  }
  int width(int i) const { return glyph(i).width; }
};

class FreeTypeLibrary {
 public:
  FreeTypeLibrary() {
    if (FT_Init_FreeType(&lib_)) throw std::runtime_error("FreeType does not start");
  }
  ~FreeTypeLibrary() { FT_Done_FreeType(lib_); }
  FT_Library get() const { return lib_; }

 private:
  FT_Library lib_ = nullptr;
};

inline FT_Library freeType() {
  static FreeTypeLibrary lib;
  return lib.get();
}

inline int freeTypeFaceCount(const std::string& path) {
  FT_Face face;
  if (FT_New_Face(freeType(), path.c_str(), -1, &face)) return 0;
  const int n = static_cast<int>(face->num_faces);
  FT_Done_Face(face);
  return n;
}

// Face `faceIndex` of a .FON or .FNT file as FreeType reads it, each pixel replicated sx × sy
// times, cut to codes first..last when given (the default and break characters keep their
// codes where those survive, else fall to the first).
inline RefFont freeTypeFont(const std::string& path, int faceIndex, int sx = 1, int sy = 1,
                            int cutFirst = -1, int cutLast = -1) {
  FT_Face face;
  if (FT_New_Face(freeType(), path.c_str(), faceIndex, &face))
    throw std::runtime_error(path + ": FreeType cannot open face " + std::to_string(faceIndex));
  FT_WinFNT_HeaderRec h;
  if (FT_Get_WinFNT_Header(face, &h) || face->num_charmaps < 1 ||
      FT_Set_Charmap(face, face->charmaps[0]) || FT_Select_Size(face, 0)) {
    FT_Done_Face(face);
    throw std::runtime_error(path + ": not a Windows raster font to FreeType");
  }
  RefFont f;
  f.height = h.pixel_height * sy;
  f.first = h.first_char;
  f.last = h.last_char;
  f.defaultChar = h.default_char;
  f.breakChar = h.break_char;
  f.pixWidth = h.pixel_width * sx;
  f.points = h.nominal_point_size * sy;
  for (int code = f.first; code <= f.last; ++code) {
    RefGlyph g;
    if (FT_Load_Glyph(face, static_cast<FT_UInt>(code - f.first + 1), FT_LOAD_DEFAULT) == 0) {
      const FT_Bitmap& b = face->glyph->bitmap;
      g.width = static_cast<int>(b.width) * sx;
      g.px.assign(static_cast<size_t>(g.width * f.height), 0);
      for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < g.width; ++x) {
          const int bx = x / sx, by = y / sy;
          const uint8_t byte = b.buffer[by * b.pitch + bx / 8];
          g.px[static_cast<size_t>(y * g.width + x)] = (byte >> (7 - bx % 8)) & 1;
        }
    }
    f.glyphs.push_back(std::move(g));
  }
  FT_Done_Face(face);
  if (cutFirst >= 0) {
    const int first = std::max(cutFirst, f.first), last = std::min(cutLast, f.last);
    auto keep = [&](int relative) {
      const int code = f.first + relative;
      return code >= first && code <= last ? code - first : 0;
    };
    f.defaultChar = keep(f.defaultChar);
    f.breakChar = keep(f.breakChar);
    f.glyphs = std::vector<RefGlyph>(f.glyphs.begin() + (first - f.first),
                                     f.glyphs.begin() + (last - f.first + 1));
    f.first = first;
    f.last = last;
  }
  return f;
}

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool empty() const { return right <= left || bottom <= top; }
  Rect operator&(const Rect& o) const {
    return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
            std::min(bottom, o.bottom)};
  }
};

// The DRAWMODE fields text reads, with the colours as the pixel values they draw.
struct TextMode {
  int bkMode = 1;  // 2 opaque
  uint16_t bk = 0, text = 0;
  int characterExtra = 0;
  int tBreakExtra = 0, breakExtra = 0, breakErr = 0, breakRem = 0, breakCount = 0;
};

struct TextSpec {
  int x = 0, y = 0;
  std::string text;
  std::optional<Rect> clip, opaque;
  uint16_t options = 0;  // 2 opaque, 4 clipped
  std::optional<std::vector<int16_t>> widths;
};

// Pixels of one kind: the visible screen (index or 16-bit value per pixel) or a monochrome
// bitmap (0 or 1).
struct Canvas {
  int width = 0, height = 0;
  std::vector<uint16_t> px;
  uint16_t get(int x, int y) const { return px[static_cast<size_t>(y * width + x)]; }
  void set(int x, int y, uint16_t v) { px[static_cast<size_t>(y * width + x)] = v; }
  void fill(const Rect& r, uint16_t v) {
    const Rect c = r & Rect{0, 0, width, height};
    for (int y = c.top; y < c.bottom; ++y)
      for (int x = c.left; x < c.right; ++x) set(x, y, v);
  }
};

// One glyph cell at (cx, cy) within `clip`: set bits take the text value, clear bits the
// background value when opaque.
inline void paintGlyph(Canvas& c, const RefFont& f, int index, int cx, int cy, const Rect& clip,
                       const TextMode& m, bool opaque) {
  const RefGlyph& g = f.glyph(index);
  const Rect cell =
      Rect{cx, cy, cx + g.width, cy + f.height} & clip & Rect{0, 0, c.width, c.height};
  for (int y = cell.top; y < cell.bottom; ++y)
    for (int x = cell.left; x < cell.right; ++x) {
      if (g.at(x - cx, y - cy))
        c.set(x, y, m.text);
      else if (opaque)
        c.set(x, y, m.bk);
    }
}

// The justification step of the generic engine and the extents: one pixel more (less)
// whenever the error term falls to 0 or below.
inline int genericJustify(int& err, const TextMode& m) {
  int pixel = 0;
  if (m.breakRem >= 0) {
    err -= m.breakRem;
    if (err <= 0) pixel = 1;
  } else {
    err += m.breakRem;
    if (err <= 0) pixel = -1;
  }
  if (pixel) err += m.breakCount;
  return pixel;
}

// The screen loops take the same step, so that the screen lays text out as GDI measured it.
inline void screenJustify(int& pen, int& err, const TextMode& m) {
  pen += genericJustify(err, m);
}

struct ScreenGeometry {
  int width, height;  // the visible screen
  bool hiColor;
};

// Screen text as the four S3 builds and the 32768-colour build draw it; the canvas is the
// visible screen, which is also the clip when the call gives none.
inline void screenText(Canvas& c, const RefFont& f, const TextSpec& s, const TextMode& m,
                       const ScreenGeometry& g) {
  const Rect screen{0, 0, g.width, g.height};
  const Rect clip = s.clip.value_or(screen);
  Rect eff = clip;
  if (s.opaque && (s.options & 6)) eff = eff & *s.opaque;
  if (eff.empty()) return;
  const int topLimit = g.hiColor ? 511 : 1022;
  if (s.options & 2) {
    if (eff.left >= 1024 || eff.top >= topLimit) return;
  } else if (s.x >= 1024 || s.y >= topLimit || (!g.hiColor && s.y < -1022)) {
    return;
  }
  const Rect textClip = ((s.options & 4) ? eff : clip) & screen;
  const int n = static_cast<int>(s.text.size());
  const bool simple = m.characterExtra == 0 && m.tBreakExtra == 0 && !s.widths && n > 0;
  const bool opaque = (simple && (s.options & 2)) || m.bkMode == 2;
  if ((s.options & 2) && !simple) c.fill(eff & screen, m.bk);
  if (n == 0) return;
  auto code = [&](int i) { return static_cast<uint8_t>(s.text[static_cast<size_t>(i)]); };
  int pen = s.x;
  if (simple) {
    for (int i = 0; i < n; ++i) {
      const int index = f.index(code(i));
      paintGlyph(c, f, index, pen, s.y, textClip, m, opaque);
      pen += f.width(index);
    }
    if (s.options & 2) {
      // The parts of the effective rectangle beside the cells: none reaches outside it.
      const int bottom = s.y + f.height;
      c.fill(Rect{eff.left, eff.top, s.x, eff.bottom} & eff & textClip, m.bk);
      c.fill(Rect{pen, eff.top, eff.right, eff.bottom} & eff & textClip, m.bk);
      c.fill(Rect{eff.left, eff.top, eff.right, s.y} & eff & textClip, m.bk);
      c.fill(Rect{eff.left, bottom, eff.right, eff.bottom} & eff & textClip, m.bk);
    }
    return;
  }
  const Rect range{-1024, -4096, 1024, 4096};
  if (m.characterExtra != 0 || m.tBreakExtra != 0) {
    const bool breaks = m.tBreakExtra != 0;
    if (opaque) {
      int width = 0, end = s.x, err = m.breakErr;
      for (int i = 0; i < n; ++i) {
        const int index = f.index(code(i));
        const bool brk = breaks && index == f.breakChar;
        width += f.width(index) + m.characterExtra + (brk ? m.breakExtra : 0);
        end += m.characterExtra;
        if (f.width(index) == 0) continue;
        end += f.width(index);
        if (brk) {
          end += m.breakExtra;
          screenJustify(end, err, m);
        }
      }
      width = std::max(width, end - s.x);
      c.fill(Rect{s.x, s.y, s.x + width, s.y + f.height} & range & textClip, m.bk);
    }
    int err = m.breakErr;
    for (int i = 0; i < n; ++i) {
      const int index = f.index(code(i));
      const int cell = pen;
      pen += m.characterExtra;
      if (f.width(index) == 0) continue;
      pen += f.width(index);
      if (breaks && index == f.breakChar) {
        pen += m.breakExtra;
        screenJustify(pen, err, m);
        continue;
      }
      paintGlyph(c, f, index, cell, s.y, textClip, m, opaque);
    }
    return;
  }
  const std::vector<int16_t>& widths = *s.widths;
  if (opaque) {
    int width = 0;
    for (int i = 0; i < n; ++i) width += std::max<int>(widths[static_cast<size_t>(i)], 0);
    c.fill(Rect{s.x, s.y, s.x + width, s.y + f.height} & range & textClip, m.bk);
  }
  for (int i = 0; i < n; ++i) {
    paintGlyph(c, f, f.index(code(i)), pen, s.y, textClip, m, opaque);
    pen += std::max<int>(widths[static_cast<size_t>(i)], 0);
  }
}

// ---- the generic engine: extents and monochrome bitmaps ----

struct Laid {
  std::vector<int> cells;  // left edge of each character, from 0
  int width = 0;           // the extent's width (7FFFh when it overflows)
  int breakErr = 0;        // the error term reached
};

inline Laid layOut(const RefFont& f, const std::string& text, const TextMode& m,
                   const std::optional<std::vector<int16_t>>& widths) {
  Laid l;
  l.breakErr = m.breakErr;
  const int n = static_cast<int>(text.size());
  const bool breaks = m.tBreakExtra != 0;
  const bool plain =
      m.characterExtra == 0 && (!breaks || (m.breakExtra == 0 && m.breakRem == 0)) && !widths;
  long pen = 0, reach = 0;
  for (int i = 0; i < n; ++i) {
    const int index = f.index(static_cast<uint8_t>(text[static_cast<size_t>(i)]));
    const int w = f.width(index);
    l.cells.push_back(static_cast<int>(pen));
    if (plain) {
      pen += w;
      reach = pen;
      continue;
    }
    reach = std::max(reach, pen + w);
    long move = w + m.characterExtra;
    if (breaks && index == f.breakChar) move += m.breakExtra + genericJustify(l.breakErr, m);
    if (widths) move += (*widths)[static_cast<size_t>(i)] - w;
    if (i + 1 < n) move = std::max<long>(move, -w);
    pen += move;
    reach = std::max(reach, pen);
  }
  if (plain)
    l.width = reach > 0xFFFF ? 0x7FFF : static_cast<int>(reach);
  else
    l.width = reach > 0x7FFF ? 0x7FFF : static_cast<int>(reach);
  return l;
}

// Text into a monochrome bitmap (the canvas, 0/1 pixels): colours are bit 0 of the indices.
inline void monoText(Canvas& c, const RefFont& f, const TextSpec& s, const TextMode& m) {
  const Rect bounds{0, 0, c.width, c.height};
  const Rect clip = s.clip.value_or(bounds);
  Rect eff = clip;
  if (s.options & 6) {
    if (!s.opaque) return;
    eff = eff & *s.opaque;
  }
  eff = eff & bounds;
  if ((s.options & 2) && !eff.empty()) c.fill(eff, m.bk & 1);
  if (s.text.empty()) return;
  const Rect textClip = ((s.options & 4) ? eff : clip) & bounds;
  const Laid l = layOut(f, s.text, m, s.widths);
  TextMode bits = m;
  bits.text = m.text & 1;
  bits.bk = m.bk & 1;
  for (size_t i = 0; i < s.text.size(); ++i)
    paintGlyph(c, f, f.index(static_cast<uint8_t>(s.text[i])), s.x + l.cells[i], s.y, textClip,
               bits, m.bkMode == 2);
}

// GETCHARWIDTH: fixed pitch everywhere, else the table width, the default character's outside
// the font.
inline std::vector<uint16_t> charWidths(const RefFont& f, int first, int last) {
  std::vector<uint16_t> w;
  for (int code = first; code <= last; ++code) {
    if (f.pixWidth) {
      w.push_back(static_cast<uint16_t>(f.pixWidth));
      continue;
    }
    const bool inside = code >= f.first && code <= f.last;
    w.push_back(static_cast<uint16_t>(f.width(inside ? code - f.first : f.defaultChar)));
  }
  return w;
}

}  // namespace orvane::reference
