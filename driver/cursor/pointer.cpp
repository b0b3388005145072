#include "driver/cursor/pointer.h"

#include "driver/cursor/pointer_pattern.h"
#include "driver/cursor/pointer_state.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

using namespace pointer_flags;

constexpr uint8_t kCursorOff = 0x02;
constexpr uint8_t kCursorOn = 0x03;
constexpr uint8_t kRetraceBit = 0x08;
constexpr int16_t kHotXMax = kHiColor ? kPointerFrame / 2 - 1 : kPointerFrame - 1;
constexpr int16_t kHotYMax = kPointerFrame - 1;
constexpr int16_t kCountdown = 5;

namespace reg {
constexpr uint8_t kOriginXHigh = 0x46;
constexpr uint8_t kOriginXLow = 0x47;
constexpr uint8_t kOriginYHigh = 0x48;
constexpr uint8_t kOriginYLow = 0x49;
constexpr uint8_t kForeground = 0x4A;
constexpr uint8_t kBackground = 0x4B;
constexpr uint8_t kAddressHigh = 0x4C;
constexpr uint8_t kAddressLow = 0x4D;
constexpr uint8_t kOffsetX = 0x4E;
constexpr uint8_t kOffsetY = 0x4F;
}  // namespace reg

void waitRetraceStart(api::Ports& ports) {
  while (ports.in8(port::kInputStatus) & kRetraceBit) {
  }
  while (!(ports.in8(port::kInputStatus) & kRetraceBit)) {
  }
}

// What interrupt-time code found in the CRT controller: the index a task may be between
// writing and using, and lock 39h a task may have opened. Saved on the first hardware touch.
class CrtcFound {
 public:
  explicit CrtcFound(Driver& d) : d_(d) {}
  void save() {
    if (saved_) return;
    saved_ = true;
    index_ = d_.ports().in8(port::kCrtcIndex);
    lock_ = d_.engine.readCrtc(crtc::kSystemLock);
  }
  void restore() {
    if (!saved_) return;
    d_.engine.writeCrtc(crtc::kSystemLock, lock_);
    d_.ports().out8(port::kCrtcIndex, index_);
  }

 private:
  Driver& d_;
  bool saved_ = false;
  uint8_t index_ = 0, lock_ = 0;
};

// Takes the position recorded while busy, if there is one.
bool takePendingMove(Driver& d, int16_t& x, int16_t& y) {
  PointerState& p = d.ds.pointer;
  const bool was = d.platform.disableInterrupts();
  const bool pending = p.movePending;
  if (pending) {
    x = p.pendingX;
    y = p.pendingY;
    p.movePending = 0;
  }
  d.platform.restoreInterrupts(was);
  return pending;
}

// Places what arrived while busy, then puts `flags` back; the check and the release happen
// with interrupts off, so no position slips in between.
void release(Driver& d, uint8_t flags, CrtcFound* found) {
  PointerState& p = d.ds.pointer;
  for (;;) {
    const bool was = d.platform.disableInterrupts();
    if (!p.movePending) {
      p.cursorFlags = flags;
      d.platform.restoreInterrupts(was);
      return;
    }
    const int16_t x = p.pendingX, y = p.pendingY;
    p.movePending = 0;
    d.platform.restoreInterrupts(was);
    if (p.cursorState != 0 && d.ds.core.deviceEnabled == 1) {
      if (found) found->save();
      PlaceCursor(d, x, y);
    } else {
      // No shape to show: the position is kept for the next one.
      p.cursorX = x;
      p.cursorY = y;
    }
  }
}

void writePatternAddress(Driver& d) {
  const uint16_t address = PatternAddress(d.ds.core);
  d.engine.writeCrtc(reg::kAddressHigh, static_cast<uint8_t>(address >> 8));
  d.engine.writeCrtc(reg::kAddressLow, static_cast<uint8_t>(address));
}

void writeCursorColors(Driver& d) {
  d.engine.writeCrtc(reg::kForeground, 0xFF);
  d.engine.writeCrtc(reg::kBackground, 0x00);
}

