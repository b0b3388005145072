#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver/core/records.h"
#include "gdi/session.h"
#include "platform/board/frame.h"

// Device-independent bitmaps: .bmp files in and out, DIBs in GDI's memory, and the three DIB
// calls as GDI makes them to the driver.
namespace orvane::gdi {

// A DIB as a .bmp file holds it: the info header exactly as the file has it (biSize bytes)
// with its colour table after it, and the bits exactly as long as the bytes the file holds
// after bfOffBits.
struct Dib {
  std::vector<uint8_t> info;
  std::vector<uint8_t> bits;

  driver::BITMAPINFOHEADER header() const;
  void setHeader(const driver::BITMAPINFOHEADER& h);
  // Entries of the colour table: biClrUsed when 0 < biClrUsed < 2^biBitCount, else
  // 2^biBitCount (biClrUsed for 24 bits).
  int colorCount() const;
  driver::RGBQUAD color(int i) const;
  void setColor(int i, const driver::RGBQUAD& c);
};

class BmpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Files of 1, 4, 8 or 24 bits, uncompressed, RLE8 or RLE4; BmpError for anything else and
// for a header the file's length contradicts.
Dib parseBmp(std::span<const uint8_t> file);
// The file is read with a bound, as every input file is: a folder, or a file longer than any
// DIB GDI could hold, is refused (BmpError).
inline constexpr size_t kMaxBmpFileBytes = 16u << 20;
Dib readBmp(const std::string& path);
std::vector<uint8_t> bmpBytes(const Dib& dib);
void writeBmp(const Dib& dib, const std::string& path);

// What the monitor shows as a 24-bit DIB, and as a BMP file.
Dib frameDib(const board::Frame& frame);
void writeFrameBmp(const board::Frame& frame, const std::string& path);

// A DIB with a 40-byte header, a zeroed colour table of 2^bitCount entries (none for 24
// bits) and zeroed bits: scan length times height, or none for a run-length DIB.
Dib makeDib(int width, int height, int bitCount, uint32_t compression = driver::kBiRgb);

// A DIB in GDI's memory: header and colour table in one block, the bits in another, each
// exactly as long as the DIB's. With bitsOffset the bits start that many bytes into a block
// of their own (huge past 64 KB), so that segment boundaries fall where the caller wants.
struct GdiDib {
  api::FarPtr info;
  uint32_t infoBytes = 0;
  api::FarPtr bits;
  uint32_t bitsBytes = 0;
  uint16_t bitsBlock = 0;  // the handle of the bits' block
};
GdiDib placeDib(Session& s, const Dib& dib, std::optional<uint32_t> bitsOffset = std::nullopt);
Dib readDib(Session& s, const GdiDib& dib);
void freeDib(Session& s, GdiDib& dib);
// A far pointer `offset` bytes on from p in a huge block.
api::FarPtr hugeOffset(Session& s, api::FarPtr p, uint32_t offset);

// GDI's palette at 256 colours, the one GDI's colour routine matches against: the twenty
// system colours at 0-9 and 246-255, black between until someone sets them.
const std::vector<system::GdiStandIn::Rgb>& gdiPalette(Session& s);
// GDI realizing a palette: the entries it hands SETPALETTE become its own view too.
void setGdiPaletteEntries(Session& s, int start,
                          const std::vector<system::GdiStandIn::Rgb>& entries);
// The palette index GDI picks for a colour: the nearest entry, the lowest on a tie.
uint16_t nearestPaletteIndex(Session& s, uint8_t red, uint8_t green, uint8_t blue);

// SetDIBits: scans start ... start + count - 1 of the DIB into a memory bitmap. At 256 colours
// GDI passes a copy of the header whose colour table holds 16-bit palette indices (0 or 1,
// the nearer of black and white, for a monochrome bitmap) and a translate table of 16-bit
// entries for its colour routine; at 16 colours the header as it is.
uint16_t setDIBits(Session& s, api::FarPtr bitmap, const GdiDib& dib, uint16_t start,
                   uint16_t count);
// SetDIBitsToDevice: the scans onto the screen, the DIB's top-left pixel at (x, y); the clip
// passed as given, or a null pointer.
uint16_t setDIBitsToDevice(Session& s, const GdiDib& dib, int16_t x, int16_t y, uint16_t start,
                           uint16_t count, const std::optional<driver::RECT>& clip);
// GetDIBits into the DIB, whose header names the format wanted. For a run-length format GDI
// first asks for the size with a null pointer, then gets the bits into a block of that size
// (dib.bits is replaced). At 256 colours GDI passes a translate table from device indices to
// the DIB's colours and writes the colour table itself afterwards.
uint16_t getDIBits(Session& s, api::FarPtr bitmap, GdiDib& dib, uint16_t start, uint16_t count);

}  // namespace orvane::gdi
