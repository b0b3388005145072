// The pieces of BITBLT and EngineBlt the entry does not show: the pattern prepared for memory
// destinations, the direction, phases and masks of memory-to-memory transfers, the temporary
// monochrome bitmap, EngineBlt's far entry, the save-under store's bookkeeping of the scratch
// band, and the translation flag of the block transfers.
#include <algorithm>

#include "driver/blt/blt_record.h"
#include "driver/blt/blt_state.h"
#include "driver/blt/engine_blt.h"
#include "driver/blt/memory_path.h"
#include "driver/blt/memory_pattern.h"
#include "driver/blt/temp_bitmap.h"
#include "driver/color/color_state.h"
#include "driver/color/physical_objects.h"
#include "driver/cursor/save_screen.h"
#include "driver/cursor/save_screen_state.h"
#include "tests/driver/whitebox/blt_fixture.h"

namespace orvane::driver::blt_test {
namespace {

// A field of a packed record by value: the assertions take references, which a packed field
// may not be aligned for.
template <typename T>
T val(T v) {
  return v;
}

class BitBltWhiteboxTest : public BltFixture {
 protected:
  FarPtr drawMode(uint32_t bk, uint32_t text) {
    const FarPtr p = allocate(32);
    machine.memory().store<uint32_t>(p + 4, bk);
    machine.memory().store<uint32_t>(p + 8, text);
    return p;
  }
  const uint8_t* patternOf(const BitBltRecord& r, int bytes) {
    return machine.memory().span(FarPtr::fromRaw(r.patternPointer), static_cast<uint32_t>(bytes));
  }
  uint32_t callEngineBlt(FarPtr dst, int dx, int dy, FarPtr src, int sx, int sy, int w, int h,
                         uint32_t rop) {
    const FarPtr entry = procedureAddress(ctx.cs, EngineBltFar);
    return machine.callFar(
        entry, {dst, int16_t(dx), int16_t(dy), src, int16_t(sx), int16_t(sy), int16_t(w),
                int16_t(h), api::CallArg::dword(rop), FarPtr{}, FarPtr{}});
  }
  // A record in platform memory, as BITBLT keeps it on the stack.
  FarPtr recordAt() { return allocate(sizeof(BitBltRecord)); }
  BitBltRecord& record(FarPtr at) {
    return *reinterpret_cast<BitBltRecord*>(machine.memory().span(at, sizeof(BitBltRecord)));
  }
};

// ---- the pattern of memory destinations ----

// The S3 brush layout.
class BitBltWhiteboxS3Test : public BitBltWhiteboxTest {};

TEST_P(BitBltWhiteboxS3Test, MemoryPatternsOfTheS3Brushes) {
  const FarPtr at = recordAt();
  BitBltRecord& r = record(at);
  const FarPtr brush = allocate(s3brush::kBytes);
  uint8_t* b = machine.memory().span(brush, s3brush::kBytes);
  for (int i = 0; i < s3brush::kBytes; ++i) b[i] = static_cast<uint8_t>(i * 3 + 1);
  const FarPtr dm = drawMode(0x000001C4, 0x00000033);  // background light (byte 1 bit 0)

  for (uint8_t kind : {kBrushSolid, kBrushTwoColor}) {
    b[0] = kind;
    b[s3brush::kFlags] = 0x80;
    ASSERT_TRUE(prepareMemoryPattern(d, brush, dm, false, at, r));
    EXPECT_TRUE(std::equal(b + s3brush::kMono, b + s3brush::kMono + 8, patternOf(r, 8)));
    ASSERT_TRUE(prepareMemoryPattern(d, brush, dm, true, at, r));
    if (kind == kBrushSolid) {
      // One colour: the colour byte, which a translated copy of the brush carries too.
      for (int i = 0; i < 64; ++i) EXPECT_EQ(patternOf(r, 64)[i], b[s3brush::kColor]) << i;
    } else {
      // Onto colour bitmaps as on the screen: the monochrome view in the brush's two colours.
      for (int i = 0; i < 64; ++i)
        EXPECT_EQ(patternOf(r, 64)[i], ((b[s3brush::kMono + i / 8] >> (7 - i % 8)) & 1)
                                           ? b[s3brush::kOneIndex]
                                           : b[s3brush::kZeroIndex])
            << i;
    }
    EXPECT_EQ(val(r.brushFlags), 0x80);
  }
  // A monochrome pattern bitmap takes the DRAWMODE colours.
  b[0] = kBrushMonoPattern;
  b[s3brush::kFlags] = s3brush::kFlagMonoBitmap;
  ASSERT_TRUE(prepareMemoryPattern(d, brush, dm, false, at, r));
  for (int row = 0; row < 8; ++row)
    EXPECT_EQ(patternOf(r, 8)[row], b[s3brush::kMono + row]) << "1 bits white, 0 bits black";
  ASSERT_TRUE(prepareMemoryPattern(d, brush, dm, true, at, r));
  for (int i = 0; i < 64; ++i)
    EXPECT_EQ(patternOf(r, 64)[i], ((b[s3brush::kMono + i / 8] >> (7 - i % 8)) & 1) ? 0xC4 : 0x33);
  EXPECT_FALSE(prepareMemoryPattern(d, brush, FarPtr{}, true, at, r)) << "no DRAWMODE";
  // A colour pattern seen monochrome through monoOfIndex.
  b[0] = kBrushColorPattern;
  b[s3brush::kFlags] = 0;
  for (int i = 0; i < 64; ++i) b[s3brush::kColorView + i] = static_cast<uint8_t>(i % 3 ? 7 : 253);
  ASSERT_TRUE(prepareMemoryPattern(d, brush, dm, false, at, r));
  for (int row = 0; row < 8; ++row) {
    uint8_t expected = 0;
    for (int c = 0; c < 8; ++c)
      if ((8 * row + c) % 3) expected = static_cast<uint8_t>(expected | 0x80 >> c);
    EXPECT_EQ(patternOf(r, 8)[row], expected);
  }
  ASSERT_TRUE(prepareMemoryPattern(d, brush, dm, true, at, r));
  EXPECT_TRUE(std::equal(b + s3brush::kColorView, b + s3brush::kColorView + 64, patternOf(r, 64)));
  // Hollow and missing brushes fail.
  b[0] = kBrushHollow;
  EXPECT_FALSE(prepareMemoryPattern(d, brush, dm, false, at, r));
  EXPECT_FALSE(prepareMemoryPattern(d, FarPtr{}, dm, false, at, r));
}

// The 32768-colour brush layout.
class BitBltWhiteboxHiColorTest : public BitBltWhiteboxTest {};

TEST_P(BitBltWhiteboxHiColorTest, MemoryPatternsOfTheHiColorBrushes) {
  const FarPtr at = recordAt();
  BitBltRecord& r = record(at);
  const FarPtr brush = allocate(brush15::kBytes);
  uint8_t* b = machine.memory().span(brush, brush15::kBytes);
  for (int i = 0; i < brush15::kBytes; ++i) b[i] = static_cast<uint8_t>(i * 5 + 2);
  b[0] = kBrushColorPattern;
  ASSERT_TRUE(prepareMemoryPattern(d, brush, FarPtr{}, false, at, r));
  EXPECT_TRUE(std::equal(b + brush15::kMono, b + brush15::kMono + 8, patternOf(r, 8)));
  // Colour destinations (the raster operations without an engine plan): 16-bit cells as rows
  // of 8 low and 8 high bytes, from the brush as the screen draws it.
  ASSERT_TRUE(prepareMemoryPattern(d, brush, FarPtr{}, true, at, r));
  EXPECT_TRUE(
      std::equal(b + brush15::kColorPattern, b + brush15::kColorPattern + 128, patternOf(r, 128)));
  const FarPtr dm = drawMode(0x00001234, 0x00005678);
  auto pixelAt = [&](int offset) { return static_cast<uint16_t>(b[offset] | b[offset + 1] << 8); };
  struct Case {
    uint8_t kind;
    uint16_t zero, one;
  };
  const Case cases[] = {{kBrushSolid, pixelAt(brush15::kPixel), pixelAt(brush15::kPixel)},
                        {kBrushTwoColor, pixelAt(brush15::kZeroPixel), pixelAt(brush15::kOnePixel)},
                        {kBrushMonoPattern, 0x5678, 0x1234}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    b[0] = c.kind;
    ASSERT_TRUE(prepareMemoryPattern(d, brush, dm, true, at, r));
    const uint8_t* p = patternOf(r, 128);
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col) {
        const uint16_t v = ((b[brush15::kMono + row] >> (7 - col)) & 1) ? c.one : c.zero;
        EXPECT_EQ(p[16 * row + col] | p[16 * row + 8 + col] << 8, v) << row << "," << col;
      }
  }
  EXPECT_FALSE(prepareMemoryPattern(d, brush, FarPtr{}, true, at, r)) << "no DRAWMODE";
  b[0] = kBrushHollow;
  EXPECT_FALSE(prepareMemoryPattern(d, brush, FarPtr{}, false, at, r));
}

// ---- direction, phases and masks ----

BitBltRecord geometry(int sx, int sy, int dx, int dy, int w, int h, bool sameBitmap, bool color) {
  BitBltRecord r{};
  r.srcX = int16_t(sx), r.srcY = int16_t(sy), r.dstX = int16_t(dx), r.dstY = int16_t(dy);
  r.width = int16_t(w), r.height = int16_t(h);
  r.lpDstDev = 0x12340000;
  r.lpSrcDev = sameBitmap ? r.lpDstDev : 0x56780000;
  r.bltClass = static_cast<uint8_t>(blt_class::kUsesSource | (color ? blt_class::kDstColor : 0));
  prepareMemoryGeometry(r);
  return r;
}

TEST_P(BitBltWhiteboxTest, MonochromeMasksPhaseAndPreload) {
  // Source x 3 onto destination x 1: the first source byte only feeds the carry.
  BitBltRecord r = geometry(3, 0, 1, 0, 20, 1, false, false);
  EXPECT_EQ(val(r.sourcePhase), 2);
  EXPECT_TRUE(val(r.preload));
  EXPECT_EQ(val(r.firstMask), 0x7F);
  EXPECT_EQ(val(r.lastMask), 0xF8);  // (1 + 20) mod 8 = 5 pixels
  EXPECT_EQ(val(r.innerBytes), 1);
  EXPECT_EQ(val(r.carryMask1), 0x03);  // FF00h turned left by 2: FC03h
  EXPECT_EQ(val(r.carryMask2), 0xFC);
  // Five pixels inside one byte: one mask, nothing inside.
  r = geometry(0, 0, 2, 0, 5, 1, false, false);
  EXPECT_EQ(val(r.firstMask), 0x3E);
  EXPECT_EQ(val(r.lastMask), 0);
  EXPECT_EQ(val(r.innerBytes), 0);
  EXPECT_FALSE(val(r.preload));
  // A whole last byte joins the inner bytes from three bytes on, not at two.
  r = geometry(0, 0, 4, 0, 20, 1, false, false);
  EXPECT_EQ(val(r.lastMask), 0);
  EXPECT_EQ(val(r.innerBytes), 2);
  r = geometry(0, 0, 4, 0, 12, 1, false, false);
  EXPECT_EQ(val(r.lastMask), 0xFF);
  EXPECT_EQ(val(r.innerBytes), 0);
  // Colour destinations count bytes.
  EXPECT_EQ(val(geometry(0, 0, 5, 0, 33, 2, false, true).scanBytes), 33);
}

TEST_P(BitBltWhiteboxTest, DirectionAndPatternPhase) {
  // Onto itself one row down and three pixels right: backward from the last pixel.
  BitBltRecord r = geometry(10, 20, 13, 21, 30, 9, true, false);
  EXPECT_EQ(val(r.direction), blt_direction::kRightToLeft | blt_direction::kBottomToTop);
  EXPECT_EQ(val(r.patternRow), (21 + 8) & 7);
  EXPECT_EQ(val(r.patternColumn), (13 + 29) & 7);
  EXPECT_EQ(val(r.preload), ((10 + 29) & 7) < ((13 + 29) & 7));
  EXPECT_EQ(r.carryMask1 | r.carryMask2 << 8, (0x00FF << val(r.sourcePhase)) & 0xFFFF);
  // One row up runs forward; another bitmap never runs backward.
  r = geometry(10, 20, 13, 19, 30, 9, true, false);
  EXPECT_EQ(val(r.direction), kHiColor ? blt_direction::kRightToLeft : 0);
  EXPECT_EQ(val(geometry(10, 20, 13, 21, 30, 9, false, false).direction), 0);
  EXPECT_EQ(val(r.patternRow), 19 & 7);
  // Same rows, destination to the right: backward (the 32768-colour build turns x only).
  r = geometry(10, 20, 15, 20, 30, 9, true, true);
  EXPECT_EQ(val(r.direction), kHiColor ? blt_direction::kRightToLeft
                                       : blt_direction::kRightToLeft | blt_direction::kBottomToTop);
  // Apart: forward in the S3 builds whatever the order.
  r = geometry(100, 20, 10, 200, 30, 9, true, true);
  EXPECT_EQ(val(r.direction), kHiColor ? blt_direction::kBottomToTop : 0);
}

// ---- the temporary monochrome bitmap ----

TEST_P(BitBltWhiteboxTest, TemporaryMonochromeBitmaps) {
  struct Case {
    int w, h;
    int widthBytes, scanSegment, fillBytes;
    uint32_t bitsBytes;
  };
  const Case cases[] = {
      {30, 7, 4, 0, 0, 28},
      {1000, 600, 126, 520, 16, 126 * 600 + 16},  // 75600 bytes: huge
      {32, 20000, 4, 16384, 0, 80000},
  };
  memory::GlobalHeap& heap = machine.heap();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    BitBltRecord r{};
    const size_t live = heap.liveObjects();
    const FarPtr header = makeTempMonoBitmap(d, r, c.w, c.h);
    ASSERT_FALSE(header.isNull());
    const BITMAP bm = machine.memory().load<BITMAP>(header);
    EXPECT_EQ(val(bm.bmType), 0);
    EXPECT_EQ(val(bm.bmWidth), c.w);
    EXPECT_EQ(val(bm.bmHeight), c.h);
    EXPECT_EQ(val(bm.bmWidthBytes), c.widthBytes);
    EXPECT_EQ(val(bm.bmPlanes), 1);
    EXPECT_EQ(val(bm.bmBitsPixel), 1);
    EXPECT_EQ(val(bm.bmWidthPlanes), static_cast<uint32_t>(c.widthBytes * c.h));
    EXPECT_EQ(val(bm.bmSegmentIndex), c.scanSegment ? 8 : 0);
    EXPECT_EQ(val(bm.bmScanSegment), c.scanSegment);
    EXPECT_EQ(val(bm.bmFillBytes), c.fillBytes);
    EXPECT_EQ(heap.object(r.tempBits)->bytes, c.bitsBytes);
    EXPECT_EQ(heap.object(r.tempHeader)->flags & api::kGlobalMoveable, api::kGlobalMoveable);
    EXPECT_EQ(heap.liveObjects(), live + 2);
    freeTempMonoBitmap(d, r);
    EXPECT_EQ(heap.liveObjects(), live);
    EXPECT_EQ(val(r.tempHeader), 0);
  }
}

