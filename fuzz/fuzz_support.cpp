/*
 * Turns input bytes into the sessions, heap blocks and bitmap records that the driver is called
 * with. Blocks remembers the handle of each block it takes and frees them in its destructor, so a
 * pointer from take or anyBitmap must not outlive its Blocks.
 */
#include "fuzz/fuzz_support.h"

#include <algorithm>

#include "driver/core/records.h"

namespace orvane::fuzz {

gdi::Session makeSession(const api::ModuleDescription& module, const char* build, bool want256,
                         system::Cpu cpu) {
  system::MachineConfig config;
  config.board.want256Colors = want256;
  config.cpu = cpu;
  return gdi::Session(module, build, config);
}

void dosTrip(gdi::Session& s, uint8_t op) {
  if (s.switchedOut())
    s.switchIn();
  else
    s.switchOut({(op & 0x10) != 0, (op & 0x20) != 0});
}

Blocks::~Blocks() {
  for (const uint16_t h : handles_) k_.GlobalFree(h);
}

api::FarPtr Blocks::take(uint32_t n) {
  const uint16_t h = k_.GlobalAlloc(api::kGlobalFixed | api::kGlobalZeroInit, n ? n : 1);
  if (h == 0) return {};
  handles_.push_back(h);
  return k_.GlobalLock(h);
}

void fill(api::MemoryAccess& mem, api::FarPtr p, uint32_t n, Input& in) {
  uint8_t* b = mem.span(p, n);
  for (uint32_t i = 0; i < n; ++i) b[i] = in.u8();
}

api::FarPtr anyBitmap(api::MemoryAccess& mem, Blocks& blocks, Input& in, bool hiColor) {
  driver::BITMAP h{};
  // The remainder keeps the sign, so widths run from -2099 to 2099 and negative sizes reach the
  // driver.
  h.bmWidth = static_cast<int16_t>(in.s16() % 2100);
  h.bmHeight = static_cast<int16_t>(in.s16() % 300);
  h.bmWidthBytes = static_cast<int16_t>(in.s16() % 4200);
  const uint8_t format = in.u8();
  // Mostly the formats the driver takes, sometimes any plane and bit count.
  static constexpr uint8_t kBits[] = {1, 4, 8, 8};
  h.bmPlanes = (format & 0x80) ? static_cast<uint8_t>(format & 3)
                               : static_cast<uint8_t>(hiColor && (format & 1) ? 2 : 1);
  // With hiColor, format 5 gives two planes of 8 bits; format 0x40 gives zero bits.
  h.bmBitsPixel = (format & 0x40) ? static_cast<uint8_t>(format & 0x1F) : kBits[(format >> 1) & 3];
  const uint8_t layout = in.u8();
  uint32_t bytes = in.u16();
  if (layout & 1) {
    h.bmSegmentIndex = (layout & 2) ? 8 : static_cast<int16_t>(in.s16());
    h.bmScanSegment = in.s16();
    // Layout 0xC1 adds 3 * 65536, for at most 262143 bytes.
    bytes += static_cast<uint32_t>(layout >> 6) * 65536;
  }
  const api::FarPtr bits = blocks.take(bytes);
  const api::FarPtr header = blocks.take(sizeof h);
  if (bits.isNull() || header.isNull()) return {};
  // The size is drawn apart from the header and need not match it; bytes past the first 64 stay
  // zero.
  fill(mem, bits, std::min<uint32_t>(bytes, 64), in);
  h.bmBits = bits.raw();
  mem.store(header, h);
  return header;
}

}  // namespace orvane::fuzz
