// The pointer with any records: SETCURSOR with any CURSORSHAPE header (sizes, bytes a row,
// planes and bits, a hot spot anywhere) over a block of any length, or none; MOVECURSOR to
// anywhere, CHECKCURSOR, both also as the mouse and timer interrupts at any port access of a
// SETCURSOR; and trips to a DOS program between them. The driver takes the shape or refuses
// it, but never reads past the record (a protection fault) and keeps the board's protocol.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "driver/core/records.h"
#include "fuzz/fuzz_support.h"
#include "gdi/session.h"

namespace {

using orvane::api::FarPtr;
using orvane::fuzz::Blocks;
using orvane::fuzz::fill;
using orvane::fuzz::Input;
using orvane::gdi::Session;
namespace ordinal = orvane::gdi::ordinal;

// A shape with any header, mostly near the 32 x 32 shapes GDI passes.
FarPtr anyShape(orvane::api::MemoryAccess& mem, Blocks& blocks, Input& in, uint8_t op) {
  orvane::driver::CURSORSHAPE head{};
  const bool anywhere = op & 0x80;
  head.csHotX = anywhere ? in.s16() : static_cast<int16_t>(in.u8() % 70);
  head.csHotY = anywhere ? in.s16() : static_cast<int16_t>(in.u8() % 70);
  head.csWidth = anywhere ? in.s16() : static_cast<int16_t>(in.u8() % 70);
  head.csHeight = anywhere ? in.s16() : static_cast<int16_t>(in.u8() % 70);
  head.csWidthBytes = anywhere ? in.s16() : static_cast<int16_t>(in.u8() % 12);
  head.csColor = (op & 0x40) ? in.u16() : uint16_t{0x0101};
  // The masks: what the header says, give or take, or any length.
  const uint32_t says =
      2u * static_cast<uint16_t>(head.csWidthBytes) * static_cast<uint16_t>(head.csHeight);
  const uint32_t near = std::min<uint32_t>(says, 0xFFF0);
  const uint32_t masks = (op & 0x20) ? in.u16() : near - std::min<uint32_t>(near, op & 3);
  const FarPtr p = blocks.take(static_cast<uint32_t>(sizeof head) + masks);
  if (p.isNull()) return {};
  mem.store(p, head);
  fill(mem, p + static_cast<int32_t>(sizeof head), std::min<uint32_t>(masks, 512), in);
  return p;
}

void run(Session& s, Input& in) {
  orvane::api::MemoryAccess& mem = s.machine().memory();
  Blocks blocks(s.machine().kernel());
  while (!in.empty()) {
    const uint8_t op = in.u8();
    switch (op % 6) {
      case 0: {
        const FarPtr shape = (op & 0x10) ? FarPtr{} : anyShape(mem, blocks, in, op);
        // An interrupt may come at any port access of the call.
        if (op & 0x08) {
          const uint64_t k = in.u8();
          if (op & 0x04) {
            const int16_t x = in.s16(), y = in.s16();
            s.scheduleMouseMove(k, x, y);
          } else {
            s.scheduleTimerTick(k);
          }
        }
        s.call(ordinal::kSetCursor, {shape});
        s.dropScheduled();
        break;
      }
      case 1:
      case 2: {
        const int16_t x = in.s16(), y = in.s16();
        s.call(ordinal::kMoveCursor, {x, y});
        break;
      }
      case 3: s.call(ordinal::kCheckCursor, {}); break;
      case 4: {
        // The interrupts themselves, as the mouse and the timer bring them.
        if (op & 0x08) {
          const int16_t x = in.s16(), y = in.s16();
          s.postMouseMove(x, y);
        } else {
          s.postTimerTick();
        }
        s.pump();
        break;
      }
      case 5: orvane::fuzz::dosTrip(s, op); break;
    }
  }
  if (s.switchedOut()) s.switchIn();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Input in(data, size);
  Session& s = orvane::fuzz::device(in.u8());
  orvane::fuzz::runOrTrap([&] { run(s, in); });
  return 0;
}