// ---- EngineBlt's far entry ----

TEST_P(BitBltWhiteboxTest, EngineBltFarEntry) {
  const MemBitmap b = makeBitmap(20, 10, bpp());
  const PlainBitmap bits = scribble(b, 1);
  const FarPtr header = allocate(32);
  machine.memory().store(header, b.header);
  const FarPtr screenDev = allocate(32);
  machine.memory().store<int16_t>(screenDev, kScreenDeviceType);
  PlainScreen expected = scribbleScreen(2);
  EXPECT_EQ(callEngineBlt(screenDev, 5, 5, header, 0, 0, 20, 10, 0x00180D59), 0u) << "no plan";
  EXPECT_EQ(callEngineBlt(screenDev, 5, 5, header, 0, 0, 20, 10, 0x00AA0029), 0u) << "D";
  expectScreen(expected);
  EXPECT_EQ(callEngineBlt(screenDev, 5, 5, header, 0, 0, 20, 10, 0x00CC0020), 1u);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x)
      reference::combineScreenPixel(expected, 5 + x, 5 + y, 7, bits.get(x, y), hiColor());
  expectScreen(expected);
  expectEngineAtRest();
}

// The far entry clips a memory operand to its bitmap itself: a rectangle starting left of
// column 0 or above row 0 of the bitmap moves the other side by the same amount, the same way.
TEST_P(BitBltWhiteboxTest, EngineBltFarEntryClipsMemoryOperandsMovingTheOtherSide) {
  const MemBitmap b = makeBitmap(20, 10, bpp());
  const FarPtr header = allocate(32);
  machine.memory().store(header, b.header);
  const FarPtr screenDev = allocate(32);
  machine.memory().store<int16_t>(screenDev, kScreenDeviceType);

  // From the bitmap at (-3, -2): its pixel (0, 0) lands at (5 + 3, 5 + 2).
  const PlainBitmap bits = scribble(b, 3);
  PlainScreen expected = scribbleScreen(4);
  EXPECT_EQ(callEngineBlt(screenDev, 5, 5, header, -3, -2, 20, 10, 0x00CC0020), 1u);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 17; ++x)
      reference::combineScreenPixel(expected, 8 + x, 7 + y, 7, bits.get(x, y), hiColor());
  expectScreen(expected);

  // Into the bitmap at (-4, -3): its pixel (0, 0) comes from the screen at (30 + 4, 40 + 3).
  PlainBitmap into = scribble(b, 5);
  const PlainScreen screenNow = scribbleScreen(6);
  EXPECT_EQ(callEngineBlt(header, -4, -3, screenDev, 30, 40, 20, 10, 0x00CC0020), 1u);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 16; ++x)
      into.set(x, y, reference::screenPixel(screenNow, 34 + x, 43 + y, hiColor()));
  expectBitmap(b, into);
  expectEngineAtRest();
}

