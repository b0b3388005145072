/*
 * Translates colours between DIB pixels and device pixels, with one set of rules for 16-colour
 * mode (4 bits per pixel) and another for the rest. For packed pixels it builds lookup tables
 * once, so the scan loops need no colour matching. For a get at 16 colours, CoverGetPixels first
 * settles the size of the DIB's colour table in the format record, and WriteGetColorTable later
 * stores that size and the colours. Pixels of 24 bits being set go through TrueColor instead,
 * which tries the last key, then the cache, and only then asks for a match.
 */
#include "driver/membitmap/dib_colors.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "driver/color/color_state.h"
#include "driver/membitmap/dib_state.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

constexpr uint16_t kGdiColorRoutine = 449;
constexpr int kSixteen = 16;

uint8_t pixelMask(const DibFormat& f) {
  return f.bitCount >= 8 ? 0xFF : static_cast<uint8_t>((1 << f.bitCount) - 1);
}

bool sixteenColors(const DataSegment& ds) {
  return ds.core.bitsPerPixel == 4;
}

}  // namespace

// The squared distance is at most 3 * 255 * 255 = 195075, far below the starting best, so entry 0
// is taken as the first candidate whatever the colour.
uint8_t NearestReservedForward(const DataSegment& ds, uint8_t red, uint8_t green, uint8_t blue) {
  uint8_t best = 0;
  uint32_t bestDistance = ~0u;
  for (int i = 0; i < kSixteen; ++i) {
    const Rgb& c = ds.color.reservedColors[i];
    const int dr = std::abs(c.red - red), dg = std::abs(c.green - green),
              db = std::abs(c.blue - blue);
    const auto dist = static_cast<uint32_t>(dr * dr + dg * dg + db * db);
    if (dist == 0) return static_cast<uint8_t>(i);
    if (dist < bestDistance) {
      bestDistance = dist;
      best = static_cast<uint8_t>(i);
    }
  }
  return best;
}

// The table must have room for f.tableEntries values, as the loops do not clip to 256. Clearing it
// first is what gives pixel values beyond the colour table device value 0.
void BuildSetTable(Driver& d, const DibFormat& f, bool monoBitmap, uint8_t* table) {
  std::memset(table, 0, kTableBytes);
  const int entries = f.tableEntries;
  if (entries == 0) return;
  const api::FarPtr at = ColorTableAt(f);
  if (!sixteenColors(d.ds)) {
    // GDI has resolved the colours against the palette: 16-bit indices.
    const uint8_t* t = d.mem.span(at, static_cast<uint32_t>(entries) * 2);
    // Entry 3 lies in bytes 6 and 7, and only byte 6 is kept. The bitmap kind plays no part on
    // this path.
    for (int i = 0; i < entries; ++i) table[i] = t[2 * i];
    return;
  }
  const auto* quads =
      reinterpret_cast<const RGBQUAD*>(d.mem.span(at, static_cast<uint32_t>(entries) * 4));
  for (int i = 0; i < entries; ++i) {
    const uint8_t index =
        NearestReservedForward(d.ds, quads[i].rgbRed, quads[i].rgbGreen, quads[i].rgbBlue);
    table[i] = monoBitmap ? (d.ds.color.reservedLightFlags[index] ? 1 : 0) : index;
  }
}

GetTable GetTableKind(const DataSegment& ds, const DibFormat& f, bool monoBitmap) {
  const bool sixteen = sixteenColors(ds);
  if (f.bitCount == 24) {
    if (monoBitmap) return GetTable::MonoWide;
    return sixteen ? GetTable::WideReserved : GetTable::WideTranslate;
  }
  // Device indices at 16 colours already fit 4-bit and 8-bit DIBs, so only 1-bit DIBs need
  // reducing to light or dark. In the other mode indices take 8 bits, and the narrower DIBs depend
  // on lpTranslate.
  if (sixteen) return f.bitCount == 1 ? GetTable::LightFlags : GetTable::Identity;
  return f.bitCount == 8 ? GetTable::Identity : GetTable::FromTranslate;
}

