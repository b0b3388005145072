#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "driver/bitmaps/dib_format.h"
#include "driver/color/color_match.h"
#include "driver/core/driver.h"
#include "driver/membitmap/true_color_cache.h"

// Colours of DIB pixels: the scan translation tables built once per call, the colour tables
// written on gets at 16 colours, and the per-pixel colour of 24-bit pixels.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

inline constexpr int kTableBytes = 256;
// Device index k -> blue, green, red and a fourth byte, for 24-bit gets.
inline constexpr int kWideTableBytes = 1024;

// The nearest of the sixteen reserved colours, visiting them from entry 0 upward: a distance of
// 0 ends the search, and only a strictly nearer entry replaces the best, so ties go to the lower
// entry (MatchColor visits from the top).
uint8_t NearestReservedForward(const DataSegment& ds, uint8_t red, uint8_t green, uint8_t blue);

// The set's table, DIB value -> device value, from the colour table at f's header: at 256
// colours the low bytes of GDI's 16-bit indices, at 16 colours the nearest reserved colour of
// each RGBQUAD (for a monochrome bitmap, its light flag). Entries the table does not hold give
// 0. The caller has checked that the table lies inside its object.
void BuildSetTable(Driver& d, const DibFormat& f, bool monoBitmap, uint8_t* table);

// How the get's table is made, and whether it reads lpTranslate.
enum class GetTable : uint8_t {
  FromTranslate,  // 256 bytes from lpTranslate
  Identity,       // device index unchanged (from monochrome at 16 colours: 1 -> 15)
  LightFlags,     // 1-bit DIBs at 16 colours
  WideTranslate,  // 24 bits at 256 colours: the 1024-byte table from lpTranslate
  WideReserved,   // 24 bits at 16 colours: the sixteen reserved colours
  MonoWide,       // 24 bits from monochrome: 00h or FFh
};
GetTable GetTableKind(const DataSegment& ds, const DibFormat& f, bool monoBitmap);
inline bool ReadsTranslate(GetTable k) {
  return k == GetTable::FromTranslate || k == GetTable::WideTranslate;
}

// The get's 256-byte table (values masked to the DIB's pixel size) for the kinds that have
// one; lpTranslate has been checked when the kind reads it.
void BuildGetTable(Driver& d, const DibFormat& f, bool monoBitmap, GetTable kind,
                   api::FarPtr lpTranslate, uint8_t* table);
// The sixteen reserved colours as a wide table.
void BuildReservedWideTable(const DataSegment& ds, uint8_t* wide);

// Entries the get writes into the colour table at 16 colours (0 at 256 colours and for 24-bit
// DIBs), and the writing itself; the caller has checked the room.
int ColorTableEntriesWritten(const DataSegment& ds, const DibFormat& f);
void WriteGetColorTable(Driver& d, const DibFormat& f);
// A get's table must hold every value its pixels take (2 for 1-bit DIBs, 16 otherwise): a
// shorter biClrUsed is raised to that (0 when it is the format's count) in `f`, where the
// header's object holds the entries, and WriteGetColorTable stores it with the table. False
// when the object does not hold them (or not the table at all): the get is refused.
bool CoverGetPixels(Driver& d, DibFormat& f);

// The device colour of 24-bit pixels: at 256 colours GDI's routine 449 (ordinal 449 of the
// module "GDI"), fetched once a call and called with the colour and lpTranslate; at 16 colours
// MatchColor. The answers are remembered within a call and across calls (TrueColorCache), and a
// run of equal pixels, across scan ends too, is looked up once, so GDI is asked about each
// colour once while nothing it depends on changes. GDI is taken to change the palette it
// matches against only with a change the driver sees: a new or changed translate table, or a
// palette realized through SETPALETTE (the DAC shadow).
class TrueColor {
 public:
  TrueColor(Driver& d, api::FarPtr lpTranslate);
  // False when GDI's routine cannot be found.
  bool ready() const { return ready_; }

  // The device indices of w pixels (blue, green, red each), at 16 colours in the low four bits.
  void indices(const uint8_t* bgr, int w, uint8_t* out);
  // Their monochrome bits.
  void monos(const uint8_t* bgr, int w, uint8_t* out);
  // w bytes of scratch for a scan's values, kept for the call.
  uint8_t* scratch(int w);

 private:
  // The remembered or freshly matched byte: the routine's low byte, or at 16 colours the index
  // in bits 0-3 and the monochrome bit in bit 4.
  uint8_t value(uint32_t key) {
    if (key == lastKey_) return lastValue_;
    lastKey_ = key;
    const int found = cache_ ? cache_->find(key) : -1;
    lastValue_ = found >= 0 ? static_cast<uint8_t>(found) : miss(key);
    return lastValue_;
  }
  uint8_t miss(uint32_t key);
  template <typename Store>
  void forEachValue(const uint8_t* bgr, int w, Store store);

  Driver& d_;
  api::FarPtr translate_;
  api::FarPtr routine449_;
  bool sixteen_;
  bool ready_ = true;
  std::optional<TrueColorCache> cache_;
  uint32_t lastKey_ = ~0u;  // no colour: keys have 24 bits
  uint8_t lastValue_ = 0;
  std::vector<uint8_t> scratch_;
};

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
