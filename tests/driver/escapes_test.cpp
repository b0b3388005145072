/*
 * Calls the display driver's control and enumeration entries through a gdi::Session and checks
 * both their answers and the memory they touch. Inputs are placed in session memory and outputs
 * start with a known pattern, so an unwanted write shows up. For enumeration, the tests load a
 * small module whose one procedure serves as the callback, and that procedure files what it is
 * offered in a Recorder reached through a thread-local pointer. The pointer and the object size
 * must therefore be set before the entry is called.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gdi/session.h"
#include "tests/driver/device_matrix.h"

namespace orvane {
namespace {

using api::FarPtr;

using EscapeBuild = devices::Device;

class EscapeTest : public ::testing::TestWithParam<EscapeBuild> {
 protected:
  EscapeTest() : s(GetParam().build, config()) {}
  // Static because it runs in the constructor's initializer list, before the session exists; the
  // colour choice has to be in the configuration the session is built from.
  static system::MachineConfig config() {
    system::MachineConfig c;
    c.board.want256Colors = GetParam().want256;
    return c;
  }
  uint32_t control(uint16_t function, FarPtr in, FarPtr out) {
    return s.call(gdi::ordinal::kControl, {s.pdevice(), function, in, out});
  }
  // The block is exactly the two bytes of the value, so the input holds nothing beyond the word
  // the entry is meant to read.
  FarPtr word(uint16_t value) {
    const FarPtr p = s.allocate(2);
    s.machine().memory().store(p, value);
    return p;
  }
  gdi::Session s;
};

// Function 8 takes a function number as its input word and answers whether that function is
// supported. It reports itself on every device, but function 5 only where there is a colour table
// to ask about.
TEST_P(EscapeTest, QueryEscapeSupport) {
  const bool hi = GetParam().hiColor();
  EXPECT_EQ(control(8, word(5), {}), hi ? 0u : 1u);
  EXPECT_EQ(control(8, word(8), {}), 1u);
  EXPECT_EQ(control(8, word(4), {}), 0u);
  EXPECT_EQ(control(8, word(1000), {}), 0u);
}

TEST_P(EscapeTest, GetColorTableGivesTheReservedColour) {
  const FarPtr out = s.allocate(8);
  auto& mem = s.machine().memory();
  // Eight bytes of pattern for a four-byte result: the second half reveals a write that runs too
  // far.
  mem.store<uint64_t>(out, 0x1122334455667788ull);
  if (GetParam().hiColor()) {
    EXPECT_EQ(control(5, word(13), out), 0u);
    EXPECT_EQ(mem.load<uint64_t>(out), 0x1122334455667788ull);
    return;
  }
  // Entry 13 of twenty is pure red; of sixteen, entry 13 is the former 17 (magenta).
  EXPECT_EQ(control(5, word(13), out), 1u);
  // Colours have red in the lowest byte, so 0x000000FF is pure red and 0x00FF00FF is red plus
  // blue.
  const uint32_t expected = GetParam().reservedColors() == 20 ? 0x000000FFu : 0x00FF00FFu;
  EXPECT_EQ(mem.load<uint32_t>(out), expected);
  // The pattern is stored low byte first, so its upper half 0x11223344 lies at out + 4 and must
  // survive the four-byte write.
  EXPECT_EQ(mem.load<uint32_t>(out + 4), 0x11223344u);
  // After the compaction entry 8 is the grey that was entry 12.
  EXPECT_EQ(control(5, word(8), out), 1u);
  EXPECT_EQ(mem.load<uint32_t>(out), GetParam().reservedColors() == 20 ? 0x00C0DCC0u : 0x00808080u);
  EXPECT_EQ(control(5, word(13), {}), 0u);
}

// drv32k answers 0 for every entry (above).
class EscapeS3Test : public EscapeTest {};

TEST_P(EscapeS3Test, GetColorTableBeyondTheReservedColoursWritesNothing) {
  const FarPtr out = s.allocate(4);
  s.machine().memory().store<uint32_t>(out, 0xDEADBEEF);
  // Entries count from 0, so the number of reserved colours is itself the first index out of
  // range: with 20 colours, 19 is the last valid entry and 20 is refused.
  EXPECT_EQ(control(5, word(static_cast<uint16_t>(GetParam().reservedColors())), out), 0u);
  EXPECT_EQ(control(5, word(255), out), 0u);
  EXPECT_EQ(s.machine().memory().load<uint32_t>(out), 0xDEADBEEFu);
}

// Every escape that reads the first word of its input refuses a null input before reading.
TEST_P(EscapeTest, NullInputIsRefusedBeforeAnythingIsRead) {
  const FarPtr out = s.allocate(4);
  s.machine().memory().store<uint32_t>(out, 0xDEADBEEF);
  // A zero segment makes the pointer null whatever its offset, so a check for a wholly zero
  // pointer would miss the cases 2 and 0xFFFF.
  for (uint16_t offset : {0, 2, 0xFFFF}) {
    EXPECT_EQ(control(8, FarPtr(0, offset), out), 0u) << offset;
    EXPECT_EQ(control(5, FarPtr(0, offset), out), 0u) << offset;
    EXPECT_EQ(control(5, FarPtr(0, offset), {}), 0u) << offset;
  }
  EXPECT_EQ(s.machine().memory().load<uint32_t>(out), 0xDEADBEEFu);
}

TEST_P(EscapeTest, OtherFunctionsAreNotSupportedAndTouchNothing) {
  const FarPtr out = s.allocate(4);
  s.machine().memory().store<uint32_t>(out, 0xDEADBEEF);
  for (uint16_t f : {4, 7, 1000}) EXPECT_EQ(control(f, word(1), out), 0u) << f;
  // Unsupported functions do not even read their input.
  EXPECT_EQ(control(4, {}, {}), 0u);
  EXPECT_EQ(s.machine().memory().load<uint32_t>(out), 0xDEADBEEFu);
}

// A callback that records each object it is offered and answers from a script.
struct Recorder {
  std::vector<std::vector<uint8_t>> objects;
  std::vector<FarPtr> clientData;
  int stopAt = -1;  // the call (0-based) that answers 0
};
// The callback is a plain function and cannot capture the fixture, so it finds its recorder here.
// Whoever sets it must clear it before the Recorder is destroyed.
thread_local Recorder* recorder = nullptr;
// The callback is not told how large an object is; the test sets 10 for pens or 12 for brushes
// before enumerating.
thread_local int recordBytes = 0;

// Copies the object's bytes, since the test looks at them only after the enumeration has returned.
// The call's index is the list size less one, taken after the push; with stopAt at -1 no index
// matches and every call answers 7.
uint32_t enumCallback(api::CallContext& ctx) {
  api::FrameArgs args(ctx);
  const FarPtr object = args.farPtr();
  const FarPtr data = args.farPtr();
  const uint8_t* bytes = ctx.platform.memory().span(object, recordBytes);
  recorder->objects.emplace_back(bytes, bytes + recordBytes);
  recorder->clientData.push_back(data);
  const int call = static_cast<int>(recorder->objects.size()) - 1;
  return call == recorder->stopAt ? 0 : 7;
}
// The 8 covers the two far pointers the callback takes, four bytes each. The ordinal 1 is what
// GetProcAddress is later asked for.
constexpr api::ProcedureDesc kCallbackProcedures[] = {{1, "Callback", enumCallback, 8}};
constexpr api::ModuleDescription kCallbackModule = {
    api::kModuleAbiVersion, "APP", "", kCallbackProcedures, 1, nullptr, 0, 0, nullptr, 0, nullptr};

class EnumTest : public EscapeTest {
 protected:
  EnumTest() {
    recorder = &rec;
    const uint16_t app = s.machine().loadModule(kCallbackModule);
    callback = s.machine().kernel().GetProcAddress(app, 1);
    clientData = s.allocate(4);
    // Puts 1 in the word at offset 2 as well as in word 0; without the former, drv32k would
    // enumerate nothing.
    s.machine().memory().store<uint32_t>(clientData, 0x00010001);
  }
  ~EnumTest() override { recorder = nullptr; }
  // Returns the last callback answer, 7 after a full run or 0 when stopped, and 1 if the style led
  // to no callback at all.
  uint32_t enumerate(uint16_t style, int bytes) {
    recordBytes = bytes;
    return s.call(gdi::ordinal::kEnumObj, {s.pdevice(), style, callback, clientData});
  }
  // Joins four bytes, lowest first. The top byte is widened to unsigned before the shift, because
  // 0x80 or more shifted by 24 would not fit a signed int.
  static uint32_t colorOf(const std::vector<uint8_t>& o, int at) {
    return o[at] | o[at + 1] << 8 | o[at + 2] << 16 | static_cast<uint32_t>(o[at + 3]) << 24;
  }
  Recorder rec;
  FarPtr callback, clientData;
};

TEST_P(EnumTest, PensFromWhiteDownToBlack) {
  // The entry and each callback must remove their own arguments, so the task's stack pointer has
  // to end where it began.
  const uint16_t sp = s.machine().taskStack().sp();
  EXPECT_EQ(enumerate(1, 10), 7u);
  EXPECT_EQ(s.machine().taskStack().sp(), sp);
  ASSERT_EQ(rec.objects.size(), static_cast<size_t>(GetParam().reservedColors()));
  // A pen is a style word, two width words and a four-byte colour from offset 6, which makes 10
  // bytes; byte 9 is the colour's top byte.
  for (const auto& o : rec.objects) {
    EXPECT_EQ(o[0] | o[1] << 8, 0);  // solid
    EXPECT_EQ(o[2] | o[3] << 8, 1);  // width (1, 1)
    EXPECT_EQ(o[4] | o[5] << 8, 1);
    EXPECT_EQ(o[9], 0);  // control byte
  }
  EXPECT_EQ(colorOf(rec.objects.front(), 6), 0x00FFFFFFu);
  EXPECT_EQ(colorOf(rec.objects.back(), 6), 0u);
  EXPECT_EQ(rec.clientData.front(), clientData);
}

TEST_P(EnumTest, BrushesCarryHatchAndBackgroundZero) {
  EXPECT_EQ(enumerate(2, 12), 7u);
  ASSERT_EQ(rec.objects.size(), static_cast<size_t>(GetParam().reservedColors()));
  // A brush is a style word, a colour at offset 2, a hatch word at 6 and a background colour at 8,
  // 12 bytes in all.
  const auto& second = rec.objects[1];
  EXPECT_EQ(second[0] | second[1] << 8, 0);
  // Entry N-2: yellow-blue mix of the table, so just check the layout: hatch and background.
  EXPECT_EQ(second[6] | second[7] << 8, 0);
  EXPECT_EQ(colorOf(second, 8), 0u);
  EXPECT_EQ(colorOf(rec.objects.front(), 2), 0x00FFFFFFu);
}

TEST_P(EnumTest, StopsAtTheFirstZeroAnswer) {
  // Counted from 0, so the third call answers 0: that object is still recorded, which gives three,
  // and no fourth is offered.
  rec.stopAt = 2;
  EXPECT_EQ(enumerate(1, 10), 0u);
  EXPECT_EQ(rec.objects.size(), 3u);
}

TEST_P(EnumTest, OtherStylesCallNothing) {
  EXPECT_EQ(enumerate(3, 10), 1u);
  EXPECT_EQ(enumerate(0, 10), 1u);
  EXPECT_TRUE(rec.objects.empty());
}

TEST_P(EnumTest, FixedAnswersOfTheMinorEntries) {
  EXPECT_EQ(s.call(gdi::ordinal::kEnumDFonts, {s.pdevice(), FarPtr{}, callback, clientData}), 1u);
  EXPECT_TRUE(rec.objects.empty());
  EXPECT_EQ(s.call(gdi::ordinal::kDeviceMode, {uint16_t{1}, uint16_t{2}, FarPtr{}, FarPtr{}}),
            0xFFFFu);
  // DEVICEBITMAP 14 bytes, FASTBORDER 28, SETATTRIBUTE 10, CREATEBITMAP and the spares none.
  EXPECT_EQ(s.call(16, {FarPtr{}, FarPtr{}, FarPtr{}, uint16_t{0}}), 0u);
  EXPECT_EQ(s.call(17, {FarPtr{}, FarPtr{}, FarPtr{}, FarPtr{}, FarPtr{}, FarPtr{}, FarPtr{}}), 0u);
  EXPECT_EQ(s.call(18, {FarPtr{}, FarPtr{}, uint16_t{0}}), 0u);
  EXPECT_EQ(s.call(20, {}), 0u);
  EXPECT_EQ(s.call(28, {}), 0u);
  // drv32k has STRETCHBLT there (40 bytes), the others SPARE2.
  if (GetParam().hiColor())
    EXPECT_THROW(s.call(27, {}), std::logic_error);
  else
    EXPECT_EQ(s.call(27, {}), 0u);
  // One far pointer is 4 bytes where this entry takes 10, and the mismatch is reported as an
  // exception.
  EXPECT_THROW(s.call(18, {FarPtr{}}), std::logic_error);
}

// drv32k enumerates only when the word at offset 2 of the client data is not 0; word 0 does
// not count, and no client data reads as a zero word.
TEST(EnumHiColorTest, TheClientWordAtOffsetTwoDecides) {
  struct Case {
    bool null;
    uint16_t word0, word2;
    size_t calls;
  };
  // The value 0x8000 shows that the word is tested for being non-zero, not for being positive as a
  // signed number.
  const Case cases[] = {{false, 0, 0, 0},  {false, 1, 0, 0},       {false, 0xFFFF, 0, 0},
                        {false, 0, 1, 16}, {false, 0, 0x8000, 16}, {false, 0x1234, 0x00FF, 16},
                        {true, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "words " << c.word0 << ", " << c.word2 << (c.null ? " (null)" : ""));
    // Each case gets a fresh session, and the recorder pointer is cleared at the end of the pass
    // because rec goes out of scope there.
    gdi::Session s("drv32k");
    Recorder rec;
    recorder = &rec;
    recordBytes = 10;
    const uint16_t app = s.machine().loadModule(kCallbackModule);
    const FarPtr data = c.null ? FarPtr{} : s.allocate(4);
    if (!c.null) {
      s.machine().memory().store<uint16_t>(data, c.word0);
      s.machine().memory().store<uint16_t>(data + 2, c.word2);
    }
    const uint32_t result =
        s.call(gdi::ordinal::kEnumObj,
               {s.pdevice(), uint16_t{1}, s.machine().kernel().GetProcAddress(app, 1), data});
    EXPECT_EQ(rec.objects.size(), c.calls);
    EXPECT_EQ(result, c.calls ? 7u : 1u);
    recorder = nullptr;
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, EscapeTest, ::testing::ValuesIn(devices::fullBoards()),
                         devices::deviceName);
// Tests belong to the fixture they name and are not inherited, so each derived fixture needs its
// own instantiation and runs only its own tests.
INSTANTIATE_TEST_SUITE_P(Builds, EscapeS3Test, ::testing::ValuesIn(devices::s3Devices()),
                         devices::deviceName);
INSTANTIATE_TEST_SUITE_P(Builds, EnumTest, ::testing::ValuesIn(devices::fullBoards()),
                         devices::deviceName);

}  // namespace
}  // namespace orvane
