// BMP files in and out: the reader's refusals, files made by Pillow and ImageMagick loaded into
// bitmaps and onto the screen pixel for pixel, and files written from bitmaps read by Pillow.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "gdi/dib.h"
#include "gdi/memory_bitmap.h"
#include "tests/oracles/image_oracles.h"
#include "tests/reference/dib_reference.h"

namespace orvane {
namespace {

using api::FarPtr;
using Rgb = std::array<uint8_t, 3>;
constexpr Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0};

// ---- the reader ----

std::vector<uint8_t> fileOf(int width, int height, int bits,
                            uint32_t compression = driver::kBiRgb) {
  gdi::Dib d = gdi::makeDib(width, height, bits, compression);
  // A run-length file gets only the two-byte end-of-bitmap escape, 00 01, in place of rows, so its
  // bits are two bytes long whatever the width and height.
  if (compression != driver::kBiRgb) d.bits = {0, 1};
  return gdi::bmpBytes(d);
}

// Writes v at byte offset at, low byte first, as BMP headers store numbers; the vector must
// already hold at + 4 bytes.
void put32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

TEST(BmpReader, KeepsHeaderAndBitsExactlyAsTheFileHasThem) {
  std::vector<uint8_t> file = fileOf(5, 3, 4);
  file.push_back(0xEE);  // a byte past the bits is the bits' too
  // The file's length field, at offset 2, is raised to count the added byte; otherwise the file
  // would contradict itself.
  put32(file, 2, static_cast<uint32_t>(file.size()));
  const gdi::Dib d = gdi::parseBmp(file);
  EXPECT_EQ(d.info.size(), 40u + 64u);
  // Five pixels of 4 bits are 20 bits, padded to a 4-byte row; three rows make 12 bytes and the
  // added one makes 13.
  EXPECT_EQ(d.bits.size(), 3u * 4u + 1u);
  EXPECT_EQ(d.bits.back(), 0xEE);
  EXPECT_EQ(gdi::bmpBytes(d), file);
}

// Each case after the PNG starts from a fresh well-formed file and alters one thing, so that thing
// is what has to be refused. The byte offsets are those of the standard layout: a 14-byte file
// header, then the info header from byte 14.
TEST(BmpReader, RefusesWhatIsNoBmpOrContradictsItsLength) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  cases.push_back(
      {"a PNG", oracle::pillowMakes("Image.new(\"RGB\", (2, 2)).save(out, \"PNG\")", ".png")});
  std::vector<uint8_t> f = fileOf(4, 4, 8);
  f[0] = 'X';
  cases.push_back({"no BM", f});
  f = fileOf(4, 4, 8);
  put32(f, 14, 12);
  cases.push_back({"a 12-byte core header", f});
  f = fileOf(4, 4, 8);
  f[28] = 16;
  cases.push_back({"16 bits per pixel", f});
  f = fileOf(4, 4, 8);
  put32(f, 30, 3);
  cases.push_back({"bit fields", f});
  // RLE8 needs 8 bits per pixel, so each value is legal alone and only the pair is wrong.
  f = fileOf(4, 4, 4);
  put32(f, 30, driver::kBiRle8);
  cases.push_back({"RLE8 at 4 bits", f});
  f = fileOf(4, 4, 8);
  f.resize(f.size() - 1);
  cases.push_back({"one byte of bits short", f});
  f = fileOf(4, 4, 8);
  // The bits begin at 14 + 40 + 256 * 4 = 1078 in an 8-bit file; an offset of 40 falls short of
  // the table's end.
  put32(f, 10, 40);
  cases.push_back({"bits inside the colour table", f});
  f = fileOf(4, 4, 8);
  put32(f, 10, static_cast<uint32_t>(f.size() + 1));
  cases.push_back({"bits past the end", f});
  f = fileOf(4, 4, 24);
  // A 24-bit file needs no colours, but the count at offset 46 still claims 400000 bytes of them.
  put32(f, 46, 100000);
  cases.push_back({"a colour table past the end", f});
  f = fileOf(4, 4, 8, driver::kBiRle8);
  // fileOf gives this file two bytes of bits, so a stated size of 3 runs one past the end.
  put32(f, 34, 3);
  cases.push_back({"biSizeImage past the end", f});
  f = fileOf(4, 4, 8);
  // Twenty bytes hold the whole file header but only 6 of the info header's 40.
  f.resize(20);
  cases.push_back({"a header cut short", f});
  for (const Case& c : cases) EXPECT_THROW(gdi::parseBmp(c.file), gdi::BmpError) << c.what;
}

