#include "driver/color/palette.h"

#include <algorithm>

#include "driver/color/color_state.h"
#include "driver/core/driver.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

constexpr int kDacEntries = 256;
constexpr int kPaletteEntryBytes = 4;
constexpr uint8_t kDacRetryLimit = 3;

// The entries of a range that lie in the DAC: a range running past 255 stops there.
int entriesInDac(int start, int count) {
  // A start of 250 with a count of 10 gives 6 entries, which keeps both the DAC index and the
  // shadow offset in range.
  if (start >= kDacEntries || count <= 0) return 0;
  return std::min(count, kDacEntries - start);
}

void writeRange(Driver& d, int start, int n, const uint8_t* palette) {
  api::Ports& ports = d.ports();
  uint8_t* shadow = d.ds.color.dacShadow;
  for (int k = 0; k < n; ++k) {
    const int i = start + k;
    ports.out8(port::kDacWriteIndex, static_cast<uint8_t>(i));
    for (int c = 0; c < 3; ++c) {
      // The DAC takes 6-bit components, so FFh is written as 3Fh. The fourth byte of each palette
      // entry, its flags, is skipped by the stride.
      const auto v = static_cast<uint8_t>(palette[k * kPaletteEntryBytes + c] >> 2);
      ports.out8(port::kDacData, v);
      // The value read is discarded; the access only puts time between two DAC writes.
      ports.in8(port::kIoDelay);
      // The shadow must hold the shifted value, since readsBackAsWritten compares it directly with
      // what the DAC returns.
      shadow[i * 3 + c] = v;
    }
  }
}

// While a DOS program has the screen the DAC is its own: the entries are kept for the way back.
void keepRange(Driver& d, int start, int n, const uint8_t* palette) {
  ColorState& color = d.ds.color;
  for (int k = 0; k < n; ++k) {
    const int i = start + k;
    for (int c = 0; c < 3; ++c)
      color.dacShadow[i * 3 + c] = static_cast<uint8_t>(palette[k * kPaletteEntryBytes + c] >> 2);
    color.dacPending[i >> 3] = static_cast<uint8_t>(color.dacPending[i >> 3] | 1 << (i & 7));
  }
}

bool readsBackAsWritten(Driver& d, int start, int n) {
  api::Ports& ports = d.ports();
  // The read index is set once, because the DAC moves to the next entry by itself after every
  // third component. The loop goes on after a mismatch, so whole entries are always read.
  ports.out8(port::kDacReadIndex, static_cast<uint8_t>(start));
  bool same = true;
  for (int k = 0; k < n * 3; ++k)
    if (ports.in8(port::kDacData) != d.ds.color.dacShadow[start * 3 + k]) same = false;
  return same;
}

}  // namespace

uint32_t SETPALETTE(api::CallContext& ctx) {
  api::FrameArgs args(ctx);
  const uint16_t start = args.word();
  const uint16_t count = args.word();
  const api::FarPtr lpPalette = args.farPtr();
  Driver d(ctx);
  if (lpPalette.isNull()) return 0;
  const int n = entriesInDac(start, count);
  if (n == 0) return 0;
  const uint8_t* palette = d.mem.span(lpPalette, static_cast<uint32_t>(n * kPaletteEntryBytes));
  if (d.ds.core.deviceEnabled != 1) {
    keepRange(d, start, n, palette);
    return 0;
  }
  ColorState& color = d.ds.color;
  // A range that does not read back as written is written again, four times in all.
  for (;;) {
    writeRange(d, start, n, palette);
    if (color.dacRetries >= kDacRetryLimit || readsBackAsWritten(d, start, n)) break;
    ++color.dacRetries;
  }
  color.dacRetries = 0;
  return 0;
}

