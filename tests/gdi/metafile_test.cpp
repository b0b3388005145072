// Metafile playback: GDI's mapping, curves, regions and fills against the references in
// tests/reference, and damaged files refused with the record, offset and function named.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "gdi/dc/mapping.h"
#include "gdi/metafile/metafile.h"
#include "gdi/metafile/picture.h"
#include "gdi/metafile/record_names.h"
#include "gdi/shapes/curves.h"
#include "gdi/shapes/region.h"
#include "tests/reference/metafile_reference.h"

namespace orvane::gdi {
namespace {

using metafile::MetafileError;
namespace fn = metafile::fn;

// The expected values come from a separate reference mulDiv, so the mapping is held to rounding to
// the nearest integer instead of truncating. With extents 2 over 3, logical 1 gives 0.67 and must
// land on 1, and -1 on -1.
TEST(Mapping, LogicalToDeviceRoundsAsMulDiv) {
  driver::GDIINFO info{};
  struct Case {
    int32_t wox, woy, wex, wey, vox, voy, vex, vey, x, y;
  };
  // The rows mix small ratios, negative origins, negative extents that flip an axis, and exact
  // halves. In the last row x is 3 * 2 / 4 = 1.5 and y is 5 * 2 / 4 = 2.5, so the rule for ties is
  // tested too.
  const Case cases[] = {
      {0, 0, 3, 3, 0, 0, 2, 2, 1, 1},          {0, 0, 3, 3, 0, 0, 2, 2, -1, -1},
      {-8, -8, 1905, 692, 0, 0, 318, 116, 950, 300}, {2361, -1082, -1647, 1764, 0, 0, 169, 158, 0, 0},
      {10, 20, 7, -9, 5, -5, 11, 13, 123, -77}, {0, 0, 4, 4, 0, 0, 2, 2, 3, 5},
  };
  for (const Case& c : cases) {
    Mapping m(info);
    // The mode has to be set before the extents, because a mapping in its initial MM_TEXT mode
    // refuses them.
    ASSERT_TRUE(m.setMode(map_mode::kAnisotropic));
    m.setWindowOrg(c.wox, c.woy);
    ASSERT_TRUE(m.setWindowExt(c.wex, c.wey));
    m.setViewportOrg(c.vox, c.voy);
    ASSERT_TRUE(m.setViewportExt(c.vex, c.vey));
    // The window origin is taken off before scaling and the viewport origin added after rounding.
    // In the fifth row x is (123 - 10) * 11 / 7 = 177.57, rounded to 178, plus 5 gives 183.
    EXPECT_EQ(m.toDeviceX(c.x), reference::mulDiv(c.x - c.wox, c.vex, c.wex) + c.vox);
    EXPECT_EQ(m.toDeviceY(c.y), reference::mulDiv(c.y - c.woy, c.vey, c.wey) + c.voy);
  }
}

TEST(Mapping, FixedModesIgnoreExtentsAndIsotropicKeepsUnitsSquare) {
  driver::GDIINFO info{};
  info.dpMLoWin = {2800, 2100};
  info.dpMLoVpt = {1024, -768};
  Mapping m(info);
  EXPECT_FALSE(m.setWindowExt(10, 10));  // MM_TEXT
  // The metric mode takes its ratio from the device's GDIINFO pair: 2800 units span 1024 pixels
  // across. The negative y extent makes logical y grow upwards, so 2100 lands at -768.
  ASSERT_TRUE(m.setMode(map_mode::kLoMetric));
  EXPECT_EQ(m.toDeviceX(2800), 1024);
  EXPECT_EQ(m.toDeviceY(2100), -768);
  ASSERT_TRUE(m.setMode(map_mode::kIsotropic));
  ASSERT_TRUE(m.setWindowExt(100, 100));
  ASSERT_TRUE(m.setViewportExt(400, 200));
  // 400 x 200 over a 100 x 100 window would make a unit 4 pixels wide and 2 high. The larger
  // viewport extent is cut down so that both axes use 2.
  EXPECT_EQ(m.viewportExt(), (Pair{200, 200}));
  EXPECT_FALSE(m.setMode(9));
}

TEST(Curves, EllipseSpansHoldExactlyThePixelsWhoseCentresLieInside) {
  const Rect boxes[] = {{0, 0, 10, 10}, {3, 5, 40, 12}, {-7, -3, 2, 30}, {0, 0, 1, 1}, {0, 0, 2, 9}};
  for (const Rect& b : boxes) {
    const std::vector<Span> spans = ellipseSpans(b);
    // Right and bottom are exclusive, so the scan covers the box and a margin of one pixel on each
    // side, where a span that spills over would show.
    for (int y = b.top - 1; y <= b.bottom; ++y)
      for (int x = b.left - 1; x <= b.right; ++x) {
        bool in = false;
        for (const Span& s : spans) in |= s.y == y && x >= s.left && x < s.right;
        EXPECT_EQ(in, reference::insideEllipse(b.left, b.top, b.right, b.bottom, x, y))
            << "box " << b.left << "," << b.top << "," << b.right << "," << b.bottom << " at " << x
            << "," << y;
      }
  }
}

TEST(Curves, OutlineAndInteriorPartitionTheFigureAndTheBorderIsClosed) {
  const std::vector<Span> figure = ellipseSpans({0, 0, 31, 17});
  const Outline o = outlineOf(figure);
  size_t area = 0, parts = 0;
  for (const Span& s : figure) area += s.right - s.left;
  for (const auto* list : {&o.border, &o.interior})
    for (const Span& s : *list) parts += s.right - s.left;
  // A pixel lost between the two lists, or put in both, would make these sums differ.
  EXPECT_EQ(area, parts);
  // Every interior pixel has figure pixels on all four sides.
  for (const Span& s : o.interior)
    for (int x = s.left; x < s.right; ++x)
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
        EXPECT_TRUE(reference::insideEllipse(0, 0, 31, 17, x + dx, s.y + dy));
}

TEST(Regions, SubtractAndIntersectCoverWhatAPixelModelCovers) {
  Region r(Rect{0, 0, 20, 20});
  ASSERT_TRUE(r.subtract({5, 5, 10, 10}));
  // This strip sticks out above and below the region and overlaps the first hole in columns 8 and
  // 9, so subtraction has to cope with parts that are already gone and with a cut that splits the
  // region in two.
  ASSERT_TRUE(r.subtract({8, -3, 12, 30}));
  r.intersect(Rect{2, 2, 18, 15});
  for (int y = -1; y < 21; ++y)
    for (int x = -1; x < 21; ++x) {
      const bool model = x >= 2 && x < 18 && y >= 2 && y < 15 && !(x >= 5 && x < 10 && y >= 5 && y < 10) &&
                         !(x >= 8 && x < 12);
      int hits = 0;
      // Hits are counted instead of merely noted: each covered pixel must lie in exactly one
      // rectangle, so the list has to be disjoint as well as complete.
      for (const Rect& q : r.rects()) hits += x >= q.left && x < q.right && y >= q.top && y < q.bottom;
      EXPECT_EQ(hits, model ? 1 : 0) << x << "," << y;
    }
}

TEST(Polygons, WindingFillsWhereAlternateLeavesTheOverlapOut) {
  // Two squares, the second drawn inside the first in the same direction.
  const std::vector<std::vector<Point32>> polys = {{{0, 0}, {20, 0}, {20, 20}, {0, 20}},
                                                   {{5, 5}, {15, 5}, {15, 15}, {5, 15}}};
  auto covered = [](const std::vector<PolygonRow>& rows, int x, int y) {
    for (const PolygonRow& r : rows)
      if (r.y == y)
        for (const gdi::Run& s : r.spans)
          if (x >= s.x1 && x < s.x2) return true;
    return false;
  };
  // The flag selects the winding rule. At (10, 10) a ray crosses two edges of the same direction:
  // the even count leaves the point out under alternate, while the winding number of 2 fills it.
  const auto alternate = polygonRows(polys, false), winding = polygonRows(polys, true);
  EXPECT_FALSE(covered(alternate, 10, 10));
  EXPECT_TRUE(covered(winding, 10, 10));
  EXPECT_TRUE(covered(alternate, 2, 10));
  // Spans are half-open, so the column at the right edge, x = 20, stays unfilled.
  EXPECT_FALSE(covered(winding, 20, 10));
}

// ---- damaged files ----

std::string errorOf(const std::vector<uint8_t>& bytes) {
  // An empty result means the file was accepted. Exceptions of other types are not caught, so they
  // fail the calling test.
  try {
    metafile::parseMetafile(bytes);
  } catch (const MetafileError& e) {
    return e.what();
  }
  return "";
}

TEST(MetafileReader, RefusesDamagedFilesNamingTheRecord) {
  reference::WmfWriter w;
  w.record(fn::kRectangle, {50, 50, 10, 10});
  const std::vector<uint8_t> good = w.build();
  EXPECT_EQ(errorOf(good), "");
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  std::vector<Case> cases;
  // The good file is 60 bytes: 40 of headers, a 14-byte rectangle record and a 6-byte end record.
  // Dropping 10 removes the end record and the last 4 bytes of the rectangle.
  cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.end() - 10),
                   "record 1 at offset 0x0028 (META_RECTANGLE): its size of 7 words runs past"});
  std::vector<uint8_t> zero = good;
  // Byte 40 is the low byte of the first record's 32-bit size in words, so 7 becomes 0. A reader
  // that advanced by this size would never move on.
  zero[40] = 0;
  cases.push_back({"zero size", zero, "record 1 at offset 0x0028 (META_RECTANGLE): its size is 0 words"});
  std::vector<uint8_t> huge = good;
  // Setting the top byte makes the size 0x7F000007 words, which doubled to bytes no longer fits a
  // signed 32-bit integer, so the bounds check must not overflow.
  huge[43] = 0x7F;
  cases.push_back({"huge size", huge, "runs past the end of the file"});
  cases.push_back({"no end", std::vector<uint8_t>(good.begin(), good.end() - 6), "record 2 at offset 0x0036: the file ends without META_EOF"});
  cases.push_back({"header", std::vector<uint8_t>(good.begin(), good.begin() + 30), "header: the file is too short"});
  for (const Case& c : cases) EXPECT_NE(errorOf(c.bytes).find(c.message), std::string::npos) << c.what << ": " << errorOf(c.bytes);
}