// ---- files from elsewhere into the driver ----

struct Device {
  const char* name;
  const char* build;
  bool want256;
};
// GoogleTest finds this overload when it prints a parameter, so a failure shows the name and not
// the struct's bytes.
void PrintTo(const Device& d, std::ostream* os) {
  *os << d.name;
}
const Device kDevices[] = {
    {"drv1024_256", "drv1024", true}, {"drv800_16", "drv800", false}, {"drv640", "drv640", true}};

class BmpFiles : public ::testing::TestWithParam<Device> {
 protected:
  // The session is built from the parameter alone, so each test starts with a new one; config runs
  // before s exists and must not use it.
  BmpFiles() : s(GetParam().build, config()) {}
  static system::MachineConfig config() {
    system::MachineConfig c;
    c.board.want256Colors = GetParam().want256;
    return c;
  }
  // Goes by the depth the running driver reports, not by want256 in the table.
  bool sixteen() const { return s.gdiInfo().dpBitsPixel == 4; }
  int bpp() const { return sixteen() ? 4 : 8; }

  // The sixteen standard colours, which both depths show exactly.
  static std::vector<reference::Reserved> colors() { return reference::sixteenColors(); }
  // The device index that shows an exact standard colour.
  uint8_t indexOf(const Rgb& c) {
    if (!sixteen()) return static_cast<uint8_t>(gdi::nearestPaletteIndex(s, c[0], c[1], c[2]));
    const auto t = colors();
    for (size_t i = 0; i < t.size(); ++i)
      if (t[i].color.r == c[0] && t[i].color.g == c[1] && t[i].color.b == c[2])
        return t[i].dacIndex;
    ADD_FAILURE() << "not a standard colour";
    return 0;
  }
  Rgb colorOf(uint8_t index) {
    if (sixteen()) {
      // The pixel value indexes the table unchecked, so it must be below 16.
      const auto c = colors()[index].color;
      return {c.r, c.g, c.b};
    }
    const auto& c = gdi::gdiPalette(s)[index];
    return {c.r, c.g, c.b};
  }
  // Compares squared distances over the three channels, and a tie goes to black. Red (255, 0, 0)
  // is 130050 from white and 65025 from black, so it becomes black; yellow (255, 255, 0) is the
  // reverse and becomes white.
  static bool nearerWhite(const Rgb& c) {
    int toWhite = 0, toBlack = 0;
    for (int k = 0; k < 3; ++k) {
      toWhite += (255 - c[k]) * (255 - c[k]);
      toBlack += c[k] * c[k];
    }
    return toWhite < toBlack;
  }
  // A colour in the system table takes that entry's flag; any other is light when its channels add
  // up to more than 384, so grey (128, 128, 128), at exactly 384, is dark unless the table says
  // otherwise.
  static bool light(const Rgb& c) {
    for (const auto& e : reference::kSystemColors)
      if (e.r == c[0] && e.g == c[1] && e.b == c[2]) return e.light;
    return c[0] + c[1] + c[2] > 3 * 128;
  }

  // A Pillow script drawing a picture of w x h from the standard colours.
  static std::string picture(const char* mode, int w, int h, int stream) {
    std::string pal;
    for (const auto& e : colors())
      pal += std::to_string(e.color.r) + "," + std::to_string(e.color.g) + "," +
             std::to_string(e.color.b) + ",";
    // The sixteen colours give 48 palette numbers, padded with 720 zeros to the 768 of a full
    // palette. Seeding by stream makes the same picture on each run. In mode P the palette image
    // is left as it is; other modes convert it.
    return "import random\nrng = random.Random(" + std::to_string(stream) + ")\npal = [" + pal +
           "]\nw, h = " + std::to_string(w) + ", " + std::to_string(h) +
           "\nim = Image.new(\"P\", (w, h))\nim.putpalette(pal + [0] * (768 - len(pal)))\n"
           "im.putdata([rng.randrange(16) for _ in range(w * h)])\nim = im.convert(\"" +
           mode + "\") if \"" + mode + "\" != \"P\" else im\n";
  }

