// Block transfers as GDI hands them over, with any records: BITBLT between the screen and
// memory bitmaps with any header (bits shorter than claimed, huge-bitmap fields, any format),
// any raster operation, brush and drawing mode; STRETCHBLT on drv32k with any extents, signs
// and clip; SAVESCREENBITMAP with any rectangle and command; and trips to a DOS program
// between them. The driver draws or refuses, but never touches memory outside the records it
// was given (a protection fault), never hangs and keeps the board's protocol (it runs strict).
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "driver/core/records.h"
#include "fuzz/fuzz_support.h"
#include "gdi/session.h"

namespace {

using orvane::api::CallArg;
using orvane::api::FarPtr;
using orvane::fuzz::Blocks;
using orvane::fuzz::fill;
using orvane::fuzz::Input;
using orvane::gdi::Session;
namespace ordinal = orvane::gdi::ordinal;

// The raster operations GDI passes most, then any code.
constexpr uint32_t kRops[] = {0x00CC0020, 0x00EE0086, 0x008800C6, 0x00660046, 0x00440328,
                              0x00330008, 0x001100A6, 0x00C000CA, 0x00BB0226, 0x00F00021,
                              0x00FB0A09, 0x005A0049, 0x00550009, 0x00000042, 0x00FF0062,
                              0x00B8074A, 0x00E20746, 0x006A01E9};

class Run {
 public:
  Run(Session& s, Input& in)
      : s_(s),
        in_(in),
        mem_(s.machine().memory()),
        blocks_(s.machine().kernel()),
        hiColor_(s.build() == "drv32k") {}

  void operator()() {
    // Two bitmaps for the whole input, so that calls meet what earlier ones drew.
    bitmaps_[0] = orvane::fuzz::anyBitmap(mem_, blocks_, in_, hiColor_);
    bitmaps_[1] = orvane::fuzz::anyBitmap(mem_, blocks_, in_, hiColor_);
    while (!in_.empty()) {
      const uint8_t op = in_.u8();
      switch (op % 8) {
        case 0:
        case 1:
        case 2:
        case 3: bitBlt(op); break;
        case 4:
        case 5: stretchBlt(op); break;
        case 6: saveScreenBitmap(op); break;
        case 7:
          if (op & 0x08) orvane::fuzz::dosTrip(s_, op);
          break;
      }
    }
    if (s_.switchedOut()) s_.switchIn();
  }

 private:
  // The screen, one of the bitmaps, or (for a source) none.
  FarPtr surface(uint8_t pick, bool noneAllowed) {
    switch (pick % (noneAllowed ? 4 : 3)) {
      case 0: return s_.pdevice();
      case 1: return bitmaps_[0];
      case 2: return bitmaps_[1];
      default: return {};
    }
  }
  // Mostly near the surfaces, sometimes anywhere.
  int16_t coordinate(bool anywhere) {
    const int16_t v = in_.s16();
    return anywhere ? v : static_cast<int16_t>(v % 1200);
  }
  uint32_t rop() {
    const uint8_t pick = in_.u8();
    return pick < 2 * std::size(kRops) ? kRops[pick % std::size(kRops)] : in_.u32();
  }
  FarPtr brush(uint8_t flags) {
    if (!(flags & 1)) return {};
    const uint32_t bytes = hiColor_ ? 151 : 87;
    const FarPtr b = blocks_.take(bytes);
    fill(mem_, b, bytes, in_);
    // Mostly a style the driver realizes (solid, hollow, hatched, pattern), sometimes any.
    mem_.span(b, 1)[0] %= (flags & 2) ? 255 : 6;
    return b;
  }
  FarPtr drawMode(uint8_t flags) {
    if (!(flags & 4)) return {};
    const FarPtr dm = blocks_.take(32);
    fill(mem_, dm, 32, in_);
    return dm;
  }

  // What both transfers take: the two surfaces, the raster operation, brush and drawing mode.
  struct Operands {
    FarPtr dst, src;
    uint32_t rop;
    FarPtr brush, drawMode;
    uint8_t flags;
  };
  Operands operands() {
    const uint8_t picks = in_.u8(), flags = in_.u8();
    Operands o{surface(picks, false), surface(picks >> 2, true), rop(), {}, {}, flags};
    o.brush = brush(flags);
    o.drawMode = drawMode(flags);
    return o;
  }

  void bitBlt(uint8_t op) {
    const Operands o = operands();
    const bool anywhere = op & 0x80;
    const int16_t dx = coordinate(anywhere), dy = coordinate(anywhere);
    const int16_t sx = coordinate(anywhere), sy = coordinate(anywhere);
    // Extents stay within a few screens: a screen destination of 32767 x 32767 takes seconds
    // (each call engine work over the whole rectangle), which would starve the search.
    const int16_t w = coordinate(false), h = coordinate(false);
    s_.call(ordinal::kBitBlt,
            {o.dst, dx, dy, o.src, sx, sy, w, h, CallArg::dword(o.rop), o.brush, o.drawMode});
  }

  void stretchBlt(uint8_t op) {
    if (!hiColor_) return bitBlt(op);
    const Operands o = operands();
    const bool anywhere = op & 0x80;
    const int16_t dx = coordinate(anywhere), dy = coordinate(anywhere);
    const int16_t dw = coordinate(false), dh = coordinate(false);
    const int16_t sx = coordinate(anywhere), sy = coordinate(anywhere);
    const int16_t sw = coordinate(false), sh = coordinate(false);
    FarPtr clip;
    if (o.flags & 8) {
      clip = blocks_.take(8);
      fill(mem_, clip, 8, in_);
    }
    s_.call(ordinal::kStretchBlt, {o.dst, dx, dy, dw, dh, o.src, sx, sy, sw, sh,
                                   CallArg::dword(o.rop), o.brush, o.drawMode, clip});
  }

  void saveScreenBitmap(uint8_t op) {
    const FarPtr rect = blocks_.take(8);
    auto* r = reinterpret_cast<int16_t*>(mem_.span(rect, 8));
    for (int i = 0; i < 4; ++i) r[i] = coordinate(op & 0x80);
    // Mostly save, restore and discard; sometimes any command.
    const uint16_t command = (op & 0x40) ? in_.u16() : static_cast<uint16_t>((op >> 3) % 3);
    s_.call(ordinal::kSaveScreenBitmap, {rect, command});
  }

  Session& s_;
  Input& in_;
  orvane::api::MemoryAccess& mem_;
  Blocks blocks_;
  bool hiColor_;
  FarPtr bitmaps_[2];
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Input in(data, size);
  Session& s = orvane::fuzz::device(in.u8());
  orvane::fuzz::runOrTrap([&] { Run(s, in)(); });
  return 0;
}