// The last known position, or one that arrived since.
void placeLatest(Driver& d) {
  PointerState& p = d.ds.pointer;
  int16_t x = p.cursorX, y = p.cursorY;
  takePendingMove(d, x, y);
  PlaceCursor(d, x, y);
}

// False when the shape at lpShape cannot be taken: the header or the masks not inside the
// segment GDI handed over (masks over 64 KB never are), no pixels, or a hot spot outside the
// pattern.
bool readShape(Driver& d, api::FarPtr lpShape, CURSORSHAPE& head, uint32_t& maskBytes) {
  const auto limit = d.mem.segmentLimit(lpShape.selector());
  if (!limit) return false;
  const uint32_t end = *limit + 1u;
  const uint32_t at = lpShape.offset();
  if (at + sizeof(CURSORSHAPE) > end) return false;
  head = d.mem.load<CURSORSHAPE>(lpShape);
  if (head.csWidth <= 0 || head.csHeight <= 0) return false;
  if (head.csHotX < 0 || head.csHotX > kHotXMax || head.csHotY < 0 || head.csHotY > kHotYMax)
    return false;
  maskBytes = static_cast<uint32_t>((head.csWidth + 7) / 8) * static_cast<uint32_t>(head.csHeight);
  return at + sizeof(CURSORSHAPE) + 2ull * maskBytes <= end;
}

}  // namespace

void PlaceCursor(Driver& d, int16_t x, int16_t y) {
  PointerState& p = d.ds.pointer;
  const CoreState& core = d.ds.core;
  p.cursorX = x;
  p.cursorY = y;
  int cx = x, cy = y;
  if (cx <= 0) cx = 0;
  if (cx >= core.screenWidth) cx = core.screenWidth - 1;
  // Row 0 is never used: the top clamp is 1.
  if (cy <= 0) cy = 1;
  if (cy >= core.screenHeight) cy = core.screenHeight - 1;

  waitRetraceStart(d.ports());
  Engine& e = d.engine;
  e.UnlockSystem();
  e.writeCrtc(reg::kOffsetX, 0);
  e.writeCrtc(reg::kOffsetY, 0);
  // Near the left and top edges the pattern is shifted inside its frame instead of placing the
  // frame off screen. In drv32k the frame's units are half-pixels, the offset's too.
  int ox = cx - p.cursorHotX;
  if (ox < 0) {
    e.writeCrtc(reg::kOffsetX, static_cast<uint8_t>(kHiColor ? -2 * ox : -ox));
    ox = 0;
  }
  int oy = cy - p.cursorHotY;
  if (oy < 0) {
    e.writeCrtc(reg::kOffsetY, static_cast<uint8_t>(-oy));
    oy = 0;
  }
  if constexpr (kHiColor) ox *= 2;
  e.writeCrtc(reg::kOriginXLow, static_cast<uint8_t>(ox));
  e.writeCrtc(reg::kOriginXHigh, static_cast<uint8_t>(ox >> 8));
  e.writeCrtc(reg::kOriginYLow, static_cast<uint8_t>(oy));
  e.writeCrtc(reg::kOriginYHigh, static_cast<uint8_t>(oy >> 8));
  e.writeCrtc(crtc::kCursorMode, kCursorOn);
  e.LockSystem();
}

uint8_t HoldPointer(Driver& d) {
  PointerState& p = d.ds.pointer;
  const bool was = d.platform.disableInterrupts();
  const uint8_t flags = p.cursorFlags;
  p.cursorFlags = static_cast<uint8_t>(flags | kBusy);
  d.platform.restoreInterrupts(was);
  return flags;
}

void ReleasePointer(Driver& d, uint8_t flags) {
  release(d, flags, nullptr);
}

void RestoreCursor(Driver& d) {
  PointerState& p = d.ds.pointer;
  if (p.cursorState == 0) return;
  d.engine.UnlockSystem();
  writePatternAddress(d);
  UploadPattern(d);
  // A DOS program may have changed the colours too.
  writeCursorColors(d);
  placeLatest(d);
  p.cursorState = kCountdown;
}

