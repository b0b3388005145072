// Text into colour memory bitmaps (4, 8 and 16 bits per pixel), staged through the scratch
// band, against the per-pixel model: the opaque rectangle filled in the bitmap, then the string
// as the screen loops draw it, clipped to the bitmap.
#include <gtest/gtest.h>

#include "tests/driver/text_test_support.h"

namespace orvane::texttest {
namespace {

using reference::Rect;
using reference::TextSpec;

// A bitmap in the emulated machine's memory with what is needed to find its scans. At 16 bits per
// pixel a scan is two planes in a row, the low bytes and then the high bytes, each widthBytes
// long. scansPerSegment is 0 when everything lies in one segment.
struct ColorBitmap {
  FarPtr header;
  int width, height, widthBytes, bpp, scansPerSegment;
  std::vector<uint16_t> selectors;

  int scanBytes() const { return bpp == 16 ? 2 * widthBytes : widthBytes; }
  // With 1100-byte scans a segment holds 59 of them, so scan 119 is in the third segment (119 / 59
  // = 2) at offset 1 * 1100. The unused tail of each segment is skipped.
  FarPtr scan(int y) const {
    if (scansPerSegment == 0) return FarPtr(selectors[0], static_cast<uint16_t>(y * scanBytes()));
    return FarPtr(selectors[static_cast<size_t>(y / scansPerSegment)],
                  static_cast<uint16_t>((y % scansPerSegment) * scanBytes()));
  }
};

// scansPerSegment works as a flag here: any nonzero value is replaced by the computed number of
// scans, and 0 asks for a bitmap that must fit in 64K.
ColorBitmap makeColor(TextSession& t, int width, int height, int scansPerSegment = 0) {
  const int bpp = t.device().bpp;
  // Counted for one plane, hence 8 bits at 16 bits per pixel. The next line rounds up to whole
  // 16-bit words: 20 bits become 4 bytes.
  const int bits = width * (bpp == 16 ? 8 : bpp);
  ColorBitmap b{{}, width, height, (bits + 15) / 16 * 2, bpp, 0, {}};
  // A huge bitmap holds as many whole scans a segment as fit.
  if (scansPerSegment) b.scansPerSegment = scansPerSegment = 65536 / b.scanBytes();
  driver::BITMAP bm{};
  bm.bmWidth = static_cast<int16_t>(width);
  bm.bmHeight = static_cast<int16_t>(height);
  bm.bmWidthBytes = static_cast<int16_t>(b.widthBytes);
  // The driver sees 16 bits per pixel as two planes of 8 bits.
  bm.bmPlanes = bpp == 16 ? 2 : 1;
  bm.bmBitsPixel = static_cast<uint8_t>(bpp == 16 ? 8 : bpp);
  api::Kernel& k = t.session().machine().kernel();
  uint32_t bytes = static_cast<uint32_t>(b.scanBytes() * height);
  if (scansPerSegment) {
    // 120 scans at 59 a segment need three segments. The first two count as full 64K and the last
    // holds only the 2 remaining scans, 133272 bytes in all for 1100-byte scans.
    const int segments = (height + scansPerSegment - 1) / scansPerSegment;
    bytes = static_cast<uint32_t>((segments - 1) * 65536 +
                                  (height - (segments - 1) * scansPerSegment) * b.scanBytes());
    // The step from one segment's selector to the next; the loop that fills selectors adds the
    // same 8.
    bm.bmSegmentIndex = 8;
    bm.bmScanSegment = static_cast<int16_t>(scansPerSegment);
  }
  const FarPtr bitsAt = k.GlobalLock(k.GlobalAlloc(api::kGlobalZeroInit, bytes));
  // One selector for each 64K begun, so a bitmap within one segment gets exactly one.
  for (int s = 0; s * 65536u < bytes; ++s)
    b.selectors.push_back(static_cast<uint16_t>(bitsAt.selector() + 8 * s));
  bm.bmBits = bitsAt.raw();
  b.header = gdi::placeBytes(t.session(), &bm, sizeof bm);
  return b;
}

uint16_t getPixel(const uint8_t* s, const ColorBitmap& b, int x) {
  switch (b.bpp) {
    // The even pixel is the high half of its byte: x = 2 reads the top of s[1], x = 3 the bottom.
    case 4: return (x & 1) ? s[x / 2] & 0x0F : s[x / 2] >> 4;
    case 8: return s[x];
    default: return static_cast<uint16_t>(s[x] | s[b.widthBytes + x] << 8);
  }
}

reference::Canvas pixelsOf(TextSession& t, const ColorBitmap& b) {
  reference::Canvas c{b.width, b.height,
                      std::vector<uint16_t>(static_cast<size_t>(b.width * b.height))};
  for (int y = 0; y < b.height; ++y) {
    // Mapped one scan at a time because consecutive scans of a huge bitmap may lie in different
    // segments, while a single scan never crosses one.
    const uint8_t* s = t.mem().span(b.scan(y), static_cast<uint32_t>(b.scanBytes()));
    for (int x = 0; x < b.width; ++x) c.set(x, y, getPixel(s, b, x));
  }
  return c;
}

// Fills the bitmap with repeatable noise and returns the same pixels as the model's starting
// canvas, so a stray write outside the text shows up as a difference.
reference::Canvas scribbleColor(TextSession& t, const ColorBitmap& b, uint32_t stream) {
  std::mt19937 rng(stream);
  for (int y = 0; y < b.height; ++y) {
    uint8_t* s = t.mem().span(b.scan(y), static_cast<uint32_t>(b.scanBytes()));
    for (int i = 0; i < b.scanBytes(); ++i) s[i] = static_cast<uint8_t>(rng());
    // Clears the top bit of each high byte, leaving 15-bit pixels.
    if (b.bpp == 16)
      for (int i = 0; i < b.widthBytes; ++i) s[b.widthBytes + i] &= 0x7F;
  }
  return pixelsOf(t, b);
}

// The bitmap's side of the model: the opaque rectangle filled first, then the string without
// the opaque option, clipped to the call's clip or the bitmap.
void expectedText(reference::Canvas& c, const RefFont& f, TextSpec s,
                  const reference::TextMode& m) {
  // Option 2 is the opaque rectangle, which is filled here only if the call supplies one.
  if ((s.options & 2) && s.opaque) {
    Rect eff = *s.opaque & Rect{0, 0, c.width, c.height};
    if (s.clip) eff = eff & *s.clip;
    c.fill(eff, m.bk);
  }
  // The fill is already done, so the bit is dropped and options 6 goes on as 4, clipping alone. s
  // is a copy, so the test case keeps its options.
  s.options = static_cast<uint16_t>(s.options & ~2);
  // The bitmap's size takes the place of the screen's, so the model cuts the string at the
  // bitmap's edges.
  reference::screenText(c, f, s, m, reference::ScreenGeometry{c.width, c.height, false});
}

struct BitmapCase {
  const char* name;
  int width, height;
  int huge;  // 1: a huge bitmap, as many scans a segment as fit
  FontChoice font;
  // bkMode 1 is transparent and 2 opaque; extra is the spacing added to each character.
  int16_t bkMode, extra;
  TextSpec spec;
};

// The names become part of the test names, so they must be unique and free of spaces.
const BitmapCase kBitmapCases[] = {
    {"Transparent",
     300,
     40,
     0,
     {"sserife.fon", 0},
     1,
     0,
     {10, 5, "Label in a bitmap", {}, {}, 0, {}}},
    {"OpaqueAtNegativeX",
     200,
     30,
     0,
     {"sserife.fon", 2},
     2,
     0,
     {-23, 4, "Cut at the left edge", {}, {}, 0, {}}},
    {"OpaqueRectangleAndClip",
     240,
     50,
     0,
     {"sserife.fon", 0},
     1,
     0,
     {12, 8, "Boxed label", Rect{5, 6, 150, 30}, Rect{0, 2, 220, 26}, 2, {}}},
    {"ClippedOption",
     240,
     50,
     0,
     {"coure.fon", 0},
     2,
     2,
     {0, 10, "Clipped to the box", Rect{0, 0, 240, 50}, Rect{30, 12, 120, 20}, 6, {}}},
    {"Widths",
     240,
     30,
     0,
     {"sserife.fon", 0},
     2,
     0,
     {4, 4, "wide", {}, {}, 0, std::vector<int16_t>{30, 30, 30, 30}}},
    {"SeveralBandsAndChunks",
     1500,
     480,
     1,
     {"sserife.fon", 1, 4, 28, 84, 108},
     2,
     0,
     {-50, -10, "Tall", {}, {}, 0, {}}},
    {"Huge",
     1100,
     120,
     1,
     {"sserife.fon", 2, 1, 2},
     2,
     0,
     {600, 30, "Across segments and chunks", {}, {}, 0, {}}},
};

class TextBitmapTest
    : public ::testing::TestWithParam<std::tuple<TextDevice, BitmapCase>> {
 protected:
  TextBitmapTest() : t(std::get<0>(GetParam())) {}
  TextSession t;
};

TEST_P(TextBitmapTest, DrawsWhatTheModelDraws) {
  const BitmapCase& c = std::get<1>(GetParam());
  const LoadedFont system = t.load({"vgasys.fon", 0});
  gdi::DrawModeSettings settings;
  settings.bkMode = c.bkMode;
  settings.textColor = 0x00800000;
  settings.bkColor = 0x0000FFFF;
  settings.characterExtra = c.extra;
  const FarPtr bitmapMode = t.drawMode(settings);
  // Drawn before screenBefore is read, so whatever this string leaves on the screen is not charged
  // to the bitmap call.
  t.text(system, bitmapMode, TextSpec{0, 0, "System", {}, {}, 0, {}});
  const LoadedFont font = t.load(c.font);
  const ColorBitmap b = makeColor(t, c.width, c.height, c.huge);
  reference::Canvas expected = scribbleColor(t, b, 3);
  const reference::Canvas screenBefore = t.screen();
  // The model takes its colours and modes from the same draw mode the driver is given.
  expectedText(expected, font.ref, c.spec, t.modeOf(bitmapMode));
  EXPECT_EQ(t.text(font, bitmapMode, c.spec, std::nullopt, b.header), 0u);
  const reference::Canvas now = pixelsOf(t, b);
  // Stops both loops after six wrong pixels, so a misplaced string does not flood the output.
  int shown = 0;
  for (int y = 0; y < b.height && shown < 6; ++y)
    for (int x = 0; x < b.width && shown < 6; ++x)
      if (now.get(x, y) != expected.get(x, y)) {
        ADD_FAILURE() << c.name << ": pixel (" << x << ", " << y << ") is " << now.get(x, y)
                      << ", expected " << expected.get(x, y);
        ++shown;
      }
  // The screen itself is left alone.
  t.expectScreen(screenBefore, "the screen");
  t.expectEngineAtRest();
}

INSTANTIATE_TEST_SUITE_P(Bitmaps, TextBitmapTest,
                         ::testing::Combine(::testing::ValuesIn(textDevices()),
                                            ::testing::ValuesIn(kBitmapCases)),
                         [](const auto& info) {
                           return textName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace orvane::texttest
