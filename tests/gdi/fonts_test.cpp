// The raster-font reader against FreeType's reading of the same files, and its refusals of
// damaged ones.
#include "gdi/fonts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "tests/reference/text_reference.h"

namespace orvane {
namespace {

using gdi::RasterFont;
using reference::RefFont;

const char* const kFontFiles[] = {"vgasys.fon", "sserife.fon", "sseriff.fon",
                                  "coure.fon",  "vgafix.fon",  "smalle.fon"};

std::vector<uint8_t> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every glyph, width and the height as FreeType reads them.
void expectSameAs(const RasterFont& f, const RefFont& r, const std::string& what) {
  // An ASSERT ends this helper but not its caller. The ranges and counts are settled first,
  // because the loops index both fonts by them.
  ASSERT_EQ(f.pixHeight(), r.height) << what;
  ASSERT_EQ(f.firstChar(), r.first) << what;
  ASSERT_EQ(f.lastChar(), r.last) << what;
  EXPECT_EQ(f.defaultChar(), r.defaultChar) << what;
  EXPECT_EQ(f.breakChar(), r.breakChar) << what;
  EXPECT_EQ(f.pixWidth(), r.pixWidth) << what;
  ASSERT_EQ(f.glyphs.size(), r.glyphs.size() + 1) << what << ": one entry a code, one more";
  // Only FreeType's glyphs are walked, so the raster font's one extra entry at the end is counted
  // but its contents are not compared.
  for (size_t i = 0; i < r.glyphs.size(); ++i) {
    const auto& g = f.glyphs[i];
    const auto& rg = r.glyphs[i];
    ASSERT_EQ(g.width, rg.width) << what << " code " << r.first + int(i);
    for (int y = 0; y < r.height; ++y)
      for (int x = 0; x < rg.width; ++x)
        ASSERT_EQ(g.pixel(x, y, r.height), rg.at(x, y))
            << what << " code " << r.first + int(i) << " pixel " << x << "," << y;
  }
}

class FontFileTest : public ::testing::TestWithParam<const char*> {};

TEST_P(FontFileTest, EveryFontReadsAsFreeTypeReadsIt) {
  const std::string path = gdi::findFontFile(GetParam());
  const auto fonts = gdi::readFontFile(path);
  ASSERT_EQ(static_cast<int>(fonts.size()), reference::freeTypeFaceCount(path));
  for (size_t i = 0; i < fonts.size(); ++i) {
    EXPECT_EQ(fonts[i].version, 0x300);
    expectSameAs(fonts[i], reference::freeTypeFont(path, static_cast<int>(i)),
                 path + " font " + std::to_string(i));
  }
}

// Writes each font out in both layouts, parses the bare image and compares it with FreeType's
// reading of the original file. The image's last byte is the face name's terminator, which the
// name check leaves out.
TEST_P(FontFileTest, BothLayoutsReadBackTheSame) {
  const std::string path = gdi::findFontFile(GetParam());
  const auto fonts = gdi::readFontFile(path);
  for (size_t i = 0; i < fonts.size(); ++i) {
    const RefFont ref = reference::freeTypeFont(path, static_cast<int>(i));
    for (int layout : {gdi::kLayout2, gdi::kLayout3}) {
      // In the image dfSize starts at offset 2, low byte first; three of its bytes are read,
      // enough for any size below 16 MB.
      const auto image = gdi::layoutFont(fonts[i], layout);
      // The image is exactly dfSize long and carries its layout's version word.
      EXPECT_EQ(image[2] | image[3] << 8 | image[4] << 16, static_cast<int>(image.size()));
      EXPECT_EQ(image[0] | image[1] << 8, layout == gdi::kLayout3 ? 0x300 : 0x200);
      const auto again = gdi::parseFontFile("image", image);
      ASSERT_EQ(again.size(), 1u);
      expectSameAs(again[0], ref, path + " in layout " + std::to_string(layout));
      // The face name ends the image.
      EXPECT_EQ(
          std::string(image.end() - 1 - static_cast<long>(fonts[i].face.size()), image.end() - 1),
          fonts[i].face);
    }
  }
}

TEST_P(FontFileTest, ScaledAndCutFontsMatchFreeTypeScaledAndCut) {
  const std::string path = gdi::findFontFile(GetParam());
  const RasterFont font = gdi::readFontFile(path)[0];
  struct Case {
    int sx, sy;
  };
  // Unequal factors in both directions would show up width and height being swapped, which 2 x 2
  // alone cannot.
  for (const Case c : {Case{1, 3}, Case{2, 2}, Case{3, 1}}) {
    const RasterFont scaled = gdi::scaleFont(font, c.sx, c.sy);
    expectSameAs(gdi::parseFontFile("scaled", gdi::layoutFont(scaled, gdi::kLayout3))[0],
                 reference::freeTypeFont(path, 0, c.sx, c.sy),
                 path + " scaled " + std::to_string(c.sx) + "x" + std::to_string(c.sy));
  }
  const RasterFont cut = gdi::cutFont(font, 32, 126);
  expectSameAs(gdi::parseFontFile("cut", gdi::layoutFont(cut, gdi::kLayout2))[0],
               reference::freeTypeFont(path, 0, 1, 1, 32, 126), path + " cut to 32-126");
  // The default character (a code above 126) does not survive the cut.
  EXPECT_EQ(cut.defaultChar(), 0);
  EXPECT_EQ(cut.breakChar(), font.breakChar());
}

INSTANTIATE_TEST_SUITE_P(FontsWine, FontFileTest, ::testing::ValuesIn(kFontFiles),
                         [](const auto& info) {
                           std::string n = info.param;
                           return n.substr(0, n.find('.'));
                         });

TEST(FontFiles, FindsBareNamesInTheFontFolderOrTheOneNamed) {
  EXPECT_EQ(gdi::findFontFile("coure.fon"), "/usr/share/wine/fonts/coure.fon");
  EXPECT_EQ(gdi::findFontFile("./x/y.fon"), "./x/y.fon");
  EXPECT_THROW(gdi::findFontFile("nosuch.fon"), gdi::FontError);
}

TEST(FontFiles, ARequestPicksByPointsOrIndexThenCutsAndScales) {
  using gdi::FontRequest;
  // With neither points nor an index the 13-pixel font is chosen; 12 points gives the 20-pixel one
  // and index 1 the 16-pixel one.
  EXPECT_EQ(gdi::resolveFont(FontRequest{"sserife.fon", {}, {}, 1, 1, {}}).pixHeight(), 13);
  EXPECT_EQ(gdi::resolveFont(FontRequest{"sserife.fon", 12, {}, 1, 1, {}}).pixHeight(), 20);
  EXPECT_EQ(gdi::resolveFont(FontRequest{"sserife.fon", {}, 1, 1, 1, {}}).pixHeight(), 16);
  // 10 points is the 16-pixel font at index 1, and three times that height is 48; the reference
  // therefore opens face 1 with the same factors and range.
  const RasterFont f =
      gdi::resolveFont(FontRequest{"sserife.fon", 10, {}, 2, 3, std::make_pair(32, 126)});
  EXPECT_EQ(f.pixHeight(), 48);
  EXPECT_EQ(f.lastChar(), 126);
  expectSameAs(f, reference::freeTypeFont(gdi::findFontFile("sserife.fon"), 1, 2, 3, 32, 126),
               "sserife 10 pt cut and scaled");
  // A size the file lacks is refused, not rounded to a neighbour, and the message lists the sizes
  // there are.
  try {
    gdi::resolveFont(FontRequest{"sserife.fon", 9, {}, 1, 1, {}});
    FAIL();
  } catch (const gdi::FontError& e) {
    EXPECT_EQ(std::string(e.what()),
              "/usr/share/wine/fonts/sserife.fon: no 9 pt font (it has 8, 10, 12)");
  }
  EXPECT_THROW(gdi::resolveFont(FontRequest{"sserife.fon", {}, 3, 1, 1, {}}), gdi::FontError);
  EXPECT_THROW(gdi::resolveFont(FontRequest{"sserife.fon", {}, {}, 0, 1, {}}), gdi::FontError);
}

TEST(FontFiles, AFontOver64KilobytesIsRefused) {
  const RasterFont font = gdi::readFontFile(gdi::findFontFile("vgasys.fon"))[0];
  // Factors 4 and 12 make 48 times the pixels, which no longer fit in one image.
  EXPECT_THROW(gdi::layoutFont(gdi::scaleFont(font, 4, 12), gdi::kLayout3), gdi::FontError);
}

// ---- damaged files ----

void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  put16(b, at, static_cast<uint16_t>(v));
  put16(b, at + 2, static_cast<uint16_t>(v >> 16));
}
// The top byte is widened to unsigned first, since shifting an int left by 24 could reach its sign
// bit.
uint32_t get32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

struct Damage {
  const char* name;
  bool module;  // damage the .FON file, else a bare FNT image of its first font
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*apply)(std::vector<uint8_t>&);
  const char* message;  // what follows "NAME: "
};