void BuildGetTable(Driver& d, const DibFormat& f, bool monoBitmap, GetTable kind,
                   api::FarPtr lpTranslate, uint8_t* table) {
  switch (kind) {
    case GetTable::FromTranslate:
      std::memcpy(table, d.mem.span(lpTranslate, kTableBytes), kTableBytes);
      break;
    case GetTable::Identity:
      for (int i = 0; i < kTableBytes; ++i) table[i] = static_cast<uint8_t>(i);
      // A monochrome 1 becomes reserved colour 15, not 1; the mask below keeps it whole, since
      // this kind serves 4-bit and 8-bit DIBs at 16 colours.
      if (monoBitmap && sixteenColors(d.ds)) table[1] = 15;
      break;
    case GetTable::LightFlags:
      for (int i = 0; i < kTableBytes; ++i) {
        // The test against 16 also guards the read, because reservedLightFlags is indexed only for
        // the reserved colours.
        const bool light = monoBitmap ? i == 1 : i < kSixteen && d.ds.color.reservedLightFlags[i];
        table[i] = light ? 1 : 0;
      }
      break;
    // The 24-bit kinds use no byte table, so the caller's table is left untouched.
    default: return;
  }
  const uint8_t mask = pixelMask(f);
  // Masking keeps a translated value from spilling into the neighbouring pixel when packed: 1Fh
  // becomes 0Fh for a 4-bit DIB.
  for (int i = 0; i < kTableBytes; ++i) table[i] &= mask;
}

// Each index owns four bytes, so index 2 has blue, green and red at 8, 9 and 10. The fourth byte
// and the entries from 16 on stay 0.
void BuildReservedWideTable(const DataSegment& ds, uint8_t* wide) {
  std::memset(wide, 0, kWideTableBytes);
  for (int i = 0; i < kSixteen; ++i) {
    const Rgb& c = ds.color.reservedColors[i];
    wide[4 * i] = c.blue;
    wide[4 * i + 1] = c.green;
    wide[4 * i + 2] = c.red;
  }
}

int ColorTableEntriesWritten(const DataSegment& ds, const DibFormat& f) {
  return sixteenColors(ds) && f.packed() ? f.tableEntries : 0;
}

// Call this before WriteGetColorTable, which takes both the entry count and biClrUsed from `f`.
// With 4 entries, a 4-bit DIB is raised to 16 and biClrUsed becomes 0, while an 8-bit one is
// raised to 16 and biClrUsed becomes 16.
bool CoverGetPixels(Driver& d, DibFormat& f) {
  if (ColorTableEntriesWritten(d.ds, f) == 0) return true;
  const int used = std::min(f.colors, kSixteen);
  if (f.tableEntries < used) {
    f.tableEntries = used;
    f.header.biClrUsed = used == f.colors ? 0 : static_cast<uint32_t>(used);
  }
  return ColorTableInside(d, f, sizeof(RGBQUAD));
}

void WriteGetColorTable(Driver& d, const DibFormat& f) {
  const int entries = ColorTableEntriesWritten(d.ds, f);
  if (entries == 0) return;
  d.mem.store<uint32_t>(f.info + offsetof(BITMAPINFOHEADER, biClrUsed), f.header.biClrUsed);
  auto* quads =
      reinterpret_cast<RGBQUAD*>(d.mem.span(ColorTableAt(f), static_cast<uint32_t>(entries) * 4));
  // An 8-bit DIB may have more than 16 entries; those past the reserved colours stay black.
  std::memset(quads, 0, static_cast<size_t>(entries) * 4);
  if (f.bitCount == 1) {
    quads[0] = {0, 0, 0, 0};
    if (entries > 1) quads[1] = {0xFF, 0xFF, 0xFF, 0};
    return;
  }
  for (int i = 0; i < entries && i < kSixteen; ++i) {
    const Rgb& c = d.ds.color.reservedColors[i];
    quads[i] = {c.blue, c.green, c.red, 0};
  }
}

