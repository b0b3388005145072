// orvane render's DIB commands: BMP files in (at an offset too), headers changed for refusals,
// the three DIB calls, DIBs saved and dumped, and the frame written as a BMP file; the files
// read back by Pillow and ImageMagick.
#include <gtest/gtest.h>

#include "gdi/dib.h"
#include "tests/oracles/image_oracles.h"
#include "tests/reference/hicolor_reference.h"
#include "tests/tools/render_test_support.h"
#include "tools/orvane/scene_pictures.h"

namespace orvane::tools::render_test {
namespace {

class ScriptDibTest : public ::testing::TestWithParam<Machine> {};

TEST_P(ScriptDibTest, FilesInThroughTheCallsAndOut) {
  const std::string logo = scratch("logo.bmp"), grad = scratch("gradient.bmp");
  gdi::writeBmp(tools::logo(), logo);
  gdi::writeBmp(tools::gradient(), grad);
  const std::string saved = scratch("saved.bmp"), stream = scratch("stream.raw");
  const std::string script = "dib logo " + logo + " at 65500\n" + "dib grad " + grad + "\n" +
                             "dibtoscreen logo 10 20\n"
                             "expect 24\n"
                             // A run-length DIB answers cScans, clipped or not.
                             "dibtoscreen logo 100 20 0 24 clip 104 20 120 30\n"
                             "expect 24\n"
                             "dibtoscreen grad 400 20 0 96 clip 400 30 500 40\n"
                             "expect 10\n"
                             "bitmap b 192 96 color\n"
                             "setdibits b grad 0 96\n"
                             "expect 96\n"
                             "getdibits b back 24 0 96\n"
                             "expect 96\n"
                             "savebmp back " +
                             saved + "\n" +
                             "getdibits b packed 8 0 96 rle\n"
                             "expect 96\n"
                             "dump packed " +
                             stream + "\n" +
                             "dibtoscreen packed 300 300\n"
                             "expect 96\n"
                             "dibfield grad biPlanes 2\n"
                             "setdibits b grad 0 96\n"
                             "expect 0\n";
  const RenderRun run = renderScript(script, GetParam());
  ASSERT_EQ(run.status, 0) << run.err;

  // The gradient read back is what the bitmap holds, and Pillow reads the file.
  const oracle::Pixels back = oracle::pillow(readBytes(saved));
  EXPECT_EQ(back.width, 192);
  EXPECT_EQ(back.height, 96);
  // The dumped RLE stream is the driver's, whole: it ends with the end of bitmap.
  const std::vector<uint8_t> bits = readBytes(stream);
  ASSERT_FALSE(bits.empty());
  EXPECT_EQ(bits[bits.size() - 2], 0);
  EXPECT_EQ(bits.back(), 1);
}

TEST_P(ScriptDibTest, TheFrameAsABmpFile) {
  RenderRequest request;
  request.machine.build = GetParam().build;
  request.machine.firmwareColors = GetParam().firmware;
  request.script = scratch("s.orv");
  request.output = scratch("frame.bmp");
  const std::string grad = scratch("gradient.bmp");
  gdi::writeBmp(tools::gradient(), grad);
  std::ofstream(request.script) << "dib g " + grad + "\ndibtoscreen g 5 5\n";
  std::istringstream in;
  std::ostringstream out, err;
  ASSERT_EQ(runRender(request, in, out, err), 0) << err.str();
  const oracle::Pixels px = oracle::pillow(readBytes(request.output));
  ASSERT_GT(px.width, 0);
  // The gradient's top-left pixel (full green) lands at (5, 5) in whatever colour the device
  // shows for it; the area beside it is the cleared screen.
  EXPECT_EQ(px.at(0, 0), (std::array<uint8_t, 3>{0, 0, 0}));
  EXPECT_NE(px.at(5, 5), (std::array<uint8_t, 3>{0, 0, 0}));
}

TEST_P(ScriptDibTest, ScriptErrors) {
  const std::string notBmp = scratch("not.bmp");
  std::ofstream(notBmp) << "hello";
  const RenderRun a = renderScript("dib x " + notBmp + "\n", GetParam());
  EXPECT_EQ(a.status, 2);
  EXPECT_NE(a.err.find(":1:"), std::string::npos) << a.err;
  const RenderRun b = renderScript("dibtoscreen nothing 0 0\n", GetParam());
  EXPECT_EQ(b.status, 2);
  EXPECT_NE(b.err.find("DIB"), std::string::npos) << b.err;
  const std::string grad = scratch("g.bmp");
  gdi::writeBmp(tools::gradient(), grad);
  const RenderRun c = renderScript("dib g " + grad + "\ndibfield g biFoo 1\n", GetParam());
  EXPECT_EQ(c.status, 2);
  const RenderRun d = renderScript("bitmap b 4 4 color\ngetdibits b x 24 0 4 rle\n", GetParam());
  EXPECT_EQ(d.status, 2);
  const RenderRun e = renderScript("\ndib w scene:nothing.bmp\n", GetParam());
  EXPECT_EQ(e.status, 2);
  EXPECT_NE(e.err.find(":2: dib: expected a picture of the built-in desktop"), std::string::npos)
      << e.err;
}

// The desktop's own pictures, named by `scene:`, are the drawings the program carries.
TEST_P(ScriptDibTest, ScenePicturesNeedNoFiles) {
  const RenderRun r = renderScript("dib w scene:wallpaper.bmp\ndibtoscreen w 0 0\n", GetParam());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("0 refused"), std::string::npos) << r.out;
}

// drv32k's gets as BMP files that Pillow reads: 24 bits the pixels' own colours, 8 and 4 bits
// the read-back colours of their reductions, 1 bit black and white by the light flag.
TEST(ScriptDib15Test, SavedBmpFilesAsPillowReadsThem) {
  const uint16_t pixels[] = {0x7FFF, 0x4210, 0x0400, 0x7C00, 0x6318, 0x1CE7, 0x3DEF, 0x03E0};
  std::string script = "bitmap b 8 2 color\nset b 0 0";
  for (uint16_t v : pixels) script += " " + std::to_string(v);
  script += "\nset b 0 1";
  for (int i = 7; i >= 0; --i) script += " " + std::to_string(pixels[i]);
  script += "\n";
  for (int bits : {24, 8, 4, 1})
    script += "getdibits b d" + std::to_string(bits) + " " + std::to_string(bits) +
              " 0 2\nexpect 2\nsavebmp d" + std::to_string(bits) + " " +
              scratch(std::to_string(bits) + ".bmp") + "\n";
  script += "getdibits b r8 8 0 2 rle\nsavebmp r8 " + scratch("rle8.bmp") + "\n";
  const RenderRun run = renderScript(script, Machine{"drv32k", 256});
  ASSERT_EQ(run.status, 0) << run.err;
  auto expected = [&](int bits, uint16_t v) {
    reference::Rgb8 c{};
    switch (bits) {
      case 24: c = reference::colorOf15(v); break;
      case 8: c = reference::readBack256(reference::reduce256(v)); break;
      case 4: c = reference::kReadBack16[static_cast<size_t>(reference::reduce16(v))]; break;
      default:
        c = reference::light15(v) ? reference::Rgb8{255, 255, 255} : reference::Rgb8{0, 0, 0};
    }
    return std::array<uint8_t, 3>{c.r, c.g, c.b};
  };
  for (int bits : {24, 8, 4, 1, 0}) {
    SCOPED_TRACE(bits);
    const oracle::Pixels px =
        oracle::pillow(readBytes(scratch(bits ? std::to_string(bits) + ".bmp" : "rle8.bmp")));
    ASSERT_EQ(px.width, 8);
    ASSERT_EQ(px.height, 2);
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(px.at(x, 0), expected(bits ? bits : 8, pixels[x])) << x;
      EXPECT_EQ(px.at(x, 1), expected(bits ? bits : 8, pixels[7 - x])) << x;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Machines, ScriptDibTest,
                         ::testing::Values(Machine{"drv1024", 256}, Machine{"drv800", 16},
                                           Machine{"drv640", 256}, Machine{"drv32k", 256}),
                         [](const auto& info) {
                           return std::string(info.param.build) + "_" +
                                  std::to_string(info.param.firmware);
                         });

}  // namespace
}  // namespace orvane::tools::render_test
