// The memory-to-memory routines from inside: what compileBlt freezes for a call (the row
// kernel the operation word may select, masks, source shape, pattern lines), that the routine
// runs through the stack's alias selector and refuses without it, and the slot of the
// monochrome-expansion loop with its install counter.
#include "driver/blt/blt_record.h"
#include "driver/blt/colour_fast_path.h"
#include "driver/blt/compiled_blt.h"
#include "driver/blt/memory_path.h"
#include "driver/blt/rop3_table.h"
#include "tests/driver/whitebox/blt_fixture.h"

namespace orvane::driver::blt_test {
namespace {

template <typename T>
T val(T v) {
  return v;
}

constexpr uint16_t kBitBltOrdinal = 1;

class BitBltMemoryWhiteboxTest : public BltFixture {
 protected:
  FarPtr header(const MemBitmap& b) {
    const FarPtr at = allocate(sizeof(BITMAP));
    machine.memory().store(at, b.header);
    return at;
  }
  FarPtr drawMode(uint32_t bk, uint32_t text) {
    const FarPtr p = allocate(32);
    machine.memory().store<uint32_t>(p + 4, bk);
    machine.memory().store<uint32_t>(p + 8, text);
    return p;
  }
  uint32_t bitBlt(FarPtr dst, int dx, int dy, FarPtr src, int sx, int sy, int w, int h,
                  uint32_t rop, FarPtr brush = {}, FarPtr dm = {}) {
    return machine.callFar(machine.kernel().GetProcAddress(module, kBitBltOrdinal),
                           {dst, int16_t(dx), int16_t(dy), src, int16_t(sx), int16_t(sy),
                            int16_t(w), int16_t(h), api::CallArg::dword(rop), brush, dm});
  }