class MetafilePlay : public ::testing::Test {
 protected:
  // The test framework builds a new fixture for each test, so plays within one test share this
  // session and its GDI state, but separate tests do not.
  Session s{"drv1024"};
  std::string playError(const reference::WmfWriter& w) {
    try {
      metafile::Metafile m = metafile::parseMetafile(w.build());
      metafile::playPicture(s, m, {});
    } catch (const MetafileError& e) {
      return e.what();
    }
    return "";
  }
};

TEST_F(MetafilePlay, RefusesBadIndexesCountsAndDeepSaves) {
  reference::WmfWriter index;
  index.record(fn::kSelectObject, {9});
  EXPECT_NE(playError(index).find("record 1 at offset 0x0028 (META_SELECTOBJECT): object index 9 is outside the table of 8"),
            std::string::npos);
  reference::WmfWriter count;
  // The count claims 500 points: 2 bytes for the count and 500 * 4 for the points make the 2002 in
  // the message, though only two points follow.
  count.record(fn::kPolygon, {500, 1, 1, 5, 5});
  EXPECT_NE(playError(count).find("(META_POLYGON): its points needs 2002 bytes"), std::string::npos);
  reference::WmfWriter deep;
  for (int i = 0; i < 300; ++i) deep.record(fn::kSaveDC, {});
  // Records are numbered from 1, so 256 nested saves are accepted and the next one is refused.
  EXPECT_NE(playError(deep).find("record 257 "), std::string::npos);
  reference::WmfWriter full;
  // With a single slot, the first brush fills the table and the second has nowhere to go.
  full.objects = 1;
  full.record(fn::kCreateBrushIndirect, {0, 0, 0, 0});
  full.record(fn::kCreateBrushIndirect, {0, 0, 0, 0});
  EXPECT_NE(playError(full).find("record 2 at offset 0x0036 (META_CREATEBRUSHINDIRECT): the object table is full"),
            std::string::npos);
}

