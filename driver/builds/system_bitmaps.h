#pragma once

// The thirty bitmaps USER draws window frames and controls with, ids 32738-32767. What each
// id shows (the "3-D" ones are 16-colour buttons, the others monochrome):
//
//   id     picture
//   32738  combo box drop-down arrow (a down triangle over a bar)
//   32739  submenu arrow (a right triangle)
//   32740  scroll arrow left, pressed      32750  scroll arrow left
//   32741  scroll arrow right, pressed     32751  scroll arrow right
//   32742  scroll arrow down, pressed      32752  scroll arrow down
//   32743  scroll arrow up, pressed        32753  scroll arrow up
//   32744  restore button, pressed         32747  restore button
//   32745  maximise button, pressed        32748  maximise button
//   32746  minimise button, pressed        32749  minimise button
//   32754  close boxes: the window's system menu box, then the document window's
//   32755  restore button, monochrome      32756  maximise button, monochrome
//   32757  minimise button, monochrome
//   32758  push button corners: normal, default, pressed (three cells)
//   32759  check box cells: rows check box, radio button, three-state box; columns clear,
//          checked, pressed, pressed and checked
//   32760  menu check mark
//   32761  size grip of the corner between two scroll bars
//   32762  scroll arrow left, monochrome   32764  scroll arrow down, monochrome
//   32763  scroll arrow right, monochrome  32765  scroll arrow up, monochrome
//   32766  size box (two overlapping frames)
//   32767  close boxes, monochrome: the window's, then the document window's

#include <cstdint>

#include "driver/builds/resource_canvas.h"