size_t neAt(const std::vector<uint8_t>& b) {
  return get32(b, 0x3C);
}
// The word at 24h of the NE header is relative to that header, not to the file, hence the sum.
size_t resourceTableAt(const std::vector<uint8_t>& b) {
  return neAt(b) + (b[neAt(b) + 0x24] | b[neAt(b) + 0x25] << 8);
}

// Damage in one place is sometimes matched by a change elsewhere, so that earlier checks pass and
// the named one refuses. The bare images are layout 3, whose character table starts at 94h with
// 6-byte entries: a 2-byte width, then a 4-byte offset of the bits. So 94h + 6 * 5 + 2 is the
// offset in entry 5.
const Damage kDamages[] = {
    {"CutInTheMzHeader", true, [](auto& b) { b.resize(0x30); }, "the MZ header is cut short"},
    {"CutInTheNeHeader", true, [](auto& b) { b.resize(neAt(b) + 0x20); }, "the NE header's offset"},
    {"NeHeaderOffsetOutside", true, [](auto& b) { put32(b, 0x3C, 0x7FFFFFF0); },
     "the NE header's offset 7FFFFFF0h lies past the end"},
    {"NoNeSignature", true, [](auto& b) { b[neAt(b)] = 'X'; }, "no NE header at"},
    {"ResourceTableOutside", true, [](auto& b) { put16(b, neAt(b) + 0x24, 0xFFF0); },
     "the resource table's offset lies past the end"},
    {"ShiftCountOutOfRange", true, [](auto& b) { put16(b, resourceTableAt(b), 20); },
     "resource shift count 20 is out of range"},
    {"CutInTheResourceTable", true, [](auto& b) { b.resize(resourceTableAt(b) + 6); },
     "the resource table runs past the end"},
    {"CutInTheFirstFont", true,
     [](auto& b) {
       // The file ends a little way into the first font's resource.
       const size_t at = resourceTableAt(b);
       // The table opens with the shift count; resource offsets are in units of 1 << shift bytes.
       const int shift = b[at];
       size_t p = at + 2;
       while ((b[p] | b[p + 1] << 8) != 0x8008) p += 8 + 12 * (b[p + 2] | b[p + 3] << 8);
       // The block's first resource entry begins with the offset. With a shift of 4, a word of 30h
       // means 300h, and the file ends at 350h.
       b.resize(((b[p + 8] | b[p + 9] << 8) << shift) + 0x50);
     },
     "font 0: the resource ("},
    {"TooShortForItsHeader", false, [](auto& b) { b.resize(4); },
     "font 0: the resource is too short for its header (4 bytes)"},
    {"Version100h", false, [](auto& b) { put16(b, 0, 0x100); },
     "font 0: version 100h is neither 200h nor 300h"},
    {"SizePastTheResource", false,
     [](auto& b) { put32(b, 2, static_cast<uint32_t>(b.size() + 1)); }, "font 0: dfSize"},
    {"HeaderCutShort", false,
     [](auto& b) {
       b.resize(0x80);
       // dfSize follows the cut, so the size check passes and the header, shorter than 94h bytes,
       // is what is refused.
       put32(b, 2, 0x80);
     },
     "font 0: the header is cut short (dfSize 128)"},
    {"FirstAfterLast", false, [](auto& b) { b[0x5F] = 0xF0, b[0x60] = 0x20; },
     "font 0: first character 240 comes after the last, 32"},
    {"TablePastTheSize", false,
     [](auto& b) {
       // Sixty bytes after the header hold only 10 of the 225 entries.
       b.resize(0x94 + 60);
       put32(b, 2, 0x94 + 60);
     },
     "font 0: the character table (225 entries) runs past dfSize"},
    {"BitsPastTheSize", false,
     [](auto& b) { put32(b, 0x94 + 6 * 5 + 2, static_cast<uint32_t>(b.size() - 4)); },
     "font 0: the bits of entry 5"},
    {"FaceOffsetOutside", false, [](auto& b) { put32(b, 0x69, 0x10000); },
     "font 0: the face name's offset 10000h lies past dfSize"},
    {"UnterminatedFace", false, [](auto& b) { b.back() = 'x'; },
     "font 0: the face name is not terminated within dfSize"},
    {"TrueTypeFile", false,
     [](auto& b) {
       // The first word reads as 100h, the same as in the Version100h case, so the outline check
       // has to come before the version check to give this message.
       b = {0, 1, 0, 0, 0, 0x10, 0x01, 0x00};
       b.resize(200);
     },
     "an outline (TrueType) font, not a raster font"},
};

class DamagedFontTest : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedFontTest, IsRefusedWithWhatIsWrong) {
  const Damage& c = GetParam();
  const std::string path = gdi::findFontFile("sserife.fon");
  // Without module, the font is laid out afresh in layout 3, so the offsets used in the table hold
  // whatever version the file has.
  std::vector<uint8_t> bytes =
      c.module ? fileBytes(path) : gdi::layoutFont(gdi::readFontFile(path)[0], gdi::kLayout3);
  c.apply(bytes);
  try {
    gdi::parseFontFile("damaged.fon", bytes);
    FAIL() << "accepted";
  } catch (const gdi::FontError& e) {
    const std::string what = e.what();
    // rfind from position 0 can match only at the start, so the table may give just the beginning
    // of a message.
    EXPECT_EQ(what.rfind(std::string("damaged.fon: ") + c.message, 0), 0u) << what;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedFontTest, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DamagedFontFiles, ARealTrueTypeFileIsRefused) {
  EXPECT_THROW(gdi::readFontFile(gdi::findFontFile("courier.ttf")), gdi::FontError);
}

}  // namespace
}  // namespace orvane
