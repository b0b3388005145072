/*
 * Draws the pictures of the pointer shapes on 32 x 32 canvases of black, white, clear and
 * inverting pixels. drawCursor() takes one entry of the shape table, starts from a clear canvas
 * and picks the picture by group number. A picture is either ASCII art, which placeCursorArt()
 * shifts until its marked pixel meets the hot spot, or a geometric test in hot spot coordinates,
 * which placeCursorShape() fills and rims. Both read the hot spot from the table entry, so
 * changing it there moves the picture along with it. Everything is constexpr and bad art throws,
 * which stops compilation when the picture is evaluated as a constant.
 */
#pragma once

// The eleven pointer shapes USER loads from the display module: 32 x 32, monochrome.

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "driver/builds/resource_canvas.h"

namespace orvane::driver::art {

inline constexpr int kCursorSide = 32;

// The hot spot is in canvas pixels from the top left corner, and the drawing code below positions
// the picture by it.
struct CursorShape {
  uint16_t group;  // the id USER asks for
  uint16_t hotX, hotY;
};

// Each group listed here needs a case in drawCursor(), which throws for a number it does not know.
inline constexpr CursorShape kCursorShapes[] = {
    {32512, 0, 0},    // arrow
    {32513, 15, 16},  // I-beam
    {32514, 16, 16},  // hourglass
    {32515, 15, 16},  // cross
    {32516, 7, 0},    // up arrow
    {32640, 14, 16},  // four-way size
    {32641, 8, 8},    // empty icon frame (an icon being dragged)
    {32642, 7, 6},    // north-west / south-east size
    {32643, 24, 6},   // north-east / south-west size
    {32644, 17, 8},   // west-east size
    {32645, 14, 10},  // north-south size
};

// Cursor art: '.' clear, '#' black, 'o' white, '~' inverts the screen. The hot spot is the one
// marked pixel: '@' black, 'O' white, '*' inverting, '+' clear. The art is placed so that the
// mark lands on the shape's hot spot.
constexpr int cursorInk(char c) {
  // The result is an int because kKeep is -1, which no pixel value can be. Kept pixels stay clear,
  // since drawCursor() starts from a clear canvas.
  switch (c) {
    case '.':
    case '+': return Canvas::kKeep;
    case '#':
    case '@': return kMonoBlack;
    case 'o':
    case 'O': return kMonoWhite;
    case '~':
    case '*': return kInvert;
    default: throw "unknown character in cursor art";
  }
}

// These characters must also have an ink in cursorInk(): the mark is drawn like any other pixel of
// the art.
constexpr bool isHotSpotMark(char c) {
  return c == '@' || c == 'O' || c == '*' || c == '+';
}

// The art is scanned for its mark before anything is drawn, as its origin depends on it. The
// I-beam has its mark at column 3, row 8 and its hot spot at (15, 16), so the art starts at (12,
// 8) and covers columns 12-18 and rows 8-24.
constexpr void placeCursorArt(Canvas& c, const CursorShape& shape,
                              std::initializer_list<std::string_view> rows) {
  int markX = -1, markY = -1, y = 0;
  for (std::string_view row : rows) {
    for (int x = 0; x < static_cast<int>(row.size()); ++x)
      if (isHotSpotMark(row[x])) {
        if (markX >= 0) throw "cursor art with two hot spot marks";
        markX = x, markY = y;
      }
    ++y;
  }
  if (markX < 0) throw "cursor art without a hot spot mark";
  // The origin may be negative as long as only clear characters fall outside; draw() throws if an
  // inked one does.
  c.draw(shape.hotX - markX, shape.hotY - markY, rows, cursorInk);
}

// Shapes drawn from geometry: coordinates relative to the hot spot, white inside a black rim.
// A double-headed arrow along `a`, across `b`, reaching `len` from the hot spot: a
// three-pixel shaft and heads five pixels deep.
constexpr bool doubleArrow(int a, int b, int len) {
  // With len 10 the head covers a = 6 to 10: half-width 4 (nine pixels) at a = 6, down to the
  // single tip pixel at a = 10. Below 6 the shaft rule b <= 1 applies.
  constexpr int kHead = 4;
  a = absolute(a), b = absolute(b);
  return a <= len && (a >= len - kHead ? b <= len - a : b <= 1);
}
// The diagonal one, from the upper left to the lower right.
constexpr bool diagonalArrow(int dx, int dy) {
  constexpr int kReach = 6;
  if (absolute(dx) > kReach || absolute(dy) > kReach) return false;
  // The first test is the shaft, a band along the diagonal. The other two cut right triangles with
  // six-pixel legs from opposite corners of the 13 x 13 square: at dx = -6, dy runs from -6 to -1.
  return absolute(dx - dy) <= 2 || dx + dy <= -kReach - 1 || dx + dy >= kReach + 1;
}

// The test is also asked about neighbours one pixel off the canvas, so it must accept any small
// coordinates. Unlike ASCII art, a shape reaching past the canvas is cut off without an error, and
// its rim is missing there.
template <class Shape>
constexpr void placeCursorShape(Canvas& c, const CursorShape& shape, Shape inShape) {
  c.outlined([&](int x, int y) { return inShape(x - shape.hotX, y - shape.hotY); }, kMonoWhite,
             kMonoBlack);
}

constexpr Canvas drawCursor(const CursorShape& shape) {
  Canvas c(kCursorSide, kCursorSide, kClear);
  switch (shape.group) {
    case 32512:
      placeCursorArt(c, shape,
                     // clang-format off
                     {
                         "@",
                         "##",
                         "#o#",
                         "#oo#",
                         "#ooo#",
                         "#oooo#",
                         "#ooooo#",
                         "#oooooo#",
                         "#ooooooo#",
                         "#oooooooo#",
                         "#ooooo#####",
                         "#oo#oo#",
                         "#o#.#oo#",
                         "##..#oo#",
                         "#....#oo#",
                         ".....#oo#",
                         "......#oo#",
                         "......#oo#",
                         ".......##",
                     });
      // clang-format on
      break;
    case 32513:  // inverting, so that it shows on any background
      placeCursorArt(c, shape,
                     // clang-format off
                     {
                         "~~~.~~~",
                         "...~...",
                         "...~...",
                         "...~...",
                         "...~...",
                         "...~...",
                         "...~...",
                         "...~...",
                         "...*...",
                         "...~...",
                         "...~...",
                         "...~...",
                         "...~...",
                         "...~...",
                         "...~...",
                         "...~...",
                         "~~~.~~~",
                     });
      // clang-format on
      break;
    case 32514:
      placeCursorArt(
          c, shape,
          {
              "#################", "#ooooooooooooooo#", "#################", ".#ooooooooooooo#.",
              ".#ooooooooooooo#.", ".#o###########o#.", "..#o#########o#..", "..#oo#######oo#..",
              "...#oo#####oo#...", "....#oo###oo#....", ".....#oo#oo#.....", "......#o#o#......",
              ".......#O#.......", "......#o#o#......", ".....#oo#oo#.....", "....#ooo#ooo#....",
              "...#ooooooooo#...", "..#oooo###oooo#..", "..#oo#######oo#..", ".#o###########o#.",
              ".#ooooooooooooo#.", "#################", "#ooooooooooooooo#", "#################",
          });
      break;
    case 32515:
      placeCursorArt(c, shape,
                     // clang-format off
                     {
                         ".........o#o.........",
                         ".........o#o.........",
                         ".........o#o.........",
                         ".........o#o.........",
                         ".........o#o.........",
                         ".........o#o.........",
                         ".........o#o.........",
                         ".........o#o.........",
                         ".........o#o.........",
                         "oooooooooo#oooooooooo",
                         "##########@##########",
                         "oooooooooo#oooooooooo",
                         ".........o#o.........",
                         ".........o#o.........",
                         ".........o#o.........",
                         ".........o#o.........",
                         ".........o#o.........",
                         ".........o#o.........",
                         ".........o#o.........",
                         ".........o#o.........",
                         ".........o#o.........",
                     });
      // clang-format on
      break;
    case 32516:
      placeCursorArt(c, shape,
                     // clang-format off
                     {
                         ".......@.......",
                         "......#o#......",
                         ".....#ooo#.....",
                         "....#ooooo#....",
                         "...#ooooooo#...",
                         "..#ooooooooo#..",
                         ".#ooooooooooo#.",
                         "#ooooooooooooo#",
                         "#####ooooo#####",
                         "....#ooooo#....",
                         "....#ooooo#....",
                         "....#ooooo#....",
                         "....#ooooo#....",
                         "....#ooooo#....",
                         "....#ooooo#....",
                         "....#ooooo#....",
                         "....#ooooo#....",
                         "....#ooooo#....",
                         "....#ooooo#....",
                         "....#ooooo#....",
                         "....#ooooo#....",
                         "....#######....",
                     });
      // clang-format on
      break;
    case 32640:
      placeCursorShape(c, shape, [](int dx, int dy) {
        // Both arrows form one shape, so the rim follows their union; outlining them one by one
        // would draw black edges across the crossing.
        return doubleArrow(dx, dy, 10) || doubleArrow(dy, dx, 10);
      });
      break;
    case 32641:
      placeCursorShape(c, shape, [](int dx, int dy) {
        // The larger of the two distances makes square rings around the hot spot. Distances 6 to 8
        // are in the shape: 8 becomes the black outer edge, 7 the white middle and 6 the black
        // inner edge, except its four corner pixels, whose neighbours all lie in the ring. The 11
        // x 11 middle stays clear.
        const int d = absolute(dx) > absolute(dy) ? absolute(dx) : absolute(dy);
        return d <= 8 && d >= 6;
      });
      break;
    case 32642: placeCursorShape(c, shape, diagonalArrow); break;
    case 32643:
      // Negating dx mirrors the arrow left to right, so it runs from the lower left to the upper
      // right.
      placeCursorShape(c, shape, [](int dx, int dy) { return diagonalArrow(-dx, dy); });
      break;
    case 32644:
      placeCursorShape(c, shape, [](int dx, int dy) { return doubleArrow(dx, dy, 10); });
      break;
    case 32645:
      // Swapping the arguments turns the arrow upright: dy runs along it and dx across.
      placeCursorShape(c, shape, [](int dx, int dy) { return doubleArrow(dy, dx, 10); });
      break;
    default: throw "no picture for this cursor";
  }
  return c;
}

}  // namespace orvane::driver::art
