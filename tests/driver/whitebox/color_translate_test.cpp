/*
 * Runs the palette translation, colour matching and palette bookkeeping of a started driver and
 * looks at the results in its data segment. Requests go in through the session's entry points, as
 * from Windows, while the internal routines are called directly on a Driver built over the same
 * module. Most tests first install a translation table through setTranslation and then compare the
 * driver's tables or its translated object copies byte by byte. The test parameter asks the board
 * for 256 or 16 colours, and the build decides which suites have any parameters at all.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "driver/color/color_match.h"
#include "driver/color/translate.h"
#include "driver/core/data_segment.h"
#include "driver/core/procedure_address.h"
#include "driver/hicolor/color15.h"
#include "driver/module/entry_table.h"
#include "gdi/objects.h"
#include "gdi/session.h"

namespace orvane::driver {
namespace {

using api::FarPtr;

// The device as Windows starts it, with the driver's data segment in view and a Driver for
// calling its internal routines the way an entry would.
class ColorStateTest : public ::testing::TestWithParam<bool> {
 protected:
  // The context carries the loaded module's own data and code selectors, so ds() shows the state
  // that calls through the session change.
  ColorStateTest() : s(kBuild.name, config()), module(s.machine().modules().byHandle(s.module())) {
    ctx = std::make_unique<api::CallContext>(
        api::CallContext{s.machine(), module->dataSelector, module->codeSelector});
    d = std::make_unique<Driver>(*ctx);
  }
  static system::MachineConfig config() {
    system::MachineConfig c;
    c.board.want256Colors = GetParam();
    return c;
  }
  DataSegment& ds() { return d->ds; }
  api::MemoryAccess& mem() { return s.machine().memory(); }
  FarPtr bytes(std::initializer_list<uint8_t> b) {
    const FarPtr p = s.allocate(static_cast<uint32_t>(b.size()));
    std::memcpy(mem().span(p, static_cast<uint32_t>(b.size())), b.begin(), b.size());
    return p;
  }
  // Installs a translation of 256 words with the target index in the low byte. The high byte is
  // filled with 33h to show that it is dropped: f(i) = 7 is stored as 3307h, and the driver's
  // table must hold 7.
  void setTranslation(uint8_t (*f)(int)) {
    const FarPtr t = s.allocate(512);
    auto* e = reinterpret_cast<uint16_t*>(mem().span(t, 512));
    for (int i = 0; i < 256; ++i) e[i] = static_cast<uint16_t>(0x3300 | f(i));
    s.call(gdi::ordinal::kSetPalTrans, {t});
  }

  // The order of these members matters: the module is looked up through s, and d is built from
  // *ctx. Destruction runs the other way, so d goes before ctx and ctx before s.
  gdi::Session s;
  const system::Module* module;
  std::unique_ptr<api::CallContext> ctx;
  std::unique_ptr<Driver> d;
};

// drv32k has no palette.
class ColorPaletteStateTest : public ColorStateTest {};

// When several indices share a target, the inverse keeps the last of them: all 256 map to 7, so
// entry 7 holds 255. Targets that nothing maps to hold 0.
TEST_P(ColorPaletteStateTest, TranslationToOneIndexAndBack) {
  setTranslation([](int) -> uint8_t { return 7; });
  EXPECT_TRUE(ds().color.translationFlags & kXlatActive);
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(ds().color.paletteXlat[i], 7) << i;
    ASSERT_EQ(ds().color.paletteXlatInverse[i], i == 7 ? 255 : 0) << i;
  }
  // This mapping is its own inverse, and every entry must be replaced, with nothing left of the
  // table before.
  setTranslation([](int i) { return static_cast<uint8_t>(255 - i); });
  for (int i = 0; i < 256; ++i) ASSERT_EQ(ds().color.paletteXlatInverse[i], 255 - i) << i;

  // A null table turns translation off and restores the identity in the forward table.
  s.call(gdi::ordinal::kSetPalTrans, {FarPtr{}});
  EXPECT_FALSE(ds().color.translationFlags & kXlatActive);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(ds().color.paletteXlat[i], i) << i;
}

TEST_P(ColorPaletteStateTest, TranslatedCopiesOfPensAndDrawingModes) {
  setTranslation([](int i) { return static_cast<uint8_t>(i ^ 0x5A); });
  EXPECT_TRUE(TranslatePen(*d, FarPtr{}).isNull());
  EXPECT_TRUE(TranslateDrawMode(*d, FarPtr{}).isNull());
  EXPECT_TRUE(TranslateBrush(*d, FarPtr{}).isNull());

  // Only byte 1 of a pen is a colour index: 13h becomes 13h ^ 5Ah = 49h, while FFh in byte 2 must
  // come through unchanged.
  const FarPtr pen = bytes({5, 0x13, 0xFF});
  const FarPtr penCopy = TranslatePen(*d, pen);
  EXPECT_EQ(penCopy, d->far(ds().color.penCopy));
  const uint8_t* p = mem().span(penCopy, 3);
  EXPECT_EQ(p[0], 5);
  EXPECT_EQ(p[1], 0x13 ^ 0x5A);
  EXPECT_EQ(p[2], 0xFF);
  EXPECT_EQ(mem().span(pen, 3)[1], 0x13);  // the original stays

  // Each byte holds its position plus one, so a byte that is moved or wrongly translated shows up.
  // Bytes 4 and 8 are the translated ones: byte 4 holds 5 and becomes 5Fh.
  std::vector<uint8_t> mode(32);
  for (int i = 0; i < 32; ++i) mode[i] = static_cast<uint8_t>(i + 1);
  const FarPtr drawMode = s.allocate(32);
  std::memcpy(mem().span(drawMode, 32), mode.data(), 32);
  const FarPtr modeCopy = TranslateDrawMode(*d, drawMode);
  EXPECT_EQ(modeCopy, d->far(ds().color.drawModeCopy));
  const uint8_t* m = mem().span(modeCopy, 32);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(m[i], (i == 4 || i == 8) ? ((i + 1) ^ 0x5A) : i + 1) << i;
}

TEST_P(ColorPaletteStateTest, TranslatedCopiesOfBrushesByKind) {
  setTranslation([](int i) { return static_cast<uint8_t>(i ^ 0x5A); });
  const FarPtr brush = s.allocate(87);
  uint8_t* b = mem().span(brush, 87);
  struct Case {
    uint8_t kind;
    bool copied;
    std::vector<int> translated;  // byte positions
  };
  std::vector<int> pattern = {1};
  for (int i = 12; i < 76; ++i) pattern.push_back(i);
  // The kind in byte 0 decides which bytes are translated. Kinds 10h and 34h behave as 0 and 4 do,
  // but 0Fh is not copied. Kind 5 has byte 1 and the 64 bytes from 12 to 75 translated. For a kind
  // that is not copied, the caller's own pointer comes back.
  const Case cases[] = {{0, true, {1}},      {1, true, {1}},         {0x10, true, {1}},
                        {4, true, {10, 11}}, {0x34, true, {10, 11}}, {5, true, pattern},
                        {2, false, {}},      {3, false, {}},         {6, false, {}},
                        {7, false, {}},      {8, false, {}},         {0x0F, false, {}}};
  for (const Case& c : cases) {
    // The fill is repeated for every case and wraps at 256: byte 86 holds 258 - 256 = 2. Byte 0 is
    // then overwritten with the kind, which is why the comparison below treats it apart.
    for (int i = 0; i < 87; ++i) b[i] = static_cast<uint8_t>(i * 3);
    b[0] = c.kind;
    const FarPtr got = TranslateBrush(*d, brush);
    if (!c.copied) {
      EXPECT_EQ(got, brush) << int(c.kind);
      continue;
    }
    EXPECT_EQ(got, d->far(ds().color.brushCopy)) << int(c.kind);
    const uint8_t* copy = mem().span(got, 87);
    for (int i = 0; i < 87; ++i) {
      const bool t = std::find(c.translated.begin(), c.translated.end(), i) != c.translated.end();
      const uint8_t original = i == 0 ? c.kind : static_cast<uint8_t>(i * 3);
      ASSERT_EQ(copy[i], t ? original ^ 0x5A : original) << int(c.kind) << " byte " << i;
    }
  }
}

TEST_P(ColorPaletteStateTest, PaletteBookkeeping) {
  // Every pass corrupted: the range is given up on after four, and the count starts afresh.
  s.machine().board().injectDacFaults(1000);
  const FarPtr entry = bytes({0x10, 0x20, 0x30, 0});
  // The shadow takes the colour even though every write to the DAC was corrupted. It has three
  // bytes per entry, so entry 50 starts at 150, and its first component 10h is kept as 10h >> 2 =
  // 04h.
  s.call(gdi::ordinal::kSetPalette, {uint16_t{50}, uint16_t{1}, entry});
  EXPECT_EQ(ds().color.dacRetries, 0);
  EXPECT_EQ(ds().color.dacShadow[150], 0x04);
  s.machine().board().injectDacFaults(0);

  const int half = ds().core.reservedColorCount / 2;
  const FarPtr out = s.allocate(256 * 4);
  // The counter stops at 2: the three identical reads leave it at 1, 2 and 2.
  for (int call = 1; call <= 3; ++call) {
    s.call(gdi::ordinal::kGetPalette,
           {static_cast<uint16_t>(half), static_cast<uint16_t>(256 - half), out});
    EXPECT_EQ(ds().color.startupPaletteReads, call < 2 ? call : 2);
  }
}

// Palette pixels: none at 4 bits.
class ColorPalettePixelsTest : public ColorStateTest {};

TEST_P(ColorPalettePixelsTest, UpdateColorsGivesUpTheLargeGlyphs) {
  // Both low bits are set beforehand, so the result 1 shows that bit 1 is cleared and bit 0 kept.
  ds().core.scratchBandFlags = 3;
  const FarPtr t = s.allocate(512);
  s.call(gdi::ordinal::kUpdateColors, {int16_t{0}, int16_t{0}, int16_t{4}, int16_t{1}, t});
  EXPECT_EQ(ds().core.scratchBandFlags, 1);
}

TEST_P(ColorStateTest, FarFormsOfTheColourRoutines) {
  auto call = [&](api::ProcedureFn fn, uint32_t color) {
    return s.machine().callFar(procedureAddress(module->codeSelector, fn),
                               {api::CallArg::dword(color)});
  };
  // This is not a template, so both branches must compile in every build although only one runs.
  // In the first colour, red is 64h, green 96h and blue C8h; their top five bits are 12, 18 and
  // 25, which pack to 3259h, the low word of the result.
  if constexpr (kHiColor) {
    EXPECT_EQ(call(RGBToColor15Far, 0x00C89664), 0x01193259u);
    EXPECT_EQ(call(RGBToColor15Far, 0x00FFFFFF), 0x01007FFFu);
  } else {
    // The depth is read from the running driver, since the expected index depends on it: pure red
    // is 249 at 8 bits and 9 at 4.
    const bool eight = ds().core.bitsPerPixel == 8;
    EXPECT_EQ(call(MatchColorFar, 0x000000FF), eight ? 249u : 9u);
    EXPECT_EQ(call(MatchColorFar, 0x00FFFFFF), eight ? 0x01FFu : 0x011Fu);
  }
}

std::string firmwareName(const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "colors256" : "colors16";
}
// Both firmware settings, on the builds with a palette.
std::vector<bool> paletteFirmware() {
  if (kHiColor) return {};
  return {false, true};
}
// The firmware settings under which this build runs 256 colours: drv640 runs them always.
std::vector<bool> firmwareWithPalettePixels() {
  if (kHiColor) return {};
  if (kBuild.screenWidth == 640) return {false, true};
  return {true};
}

INSTANTIATE_TEST_SUITE_P(Firmware, ColorStateTest, ::testing::Bool(), firmwareName);
INSTANTIATE_TEST_SUITE_P(Firmware, ColorPaletteStateTest, ::testing::ValuesIn(paletteFirmware()),
                         firmwareName);
INSTANTIATE_TEST_SUITE_P(Firmware, ColorPalettePixelsTest,
                         ::testing::ValuesIn(firmwareWithPalettePixels()), firmwareName);
// Where the parameter lists above are empty, GoogleTest would otherwise report the suite as a
// failure for having no instantiated tests.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ColorPaletteStateTest);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ColorPalettePixelsTest);

}  // namespace
}  // namespace orvane::driver
