// The pointer's image as the driver builds it, and the pointer resources as USER's stand-in
// reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "driver/builds/resources.h"
#include "driver/cursor/pointer_pattern.h"
#include "driver/cursor/pointer_state.h"
#include "tests/driver/pointer_support.h"
#include "tests/driver/whitebox/resource_reader.h"

namespace orvane::driver {
namespace {

// cursorImage with a canary right after it.
struct Guarded {
  PointerState pointer;
  // Byte elements need no alignment gap, so the first byte written past the pointer state lands
  // here.
  uint8_t canary[256];
};

TEST(PointerImageTest, NoShapeWritesPastTheImage) {
  struct Size {
    int16_t width, height;
  };
  const Size sizes[] = {{8, 8}, {32, 32}, {20, 10}, {100, 80}, {64, 64}, {1, 200}, {300, 1}};
  uint32_t picture = 70;
  for (const Size& z : sizes) {
    SCOPED_TRACE(::testing::Message() << z.width << "x" << z.height);
    const gdi::PointerShape shape =
        pointertest::randomShape(z.width, z.height, 0, 0, picture++, true);
    Guarded g;
    // The array has no initialiser, so it must be filled before the build. A stray write of 0x5A
    // itself would go unnoticed.
    std::fill(std::begin(g.canary), std::end(g.canary), uint8_t{0x5A});
    BuildCursorImage(g.pointer, shape.andMask.data(), shape.xorMask.data(), z.width, z.height);
    EXPECT_TRUE(
        std::all_of(std::begin(g.canary), std::end(g.canary), [](uint8_t b) { return b == 0x5A; }));
  }
}

TEST(PointerImageTest, UserReadsEveryPointerAsTheResourceHoldsIt) {
  gdi::Session s(kBuild.name);
  for (const api::ResourceDesc& r : buildResources()) {
    if (r.type != api::kResourceCursorGroup) continue;
    SCOPED_TRACE(r.id);
    // Type 2 means cursors; a malformed group makes the reader throw FormatError, which fails the
    // test.
    const auto entries = test::readGroup({r.data, r.size}, 2);
    ASSERT_EQ(entries.size(), 1u);
    const api::ResourceDesc* image = nullptr;
    // The group's single entry names its image by id. Ids are compared only among cursor
    // resources, and the last match wins.
    for (const api::ResourceDesc& i : buildResources())
      if (i.type == api::kResourceCursor && i.id == entries[0].id) image = &i;
    ASSERT_TRUE(image);
    const test::CursorImage cursor = test::readCursor({image->data, image->size});

    const auto shape = gdi::pointerResource(s, r.id);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->hotX, cursor.hotX);
    EXPECT_EQ(shape->hotY, cursor.hotY);
    // The sizes are asserted, unlike the hot spot, because the loops below index both images with
    // them.
    ASSERT_EQ(shape->width, cursor.image.width);
    ASSERT_EQ(shape->height, cursor.image.height);
    const reference::PointerMasks m = pointertest::masksOf(*shape);
    for (int y = 0; y < shape->height; ++y)
      for (int x = 0; x < shape->width; ++x) {
        EXPECT_EQ(m.andBit(x, y), cursor.image.transparent(x, y)) << x << "," << y;
        // The reader keeps palette indices, so the colour is looked up first. Black, 0x000000,
        // must give XOR bit 0 and any other colour 1: 0x808080 counts the same as 0xFFFFFF.
        const uint32_t colour = cursor.image.palette.at(cursor.image.pixel(x, y));
        EXPECT_EQ(m.xorBit(x, y), colour != 0) << x << "," << y;
      }
  }
  // An id without a pointer must yield an empty result, not some default shape.
  EXPECT_FALSE(gdi::pointerResource(s, 1));
}

}  // namespace
}  // namespace orvane::driver
