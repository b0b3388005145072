#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "gdi/objects.h"
#include "gdi/session.h"

// The mouse pointer as USER and GDI hand it to the driver.
namespace orvane::gdi {

// A pointer shape as SETCURSOR takes it: the AND mask, then the XOR mask, each `height` rows of
// (width + 7) / 8 bytes packed one after the other, top row first, most significant bit
// leftmost. AND 1 / XOR 0 leaves the screen, 0/0 is black, 0/1 white, 1/1 inverts.
struct PointerShape {
  int16_t hotX = 0, hotY = 0;
  int16_t width = 0, height = 0;
  std::vector<uint8_t> andMask, xorMask;

  int rowBytes() const { return (width + 7) / 8; }
};

inline constexpr uint16_t kArrowPointer = 32512;

// The CURSORSHAPE record and its masks in a block of GDI's of exactly their size, so a read
// past the masks faults. csWidthBytes holds the packed row length, csColor one plane of 1 bit.
api::FarPtr makeCursorShape(Session& s, const PointerShape& shape);
// SETCURSOR with the shape, or with a null pointer to remove the pointer.
uint32_t setCursor(Session& s, const PointerShape* shape);
// MOVECURSOR and CHECKCURSOR called from task time (USER's SetCursorPos, a timer message);
// the interrupt forms are Session::postMouseMove and Session::postTimerTick.
void moveCursor(Session& s, int16_t x, int16_t y);
void checkCursor(Session& s);

// The build's pointer resource `id` read as USER reads it: the cursor group, the image it
// names, the hot spot and the DIB masks turned top row first. Nothing when the driver has no
// such pointer or its records do not hold together.
std::optional<PointerShape> pointerResource(Session& s, uint16_t id);

// A shape from two monochrome bitmaps of one size, as GDI makes one from a bitmap pair; throws
// std::invalid_argument when they differ in size, are not monochrome or lack bits.
PointerShape pointerFromBitmaps(const BitmapImage& andBits, const BitmapImage& xorBits,
                                int16_t hotX, int16_t hotY);

// What the pattern holds: the 1024 bytes at the address in CRTC 4Ch/4Dh; in the 32768-colour
// mode the AND plane's 512 bytes there and the XOR plane's 512 from 1024 bytes further.
std::array<uint8_t, 1024> pointerPattern(Session& s);

}  // namespace orvane::gdi
