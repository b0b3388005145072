// The DIB entries both ways, MEMORYDIBBITS (drv32k: DEVICEBITMAPBITS) and PHYSICALDIBBITS,
// uncompressed and run-length encoded, with two kinds of input. Lying records: a header with
// any fields, a colour table and translate table of any length, bits and run-length streams
// of any bytes and length, any scans, a memory bitmap with any header. Honest records, made
// the way GDI makes them: a DIB whose header, table and bits agree (any pixels, any stream for
// the run-length forms), through GDI's own SetDIBits, SetDIBitsToDevice and GetDIBits. Trips
// to a DOS program come between. The driver converts or refuses, but never touches memory
// outside the records it was given (a protection fault) and keeps the board's protocol.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "driver/core/records.h"
#include "fuzz/fuzz_support.h"
#include "gdi/dib.h"
#include "gdi/memory_bitmap.h"
#include "gdi/session.h"

namespace {

using orvane::api::FarPtr;
using orvane::driver::BITMAPINFOHEADER;
using orvane::fuzz::Blocks;
using orvane::fuzz::fill;
using orvane::fuzz::Input;
using orvane::gdi::Session;
namespace ordinal = orvane::gdi::ordinal;

constexpr uint16_t kBitCounts[] = {1, 4, 8, 24, 16, 32, 1, 8};

class Run {
 public:
  Run(Session& s, Input& in)
      : s_(s),
        in_(in),
        mem_(s.machine().memory()),
        blocks_(s.machine().kernel()),
        depth_(s.gdiInfo().dpBitsPixel * s.gdiInfo().dpPlanes) {}

  void operator()() {
    while (!in_.empty()) {
      const uint8_t op = in_.u8();
      switch (op % 4) {
        case 0:
        case 1: lying(op); break;
        case 2: honest(op); break;
        case 3: orvane::fuzz::dosTrip(s_, op); break;
      }
    }
    if (s_.switchedOut()) s_.switchIn();
  }

 private:
  // ---- lying records ----

  void lying(uint8_t op) {
    BITMAPINFOHEADER h{};
    const uint8_t form = in_.u8();
    h.biSize = (form & 0x80) ? in_.u32() : 40;
    h.biWidth = (form & 0x40) ? static_cast<int32_t>(in_.u32()) : in_.s16() % 700;
    h.biHeight = (form & 0x40) ? static_cast<int32_t>(in_.u32()) : in_.s16() % 300;
    h.biPlanes = (form & 0x20) ? in_.u16() : uint16_t{1};
    h.biBitCount = (form & 0x10) ? in_.u16() : kBitCounts[form & 7];
    const uint8_t compression = in_.u8();
    h.biCompression = compression < 0xF0 ? compression % 3 : in_.u32();
    h.biSizeImage = (form & 0x08) ? in_.u32() : in_.u16();
    h.biClrUsed = (compression & 0x80) ? in_.u32() : in_.u8() % 20 == 0 ? in_.u8() : 0;
    // The header and as much colour table as the input says, which need not be what the
    // header implies.
    const uint32_t table = 4u * (in_.u16() % 300);
    const FarPtr info = blocks_.take(40 + table);
    if (info.isNull()) return;
    mem_.store(info, h);
    fill(mem_, info + 40, std::min<uint32_t>(table, 128), in_);
    // The bits: a block of any length, noise or a run-length stream at its start.
    uint32_t bitsBytes = in_.u16();
    if (op & 0x40) bitsBytes += static_cast<uint32_t>(in_.u8() % 3) * 65536;
    const FarPtr block = blocks_.take(bitsBytes);
    if (block.isNull()) return;
    fill(mem_, block, std::min<uint32_t>(bitsBytes, 256), in_);
    // A translate table: none, or 16-bit entries of any count.
    FarPtr translate;
    if (op & 0x08) {
      const uint32_t entries = in_.u16() % 300;
      translate = blocks_.take(2 * entries);
      fill(mem_, translate, std::min<uint32_t>(2 * entries, 64), in_);
    }
    FarPtr drawMode;
    if (op & 0x10) {
      drawMode = blocks_.take(32);
      fill(mem_, drawMode, 32, in_);
    }
    const uint16_t start = (op & 0x20) ? in_.u16() : static_cast<uint16_t>(in_.u8() % 40);
    const uint16_t count = (op & 0x20) ? in_.u16() : static_cast<uint16_t>(in_.u8() % 40);
    // A null bits pointer asks a run-length get for its size.
    const FarPtr bits = (op & 0x80) && (op & 0x04) ? FarPtr{} : block;
    if (op & 0x04) {
      const int16_t x = in_.s16() % 1100, y = in_.s16() % 800;
      FarPtr clip;
      if (op & 0x02) {
        clip = blocks_.take(8);
        fill(mem_, clip, 8, in_);
      }
      s_.call(ordinal::kPhysicalDibBits,
              {s_.pdevice(), x, y, start, count, clip, drawMode, bits, info, translate});
    } else {
      const FarPtr bitmap = orvane::fuzz::anyBitmap(mem_, blocks_, in_, depth_ == 16);
      if (bitmap.isNull()) return;
      const uint16_t get = op & 0x02 ? 1 : 0;
      s_.call(ordinal::kDibBits, {bitmap, get, start, count, bits, info, drawMode, translate});
    }
  }

