/*
 * Builds the driver's whole resource table at compile time, so a load only hands out a view of
 * finished constants. Byte sizes are computed first because they are template arguments to the
 * encoders; pictures are then drawn and encoded, group directories are written with the matching
 * sizes and ids, and a final table points at all these arrays. Images and directories share no
 * pointer: they are tied only by an id worked out from the same loop index on both sides. The
 * build id selects the bitmap size set and the configuration set.
 */
#include "driver/builds/resources.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "driver/builds/config_resources.h"
#include "driver/builds/cursor_art.h"
#include "driver/builds/icon_art.h"
#include "driver/builds/resource_records.h"
#include "driver/builds/system_bitmaps.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

// The length is part of the type, which lets desc() deduce the byte count instead of being told
// it.
template <size_t N>
using Bytes = std::array<uint8_t, N>;

// The images behind the groups have ids of their own, clear of every group and bitmap id:
// cursors from 101, icons from 201.
constexpr uint16_t kFirstCursorImage = 101;
constexpr uint16_t kFirstIconImage = 201;

// --- Cursors: each group holds one 32 x 32 monochrome image ----------------------------------

constexpr size_t kCursorCount = std::size(art::kCursorShapes);
// Used both as the encoder's output size and as the byte count in the directory entry, so the two
// cannot disagree.
constexpr size_t kCursorImageBytes = rc::cursorBytes(art::kCursorSide, art::kCursorSide);
constexpr size_t kCursorGroupBytes = rc::groupBytes(1);

// Image i belongs to group i. The hot spot goes into the encoded image here, since the directory
// entry below has no place for it.
constexpr auto kCursorImages = [] {
  std::array<Bytes<kCursorImageBytes>, kCursorCount> images{};
  for (size_t i = 0; i < kCursorCount; ++i) {
    const art::CursorShape& s = art::kCursorShapes[i];
    images[i] = rc::encodeCursor<kCursorImageBytes>(art::drawCursor(s), s.hotX, s.hotY);
  }
  return images;
}();

constexpr auto kCursorGroups = [] {
  std::array<Bytes<kCursorGroupBytes>, kCursorCount> groups{};
  for (size_t i = 0; i < kCursorCount; ++i) {
    rc::ByteWriter<kCursorGroupBytes> w;
    // Type 2 marks a cursor directory, where the icon groups below write 1; the last field is the
    // number of entries that follow.
    w.record(rc::GroupHeader{0, 2, 1});
    // The height is doubled because a cursor stores two masks, AND and XOR, one above the other: a
    // 32-pixel cursor is entered as 32 x 64.
    w.record(rc::CursorDirEntry{art::kCursorSide, 2 * art::kCursorSide, 1, 1, kCursorImageBytes,
                                static_cast<uint16_t>(kFirstCursorImage + i)});
    groups[i] = w.done();
  }
  return groups;
}();

// --- Icons -----------------------------------------------------------------------------------

constexpr uint16_t kApplicationIcon = 32512;
// Position decides the image ids: 32513 comes first and gets 201-203, 32514 gets 204-206.
// Reordering or inserting an entry renumbers the images.
constexpr uint16_t kThreeImageIcons[] = {32513, 32514, 32515, 32516};
constexpr size_t kIconCount = std::size(kThreeImageIcons);
constexpr size_t kColorIconBytes = rc::iconBytes(art::kIconSide, art::kIconSide, 4);
constexpr size_t kMonoIconBytes = rc::iconBytes(art::kIconSide, art::kIconSide, 1);
constexpr size_t kApplicationIconBytes = rc::iconBytes(art::kLargeIconSide, art::kLargeIconSide, 1);
constexpr size_t kIconGroupBytes = rc::groupBytes(3);
constexpr size_t kApplicationGroupBytes = rc::groupBytes(1);

// The three images of a group, in directory order: 16-colour, monochrome, 16-colour shadowed.
struct IconImages {
  Bytes<kColorIconBytes> colour;
  Bytes<kMonoIconBytes> mono;
  Bytes<kColorIconBytes> shadowed;
};