// ---- the scratch band's bookkeeping ----

class SaveScreenStateTest : public BitBltWhiteboxTest {
 protected:
  uint32_t ssb(const RECT& rect, uint16_t command) {
    const FarPtr lpRect = allocate(8);
    machine.memory().store(lpRect, rect);
    return machine.callFar(machine.kernel().GetProcAddress(module, 92), {lpRect, command});
  }
  const CoreState& core() { return d.ds.core; }
  const SaveScreenState& ssbState() { return d.ds.saveScreen; }
};

TEST_P(SaveScreenStateTest, RowsTakenAndGivenBack) {
  const int top = kBuild.scratchTop, rows = kBuild.scratchRows;
  ASSERT_EQ(ssb({0, 0, 200, 100}, 0), 1u);
  EXPECT_EQ(ssbState().ssbTop, top);
  EXPECT_EQ(core().scratchTop, top + 100);
  EXPECT_EQ(core().scratchRows, rows - 100);
  EXPECT_EQ(core().scratchBandFlags & kSsbOwnsRows, kSsbOwnsRows);
  EXPECT_EQ(ssbState().ssbState, ssb_state::kSaved);
  ASSERT_EQ(ssb({0, 0, 200, 100}, 1), 1u);
  EXPECT_EQ(core().scratchTop, top);
  EXPECT_EQ(core().scratchRows, rows);
  EXPECT_EQ(core().scratchBandFlags & kSsbOwnsRows, 0);
  EXPECT_EQ(ssbState().ssbState, 0);

  // Taller than the band: the whole band, in bands side by side.
  ASSERT_EQ(ssb({0, 0, 300, 400}, 0), 1u);
  if (rows < 400) {
    EXPECT_EQ(ssbState().ssbBands, (400 + rows - 1) / rows);
    EXPECT_EQ(ssbState().ssbLastBand, 400 % rows);
  }
  EXPECT_EQ(ssbState().ssbRows, std::min(400, rows));
  // A discard gives the rows back once.
  ASSERT_EQ(ssb({0, 0, 1, 1}, 2), 1u);
  EXPECT_EQ(core().scratchTop, top);
  EXPECT_EQ(core().scratchRows, rows);
  EXPECT_EQ(ssbState().ssbState, ssb_state::kLost);
  ASSERT_EQ(ssb({0, 0, 1, 1}, 2), 1u);
  EXPECT_EQ(core().scratchRows, rows);
}