  // What compileBlt makes of a call between two memory bitmaps: the record as BITBLT
  // prepares it, the routine's code as it leaves it in the buffer.
  CompiledBltCode compile(const MemBitmap& dst, int dx, int dy, const MemBitmap* src, int sx,
                          int sy, int w, int h, uint32_t rop) {
    const FarPtr at = allocate(sizeof(BitBltRecord));
    auto& r = *reinterpret_cast<BitBltRecord*>(machine.memory().span(at, sizeof(BitBltRecord)));
    r = BitBltRecord{};
    r.lpDstDev = header(dst).raw();
    r.lpSrcDev = src ? header(*src).raw() : 0;
    r.dstX = int16_t(dx), r.dstY = int16_t(dy), r.srcX = int16_t(sx), r.srcY = int16_t(sy);
    r.width = int16_t(w), r.height = int16_t(h);
    r.rop = rop;
    r.rop3 = static_cast<uint8_t>(rop >> 16);
    r.ropWord = rop3::wordFor(r.rop3);
    r.bltClass =
        static_cast<uint8_t>(((r.ropWord & rop3::kUsesSource) ? blt_class::kUsesSource : 0) |
                             (dst.bitsPerPixel != 1 ? blt_class::kDstColor : 0));
    auto surface = [](const MemBitmap& b) {
      BltSurface s{};
      s.width = b.header.bmWidth;
      s.height = b.header.bmHeight;
      s.widthBytes = b.header.bmWidthBytes;
      s.bits = b.header.bmBits;
      s.segmentStep = b.header.bmSegmentIndex;
      s.scansPerSegment = b.header.bmScanSegment;
      s.flags = b.bitsPerPixel != 1 ? surface_flag::kColor : 0;
      return s;
    };
    r.dst = surface(dst);
    if (src) {
      r.src = surface(*src);
      if (src->bitsPerPixel != 1) r.bltClass |= blt_class::kSrcColor;
    }
    prepareMemoryGeometry(r);
    const FarPtr buffer = allocate(kCodeBufferBytes);
    compileBlt(d, r, buffer);
    return machine.memory().load<CompiledBltCode>(buffer);
  }
};

// ---- what compileBlt freezes ----

// The operation word selects a fast loop only with the index it belongs to: a string move for
// SRCCOPY without phase, the stored line for pattern copies and constant fills (inverted
// where the word's bit 5 is clear); everything else runs the index's logic.
TEST_P(BitBltMemoryWhiteboxTest, TheOperationWordSelectsTheFastLoops) {
  const MemBitmap a = makeBitmap(64, 4, 1), b = makeBitmap(64, 4, 1);
  struct Case {
    uint32_t rop;
    int sx;
    uint16_t kernel;
    int lineValue;  // -1: not a fill
  };
  const Case cases[] = {
      {0x00CC0020, 8, row_kernel::kMove, -1},
      {0x00CC0020, 3, 0xCC, -1},
      {0x00660020, 8, 0x66, -1},
      {0x00000042, 0, row_kernel::kFill, 0x00},
      {0x00FF0062, 0, row_kernel::kFill, 0xFF},
      {0x00FF0042, 0, 0xFF, -1},
      {0x00330008, 8, 0x33, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.rop << std::dec << " from x " << c.sx);
    const bool source = rop3::readsSource(static_cast<uint8_t>(c.rop >> 16));
    const CompiledBltCode code = compile(a, 8, 0, source ? &b : nullptr, c.sx, 0, 40, 4, c.rop);
    EXPECT_EQ(val(code.kernel), c.kernel);
    if (c.lineValue >= 0) {
      for (int j = 0; j < 16; ++j) EXPECT_EQ(code.lines[0][0][j], c.lineValue);
    }
  }
}

// Edge masks, byte counts and the source shape of every format, frozen per call.
TEST_P(BitBltMemoryWhiteboxTest, MasksBytesAndSourceShapes) {
  const MemBitmap mono = makeBitmap(64, 4, 1), mono2 = makeBitmap(64, 4, 1);
  struct Case {
    int dstBits, srcBits, dx, sx, w;
    int firstMask, lastMask, bytes;
    uint8_t shape;
  };
  std::vector<Case> cases = {
      {1, 1, 1, 3, 20, 0x7F, 0xF8, 3, fetch_shape::kShifted},  // bits 1-20: phase 2
      {1, 1, 2, 2, 5, 0x3E, 0x3E, 1, fetch_shape::kDirect},    // inside one byte
      {1, 1, 8, 0, 16, 0xFF, 0xFF, 2, fetch_shape::kDirect},
  };
  if (!hiColor()) {
    cases.push_back({bpp(), bpp(), 3, 1, 6, bpp() == 4 ? 0x0F : 0xFF, bpp() == 4 ? 0xF0 : 0xFF,
                     bpp() == 4 ? 4 : 6, bpp() == 4 ? fetch_shape::kDirect : fetch_shape::kDirect});
    cases.push_back({bpp(), 1, 3, 5, 9, bpp() == 4 ? 0x0F : 0xFF, 0xFF, bpp() == 4 ? 5 : 9,
                     bpp() == 4 ? fetch_shape::kExpand4 : fetch_shape::kExpand8});
    if (bpp() == 4)
      cases.push_back({4, 4, 3, 2, 6, 0x0F, 0xF0, 4, fetch_shape::kShifted});  // nibble phase
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dstBits << " bits from " << c.srcBits << ", x " << c.dx
                                    << " from " << c.sx << ", width " << c.w);
    const MemBitmap dst = c.dstBits == 1 ? mono : makeBitmap(64, 4, c.dstBits);
    const MemBitmap src = c.srcBits == 1 ? mono2 : makeBitmap(64, 4, c.srcBits);
    const CompiledBltCode code = compile(dst, c.dx, 0, &src, c.sx, 0, c.w, 2, 0x00660046);
    EXPECT_EQ(val(code.firstMask), c.firstMask);
    EXPECT_EQ(val(code.lastMask), c.lastMask);
    EXPECT_EQ(val(code.bytes), c.bytes);
    EXPECT_EQ(val(code.fetch[0].shape), c.shape);
  }
}

// ---- the stack and the alias ----

// The routine is reached through stackAliasSelector, made an executable alias of the stack
// segment for the call; without the alias the call is refused and nothing drawn.
TEST_P(BitBltMemoryWhiteboxTest, TheRoutineRunsThroughTheStackAlias) {
  const MemBitmap dst = makeBitmap(40, 8, 1), src = makeBitmap(40, 8, 1);
  const PlainBitmap before = scribble(dst, 1);
  scribble(src, 2);
  const FarPtr dh = header(dst), sh = header(src);
  const uint16_t alias = d.ds.core.stackAliasSelector;
  d.ds.core.stackAliasSelector = 0;
  EXPECT_EQ(bitBlt(dh, 1, 1, sh, 2, 0, 30, 6, 0x00660046), 0u);
  expectBitmap(dst, before);
  d.ds.core.stackAliasSelector = alias;
  EXPECT_EQ(bitBlt(dh, 1, 1, sh, 2, 0, 30, 6, 0x00660046), 1u);
  EXPECT_EQ(machine.segments().kind(alias), memory::SegmentKind::Code);
  const uint16_t ss = machine.taskStack().ss();
  EXPECT_EQ(machine.memory().span(FarPtr(alias, 0x100), 1),
            machine.memory().span(FarPtr(ss, 0x100), 1))
      << "the alias describes the stack segment";
}

// ---- the monochrome-expansion loop ----

// The store operation is installed in the loop's slot only when another one is needed:
// two SRCPAINTs install the OR store once, an SRCAND between them changes it twice.
// The fixed loops serve one byte a pixel.
class BitBltMemoryWhitebox8BitTest : public BitBltMemoryWhiteboxTest {};

TEST_P(BitBltMemoryWhitebox8BitTest, TheExpansionLoopInstallsItsOperationOnlyWhenItChanges) {
  const MemBitmap dst = makeBitmap(40, 8, 8), src = makeBitmap(40, 8, 1);
  scribble(dst, 3);
  scribble(src, 4);
  const FarPtr dh = header(dst), sh = header(src), dm = drawMode(0x0F, 0x01);
  const BltState& s = d.ds.blt;
  EXPECT_EQ(val(s.expandOpCache), kNoExpandOp);
  const uint16_t start = s.expandOpInstalls;
  auto call = [&](uint32_t rop) { return bitBlt(dh, 1, 1, sh, 5, 0, 20, 6, rop, {}, dm); };
  ASSERT_EQ(call(0x00EE0086), 1u);
  ASSERT_EQ(call(0x00EE0086), 1u);
  EXPECT_EQ(s.expandOpInstalls, start + 1);
  EXPECT_EQ(val(s.expandOpCache), 1) << "the OR store";
  EXPECT_EQ(s.expandLoopOp, 1);
  ASSERT_EQ(call(0x008800C6), 1u);
  ASSERT_EQ(call(0x00EE0086), 1u);
  EXPECT_EQ(s.expandOpInstalls, start + 3);
  EXPECT_EQ(val(s.expandOpCache), 1);
  // A colour source runs no expansion and leaves the slot alone.
  const MemBitmap colour = makeBitmap(40, 8, 8);
  scribble(colour, 5);
  ASSERT_EQ(bitBlt(dh, 1, 1, header(colour), 5, 0, 20, 6, 0x008800C6), 1u);
  EXPECT_EQ(s.expandOpInstalls, start + 3);
  EXPECT_EQ(kExpandStoreOps[s.expandLoopOp], 0xEE);
}

INSTANTIATE_TEST_SUITE_P(Depths, BitBltMemoryWhiteboxTest,
                         ::testing::ValuesIn(depthsOfThisBuild()), depthName);
INSTANTIATE_TEST_SUITE_P(Depths, BitBltMemoryWhitebox8BitTest, ::testing::ValuesIn(paletteDepths()),
                         depthName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(BitBltMemoryWhitebox8BitTest);

}  // namespace
}  // namespace orvane::driver::blt_test
