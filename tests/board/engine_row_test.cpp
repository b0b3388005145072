// Fills and copies with every mix, colour source, write mask and selection mode, over rows
// that start and end on every nibble and overlap their source, against a per-pixel model.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/board/board_driver.h"
#include "tests/reference/engine_reference.h"

namespace orvane::board {
namespace {

using reference::EngineModel;
using reference::RectCommand;
using testkit::BoardDriver;

// Runs the same rectangle command on the board and on a per-pixel model, then compares the top
// rows of both. A table supplies shapes, and the test loop adds mixes, colours and masks to a copy
// of each. For each combination video memory is scrambled, the model takes over those pixels, the
// board draws through its registers and the model draws from the same command structure. That
// order matters: the model must be loaded before the board draws, or it would start from the
// result.
struct Geometry {
  const char* name;
  RectCommand shape;  // position, size, direction and scissors; the mixes come from the loop
};

// Fields not set here, such as the scissors, keep the defaults of RectCommand.
RectCommand fill(int x, int y, int w, int h, bool xPositive = true) {
  RectCommand c;
  c.dx = x;
  c.dy = y;
  c.width = w;
  c.height = h;
  c.xPositive = xPositive;
  return c;
}

// The positions are starting corners, not always the top left. With xPositive false, a copy to
// column 67 of width 41 covers columns 67 down to 27.
RectCommand copy(int sx, int sy, int dx, int dy, int w, int h, bool xPositive, bool yPositive) {
  RectCommand c = fill(dx, dy, w, h, xPositive);
  c.copy = true;
  c.sx = sx;
  c.sy = sy;
  c.yPositive = yPositive;
  return c;
}

// Takes the command by value, so a shape can be wrapped inline without changing another one.
RectCommand clipped(RectCommand c, int left, int top, int right, int bottom) {
  c.clipLeft = left;
  c.clipTop = top;
  c.clipRight = right;
  c.clipBottom = bottom;
  return c;
}

// Where source and destination share a row, the step direction decides the result. Copying from 20
// to 23 left to right writes column 23 and later reads it for column 26, so the copy works on its
// own output.
const Geometry kGeometries[] = {
    {"FillEvenStartEvenWidth", fill(8, 1, 40, 3)},
    {"FillOddStartOddWidth", fill(7, 2, 37, 3)},
    {"FillOddStartEvenWidth", fill(9, 1, 2, 2)},
    {"FillOnePixel", fill(12, 3, 1, 1)},
    {"FillRightToLeft", fill(50, 4, 29, 2, false)},
    {"FillScissoredInsideTheRow", clipped(fill(4, 0, 60, 6), 11, 2, 46, 4)},
    {"FillWrappingPastColumn2047", fill(2040, 5, 20, 2)},
    {"CopyDownEvenOffset", copy(10, 1, 30, 6, 33, 4, true, true)},
    {"CopyDownOddOffset", copy(10, 1, 23, 6, 33, 4, true, true)},
    {"CopyUpFromTheRightOddOffset", copy(60, 9, 15, 2, 30, 4, false, false)},
    {"CopySameRowLeftwards", copy(20, 3, 13, 3, 40, 1, true, true)},
    {"CopySameRowRightwardsFromTheRight", copy(60, 4, 67, 4, 41, 1, false, true)},
    {"CopySameRowSmearingRightwards", copy(20, 3, 23, 3, 40, 1, true, true)},
    {"CopySameRowSmearingByOnePixel", copy(30, 5, 31, 5, 25, 1, true, true)},
    {"CopySameRowSmearingLeftwardsScissored",
     clipped(copy(60, 4, 55, 4, 30, 1, false, true), 40, 0, 70, 15)},
    {"CopyScissored", clipped(copy(0, 0, 41, 8, 50, 5, true, true), 45, 9, 80, 11)},
    {"CopyFromOffTheRightEdgeOfTheGrid", copy(1010, 2, 5, 7, 30, 2, true, true)},
    {"CopySourceWrappingPastColumn2047", copy(2040, 1, 5, 6, 20, 2, true, true)},
    {"CopyDestinationWrappingRightToLeft", copy(40, 2, 4, 9, 12, 3, false, true)},
    {"CopySameRowSmearingAcrossColumn2047", copy(2030, 9, 2035, 9, 30, 1, true, true)},
};

struct RowCase {
  uint16_t mode;  // 205h: 8 bits per pixel; 204h: 4
  Geometry geometry;
};

// googletest finds this by argument-dependent lookup and prints the shape's name on failure
// instead of raw bytes.
void PrintTo(const RowCase& c, std::ostream* out) {
  *out << c.geometry.name << (c.mode == 0x204 ? " at 4 bits per pixel" : " at 8 bits per pixel");
}

class RowPathTest : public ::testing::TestWithParam<RowCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(board.setMode(GetParam().mode));
    // The model takes depth and width from the board, so one test body serves both modes.
    model.bits = board.gridBitsPerPixel();
    model.gridWidth = board.gridWidth();
  }

  // Scrambles the top rows of video memory and takes them into the model.
  void scramble(uint32_t salt) {
    auto mem = board.videoMemory();
    // Both modes need 1024 bytes a row: 1024 pixels at 8 bits or 2048 at 4.
    const size_t bytes = static_cast<size_t>(board.gridWidth()) * model.bits / 8 * model.rows;
    // Each salt gives a repeatable sequence, so a failing combination fails the same way again.
    // The unsigned arithmetic wraps by design.
    uint32_t v = salt * 2654435761u + 1;
    for (size_t i = 0; i < bytes; ++i) {
      v = v * 1103515245u + 12345u;
      // Takes bits 16-23, because the low bits of such a generator repeat after short periods.
      mem[i] = static_cast<uint8_t>(v >> 16);
    }
    model.pixels = grid();
  }