namespace orvane::driver::art {

enum class Look : uint8_t {
  Combo,
  MenuArrow,
  ScrollArrow,    // glyph: direction
  CaptionButton,  // glyph: 'D' minimise, 'U' maximise, 'B' restore
  CloseBoxes,
  MonoCaptionButton,
  ButtonCorners,
  CheckBoxes,
  Check,
  SizeGrip,
  MonoScrollArrow,
  SizeBox,
  MonoCloseBoxes,
};

struct BitmapLook {
  Look look;
  char glyph;
  bool pressed;
};

struct BitmapSize {
  uint16_t width, height, bitCount;
};

inline constexpr uint16_t kFirstSystemBitmap = 32738;
inline constexpr int kSystemBitmapCount = 30;

// By id, from 32738.
inline constexpr BitmapLook kSystemBitmapLooks[kSystemBitmapCount] = {
    {Look::Combo, 0, false},                // 32738
    {Look::MenuArrow, 0, false},            // 32739
    {Look::ScrollArrow, 'L', true},         // 32740
    {Look::ScrollArrow, 'R', true},         // 32741
    {Look::ScrollArrow, 'D', true},         // 32742
    {Look::ScrollArrow, 'U', true},         // 32743
    {Look::CaptionButton, 'B', true},       // 32744
    {Look::CaptionButton, 'U', true},       // 32745
    {Look::CaptionButton, 'D', true},       // 32746
    {Look::CaptionButton, 'B', false},      // 32747
    {Look::CaptionButton, 'U', false},      // 32748
    {Look::CaptionButton, 'D', false},      // 32749
    {Look::ScrollArrow, 'L', false},        // 32750
    {Look::ScrollArrow, 'R', false},        // 32751
    {Look::ScrollArrow, 'D', false},        // 32752
    {Look::ScrollArrow, 'U', false},        // 32753
    {Look::CloseBoxes, 0, false},           // 32754
    {Look::MonoCaptionButton, 'B', false},  // 32755
    {Look::MonoCaptionButton, 'U', false},  // 32756
    {Look::MonoCaptionButton, 'D', false},  // 32757
    {Look::ButtonCorners, 0, false},        // 32758
    {Look::CheckBoxes, 0, false},           // 32759
    {Look::Check, 0, false},                // 32760
    {Look::SizeGrip, 0, false},             // 32761
    {Look::MonoScrollArrow, 'L', false},    // 32762
    {Look::MonoScrollArrow, 'R', false},    // 32763
    {Look::MonoScrollArrow, 'D', false},    // 32764
    {Look::MonoScrollArrow, 'U', false},    // 32765
    {Look::SizeBox, 0, false},              // 32766
    {Look::MonoCloseBoxes, 0, false},       // 32767
};

// The sizes of the normal set and of the large one (drv1024l), by id from 32738.
inline constexpr BitmapSize kSmallSystemBitmaps[kSystemBitmapCount] = {
    {7, 9, 1},   {7, 11, 1},  {17, 17, 4}, {17, 17, 4}, {17, 17, 4}, {17, 17, 4},
    {19, 18, 4}, {19, 18, 4}, {19, 18, 4}, {19, 18, 4}, {19, 18, 4}, {19, 18, 4},
    {17, 17, 4}, {17, 17, 4}, {17, 17, 4}, {17, 17, 4}, {36, 18, 4}, {25, 19, 1},
    {25, 19, 1}, {25, 19, 1}, {30, 10, 1}, {56, 39, 1}, {14, 14, 1}, {15, 15, 1},
    {15, 15, 1}, {15, 15, 1}, {15, 15, 1}, {15, 15, 1}, {13, 14, 1}, {50, 19, 1},
};
inline constexpr BitmapSize kLargeSystemBitmaps[kSystemBitmapCount] = {
    {9, 12, 1},  {8, 13, 1},  {21, 22, 4}, {21, 22, 4}, {21, 22, 4}, {21, 22, 4},
    {25, 26, 4}, {25, 26, 4}, {25, 26, 4}, {25, 26, 4}, {25, 26, 4}, {25, 26, 4},
    {21, 22, 4}, {21, 22, 4}, {21, 22, 4}, {21, 22, 4}, {52, 26, 4}, {30, 23, 1},
    {30, 23, 1}, {30, 23, 1}, {30, 10, 1}, {64, 48, 1}, {12, 20, 1}, {19, 19, 1},
    {19, 19, 1}, {19, 19, 1}, {19, 19, 1}, {19, 19, 1}, {19, 19, 1}, {60, 23, 1},
};

// A raised (or pressed) 3-D button face: black outline, white light from the upper left and a
// two-pixel shadow at the lower right; pressed, a one-pixel shadow at the upper left only.
constexpr void buttonFace(Canvas& c, int x0, int x1, bool pressed) {
  const int y1 = c.height - 1;
  c.rect(x0, 0, x1, y1, kLightGrey);
  c.frame(x0, 0, x1, y1, kBlack);
  if (pressed) {
    c.rect(x0 + 1, 1, x1 - 1, 1, kDarkGrey);
    c.rect(x0 + 1, 1, x0 + 1, y1 - 1, kDarkGrey);
    return;
  }
  c.rect(x0 + 1, 1, x1 - 2, 1, kWhite);
  c.rect(x0 + 1, 1, x0 + 1, y1 - 2, kWhite);
  c.rect(x1 - 1, 1, x1 - 1, y1 - 1, kDarkGrey);
  c.rect(x1 - 2, 2, x1 - 2, y1 - 1, kDarkGrey);
  c.rect(x0 + 1, y1 - 1, x1 - 1, y1 - 1, kDarkGrey);
  c.rect(x0 + 2, y1 - 2, x1 - 1, y1 - 2, kDarkGrey);
}

// A triangle of n rows centred on (cx, cy) pointing `dir`.
constexpr void centredTriangle(Canvas& c, char dir, int cx, int cy, int n, uint8_t v) {
  const int back = n / 2, front = n - 1 - back;
  switch (dir) {
    case 'U': c.triangle('U', cx, cy - back, n, v); break;
    case 'D': c.triangle('D', cx, cy + front, n, v); break;
    case 'L': c.triangle('L', cx - back, cy, n, v); break;
    case 'R': c.triangle('R', cx + front, cy, n, v); break;
    default: throw "unknown direction";
  }
}

// Up and down triangles stacked with a one-row gap ('B'), or a single one.
constexpr void captionGlyph(Canvas& c, char glyph, int cx, int cy, int n, uint8_t v) {
  if (glyph == 'B') {
    c.triangle('U', cx, cy - n, n, v);
    c.triangle('D', cx, cy + n, n, v);
  } else {
    centredTriangle(c, glyph, cx, cy, n, v);
  }
}

constexpr int glyphRows(int width, int height) {
  return ((width < height ? width : height) - 5) / 3;
}

// The bar of a system menu box: outlined, with a shadow below and to the right.
constexpr void menuBar(Canvas& c, int x0, int x1, int y0, int y1, uint8_t face, uint8_t edge,
                       uint8_t shadow) {
  c.rect(x0 + 1, y0 + 1, x1 + 1, y1 + 1, shadow);
  c.rect(x0, y0, x1, y1, face);
  c.frame(x0, y0, x1, y1, edge);
}

// Two boxes side by side; the first has a long bar, the second a short one.
constexpr void closeBoxes(Canvas& c, bool colour) {
  const int cell = c.width / 2;
  const int barRows = c.height / 6;
  const int y0 = (c.height - barRows) / 2 - 1;
  for (int i = 0; i < 2; ++i) {
    const int x0 = i * cell;
    if (colour) {
      c.rect(x0, 0, x0 + cell - 1, c.height - 1, kLightGrey);
    } else {
      c.frame(x0, 0, x0 + cell - 1, c.height - 1, kMonoBlack);
    }
    const int margin = cell / 6;
    const int barWidth = i == 0 ? cell - 2 * margin - 1 : cell / 3;
    const int bx = x0 + (cell - barWidth) / 2 - 1;
    if (colour)
      menuBar(c, bx, bx + barWidth - 1, y0, y0 + barRows - 1, kWhite, kBlack, kDarkGrey);
    else
      menuBar(c, bx, bx + barWidth - 1, y0, y0 + barRows - 1, kMonoWhite, kMonoBlack, kMonoBlack);
  }
}

// An outlined arrow in a box: head and shaft, white inside a black rim.
constexpr void monoScrollArrow(Canvas& c, char dir) {
  c.frame(0, 0, c.width - 1, c.height - 1, kMonoBlack);
  const bool vertical = dir == 'U' || dir == 'D';
  const int length = (vertical ? c.height : c.width) - 5;
  const int centre = (vertical ? c.width : c.height) / 2;
  const int head = (vertical ? c.width : c.height) / 2 - 1;
  const int shaft = head / 3;
  const int w = c.width, h = c.height;
  c.outlined(
      [=](int x, int y) {
        int u = 0, v = 0;
        switch (dir) {
          case 'U': u = y - 2, v = x - centre; break;
          case 'D': u = h - 3 - y, v = x - centre; break;
          case 'L': u = x - 2, v = y - centre; break;
          default: u = w - 3 - x, v = y - centre; break;
        }
        v = absolute(v);
        return u >= 0 && u <= length && (u < head ? v <= u : v <= shaft);
      },
      kMonoWhite, kMonoBlack);
}

// Rounded rectangle of corner radius r.
constexpr bool inRounded(int x, int y, int x0, int y0, int x1, int y1, int r) {
  if (x < x0 || x > x1 || y < y0 || y > y1) return false;
  const int cx = x < x0 + r ? x0 + r : (x > x1 - r ? x1 - r : x);
  const int cy = y < y0 + r ? y0 + r : (y > y1 - r ? y1 - r : y);
  return sq(x - cx) + sq(y - cy) <= sq(r) + r;
}

constexpr void buttonCorners(Canvas& c) {
  const int cell = c.width / 3;
  for (int i = 0; i < 3; ++i) {
    const int x0 = i * cell, x1 = x0 + cell - 1, y1 = c.height - 1;
    const int thickness = i == 1 ? 2 : 1;
    c.paint(
        [=](int x, int y) {
          return inRounded(x, y, x0, 0, x1, y1, 3) &&
                 !inRounded(x, y, x0 + thickness, thickness, x1 - thickness, y1 - thickness, 3);
        },
        kMonoBlack);
    if (i == 2) {  // pressed: the sunken edge inside the outline
      c.rect(x0 + 3, 1, x1 - 3, 1, kMonoBlack);
      c.rect(x0 + 1, 3, x0 + 1, y1 - 3, kMonoBlack);
    }
  }
}

constexpr void checkBoxes(Canvas& c) {
  const int cw = c.width / 4, ch = c.height / 3;
  const int box = (cw < ch ? cw : ch) - 1;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 4; ++col) {
      const int x0 = col * cw, y0 = row * ch, x1 = x0 + box - 1, y1 = y0 + box - 1;
      const bool checked = col == 1 || col == 3, pressed = col >= 2;
      const int rim = pressed ? 2 : 1;
      if (row == 1) {  // radio button: a ring, a dot when checked
        const int cx2 = 2 * x0 + box, cy2 = 2 * y0 + box;
        c.paint(
            [=](int x, int y) {
              return inDisc(x, y, cx2, cy2, box) && !inDisc(x, y, cx2, cy2, box - 2 * rim);
            },
            kMonoBlack);
        if (checked)
          c.paint([=](int x, int y) { return inDisc(x, y, cx2, cy2, box / 2); }, kMonoBlack);
        continue;
      }
      c.frame(x0, y0, x1, y1, kMonoBlack, rim);
      if (!checked) continue;
      const int a = rim + 1;
      if (row == 0) {  // a cross
        c.line(x0 + a, y0 + a, x1 - a, y1 - a, kMonoBlack);
        c.line(x1 - a, y0 + a, x0 + a, y1 - a, kMonoBlack);
      } else {  // three-state, indeterminate: a half-tone fill
        c.paint(
            [=](int x, int y) {
              return x >= x0 + rim && x <= x1 - rim && y >= y0 + rim && y <= y1 - rim &&
                     (x + y) % 2 == 0;
            },
            kMonoBlack);
      }
    }
}