  // ---- honest records, through GDI's calls ----

  void honest(uint8_t op) {
    const uint8_t form = in_.u8();
    const int width = 1 + in_.u8() % 200, height = 1 + in_.u8() % 80;
    static constexpr int kHonestCounts[] = {1, 4, 8, 24};
    const int bitCount = kHonestCounts[form & 3];
    // The run-length forms go with their depths: RLE8 with 8 bits, RLE4 with 4.
    const bool rle = (form & 4) && (bitCount == 8 || bitCount == 4);
    const uint32_t compression =
        rle ? (bitCount == 8 ? orvane::driver::kBiRle8 : orvane::driver::kBiRle4)
            : orvane::driver::kBiRgb;
    orvane::gdi::Dib dib = orvane::gdi::makeDib(width, height, bitCount, compression);
    for (size_t i = 40; i < dib.info.size(); ++i) dib.info[i] = in_.u8();  // the colour table
    if (form & 8) {
      // Fewer colours than the format holds, as a DIB may say.
      BITMAPINFOHEADER h = dib.header();
      if (bitCount <= 8) h.biClrUsed = 1 + in_.u8() % (1u << bitCount);
      dib.setHeader(h);
    }
    if (rle) {
      // Any stream: the header's size is its length, as GDI has it.
      dib.bits.resize(in_.u8() * 4u);
      for (auto& b : dib.bits) b = in_.u8();
      BITMAPINFOHEADER h = dib.header();
      h.biSizeImage = static_cast<uint32_t>(dib.bits.size());
      dib.setHeader(h);
    } else {
      for (size_t i = 0; i < std::min<size_t>(dib.bits.size(), 256); ++i) dib.bits[i] = in_.u8();
    }
    const std::optional<uint32_t> offset =
        (form & 0x10) ? std::optional<uint32_t>(65536 - in_.u8() % 64) : std::nullopt;
    orvane::gdi::GdiDib placed = orvane::gdi::placeDib(s_, dib, offset);
    const uint16_t start = static_cast<uint16_t>(in_.u8() % (height + 2));
    const uint16_t count = static_cast<uint16_t>(in_.u8() % (height + 2));
    switch ((op >> 2) % 3) {
      case 0: {
        const int16_t x = in_.s16() % 1100, y = in_.s16() % 800;
        std::optional<orvane::driver::RECT> clip;
        if (op & 0x40) clip = orvane::driver::RECT{in_.s16(), in_.s16(), in_.s16(), in_.s16()};
        orvane::gdi::setDIBitsToDevice(s_, placed, x, y, start, count, clip);
        break;
      }
      case 1:
      case 2: {
        const int bw = 1 + in_.u8() % 200, bh = 1 + in_.u8() % 80;
        orvane::gdi::MemoryBitmap bitmap =
            orvane::gdi::createMemoryBitmap(s_, bw, bh, (op & 0x80) ? 1 : depth_, in_.u8());
        if ((op >> 2) % 3 == 1)
          orvane::gdi::setDIBits(s_, bitmap.header, placed, start, count);
        else
          orvane::gdi::getDIBits(s_, bitmap.header, placed, start, count);
        orvane::gdi::freeMemoryBitmap(s_, bitmap);
        break;
      }
    }
    orvane::gdi::freeDib(s_, placed);
  }

  Session& s_;
  Input& in_;
  orvane::api::MemoryAccess& mem_;
  Blocks blocks_;
  int depth_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Input in(data, size);
  Session& s = orvane::fuzz::device(in.u8());
  orvane::fuzz::runOrTrap([&] { Run(s, in)(); });
  return 0;
}