  // The top rows as the model holds them, decoded from video memory here.
  std::vector<uint8_t> grid() {
    // Model rows are kColumns apart whatever the mode, so any columns beyond the grid's width stay
    // zero.
    std::vector<uint8_t> px(model.pixels.size(), 0);
    const auto mem = board.videoMemory();
    const size_t stride = static_cast<size_t>(board.gridWidth()) * model.bits / 8;
    for (int y = 0; y < model.rows; ++y)
      for (int x = 0; x < board.gridWidth(); ++x) {
        // At 4 bits, column 5 is in byte 5 * 4 / 8 = 2 and, being odd, in its low nibble.
        const uint8_t b =
            mem[static_cast<size_t>(y) * stride + static_cast<size_t>(x) * model.bits / 8];
        px[static_cast<size_t>(y) * EngineModel::kColumns + x] =
            model.bits == 8 ? b : static_cast<uint8_t>((x & 1) ? b & 0x0F : b >> 4);
      }
    return px;
  }

  // Writes colours, mixes, masks and scissors on each call, since register values left by the
  // previous combination would otherwise still apply. The command goes last because it starts the
  // drawing.
  void run(const RectCommand& c) {
    drv.reg(0xA6E8, c.foregroundColor);
    drv.reg(0xA2E8, c.backgroundColor);
    drv.reg(0xBAE8, c.foregroundMix);
    drv.reg(0xB6E8, c.backgroundMix);
    drv.reg(0xAAE8, c.writeMask);
    drv.reg(0xAEE8, c.readMask);
    drv.multifunction(0xA, c.memorySelects ? 0x0C0 : 0x000);
    drv.clip(c.clipLeft, c.clipTop, c.clipRight, c.clipBottom);
    drv.reg(0x96E8, static_cast<uint16_t>(c.width - 1));
    drv.multifunction(0, static_cast<uint16_t>(c.height - 1));
    // With both directions positive this is 0xA0, turning 0xC013 into 0xC0B3 and 0x4013 into
    // 0x40B3.
    const uint16_t directions = (c.xPositive ? 0x20 : 0) | (c.yPositive ? 0x80 : 0);
    if (c.copy) {
      drv.reg(0x86E8, static_cast<uint16_t>(c.sx));
      drv.reg(0x82E8, static_cast<uint16_t>(c.sy));
      drv.reg(0x8EE8, static_cast<uint16_t>(c.dx));
      drv.reg(0x8AE8, static_cast<uint16_t>(c.dy));
      drv.command(0xC013 | directions);
    } else {
      // A fill has no source, so its destination goes into the registers that hold the source of a
      // copy.
      drv.reg(0x86E8, static_cast<uint16_t>(c.dx));
      drv.reg(0x82E8, static_cast<uint16_t>(c.dy));
      drv.command(0x4013 | directions);
    }
  }

  S3Board board{testkit::strictSettings()};
  BoardDriver drv{board};
  EngineModel model;
};

// Each shape runs through 2 * 2 * 4 * 16 = 256 combinations on one board.
TEST_P(RowPathTest, EveryMixSourceMaskAndSelectionMatchesThePixelModel) {
  const RectCommand& shape = GetParam().geometry.shape;
  uint32_t salt = 0;
  for (const bool selects : {false, true})
    for (const uint8_t writeMask : {0xFF, 0x5A})
      for (int source = 0; source < 4; ++source)
        for (int code = 0; code < 16; ++code) {
          RectCommand c = shape;
          // Source 1 with code 7 gives 0x27; the background mix below then becomes source 2 with
          // code 14, or 0x4E.
          c.foregroundMix = static_cast<uint16_t>(source << 5 | code);
          // The background mix differs in function and source, so a wrong choice shows.
          c.backgroundMix = static_cast<uint16_t>(((source + 1) & 3) << 5 | ((code + 7) & 15));
          c.foregroundColor = 0xC5;
          c.backgroundColor = 0x3A;
          c.writeMask = writeMask;
          c.memorySelects = selects;
          // 0x12 has one bit in each nibble, so the low four planes still contain a selecting bit
          // at 4 bits per pixel.
          c.readMask = 0x12;
          // Fresh contents for each round keep the previous result from passing as the new one.
          scramble(++salt);
          run(c);
          reference::runRect(model, c);
          // The whole set of top rows is compared, so writes outside the rectangle fail too. The
          // assertion stops at the first bad combination and names it.
          ASSERT_EQ(grid(), model.pixels)
              << "mix " << std::hex << c.foregroundMix << "/" << c.backgroundMix << " mask "
              << int{writeMask} << (selects ? " selected by the read mask" : "");
        }
  EXPECT_TRUE(board.violations().empty());
}

// The 20 shapes at two depths give 40 cases.
std::vector<RowCase> rowCases() {
  std::vector<RowCase> out;
  for (uint16_t mode : {0x205, 0x204})
    for (const Geometry& g : kGeometries) out.push_back({mode, g});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Rows, RowPathTest, ::testing::ValuesIn(rowCases()), [](const auto& info) {
  return std::string(info.param.geometry.name) + (info.param.mode == 0x204 ? "_4bpp" : "_8bpp");
});

}  // namespace
}  // namespace orvane::board