// Three consecutive ids per group: group 3, image 2 gives 201 + 9 + 2 = 212. The application icon
// takes the next slot after the last group, iconImageId(4, 0) = 213, so it moves up by itself when
// a group is added.
constexpr uint16_t iconImageId(size_t group, size_t image) {
  return static_cast<uint16_t>(kFirstIconImage + 3 * group + image);
}
constexpr uint16_t kApplicationIconImage = iconImageId(kIconCount, 0);

constexpr auto kIconImages = [] {
  std::array<IconImages, kIconCount> images{};
  for (size_t i = 0; i < kIconCount; ++i) {
    // All three images derive from this one drawing, so a change to it shows in each of them.
    const art::Canvas picture = art::drawColorIcon(kThreeImageIcons[i]);
    images[i].colour = rc::encodeIcon<kColorIconBytes>(picture, 4);
    images[i].mono = rc::encodeIcon<kMonoIconBytes>(art::monochrome(picture), 1);
    images[i].shadowed = rc::encodeIcon<kColorIconBytes>(art::shadowed(picture), 4);
  }
  return images;
}();

constexpr auto kApplicationIconImageBytes =
    rc::encodeIcon<kApplicationIconBytes>(art::drawApplicationIcon(), 1);

// Unlike a cursor's entry, the height here is the plain side, not doubled. The fixed 0 and 1 are
// the reserved byte and the plane count.
constexpr rc::IconDirEntry iconEntry(int side, int bitCount, size_t bytes, uint16_t id) {
  return {static_cast<uint8_t>(side),
          static_cast<uint8_t>(side),
          static_cast<uint8_t>(rc::colorCount(bitCount)),
          0,
          1,
          static_cast<uint16_t>(bitCount),
          static_cast<uint32_t>(bytes),
          id};
}

constexpr auto kIconGroups = [] {
  std::array<Bytes<kIconGroupBytes>, kIconCount> groups{};
  for (size_t i = 0; i < kIconCount; ++i) {
    rc::ByteWriter<kIconGroupBytes> w;
    w.record(rc::GroupHeader{0, 1, 3});
    // These entries must keep the order of IconImages, because the last argument is the slot under
    // which the table files each image.
    w.record(iconEntry(art::kIconSide, 4, kColorIconBytes, iconImageId(i, 0)));
    w.record(iconEntry(art::kIconSide, 1, kMonoIconBytes, iconImageId(i, 1)));
    w.record(iconEntry(art::kIconSide, 4, kColorIconBytes, iconImageId(i, 2)));
    groups[i] = w.done();
  }
  return groups;
}();

constexpr auto kApplicationGroup = [] {
  rc::ByteWriter<kApplicationGroupBytes> w;
  w.record(rc::GroupHeader{0, 1, 1});
  w.record(iconEntry(art::kLargeIconSide, 1, kApplicationIconBytes, kApplicationIconImage));
  return w.done();
}();

// --- System bitmaps: drv1024l carries the large set ------------------------------------------

constexpr const art::BitmapSize (&kBitmapSizes)[art::kSystemBitmapCount] =
    kBuild.id == BuildId::drv1024l ? art::kLargeSystemBitmaps : art::kSmallSystemBitmaps;

// A variable template rather than an array, because each size gives a different std::array type.
// Each instance has static storage, so the pointers taken from it stay valid.
template <size_t I>
constexpr auto kSystemBitmap = rc::encodeBitmap<
    rc::bitmapBytes(kBitmapSizes[I].width, kBitmapSizes[I].height, kBitmapSizes[I].bitCount)>(
    art::drawSystemBitmap(art::kSystemBitmapLooks[I], kBitmapSizes[I]), kBitmapSizes[I].bitCount);

// Expands to one descriptor per index, with id 32738 + I, so index 29 gives 32767. The looks and
// sizes tables must therefore both stay in id order.
template <size_t... I>
constexpr std::array<api::ResourceDesc, sizeof...(I)> systemBitmaps(std::index_sequence<I...>) {
  return {api::ResourceDesc{
      api::kResourceBitmap, static_cast<uint16_t>(art::kFirstSystemBitmap + I),
      kSystemBitmap<I>.data(), static_cast<uint32_t>(kSystemBitmap<I>.size())}...};
}