constexpr void checkMark(Canvas& c) {
  const int w = c.width, h = c.height;
  const int ax = 1, ay = h / 2, bx = w / 3, by = h - 3, cx = w - 2, cy = 2;
  for (int t = 0; t < 2; ++t) {
    c.line(ax, ay + t, bx, by + t, kMonoBlack);
    c.line(bx, by + t, cx, cy + t, kMonoBlack);
  }
}

constexpr void sizeGrip(Canvas& c) {
  const int w = c.width, h = c.height;
  c.frame(0, 0, w - 1, h - 1, kMonoBlack);
  for (int d = 3; d <= w - 4; d += 4) c.line(w - 2 - d, h - 2, w - 2, h - 2 - d, kMonoBlack);
}

constexpr void sizeBox(Canvas& c) {
  const int w = c.width, h = c.height;
  c.frame(0, 0, w - 1, h - 1, kMonoBlack);
  c.frame(w / 3, h / 3, w - 3, h - 3, kMonoBlack);
  c.rect(2, 2, w / 2, h / 2, kMonoWhite);
  c.frame(2, 2, w / 2, h / 2, kMonoBlack);
}

constexpr Canvas drawSystemBitmap(const BitmapLook& look, const BitmapSize& size) {
  const int w = size.width, h = size.height;
  const bool colour = size.bitCount == 4;
  Canvas c(w, h, colour ? kLightGrey : kMonoWhite);
  const int n = glyphRows(w, h);
  const int push = look.pressed ? 1 : 0;
  switch (look.look) {
    case Look::Combo: {
      const int rows = (w + 1) / 2, bar = h >= 12 ? 2 : 1;
      const int top = (h - rows - bar - 2) / 2;
      c.triangle('D', w / 2, top + rows - 1, rows, kMonoBlack);
      c.rect(0, top + rows + 1, w - 1, top + rows + bar, kMonoBlack);
      break;
    }
    case Look::MenuArrow: {
      const int cols = (h + 1) / 2 - 2;
      c.triangle('R', w / 2 + cols / 2, h / 2, cols, kMonoBlack);
      break;
    }
    case Look::ScrollArrow:
      buttonFace(c, 0, w - 1, look.pressed);
      centredTriangle(c, look.glyph, (w - 2) / 2 + push, (h - 2) / 2 + push, n, kBlack);
      break;
    case Look::CaptionButton:
      buttonFace(c, 0, w - 1, look.pressed);
      captionGlyph(c, look.glyph, (w - 2) / 2 + push, (h - 2) / 2 + push, n, kBlack);
      break;
    case Look::CloseBoxes: closeBoxes(c, true); break;
    case Look::MonoCaptionButton:
      c.frame(0, 0, w - 1, h - 1, kMonoBlack);
      captionGlyph(c, look.glyph, w / 2, h / 2, n, kMonoBlack);
      break;
    case Look::ButtonCorners: buttonCorners(c); break;
    case Look::CheckBoxes: checkBoxes(c); break;
    case Look::Check: checkMark(c); break;
    case Look::SizeGrip: sizeGrip(c); break;
    case Look::MonoScrollArrow: monoScrollArrow(c, look.glyph); break;
    case Look::SizeBox: sizeBox(c); break;
    case Look::MonoCloseBoxes: closeBoxes(c, false); break;
  }
  return c;
}

}  // namespace orvane::driver::art
