#pragma once

// The system icons USER loads from the display module. Group 32512 (application) holds one
// 64 x 64 monochrome image; the others three 32 x 32 images: 16-colour, monochrome, and a
// second 16-colour one with a drop shadow.

#include <cstdint>

#include "driver/builds/resource_canvas.h"

namespace orvane::driver::art {

inline constexpr int kIconSide = 32;
inline constexpr int kLargeIconSide = 64;

constexpr Canvas drawColorIcon(uint16_t group) {
  Canvas c(kIconSide, kIconSide, kClear);
  switch (group) {
    case 32513: {  // stop: a red octagon with a raised white hand
      c.outlined(
          [](int x, int y) {
            const int dx = absolute(2 * x + 1 - 32), dy = absolute(2 * y + 1 - 32);
            return x >= 0 && y >= 0 && x < 32 && y < 32 && dx <= 30 && dy <= 30 && dx + dy <= 42;
          },
          kRed, kBlack);
      c.draw(9, 8,
             // clang-format off
             {
                 "......oo......",
                 "...oo.oo.oo...",
                 "...oo.oo.oo...",
                 "...oo.oo.oo.oo",
                 "...oo.oo.oo.oo",
                 "...oo.oo.oo.oo",
                 "...oo.oo.oo.oo",
                 "...ooooooooooo",
                 "o..ooooooooooo",
                 "oo.ooooooooooo",
                 ".ooooooooooooo",
                 "..oooooooooooo",
                 "...oooooooooo.",
                 "....ooooooooo.",
                 ".....ooooooo..",
                 ".....ooooooo..",
             },
             GlyphInk{kWhite});
      // clang-format on
      break;
    }
    case 32514: {  // question: a white speech balloon with a blue question mark
      c.outlined(
          [](int x, int y) {
            return inDisc(x, y, 32, 28, 26) || inTriangle(x, y, 7, 20, 14, 24, 4, 30);
          },
          kWhite, kBlack);
      c.draw(11, 7,
             // clang-format off
             {
                 "..oooooo..",
                 ".oooooooo.",
                 "ooo....ooo",
                 "ooo....ooo",
                 ".......ooo",
                 "......ooo.",
                 ".....ooo..",
                 "....ooo...",
                 "....ooo...",
                 "....ooo...",
                 "..........",
                 "....ooo...",
                 "....ooo...",
             },
             GlyphInk{kBlue});
      // clang-format on
      break;
    }
    case 32515: {  // exclamation: a yellow warning triangle with a black mark
      c.outlined(
          [](int x, int y) { return y >= 2 && y <= 29 && absolute(2 * x + 1 - 32) <= y - 1; },
          kYellow, kBlack);
      c.draw(14, 11,
             // clang-format off
             {
                 ".oo.",
                 "oooo",
                 "oooo",
                 "oooo",
                 "oooo",
                 ".oo.",
                 ".oo.",
                 ".oo.",
                 ".oo.",
                 "....",
                 "....",
                 ".oo.",
                 "oooo",
                 ".oo.",
             },
             GlyphInk{kBlack});
      // clang-format on
      break;
    }
    case 32516: {  // information: a blue disc with a white letter i
      c.outlined([](int x, int y) { return inDisc(x, y, 32, 32, 29); }, kBlue, kBlack);
      c.draw(13, 9,
             // clang-format off
             {
                 "..oo..",
                 "..oo..",
                 "......",
                 "......",
                 "oooo..",
                 "..oo..",
                 "..oo..",
                 "..oo..",
                 "..oo..",
                 "..oo..",
                 "..oo..",
                 "..oo..",
                 "oooooo",
                 "oooooo",
             },
             GlyphInk{kWhite});
      // clang-format on
      break;
    }
    default: throw "no picture for this icon";
  }
  return c;
}

// The monochrome image of the same picture: light colours white, dark ones black.
constexpr bool isLight(uint8_t index) {
  const uint32_t rgb = kSixteenColors[index];
  const uint32_t r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return 2 * r + 5 * g + b > 8 * 128;
}

constexpr Canvas monochrome(const Canvas& colour) {
  Canvas m(colour.width, colour.height, kClear);
  for (int y = 0; y < colour.height; ++y)
    for (int x = 0; x < colour.width; ++x) {
      const uint8_t v = colour.at(x, y);
      if (v != kClear) m.set(x, y, isLight(v) ? kMonoWhite : kMonoBlack);
    }
  return m;
}

// The picture with a dark grey shadow two pixels down and to the right.
constexpr Canvas shadowed(const Canvas& colour) {
  Canvas s = colour;
  for (int y = 2; y < colour.height; ++y)
    for (int x = 2; x < colour.width; ++x)
      if (colour.at(x, y) == kClear && colour.at(x - 2, y - 2) != kClear) s.set(x, y, kDarkGrey);
  return s;
}

// The application icon: an empty window with caption, system menu box, size buttons and a
// menu bar.
constexpr Canvas drawApplicationIcon() {
  Canvas c(kLargeIconSide, kLargeIconSide, kClear);
  c.rect(4, 6, 59, 57, kMonoWhite);
  c.frame(4, 6, 59, 57, kMonoBlack);
  c.rect(5, 7, 58, 15, kMonoBlack);  // caption
  c.rect(7, 9, 13, 13, kMonoWhite);  // system menu box
  c.rect(8, 11, 12, 11, kMonoBlack);
  c.rect(44, 9, 50, 13, kMonoWhite);  // minimise and maximise buttons
  c.triangle('D', 47, 12, 3, kMonoBlack);
  c.rect(52, 9, 57, 13, kMonoWhite);
  c.triangle('U', 54, 10, 3, kMonoBlack);
  c.rect(5, 22, 58, 22, kMonoBlack);  // menu bar
  c.rect(8, 18, 14, 19, kMonoBlack);
  c.rect(18, 18, 24, 19, kMonoBlack);
  c.rect(28, 18, 33, 19, kMonoBlack);
  return c;
}

}  // namespace orvane::driver::art