// Another user that needs more rows than are free takes the saved area's rows back.
TEST_P(SaveScreenStateTest, ReclaimingTheSavedRows) {
  const int top = kBuild.scratchTop, rows = kBuild.scratchRows;
  EXPECT_FALSE(ReclaimSavedRows(d)) << "nothing saved";
  ASSERT_EQ(ssb({0, 0, 50, 60}, 0), 1u);
  d.ds.core.scratchBandFlags |= 0x02;  // large glyphs in the band
  EXPECT_TRUE(ReclaimSavedRows(d));
  EXPECT_EQ(core().scratchTop, top);
  EXPECT_EQ(core().scratchRows, rows);
  EXPECT_EQ(core().scratchBandFlags, 0);
  EXPECT_FALSE(ReclaimSavedRows(d)) << "taken already";
  EXPECT_EQ(ssb({0, 0, 50, 60}, 1), 0u);
  ASSERT_EQ(ssb({0, 0, 50, 60}, 2), 1u);
  EXPECT_EQ(core().scratchRows, rows) << "not given back twice";
}

// ---- translation of colour transfers ----

// Callers that move device pixels through a temporary bitmap clear bit 1 of the translation
// flags: that one transfer goes untranslated, and EngineBlt sets the bit again.
class BitBltWhiteboxPaletteTest : public BitBltWhiteboxTest {};