  // Loads the file into a device bitmap and a monochrome one, and onto the screen, and checks
  // every pixel against what the oracle decodes from the same file.
  void checkLoads(const std::vector<uint8_t>& file, const oracle::Pixels& px) {
    const gdi::Dib dib = gdi::parseBmp(file);
    const gdi::GdiDib placed = gdi::placeDib(s, dib);
    const int w = px.width, h = px.height;
    const FarPtr color = gdi::createMemoryBitmap(s, w, h, bpp()).header;
    const FarPtr mono = gdi::createMemoryBitmap(s, w, h, 1).header;
    EXPECT_NE(gdi::setDIBits(s, color, placed, 0, static_cast<uint16_t>(h)), 0);
    EXPECT_NE(gdi::setDIBits(s, mono, placed, 0, static_cast<uint16_t>(h)), 0);
    EXPECT_EQ(gdi::setDIBitsToDevice(s, placed, 3, 4, 0, static_cast<uint16_t>(h), std::nullopt),
              h);
    const board::S3Board& board = s.machine().board();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const Rgb c = px.at(x, y);
        // ASSERT leaves checkLoads at the first wrong pixel, which keeps a bad load from reporting
        // thousands; the calling test's loop goes on.
        ASSERT_EQ(gdi::bitmapPixel(s, color, x, y), indexOf(c)) << x << "," << y;
        ASSERT_EQ(board.pixel(3 + x, 4 + y), indexOf(c)) << x << "," << y;
        // Monochrome: at 16 colours the light flags; at 256 GDI's nearer of black and white.
        const bool white = sixteen() ? light(c) : nearerWhite(c);
        ASSERT_EQ(gdi::bitmapPixel(s, mono, x, y), white ? 1 : 0) << x << "," << y;
      }
    EXPECT_TRUE(board.violations().empty());
  }

  gdi::Session s;
};

// Pillow writes these modes at 8, 24 and 1 bits. The odd width makes every row need padding: 37
// pixels take 37, 111 and 5 bytes, stored as 40, 112 and 8.
TEST_P(BmpFiles, PillowFilesLoadPixelForPixel) {
  for (const char* mode : {"P", "RGB", "1"}) {
    SCOPED_TRACE(mode);
    const std::vector<uint8_t> file =
        oracle::pillowMakes(picture(mode, 37, 11, 3) + "im.save(out, \"BMP\")");
    checkLoads(file, oracle::pillow(file));
  }
}

TEST_P(BmpFiles, ImageMagickFilesLoadPixelForPixel) {
  const std::vector<uint8_t> png =
      oracle::pillowMakes(picture("P", 301, 23, 4) + "im.save(out, \"PNG\")", ".png");
  // Uncompressed 4-bit, and RLE8, which ImageMagick writes with runs and absolute runs.
  for (const char* options :
       {"-type Palette -colors 16 -compress None", "-type Palette -compress RLE"}) {
    SCOPED_TRACE(options);
    const std::vector<uint8_t> file = oracle::imageMagickMakes(png, ".png", options, "BMP3");
    checkLoads(file, oracle::imageMagick(file));
  }
}