uint32_t SETCURSOR(api::CallContext& ctx) {
  api::FrameArgs args(ctx);
  const api::FarPtr lpShape = args.farPtr();
  Driver d(ctx);
  PointerState& p = d.ds.pointer;
  if (d.ds.core.deviceEnabled != 1) return 0;
  const bool null = lpShape.selector() == 0;
  CURSORSHAPE head{};
  uint32_t maskBytes = 0;
  if (!null && !readShape(d, lpShape, head, maskBytes)) return 0;

  // Held from here, so a move that lands while cursorState is 0 is recorded, not dropped.
  const bool was = d.platform.disableInterrupts();
  p.cursorFlags = static_cast<uint8_t>(kBusy | (null ? kNullShape : 0));
  d.platform.restoreInterrupts(was);

  Engine& e = d.engine;
  e.UnlockSystem();
  p.cursorState = 0;
  waitRetraceStart(d.ports());
  if (null) {
    e.writeCrtc(crtc::kCursorMode, kCursorOff);
  } else {
    p.cursorState = 1;
    p.cursorHotX = head.csHotX;
    p.cursorHotY = head.csHotY;
    p.cursorWidth = head.csWidth;
    p.cursorHeight = head.csHeight;
    const uint8_t* masks =
        d.mem.span(lpShape + static_cast<int32_t>(sizeof(CURSORSHAPE)), 2 * maskBytes);
    BuildCursorImage(p, masks, masks + maskBytes, head.csWidth, head.csHeight);
    UploadPattern(d);
    writeCursorColors(d);
    writePatternAddress(d);
    placeLatest(d);
  }
  e.LockSystem();
  release(d, static_cast<uint8_t>(p.cursorFlags & ~kBusy), nullptr);
  return 1;
}

uint32_t MOVECURSOR(api::CallContext& ctx) {
  api::FrameArgs args(ctx);
  const int16_t x = args.sword();
  const int16_t y = args.sword();
  Driver d(ctx);
  PointerState& p = d.ds.pointer;
  const bool was = d.platform.disableInterrupts();
  if (p.cursorFlags & kBusy) {
    // The holder places it when it lets go.
    p.pendingX = x;
    p.pendingY = y;
    p.movePending = 1;
    d.platform.restoreInterrupts(was);
    return 0;
  }
  if (d.ds.core.deviceEnabled != 1 || p.cursorState == 0) {
    d.platform.restoreInterrupts(was);
    return 0;
  }
  const uint8_t old = p.cursorFlags;
  p.cursorFlags = kBusy;
  d.platform.restoreInterrupts(was);

  CrtcFound found(d);
  found.save();
  PlaceCursor(d, x, y);
  release(d, old, &found);
  found.restore();
  return 0;
}

uint32_t CHECKCURSOR(api::CallContext& ctx) {
  Driver d(ctx);
  PointerState& p = d.ds.pointer;
  // Never over a DOS program: a countdown left from before a switch waits for the way back.
  if (p.cursorState <= 0 || d.ds.core.deviceEnabled != 1) return 0;
  bool was = d.platform.disableInterrupts();
  const uint8_t old = p.cursorFlags;
  p.cursorFlags = 0xFF;
  d.platform.restoreInterrupts(was);
  if (old & (kNullShape | kBusy)) {
    // Someone else owns the registers; anything recorded meanwhile is theirs to place.
    was = d.platform.disableInterrupts();
    p.cursorFlags = old;
    d.platform.restoreInterrupts(was);
    return 0;
  }
  CrtcFound found(d);
  if (p.cursorState > 1) {
    found.save();
    d.engine.UnlockSystem();
    d.engine.writeCrtc(crtc::kCursorMode, kCursorOn);
    --p.cursorState;
  }
  release(d, old, &found);
  found.restore();
  return 0;
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