uint32_t GETPALETTE(api::CallContext& ctx) {
  api::FrameArgs args(ctx);
  const uint16_t start = args.word();
  const uint16_t count = args.word();
  const api::FarPtr lpPalette = args.farPtr();
  Driver d(ctx);
  if (lpPalette.isNull()) return 0;
  ColorState& color = d.ds.color;
  const int half = d.ds.core.reservedColorCount / 2;

  // GDI's first two reads of everything above the low reserved colours are how it learns the
  // upper reserved colours: they get those, packed at the start of its buffer.
  if (color.startupPaletteReads < 2 && start == half && count == kDacEntries - half) {
    uint8_t* out = d.mem.span(lpPalette, static_cast<uint32_t>(half * kPaletteEntryBytes));
    for (int k = 0; k < half; ++k) {
      const Rgb& c = color.reservedColors[half + k];
      out[k * kPaletteEntryBytes] = c.red;
      out[k * kPaletteEntryBytes + 1] = c.green;
      out[k * kPaletteEntryBytes + 2] = c.blue;
    }
    ++color.startupPaletteReads;
    return 0;
  }

  const int n = entriesInDac(start, count);
  if (n == 0) return 0;
  uint8_t* out = d.mem.span(lpPalette, static_cast<uint32_t>(n * kPaletteEntryBytes));
  if (d.ds.core.deviceEnabled != 1) {
    // The DAC holds the DOS program's colours: GDI's are the ones kept.
    for (int k = 0; k < n; ++k)
      for (int c = 0; c < 3; ++c)
        out[k * kPaletteEntryBytes + c] =
            static_cast<uint8_t>(color.dacShadow[(start + k) * 3 + c] << 2);
    return 0;
  }
  api::Ports& ports = d.ports();
  for (int k = 0; k < n; ++k) {
    ports.out8(port::kDacReadIndex, static_cast<uint8_t>(start + k));
    for (int c = 0; c < 3; ++c)
      out[k * kPaletteEntryBytes + c] = static_cast<uint8_t>(ports.in8(port::kDacData) << 2);
  }
  return 0;
}

uint32_t SETPALTRANS(api::CallContext& ctx) {
  api::FrameArgs args(ctx);
  const api::FarPtr lpTranslate = args.farPtr();
  Driver d(ctx);
  ColorState& color = d.ds.color;
  if (lpTranslate.isNull()) {
    // The table becomes the identity instead of being left stale, because solid brushes look
    // indices up in it without testing kXlatActive.
    for (int i = 0; i < kDacEntries; ++i) color.paletteXlat[i] = static_cast<uint8_t>(i);
    color.translationFlags &= static_cast<uint8_t>(~kXlatActive);
    return 0;
  }
  const uint8_t* entries = d.mem.span(lpTranslate, 2 * kDacEntries);
  // Entries are 16 bits wide and only the low byte is kept, which is enough for 256 hardware
  // indices.
  for (int i = 0; i < kDacEntries; ++i) color.paletteXlat[i] = entries[2 * i];
  // Where several logical indices share a hardware index, the last one wins; hardware
  // indices nothing maps to read back as 0.
  std::fill(std::begin(color.paletteXlatInverse), std::end(color.paletteXlatInverse), 0);
  for (int i = 0; i < kDacEntries; ++i)
    color.paletteXlatInverse[color.paletteXlat[i]] = static_cast<uint8_t>(i);
  // The flag is raised last, once both tables describe the new translation.
  color.translationFlags |= kXlatActive;
  return 0;
}

uint32_t GETPALTRANS(api::CallContext& ctx) {
  api::FrameArgs args(ctx);
  const api::FarPtr lpTranslate = args.farPtr();
  Driver d(ctx);
  if (lpTranslate.isNull()) return 0;
  uint8_t* entries = d.mem.span(lpTranslate, 2 * kDacEntries);
  for (int i = 0; i < kDacEntries; ++i) {
    entries[2 * i] = d.ds.color.paletteXlat[i];
    entries[2 * i + 1] = 0;
  }
  return 0;
}

void WritePendingPaletteEntries(Driver& d) {
  ColorState& color = d.ds.color;
  api::Ports& ports = d.ports();
  for (int i = 0; i < kDacEntries; ++i) {
    if (!(color.dacPending[i >> 3] & 1 << (i & 7))) continue;
    ports.out8(port::kDacWriteIndex, static_cast<uint8_t>(i));
    for (int c = 0; c < 3; ++c) {
      ports.out8(port::kDacData, color.dacShadow[i * 3 + c]);
      ports.in8(port::kIoDelay);
    }
  }
  std::fill(std::begin(color.dacPending), std::end(color.dacPending), 0);
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
