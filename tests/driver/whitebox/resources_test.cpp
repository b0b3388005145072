/*
 * Checks the resource table of the current build against values written out here. Most tests find
 * a resource by type and id, decode its bytes with a reader that throws on malformed data, and
 * compare the result with a table of expected sizes, depths or bytes. A small table of builds
 * decides which bitmap sizes and which configuration set apply. Groups lead to their images by id,
 * and one test uses those links to account for the table as a whole. The last test registers the
 * table as a module and looks the configuration up by name.
 */
#include "driver/builds/resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/system/machine.h"
#include "platform/system/resources.h"
#include "tests/driver/whitebox/resource_reader.h"

namespace orvane::driver {
namespace {

using test::DibImage;
using test::FormatError;
using test::GroupEntry;

// Resource type numbers as USER and GDI know them.
constexpr uint16_t kCursor = 1, kBitmap = 2, kIcon = 3, kCursorGroup = 12, kIconGroup = 14,
                   kNameTable = 15, kConfig = 0x7006;

using Key = std::pair<uint16_t, uint16_t>;  // type, id

// Returns a view of the resource's own bytes, without a copy, or nothing if the pair is absent.
// The first match wins, so a duplicate entry would go unnoticed here; the test of the whole table
// counts entries for that reason.
std::optional<std::span<const uint8_t>> lookUp(uint16_t type, uint16_t id) {
  for (const api::ResourceDesc& r : buildResources())
    if (r.type == type && r.id == id) return std::span<const uint8_t>(r.data, r.size);
  return std::nullopt;
}

// What each build carries: the large bitmaps, and which configuration set.
struct BuildResources {
  BuildId id;
  bool largeBitmaps;
  bool setB;
};
// Only drv1024l has the large bitmaps, while three builds use configuration set B, so neither flag
// can be derived from the other.
constexpr BuildResources kBuilds[] = {
    {BuildId::drv1024, false, false}, {BuildId::drv1024l, true, true},
    {BuildId::drv800, false, true},   {BuildId::drv640, false, true},
    {BuildId::drv32k, false, false},
};

// A build without a row throws instead of falling back to a default, so a new build can't be
// tested against another build's values.
const BuildResources& thisBuild() {
  for (const BuildResources& b : kBuilds)
    if (b.id == kBuild.id) return b;
  throw std::logic_error("build missing from the table");
}

// --- Cursors and icons -----------------------------------------------------------------------

struct CursorCase {
  // Hot spots are in pixels from the top left corner of a 32x32 image.
  uint16_t group, hotX, hotY;
};
constexpr CursorCase kCursors[] = {
    {32512, 0, 0},  {32513, 15, 16}, {32514, 16, 16}, {32515, 15, 16},
    {32516, 7, 0},  {32640, 14, 16}, {32641, 8, 8},   {32642, 7, 6},
    {32643, 24, 6}, {32644, 17, 8},  {32645, 14, 10},
};

struct IconImageCase {
  // Icon images are square, so one side length is checked against both width and height.
  int side, bitCount;
};
struct IconCase {
  uint16_t group;
  std::vector<IconImageCase> images;
};
// The order of the images matters: each is compared with the directory entry at the same position.
// A side and depth may occur twice in one group, so these two values don't identify an image.
const std::vector<IconCase> kIcons = {
    {32512, {{64, 1}}},
    {32513, {{32, 4}, {32, 1}, {32, 4}}},
    {32514, {{32, 4}, {32, 1}, {32, 4}}},
    {32515, {{32, 4}, {32, 1}, {32, 4}}},
    {32516, {{32, 4}, {32, 1}, {32, 4}}},
};

// Not blank: something of the screen shows through and something is drawn; a drawn icon uses
// more than one colour.
void expectPicture(const DibImage& img, bool icon) {
  bool clear = false, drawn = false;
  std::set<uint8_t> colours;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const bool transparent = img.transparent(x, y);
      const uint8_t v = img.pixel(x, y);
      // A set mask bit keeps the screen and the pixel is XORed onto it. Mask 1 with index 0
      // therefore counts as clear, mask 1 with index 1 as drawn, and mask 0 as drawn whatever the
      // index.
      if (transparent && v == 0) clear = true;
      if (!transparent || v != 0) drawn = true;
      // Only opaque pixels count as colours; a pixel that is XORed onto the screen has no fixed
      // colour of its own.
      if (!transparent) colours.insert(v);
    }
  EXPECT_TRUE(clear);
  EXPECT_TRUE(drawn);
  // A cursor may be drawn in a single colour, so only icons need two.
  if (icon) {
    EXPECT_GE(colours.size(), 2u);
  }
}

TEST(ResourcesTest, CursorGroupsHoldOneMonochromeImageWithItsHotSpot) {
  for (const CursorCase& c : kCursors) {
    SCOPED_TRACE(c.group);
    const auto group = lookUp(kCursorGroup, c.group);
    ASSERT_TRUE(group);
    // Declared outside the assertion because the macro wraps its statement in a block of its own.
    // A FormatError from the reader then becomes a failure of this test with the group's id in the
    // trace.
    std::vector<GroupEntry> entries;
    ASSERT_NO_THROW(entries = test::readGroup(*group, 2));
    ASSERT_EQ(entries.size(), 1u);
    const GroupEntry& e = entries[0];
    EXPECT_EQ(e.width, 32);
    EXPECT_EQ(e.height, 64);  // XOR and AND halves, as the image header counts them
    EXPECT_EQ(e.planes, 1);
    EXPECT_EQ(e.bitCount, 1);

    const auto image = lookUp(kCursor, e.id);
    ASSERT_TRUE(image) << "cursor " << e.id;
    // The entry counts the whole resource, including the two hot spot words before the header. For
    // 32x32 at one bit that is 4 + 40 + 8 + 128 + 128 = 308 bytes.
    EXPECT_EQ(e.bytes, image->size());
    test::CursorImage cursor;
    ASSERT_NO_THROW(cursor = test::readCursor(*image));
    EXPECT_EQ(cursor.hotX, c.hotX);
    EXPECT_EQ(cursor.hotY, c.hotY);
    EXPECT_EQ(cursor.image.width, 32);
    // The reader halves the header's height, so the 64 of the directory entry appears here as 32.
    EXPECT_EQ(cursor.image.height, 32);
    EXPECT_EQ(cursor.image.bitCount, 1);
    EXPECT_EQ(cursor.image.palette.size(), 2u);
    expectPicture(cursor.image, false);
  }
}

TEST(ResourcesTest, IconGroupsHoldTheirImages) {
  for (const IconCase& c : kIcons) {
    SCOPED_TRACE(c.group);
    const auto group = lookUp(kIconGroup, c.group);
    ASSERT_TRUE(group);
    std::vector<GroupEntry> entries;
    ASSERT_NO_THROW(entries = test::readGroup(*group, 1));
    // Must stop the test on a mismatch, since the loop indexes the expected images by the entry's
    // position.
    ASSERT_EQ(entries.size(), c.images.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      SCOPED_TRACE(i);
      const GroupEntry& e = entries[i];
      const IconImageCase& want = c.images[i];
      EXPECT_EQ(e.width, want.side);
      // Unlike a cursor entry, an icon entry gives the height of the picture alone, not of both
      // halves.
      EXPECT_EQ(e.height, want.side);
      EXPECT_EQ(e.planes, 1);
      EXPECT_EQ(e.bitCount, want.bitCount);
      // The count follows from the depth: 1 << 4 is 16 colours and 1 << 1 is 2.
      EXPECT_EQ(e.colorCount, 1 << want.bitCount);

      const auto image = lookUp(kIcon, e.id);
      ASSERT_TRUE(image) << "icon " << e.id;
      EXPECT_EQ(e.bytes, image->size());
      DibImage img;
      // An icon has no hot spot in front, so the header starts at byte 0 and the whole resource
      // goes to the reader.
      ASSERT_NO_THROW(img = test::readDib(*image, true));
      EXPECT_EQ(img.width, want.side);
      EXPECT_EQ(img.height, want.side);
      EXPECT_EQ(img.bitCount, want.bitCount);
      EXPECT_EQ(img.palette.size(), 1u << want.bitCount);
      expectPicture(img, true);
    }
  }
}

// --- System bitmaps --------------------------------------------------------------------------

struct BitmapSize {
  int width, height, bitCount;
};
// Both sizes of a bitmap are listed with their depth; the build's flag picks one of them.
struct BitmapCase {
  uint16_t id;
  BitmapSize small, large;
};
// The large size can't be computed from the small one: 32758 is 30x10 in both, and 32760 goes from
// 14x14 to 12x20, narrower but taller.
constexpr BitmapCase kBitmaps[] = {
    {32738, {7, 9, 1}, {9, 12, 1}},    {32739, {7, 11, 1}, {8, 13, 1}},
    {32740, {17, 17, 4}, {21, 22, 4}}, {32741, {17, 17, 4}, {21, 22, 4}},
    {32742, {17, 17, 4}, {21, 22, 4}}, {32743, {17, 17, 4}, {21, 22, 4}},
    {32744, {19, 18, 4}, {25, 26, 4}}, {32745, {19, 18, 4}, {25, 26, 4}},
    {32746, {19, 18, 4}, {25, 26, 4}}, {32747, {19, 18, 4}, {25, 26, 4}},
    {32748, {19, 18, 4}, {25, 26, 4}}, {32749, {19, 18, 4}, {25, 26, 4}},
    {32750, {17, 17, 4}, {21, 22, 4}}, {32751, {17, 17, 4}, {21, 22, 4}},
    {32752, {17, 17, 4}, {21, 22, 4}}, {32753, {17, 17, 4}, {21, 22, 4}},
    {32754, {36, 18, 4}, {52, 26, 4}}, {32755, {25, 19, 1}, {30, 23, 1}},
    {32756, {25, 19, 1}, {30, 23, 1}}, {32757, {25, 19, 1}, {30, 23, 1}},
    {32758, {30, 10, 1}, {30, 10, 1}}, {32759, {56, 39, 1}, {64, 48, 1}},
    {32760, {14, 14, 1}, {12, 20, 1}}, {32761, {15, 15, 1}, {19, 19, 1}},
    {32762, {15, 15, 1}, {19, 19, 1}}, {32763, {15, 15, 1}, {19, 19, 1}},
    {32764, {15, 15, 1}, {19, 19, 1}}, {32765, {15, 15, 1}, {19, 19, 1}},
    {32766, {13, 14, 1}, {19, 19, 1}}, {32767, {50, 19, 1}, {60, 23, 1}},
};

TEST(ResourcesTest, SystemBitmapsHaveThisBuildsSizesAndDepths) {
  const bool large = thisBuild().largeBitmaps;
  for (const BitmapCase& c : kBitmaps) {
    SCOPED_TRACE(c.id);
    const BitmapSize& want = large ? c.large : c.small;
    const auto bytes = lookUp(kBitmap, c.id);
    ASSERT_TRUE(bytes);
    DibImage img;
    // These bitmaps have no AND plane, so the header's height is taken as it stands.
    ASSERT_NO_THROW(img = test::readDib(*bytes, false));
    EXPECT_EQ(img.width, want.width);
    EXPECT_EQ(img.height, want.height);
    EXPECT_EQ(img.bitCount, want.bitCount);
    EXPECT_EQ(img.palette.size(), want.bitCount == 4 ? 16u : 2u);
    const std::set<uint8_t> used(img.pixels.begin(), img.pixels.end());
    EXPECT_GE(used.size(), 2u) << "blank bitmap";
    // Two indices can share a colour. If a bitmap used indices 0 and 7 and both were black, the
    // check on indices would pass with 2 while this set would hold 1. Indexing the palette is in
    // range because the reader rejects pixels beyond it.
    std::set<uint32_t> distinct;
    for (uint8_t v : used) distinct.insert(img.palette[v]);
    EXPECT_GE(distinct.size(), 2u) << "every pixel shows the same colour";
  }
}

// --- The whole table -------------------------------------------------------------------------

TEST(ResourcesTest, EveryResourceIsExpectedOnceAndEveryImageBelongsToOneGroup) {
  // Counts how often each type and id pair occurs, which the sets compared at the end can't show.
  std::map<Key, int> seen;
  for (const api::ResourceDesc& r : buildResources()) {
    EXPECT_NE(r.data, nullptr);
    EXPECT_GT(r.size, 0u);
    ++seen[{r.type, r.id}];
  }
  for (const auto& [key, count] : seen)
    EXPECT_EQ(count, 1) << "type " << key.first << " id " << key.second;

  std::set<Key> expected;
  // Counts how many group entries name each image. Cursor and icon images have separate keys, so
  // the same id may serve once in each type.
  std::map<Key, int> references;
  for (const CursorCase& c : kCursors) {
    expected.insert({kCursorGroup, c.group});
    // A missing group is skipped here, but it stays in the expected set and so fails the
    // comparison at the end.
    if (const auto g = lookUp(kCursorGroup, c.group))
      for (const GroupEntry& e : test::readGroup(*g, 2)) ++references[{kCursor, e.id}];
  }
  for (const IconCase& c : kIcons) {
    expected.insert({kIconGroup, c.group});
    if (const auto g = lookUp(kIconGroup, c.group))
      for (const GroupEntry& e : test::readGroup(*g, 1)) ++references[{kIcon, e.id}];
  }
  for (const auto& [key, count] : references) {
    EXPECT_EQ(count, 1) << "image " << key.second << " shared between groups";
    // Image ids aren't listed in this file; they come from the groups. An image that no group
    // names is then present but not expected, and an entry naming an absent image is expected but
    // not present.
    expected.insert(key);
  }
  for (const BitmapCase& c : kBitmaps) expected.insert({kBitmap, c.id});
  for (uint16_t id : {1, 2, 3}) expected.insert({kConfig, id});
  expected.insert({kNameTable, 1});

  std::set<Key> present;
  for (const auto& entry : seen) present.insert(entry.first);
  // Comparing both sets for equality catches extra resources as well as missing ones. A resource
  // added to a build has to be added to the tables here too.
  EXPECT_EQ(present, expected);
}

// --- Configuration resources -----------------------------------------------------------------

// Little-endian words and colours as red, green, blue, 0, padded with zeros to `size`.
struct Packer {
  std::vector<uint8_t> bytes;
  // The low byte goes first, so 17 becomes 0x11, 0x00.
  void word(uint16_t v) {
    bytes.push_back(static_cast<uint8_t>(v));
    bytes.push_back(static_cast<uint8_t>(v >> 8));
  }
  // 0x004080 becomes 00 40 80 00. This is the reverse of a bitmap's colour table, where blue comes
  // first.
  void colour(uint32_t rgb) {
    for (int shift : {16, 8, 0}) bytes.push_back(static_cast<uint8_t>(rgb >> shift));
    bytes.push_back(0);
  }
  // The length is checked before the resize, which would otherwise cut off surplus bytes and hide
  // them. The packer's own bytes are padded too, so this call comes last.
  std::vector<uint8_t> padded(size_t size) {
    EXPECT_LE(bytes.size(), size);
    bytes.resize(size, 0);
    return bytes;
  }
};

// An absent resource gives an empty vector, so the caller's comparison fails with a plain
// mismatch.
std::vector<uint8_t> resourceBytes(uint16_t id) {
  const auto r = lookUp(kConfig, id);
  if (!r) return {};
  return {r->begin(), r->end()};
}

TEST(ResourcesTest, ConfigurationOneHoldsTheMetricsAndSystemColours) {
  const uint16_t kValuesA[] = {17, 17, 2, 2, 1, 1, 0, 1, 1};
  const uint16_t kValuesB[] = {22, 21, 2, 2, 1, 1, 0, 1, 1};
  const uint32_t kColoursA[] = {0xE0E0E0, 0xC0C0C0, 0x004080, 0xFFFFFF, 0xFFFFFF,
                                0xFFFFFF, 0x000000, 0x000000, 0x000000, 0xFFFFFF,
                                0x808080, 0xFFFFFF, 0xFFFFE8, 0x000000, 0xFFFFFF,
                                0xC0C0C0, 0x808080, 0xC0C0C0, 0x000000};
  const uint32_t kColoursB[] = {0xC0C0C0, 0xA0A0A4, 0xA4C8F0, 0xFFFFFF, 0xFFFFFF,
                                0xFFFFFF, 0x000000, 0x000000, 0x000000, 0x000000,
                                0xC0C0C0, 0xFFFFFF, 0xFFFFFF, 0xA4C8F0, 0xFFFFFF,
                                0xC0C0C0, 0x808080, 0xC0C0C0, 0x000000};
  const bool b = thisBuild().setB;
  Packer p;
  // Both arrays must have the same length. Otherwise the conditional yields a pointer, and the
  // loop over it doesn't compile.
  for (uint16_t v : b ? kValuesB : kValuesA) p.word(v);
  for (uint32_t c : b ? kColoursB : kColoursA) p.colour(c);
  // Nine words and 19 colours make 18 + 76 = 94 bytes, which leaves 18 zeros up to 112.
  EXPECT_EQ(resourceBytes(1), p.padded(112));
}

TEST(ResourcesTest, ConfigurationTwoHoldsFortyEightColours) {
  const uint32_t kSetA[48] = {
      0xFF8080, 0xFFFFE8, 0x80FF80, 0x00FF80, 0x80FFFF, 0x0080FF, 0xFF80C0, 0xFF80FF,
      0xFF0000, 0xFFFF80, 0x80FF00, 0x00FF40, 0x00FFFF, 0x0080C0, 0x8080C0, 0xFF00FF,
      0x804040, 0xFFFF00, 0x00FF00, 0x008080, 0x004080, 0x8080FF, 0x800040, 0xFF0080,
      0x800000, 0xFF8000, 0x008000, 0x008040, 0x0000FF, 0x0000A0, 0x800080, 0x8000FF,
      0x400000, 0x804000, 0x004000, 0x004040, 0x000080, 0x000040, 0x400040, 0x400080,
      0x000000, 0x808000, 0x808040, 0x808080, 0x408080, 0xC0C0C0, 0x828282, 0xFFFFFF,
  };
  // Set B is written as differences from set A: a position, the new colour and the colour it
  // replaces.
  struct Change {
    int index;
    uint32_t setB, setA;
  };
  const Change kSetBChanges[] = {{2, 0xFFFBF0, 0x80FF80},  {11, 0xC0DCC0, 0x00FF40},
                                 {13, 0xA6CAF0, 0x0080C0}, {29, 0x000040, 0x0000A0},
                                 {37, 0xA0A0A4, 0x000040}, {46, 0x400040, 0x828282}};
  std::vector<uint32_t> colours(std::begin(kSetA), std::end(kSetA));
  if (thisBuild().setB)
    for (const Change& c : kSetBChanges) {
      // Confirms that the position still holds the colour to be replaced, so a shifted index fails
      // here instead of changing the wrong entry.
      ASSERT_EQ(colours[c.index], c.setA);
      colours[c.index] = c.setB;
    }
  Packer p;
  p.word(48);
  for (uint32_t c : colours) p.colour(c);
  // The count word and 48 colours take 2 + 192 = 194 bytes, and 14 zeros fill the rest.
  EXPECT_EQ(resourceBytes(2), p.padded(208));
}

TEST(ResourcesTest, ConfigurationThreeHoldsTheThreeFonts) {
  // height, width, escapement, orientation, weight; italic, underline, strike-out, character
  // set, output precision, clip precision, quality, pitch and family; the face name.
  const std::vector<uint8_t> kTerminalA = {0x0C, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                           0x00,                                            //
                                           0x00, 0x00, 0x00, 0xFF, 0x00, 0x02, 0x02, 0x01,  //
                                           'T',  'e',  'r',  'm',  'i',  'n',  'a',  'l',  0x00};
  // Differs from set A only in height and width: 20 by 10 instead of 12 by 8.
  const std::vector<uint8_t> kTerminalB = {0x14, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                           0x00,                                            //
                                           0x00, 0x00, 0x00, 0xFF, 0x00, 0x02, 0x02, 0x01,  //
                                           'T',  'e',  'r',  'm',  'i',  'n',  'a',  'l',  0x00};
  // These two fonts are the same in both sets. The records follow each other directly and vary in
  // length with the face name, so a reader has to step over each name to find the next font.
  const std::vector<uint8_t> kCourierAndHelv = {
      0x0C, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  //
      0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x02, 0x01,              //
      'C',  'o',  'u',  'r',  'i',  'e',  'r',  0x00,              //
      0x0C, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  //
      0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x02, 0x02,              //
      'H',  'e',  'l',  'v',  0x00,                                //
      0x00, 0x00, 0x00, 0x00};
  std::vector<uint8_t> want = thisBuild().setB ? kTerminalB : kTerminalA;
  want.insert(want.end(), kCourierAndHelv.begin(), kCourierAndHelv.end());
  // Checks the expected bytes themselves before they are used: 27 for Terminal, 26 for Courier, 23
  // for Helv and 4 closing zeros make 80.
  ASSERT_EQ(want.size(), 80u);
  EXPECT_EQ(resourceBytes(3), want);
}

// --- The name table --------------------------------------------------------------------------

TEST(ResourcesTest, NameTableNamesTheConfigurationOembin) {
  // Entries: length word, type, id, type name, resource name; a zero word ends the table.
  const std::vector<uint8_t> kTable = {
      0x0E, 0x00, 0x06, 0x70, 0x01, 0x00, 'O', 'E', 'M', 'B', 'I', 'N', 0, 0,         //
      0x0E, 0x00, 0x06, 0x70, 0x02, 0x00, 'O', 'E', 'M', 'B', 'I', 'N', 0, 0,         //
      0x13, 0x00, 0x06, 0x70, 0x03, 0x00, 'O', 'E', 'M', 'B', 'I', 'N', 0, 'F', 'O',  //
      'N',  'T',  'S',  0,    0x00, 0x00};
  const auto table = lookUp(kNameTable, 1);
  ASSERT_TRUE(table);
  // Each length includes its own word: 6 bytes of numbers, 7 for OEMBIN with its zero and 1 for an
  // empty name give 14, and FONTS with its zero raises that to 19.
  EXPECT_EQ(std::vector<uint8_t>(table->begin(), table->end()), kTable);
}

TEST(ResourcesTest, UserFindsTheConfigurationThroughTheNameTable) {
  system::Machine machine;
  // Held in a local because the description below stores only a pointer to the entries and their
  // number.
  const auto resources = buildResources();
  const api::ModuleDescription desc = {
      api::kModuleAbiVersion, "DISPLAY", "",      nullptr, 0,      resources.data(),
      resources.size(),       0,         nullptr, 0,       nullptr};
  const system::Module& module = machine.modules().add(desc, nullptr);

  struct Case {
    system::ResourceName type, name;
    uint16_t id;  // of the configuration resource found
  };
  // Type and name can each be given as a number or a string, and strings match regardless of case.
  // Only configuration 3 has a resource name; 1 and 2 are reached by number.
  const Case kCases[] = {
      {"OEMBIN", 1, 1},       {"OEMBIN", 2, 2},      {"OEMBIN", 3, 3},
      {"OEMBIN", "FONTS", 3}, {kConfig, "FONTS", 3}, {"oembin", "fonts", 3},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.id);
    const auto found = system::findResource(machine.modules(), module, c.type, c.name);
    const auto want = lookUp(kConfig, c.id);
    ASSERT_TRUE(found);
    ASSERT_TRUE(want);
    // Equal pointers show that the lookup returns the table's own bytes, not a copy or another
    // resource with the same content.
    EXPECT_EQ(found->data(), want->data());
    EXPECT_EQ(found->size(), want->size());
  }
  // A type name must not match as a resource name, nor a resource name as a type, even beside an
  // id that exists.
  EXPECT_FALSE(system::findResource(machine.modules(), module, "OEMBIN", "OEMBIN"));
  EXPECT_FALSE(system::findResource(machine.modules(), module, "FONTS", 3));
}

}  // namespace
}  // namespace orvane::driver