TEST_P(BitBltWhiteboxPaletteTest, ClearingTheTransferBitSkipsTranslationOnce) {
  ColorState& color = d.ds.color;
  for (int i = 0; i < 256; ++i) color.paletteXlat[i] = static_cast<uint8_t>(255 - i);
  color.translationFlags = kXlatActive;
  const MemBitmap b = makeBitmap(8, 1, 8);
  const PlainBitmap bits = scribble(b, 3);
  const FarPtr header = allocate(32);
  machine.memory().store(header, b.header);
  const FarPtr screenDev = allocate(32);
  machine.memory().store<int16_t>(screenDev, kScreenDeviceType);
  for (bool translated : {false, true}) {
    EXPECT_EQ(callEngineBlt(screenDev, 40, 40, header, 0, 0, 8, 1, 0x00CC0020), 1u);
    EXPECT_TRUE(color.translationFlags & kXlatTransfers);
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(board().pixel(40 + x, 40), translated ? 255 - bits.get(x, 0) : bits.get(x, 0));
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, BitBltWhiteboxTest, ::testing::ValuesIn(depthsOfThisBuild()),
                         depthName);
INSTANTIATE_TEST_SUITE_P(Depths, BitBltWhiteboxS3Test, ::testing::ValuesIn(s3Depths()), depthName);
INSTANTIATE_TEST_SUITE_P(Depths, BitBltWhiteboxHiColorTest, ::testing::ValuesIn(hiColorDepths()),
                         depthName);
INSTANTIATE_TEST_SUITE_P(Depths, BitBltWhiteboxPaletteTest, ::testing::ValuesIn(paletteDepths()),
                         depthName);
// drv32k keeps no save-under store.
INSTANTIATE_TEST_SUITE_P(Depths, SaveScreenStateTest, ::testing::ValuesIn(s3Depths()), depthName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(BitBltWhiteboxS3Test);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(BitBltWhiteboxHiColorTest);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(BitBltWhiteboxPaletteTest);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SaveScreenStateTest);

}  // namespace
}  // namespace orvane::driver::blt_test
