/*
 * Answers the call selected by AH by changing the caller's registers in place, after recording
 * them as they came in.
 */
#include "platform/system/dos.h"

namespace orvane::system {

void Dos::call(api::Regs& r) {
  calls_.push_back(r);
  r.carry = false;
  switch (r.ah()) {
    case 0x09: {
      const api::FarPtr text(r.ds, r.dx);
      for (uint32_t i = 0; i < kMaxPrint; ++i) {
        // One byte at a time, so what precedes a faulting byte is already on the console.
        const char c = static_cast<char>(*memory_.span(text + static_cast<int32_t>(i), 1));
        if (c == '$') break;
        console_.put(c);
      }
      r.ax = api::Regs::make(r.ah(), '$');
      return;
    }
    case 0x25: interrupts_.setVector(r.al(), api::FarPtr(r.ds, r.dx)); return;
    case 0x35: {
      const api::FarPtr v = interrupts_.vector(r.al());
      r.es = v.selector();
      r.bx = v.offset();
      return;
    }
    case 0x30:
      // The major version goes in AL and the minor in AH: 5.0 gives AX 0x0005.
      r.ax = api::Regs::make(kVersionMinor, kVersionMajor);
      r.bx = 0;
      r.cx = 0;
      return;
    default:
      // Invalid function, as DOS reports it.
      r.ax = 0x0001;
      r.carry = true;
      return;
  }
}

}  // namespace orvane::system