// --- Configuration and names -----------------------------------------------------------------

constexpr const rc::ConfigSet& kConfig = rc::configSetFor(kBuild.id);
constexpr auto kSystemConfig = rc::systemConfigBytes(kConfig);
constexpr auto kColorTable = rc::colorTableBytes(kConfig);
constexpr auto kFonts = rc::fontBytes(kConfig);

// USER asks for the configuration by the type name "OEMBIN", and for the fonts also by name.
constexpr rc::NameEntry kNames[] = {
    {rc::kConfigResourceType, rc::kSystemConfigId, "OEMBIN", ""},
    {rc::kConfigResourceType, rc::kColorTableId, "OEMBIN", ""},
    {rc::kConfigResourceType, rc::kFontsId, "OEMBIN", "FONTS"},
};
// The encoded length is computed from kNames first, as the encoder needs it as a template
// argument; a new name resizes the table by itself.
constexpr auto kNameTable = rc::encodeNameTable<rc::nameTableBytes(kNames)>(kNames);

// --- The table -------------------------------------------------------------------------------

template <size_t N>
constexpr api::ResourceDesc desc(uint16_t type, uint16_t id, const Bytes<N>& bytes) {
  // Only the address is kept, so the argument must be a constant with static storage, never a
  // temporary.
  return {type, id, bytes.data(), static_cast<uint32_t>(N)};
}

// Two per cursor, four per three-image icon (group and images), two for the application icon, the
// bitmaps, three configuration resources and one name table: 2 * kCursorCount + 16 + 2 + 30 + 3 +
// 1.
constexpr size_t kResourceCount =
    2 * kCursorCount + 4 * kIconCount + 2 + art::kSystemBitmapCount + 3 + 1;

constexpr auto kResources = [] {
  std::array<api::ResourceDesc, kResourceCount> t{};
  size_t n = 0;
  for (size_t i = 0; i < kCursorCount; ++i) {
    t[n++] = desc(api::kResourceCursorGroup, art::kCursorShapes[i].group, kCursorGroups[i]);
    t[n++] =
        desc(api::kResourceCursor, static_cast<uint16_t>(kFirstCursorImage + i), kCursorImages[i]);
  }
  t[n++] = desc(api::kResourceIconGroup, kApplicationIcon, kApplicationGroup);
  t[n++] = desc(api::kResourceIcon, kApplicationIconImage, kApplicationIconImageBytes);
  for (size_t i = 0; i < kIconCount; ++i) {
    t[n++] = desc(api::kResourceIconGroup, kThreeImageIcons[i], kIconGroups[i]);
    t[n++] = desc(api::kResourceIcon, iconImageId(i, 0), kIconImages[i].colour);
    t[n++] = desc(api::kResourceIcon, iconImageId(i, 1), kIconImages[i].mono);
    t[n++] = desc(api::kResourceIcon, iconImageId(i, 2), kIconImages[i].shadowed);
  }
  // The returned array is a temporary that lives for the loop; copying its descriptors is enough
  // because the bytes they point to are static.
  for (const api::ResourceDesc& r :
       systemBitmaps(std::make_index_sequence<art::kSystemBitmapCount>()))
    t[n++] = r;
  t[n++] = desc(rc::kConfigResourceType, rc::kSystemConfigId, kSystemConfig);
  t[n++] = desc(rc::kConfigResourceType, rc::kColorTableId, kColorTable);
  t[n++] = desc(rc::kConfigResourceType, rc::kFontsId, kFonts);
  t[n++] = desc(api::kResourceNameTable, 1, kNameTable);
  // Reaching this throw during constant evaluation stops the compilation. Without it, too few
  // entries would leave zeroed descriptors at the end of the table; too many already fail on the
  // out-of-range write.
  if (n != kResourceCount) throw "resource table miscounted";
  return t;
}();

}  // namespace

// The span views static storage, so callers may keep it and have nothing to free.
std::span<const api::ResourceDesc> buildResources() {
  return kResources;
}

}  // namespace orvane::driver::ORVANE_BUILD_NAME
