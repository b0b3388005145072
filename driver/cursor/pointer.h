#pragma once

#include <cstdint>

#include "driver/core/driver.h"

// The hardware pointer: the S3 cursor, overlaid on the display by the CRT controller from a
// 64 x 64 two-plane pattern in the last kilobyte of video memory, so no drawing path ever
// hides or restores it.
//
// MOVECURSOR and CHECKCURSOR may land at any port access of any other driver code. They touch
// only CRTC registers 39h and 45h-4Fh (through 3D4h/3D5h, and 3DAh for the retrace) and put
// the CRTC index and lock 39h back as they found them. While cursorFlags' busy bit is held,
// MOVECURSOR only records the position; the holder places the latest one before it lets go.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

// SETCURSOR(lpCursorShape): 1 when the device is enabled and the shape is one the pattern can
// take (null removes the pointer); 0 otherwise, with nothing changed.
uint32_t SETCURSOR(api::CallContext& ctx);
// MOVECURSOR(x, y): the hot spot's screen position.
uint32_t MOVECURSOR(api::CallContext& ctx);
// CHECKCURSOR(): called periodically; finishes turning the cursor on after a screen switch.
uint32_t CHECKCURSOR(api::CallContext& ctx);

// Programs the position registers for (x, y), clamped to the screen; records (x, y).
void PlaceCursor(Driver& d, int16_t x, int16_t y);
// After the hardware initialisation that ends a screen switch: the pattern again, the
// position, and a countdown for CHECKCURSOR. The caller holds the busy flag.
void RestoreCursor(Driver& d);

// The busy flag for code outside the pointer routines (the switch back). HoldPointer returns
// the flags to give ReleasePointer, which places a position that arrived meanwhile.
uint8_t HoldPointer(Driver& d);
void ReleasePointer(Driver& d, uint8_t flags);

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