TEST_F(MetafilePlay, HugeExtentsAndFiguresStayBoundedInTime) {
  reference::WmfWriter w;
  w.record(fn::kSetMapMode, {8});
  w.record(fn::kSetWindowExt, {1, 1});
  w.record(fn::kSetViewportExt, {32767, 32767});
  // One unit scales to 32767, so the box reaches about 983 million either side of zero. Visiting
  // each of its rows would take far too long, so the work must depend on what is visible.
  w.record(fn::kEllipse, {30000, 30000, static_cast<uint16_t>(-30000), static_cast<uint16_t>(-30000)});
  w.record(fn::kRoundRect, {9, 9, 30000, 30000, static_cast<uint16_t>(-30000), static_cast<uint16_t>(-30000)});
  w.record(fn::kPie, {0, 1, 1, 0, 30000, 30000, static_cast<uint16_t>(-30000), static_cast<uint16_t>(-30000)});
  w.record(fn::kPolygon, {3, static_cast<uint16_t>(-30000), 0, 30000, 30000, 0, 30000});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(playError(w), "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST_F(MetafilePlay, MappingAndClipListsReachThePixels) {
  reference::WmfWriter w;
  w.right = 200;
  w.bottom = 200;
  w.inch = 192;  // 100 pixels at 96 dpi
  w.record(fn::kCreateBrushIndirect, {0, 0x00FF, 0, 0});  // red
  // Objects are selected by table slot, filled in order of creation: the brush is 0 and the pen 1.
  w.record(fn::kSelectObject, {0});
  w.record(fn::kCreatePenIndirect, {5, 0, 0, 0, 0});  // null pen
  w.record(fn::kSelectObject, {1});
  // Rectangle parameters are stored in reverse: bottom, right, top, left. The exclusion must come
  // before the rectangle, since clipping affects only later drawing.
  w.record(fn::kExcludeClipRect, {60, 60, 40, 40});
  w.record(fn::kRectangle, {180, 180, 20, 20});
  metafile::Metafile m = metafile::parseMetafile(w.build());
  const metafile::Picture p = metafile::playPicture(s, m, {});
  ASSERT_EQ(p.frame.width, 100);
  auto red = [&](int x, int y) { return p.frame.at(x, y) == board::Rgb{255, 0, 0}; };
  EXPECT_TRUE(red(10, 10));
  EXPECT_TRUE(red(88, 88));
  EXPECT_FALSE(red(9, 10));
  EXPECT_FALSE(red(25, 25));  // the excluded rectangle (20,20)-(30,30) in pixels
  EXPECT_TRUE(red(19, 25));
  EXPECT_TRUE(red(30, 25));
  EXPECT_FALSE(red(90, 50));  // right edge excluded
}

// Every play gives back what it took of GDI's memory: a long-running session (a view, a fuzz
// run) must not run out. The live selectors are counted after one play and after three more.
TEST_F(MetafilePlay, PlaysGiveBackWhatTheyTookOfGdisMemory) {
  auto probe = [this] {
    int live = 0;
    // Selectors step by 8 because their low three bits hold the table and privilege level, and 0
    // is the null selector. The counter is 32 bits wide because a 16-bit one would wrap and never
    // end the loop.
    for (uint32_t selector = 8; selector < 0x10000; selector += 8)
      live += s.machine().segments().isLive(static_cast<uint16_t>(selector));
    return live;
  };
  for (const char* name : {"2doorvan", "Eg", "arrow01", "fjftest", "formula1", "formula2", "formula4",
                           "fulltest", "p0000001", "sample", "text"}) {
    SCOPED_TRACE(name);
    const metafile::Metafile m =
        metafile::readMetafile(std::string(ORVANE_WMF_DIR) + "/" + name + ".wmf");
    metafile::playPicture(s, m, {});
    // The baseline is taken after one play, so anything allocated once and kept for later plays
    // does not count as a loss.
    const int first = probe();
    for (int i = 0; i < 3; ++i) metafile::playPicture(s, m, {});
    EXPECT_EQ(probe(), first);
  }
}

// A DIB whose colour table holds palette indices (DIB_PAL_COLORS) takes its colours from the
// palette selected when it is drawn: entries as GDI's PALETTEENTRY holds them (red, green,
// blue, flags).
TEST_F(MetafilePlay, PaletteIndexDibsTakeTheSelectedPalettesColours) {
  reference::WmfWriter w;
  w.record(fn::kCreatePalette, {0x0300, 2, 0x00FF, 0x0000, 0x0000, 0x00FF});  // red, blue
  w.record(fn::kSelectPalette, {0});
  // StretchDIBits of a 2 x 1 DIB of 1 bit onto 20 x 10 pixels at (10, 10): pixel 0 has
  // index 1 (table entry 1 = palette entry 0, red), pixel 1 index 0 (palette entry 1, blue).
  const std::vector<uint16_t> dib = {40, 0, 2, 0, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                     1, 0,        // the table: palette indices 1 and 0
                                     0x0080, 0};  // bits 1 0, padded to 32
  // The parameters run backwards from the API's order: raster operation 0x00CC0020 (SRCCOPY) low
  // word first, usage 1 for DIB_PAL_COLORS, source height, width, y and x, then destination
  // height, width, y and x.
  std::vector<uint16_t> params = {0x0020, 0x00CC, 1, 1, 2, 0, 0, 10, 20, 10, 10};
  params.insert(params.end(), dib.begin(), dib.end());
  w.record(fn::kStretchDib, params);
  metafile::Metafile m = metafile::parseMetafile(w.build());
  const metafile::Picture p = metafile::playPicture(s, m, {});
  EXPECT_EQ(p.summary.refused, 0);
  // Two source pixels stretched over 20 columns take 10 each, so the colour changes at x = 20. Row
  // 15 lies well inside the drawn rows 10 to 19.
  for (int x = 10; x < 30; ++x)
    EXPECT_EQ(p.frame.at(x, 15), x < 20 ? (board::Rgb{255, 0, 0}) : (board::Rgb{0, 0, 255})) << x;
}

}  // namespace
}  // namespace orvane::gdi