TEST_P(BmpFiles, SavedFilesReadByPillow) {
  std::mt19937 rng(51);
  const int w = 29, h = 7;
  const FarPtr color = gdi::createMemoryBitmap(s, w, h, bpp()).header;
  const FarPtr mono = gdi::createMemoryBitmap(s, w, h, 1).header;
  const auto t = colors();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const auto& e = t[rng() % 16];
      gdi::setBitmapPixel(s, color, x, y, indexOf({e.color.r, e.color.g, e.color.b}));
      gdi::setBitmapPixel(s, mono, x, y, static_cast<uint8_t>(rng() & 1));
    }
  for (int bits : {1, 4, 8, 24})
    for (bool fromMono : {false, true}) {
      SCOPED_TRACE(::testing::Message() << bits << " bits from " << (fromMono ? "mono" : "colour"));
      const FarPtr bitmap = fromMono ? mono : color;
      // makeDib supplies only the shape; getDIBits fills the DIB placed in the session, and
      // readDib fetches it back for writing.
      gdi::GdiDib dib = gdi::placeDib(s, gdi::makeDib(w, h, bits));
      EXPECT_EQ(gdi::getDIBits(s, bitmap, dib, 0, h), h);
      const std::vector<uint8_t> file = gdi::bmpBytes(gdi::readDib(s, dib));
      const oracle::Pixels px = oracle::pillow(file);
      ASSERT_EQ(px.width, w);
      ASSERT_EQ(px.height, h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          // The expected colour comes from the bitmap's stored pixel, not from the random choice,
          // so this checks the way out of the bitmap alone.
          const uint8_t v = gdi::bitmapPixel(s, bitmap, x, y);
          Rgb want = fromMono ? (v ? kWhite : kBlack) : colorOf(v);
          // 1 bit: at 16 colours the driver's light flags, at 256 GDI's nearer of black and white.
          if (bits == 1 && !fromMono)
            want = (sixteen() ? light(want) : nearerWhite(want)) ? kWhite : kBlack;
          ASSERT_EQ(px.at(x, y), want) << x << "," << y << " index " << int(v);
        }
    }
  EXPECT_TRUE(s.machine().board().violations().empty());
}

TEST_P(BmpFiles, SavedRunLengthFilesReadByImageMagick) {
  std::mt19937 rng(53);
  const int w = s.gdiInfo().dpHorzRes, h = 31;
  const FarPtr color = gdi::createMemoryBitmap(s, w, h, bpp()).header;
  const auto t = colors();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w;) {
      const auto& e = t[rng() % 16];
      // Runs of 1 to 40 equal pixels are cut off at the row's end, and neighbours may draw the
      // same colour and join into a longer run.
      for (int n = 1 + static_cast<int>(rng() % 40); n > 0 && x < w; --n, ++x)
        gdi::setBitmapPixel(s, color, x, y, indexOf({e.color.r, e.color.g, e.color.b}));
    }
  for (uint32_t compression : {driver::kBiRle8, driver::kBiRle4}) {
    SCOPED_TRACE(compression == driver::kBiRle8 ? "RLE8" : "RLE4");
    gdi::GdiDib dib =
        gdi::placeDib(s, gdi::makeDib(w, h, compression == driver::kBiRle8 ? 8 : 4, compression));
    ASSERT_EQ(gdi::getDIBits(s, color, dib, 0, h), h);
    const oracle::Pixels px = oracle::imageMagick(gdi::bmpBytes(gdi::readDib(s, dib)));
    ASSERT_EQ(px.width, w);
    ASSERT_EQ(px.height, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(px.at(x, y), colorOf(gdi::bitmapPixel(s, color, x, y))) << x << "," << y;
  }
  EXPECT_TRUE(s.machine().board().violations().empty());
}

TEST_P(BmpFiles, TheFrameAsA24BitFile) {
  std::mt19937 rng(52);
  gdi::Dib dib = gdi::makeDib(50, 20, 8);
  // Indexes stay below 16, the entries given standard colours below, so the screen can show each
  // one exactly.
  for (uint8_t& b : dib.bits) b = static_cast<uint8_t>(rng() % 16);
  for (int i = 0; i < 16; ++i) {
    const auto c = colors()[i].color;
    // Colour table entries are stored blue, green, red, then a zero byte.
    dib.setColor(i, {c.b, c.g, c.r, 0});
  }
  EXPECT_EQ(gdi::setDIBitsToDevice(s, gdi::placeDib(s, dib), 100, 7, 0, 20, std::nullopt), 20);
  const board::Frame frame = s.machine().board().frame();
  const oracle::Pixels px = oracle::pillow(gdi::bmpBytes(gdi::frameDib(frame)));
  ASSERT_EQ(px.width, frame.width);
  ASSERT_EQ(px.height, frame.height);
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) {
      const board::Rgb c = frame.at(x, y);
      // The parentheses keep the macro from splitting the braces at their commas.
      ASSERT_EQ(px.at(x, y), (Rgb{c.r, c.g, c.b})) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, BmpFiles, ::testing::ValuesIn(kDevices),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane
