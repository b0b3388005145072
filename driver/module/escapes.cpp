#include "driver/module/escapes.h"

#include "driver/color/color_state.h"
#include "driver/core/driver.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

constexpr uint16_t kEnumPens = 1;
constexpr uint16_t kEnumBrushes = 2;

uint32_t logicalColor(const Rgb& c) {
  return static_cast<uint32_t>(c.red) | static_cast<uint32_t>(c.green) << 8 |
         static_cast<uint32_t>(c.blue) << 16;
}

}  // namespace

uint32_t CONTROL(api::CallContext& ctx) {
  api::FrameArgs args(ctx);
  args.farPtr();  // lpDevice
  const uint16_t function = args.word();
  const api::FarPtr lpInData = args.farPtr();
  const api::FarPtr lpOutData = args.farPtr();
  Driver d(ctx);
  const bool readsInput =
      function == kEscapeQuerySupport || (function == kEscapeGetColorTable && !kHiColor);
  // The input comes from an application: without one there is nothing to answer.
  if (readsInput && lpInData.isNull()) return 0;

  if (function == kEscapeQuerySupport) {
    const uint16_t asked = d.mem.load<uint16_t>(lpInData);
    if constexpr (kHiColor) return asked == kEscapeQuerySupport;
    return asked == kEscapeGetColorTable || asked == kEscapeQuerySupport;
  }
  if (function == kEscapeGetColorTable && !kHiColor) {
    const uint16_t index = d.mem.load<uint16_t>(lpInData);
    if (lpOutData.isNull()) return 0;
    // The table holds only the reserved colours; other indices have no entry to give.
    if (index >= d.ds.core.reservedColorCount) return 0;
    const Rgb& c = d.ds.color.reservedColors[index];
    const uint8_t entry[4] = {c.red, c.green, c.blue, 0};
    d.mem.store(lpOutData, entry);
    return 1;
  }
  return 0;
}

uint32_t ENUMOBJ(api::CallContext& ctx) {
  api::FrameArgs args(ctx);
  args.farPtr();  // lpDevice
  const uint16_t style = args.word();
  const api::FarPtr lpCallback = args.farPtr();
  const api::FarPtr lpClientData = args.farPtr();
  Driver d(ctx);
  if (style != kEnumPens && style != kEnumBrushes) return 1;
  if constexpr (kHiColor) {
    // No client data reads as a zero word: nothing to enumerate for.
    if (lpClientData.isNull() || d.mem.load<uint16_t>(lpClientData + 2) == 0) return 1;
  }

  // The object is built on the caller's stack, below this frame.
  api::Stack& stack = d.platform.stack();
  const uint16_t sp = stack.sp();
  constexpr uint16_t kRecordBytes =
      sizeof(LOGBRUSH) + 4 > sizeof(LOGPEN) ? sizeof(LOGBRUSH) + 4 : sizeof(LOGPEN);
  stack.setSp(static_cast<uint16_t>(sp - kRecordBytes));
  const api::FarPtr record(stack.ss(), stack.sp());

  uint32_t result = 1;
  for (int i = d.ds.core.reservedColorCount - 1; i >= 0; --i) {
    const uint32_t color = logicalColor(d.ds.color.reservedColors[i]);
    if (style == kEnumPens) {
      d.mem.store(record, LOGPEN{0, {1, 1}, color});
    } else {
      d.mem.store(record, LOGBRUSH{0, color, 0});
      d.mem.store<uint32_t>(record + sizeof(LOGBRUSH), 0);  // background colour
    }
    result = d.platform.callFar(lpCallback, {record, lpClientData}) & 0xFFFF;
    if (result == 0) break;
  }
  stack.setSp(sp);
  return result;
}

uint32_t ENUMDFONTS(api::CallContext&) {
  return 1;
}

uint32_t DEVICEMODE(api::CallContext&) {
  return 0xFFFF;
}

uint32_t Unsupported(api::CallContext&) {
  return 0;
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