namespace {

// What the match of this call depends on, in the cache's terms.
TrueColorInputs inputsOf(Driver& d, api::FarPtr routine, api::FarPtr translate) {
  // Zero-filled at the start, so table bytes that could not be read have a fixed value.
  TrueColorInputs in{};
  in.routine = routine.raw();
  in.translate = translate.raw();
  if (!translate.isNull()) {
    // GDI's table has an entry for each of the 256 palette entries; what lies of it inside its
    // segment is what the routine can have read.
    const auto limit = d.mem.segmentLimit(translate.selector());
    if (limit && *limit >= translate.offset()) {
      // The segment limit is the last valid offset, hence the 1: limit 1FFh and offset 100h leave
      // 100h bytes.
      const uint32_t room = *limit - translate.offset() + 1;
      in.translateBytes =
          static_cast<uint16_t>(std::min<uint32_t>(room, sizeof in.translateTable));
      std::memcpy(in.translateTable, d.mem.span(translate, in.translateBytes), in.translateBytes);
    }
  }
  const ColorState& c = d.ds.color;
  std::memcpy(in.dacShadow, c.dacShadow, sizeof in.dacShadow);
  std::memcpy(in.reservedColors, c.reservedColors, sizeof in.reservedColors);
  std::memcpy(in.reservedLightFlags, c.reservedLightFlags, sizeof in.reservedLightFlags);
  std::memcpy(in.reservedDacIndex, c.reservedDacIndex, sizeof in.reservedDacIndex);
  in.reservedColorCount = d.ds.core.reservedColorCount;
  in.bitsPerPixel = d.ds.core.bitsPerPixel;
  return in;
}

}  // namespace

TrueColor::TrueColor(Driver& d, api::FarPtr lpTranslate)
    : d_(d), translate_(lpTranslate), sixteen_(sixteenColors(d.ds)) {
  // At 16 colours routine449_ stays null and the object is ready at once. Otherwise a failed
  // lookup leaves it without a cache, and the caller must test ready() before asking for pixels.
  if (!sixteen_) {
    const uint16_t gdi = d.kernel.GetModuleHandle(d.far(d.ds.dib.gdiModuleName));
    if (gdi != 0) routine449_ = d.kernel.GetProcAddress(gdi, kGdiColorRoutine);
    ready_ = !routine449_.isNull();
    if (!ready_) return;
  }
  cache_.emplace(d, inputsOf(d, routine449_, translate_));
}

uint8_t TrueColor::miss(uint32_t key) {
  uint8_t v;
  // Keys have blue in the low byte, so the ends are swapped: key 112233h becomes 332211h.
  if (sixteen_) {
    // MatchColor takes the logical colour: red in the low byte.
    const uint32_t color = (key >> 16) | (key & 0xFF00) | (key & 0xFF) << 16;
    const ColorMatch m = MatchColor(d_.ds, color);
    // Index and monochrome bit share the byte, so one match serves both indices() and monos():
    // index 15 with mono 1 is 1Fh.
    v = static_cast<uint8_t>((m.index & 0x0F) | m.mono << 4);
  } else {
    v = static_cast<uint8_t>(
        d_.platform.callFar(routine449_, {api::CallArg::dword(key), translate_}));
  }
  if (cache_) cache_->remember(key, v);
  return v;
}

template <typename Store>
void TrueColor::forEachValue(const uint8_t* bgr, int w, Store store) {
  // Four bytes a load but for the last pixel, whose fourth byte may lie past the DIB.
  int i = 0;
  for (; i + 1 < w; ++i) {
    uint32_t v;
    std::memcpy(&v, bgr + 3 * i, 4);
    // The fourth byte loaded is the next pixel's blue. Masking it off gives the same key as the
    // byte-wise form below, so equal colours share one answer.
    store(i, value(v & 0xFFFFFF));
  }
  for (; i < w; ++i) {
    const uint8_t* p = bgr + 3 * i;
    store(i, value(p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16));
  }
}

void TrueColor::indices(const uint8_t* bgr, int w, uint8_t* out) {
  if (sixteen_)
    forEachValue(bgr, w, [&](int i, uint8_t v) { out[i] = v & 0x0F; });
  else
    forEachValue(bgr, w, [&](int i, uint8_t v) { out[i] = v; });
}

void TrueColor::monos(const uint8_t* bgr, int w, uint8_t* out) {
  if (sixteen_)
    forEachValue(bgr, w, [&](int i, uint8_t v) { out[i] = v >> 4; });
  else
    forEachValue(bgr, w, [&](int i, uint8_t v) { out[i] = v & 1; });
}

// The buffer only grows and is not cleared between scans. A larger request may move it, so earlier
// pointers must not be kept across calls.
uint8_t* TrueColor::scratch(int w) {
  if (scratch_.size() < static_cast<size_t>(w)) scratch_.resize(static_cast<size_t>(w));
  return scratch_.data();
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
