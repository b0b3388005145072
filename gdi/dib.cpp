/*
 * Reads and writes BMP files, moves DIBs in and out of the emulated machine's global memory, and
 * makes the driver's DIB calls on them. A Dib from parseBmp, makeDib or frameDib lives in host
 * memory; placeDib copies it to a GdiDib, which the set and get calls hand to the driver, readDib
 * copies it back, and freeDib gives up its blocks. On a 256-colour device the calls also build
 * colour and translate tables from the palette kept in the machine's GDI state, which is filled on
 * first use. Those temporary blocks are freed before each call returns.
 */
#include "gdi/dib.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>

#include "gdi/draw_mode.h"
#include "gdi/input_file.h"
#include "gdi/memory_bitmap.h"
#include "gdi/system_colors.h"

namespace orvane::gdi {

namespace {

using driver::BITMAPINFOHEADER;
using driver::RGBQUAD;

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = sizeof(BITMAPINFOHEADER);
constexpr int kPaletteSize = 256;

// Assembles a little-endian value byte by byte, so alignment does not matter. The caller must know
// that four bytes exist at `at`. The top byte is cast first because shifting it as an int could
// reach the sign bit.
uint32_t u32(std::span<const uint8_t> b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

void put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void put32(std::vector<uint8_t>& v, uint32_t x) {
  // The low word goes first, as put16 puts the low byte first, which gives the byte order u32
  // reads.
  put16(v, static_cast<uint16_t>(x));
  put16(v, static_cast<uint16_t>(x >> 16));
}

uint32_t scanBytes(int32_t width, int bitCount) {
  // Rounds a scan up to a multiple of 32 bits: 3 pixels of 24 bits are 72 bits, padded to 96, so
  // 12 bytes.
  return ((static_cast<uint32_t>(width) * static_cast<uint32_t>(bitCount) + 31) & ~31u) / 8;
}

// Colour-table entries of a header: what the driver reads too.
uint32_t tableEntries(const BITMAPINFOHEADER& h) {
  // Above 8 bits the pixels hold colours themselves, so a table exists only if biClrUsed says so.
  if (h.biBitCount > 8) return h.biClrUsed;
  const uint32_t n = 1u << h.biBitCount;
  // A count of 0, or one not below the maximum, means a full table: at 4 bits, 5 stays 5, while 0
  // and 20 both give 16.
  return h.biClrUsed > 0 && h.biClrUsed < n ? h.biClrUsed : n;
}

bool knownFormat(const BITMAPINFOHEADER& h) {
  const bool bits =
      h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8 || h.biBitCount == 24;
  // Each run-length scheme is tied to one depth, so RLE8 with 4-bit pixels is refused.
  return bits && (h.biCompression == driver::kBiRgb ||
                  (h.biCompression == driver::kBiRle8 && h.biBitCount == 8) ||
                  (h.biCompression == driver::kBiRle4 && h.biBitCount == 4));
}

api::MemoryAccess& memoryOf(Session& s) {
  return s.machine().memory();
}

void release(Session& s, api::FarPtr p) {
  // Null is skipped, so callers can release optional blocks without testing them. The block is
  // freed by its selector, so p should be the pointer that allocate returned.
  if (!p.isNull()) s.machine().kernel().GlobalFree(p.selector());
}

// Copies n bytes to or from a block that may run on across segments.
void copyInto(Session& s, api::FarPtr to, const uint8_t* from, uint32_t n) {
  for (uint32_t done = 0; done < n;) {
    const api::FarPtr at = hugeOffset(s, to, done);
    // Each piece stops at the end of its 64 KB segment. From offset 0xFFF0, 0x20 bytes go as 0x10
    // there and 0x10 at the start of the next segment.
    const uint32_t k = std::min(n - done, 0x10000u - at.offset());
    std::memcpy(memoryOf(s).span(at, k), from + done, k);
    done += k;
  }
}
void copyFrom(Session& s, api::FarPtr from, uint8_t* to, uint32_t n) {
  for (uint32_t done = 0; done < n;) {
    const api::FarPtr at = hugeOffset(s, from, done);
    // The same split as in copyInto, so that no span crosses a segment boundary.
    const uint32_t k = std::min(n - done, 0x10000u - at.offset());
    std::memcpy(to + done, memoryOf(s).span(at, k), k);
    done += k;
  }
}

// The header and as many colour-table entries as the block GDI holds for the DIB has room for.
struct InfoView {
  BITMAPINFOHEADER header;
  std::vector<RGBQUAD> colors;
};
InfoView viewInfo(Session& s, const GdiDib& dib) {
  InfoView v{};
  v.header = memoryOf(s).load<BITMAPINFOHEADER>(dib.info);
  const uint64_t at = v.header.biSize;
  // The block's length limits the table, whatever the header claims: a 4-bit DIB with 48 bytes of
  // info and a 40-byte header yields 2 entries, not 16. A biSize beyond the block yields none.
  const uint64_t room = dib.infoBytes > at ? (dib.infoBytes - at) / 4 : 0;
  const auto n = static_cast<uint32_t>(std::min<uint64_t>(tableEntries(v.header), room));
  v.colors.resize(n);
  if (n)
    std::memcpy(v.colors.data(), memoryOf(s).span(dib.info + static_cast<int32_t>(at), 4 * n),
                4 * n);
  return v;
}

// A palette device: 256 colours in one plane (drv32k's two planes of 8 bits are 32768
// colours, and GDI hands its driver colour tables as they are).
bool at256Colors(Session& s) {
  return s.gdiInfo().dpBitsPixel == 8 && s.gdiInfo().dpPlanes == 1;
}

bool isMono(Session& s, api::FarPtr bitmap) {
  return memoryOf(s).load<driver::BITMAP>(bitmap).bmBitsPixel == 1;
}

// 1 for a colour nearer white than black.
uint16_t monoOf(uint8_t r, uint8_t g, uint8_t b) {
  // Squared distances to black and to white. For greys the switch falls between 127, which gives
  // 0, and 128, which gives 1; no colour is equally far from both.
  const int dark = r * r + g * g + b * b;
  const int light = (255 - r) * (255 - r) + (255 - g) * (255 - g) + (255 - b) * (255 - b);
  return light < dark ? 1 : 0;
}

// What GDI hands the driver for a set at 256 colours: the header with the colour table as
// 16-bit indices, and its colour routine's translate table.
struct SetRecords {
  api::FarPtr info;
  api::FarPtr translate;
};
SetRecords setRecords(Session& s, const GdiDib& dib, bool mono) {
  // On other devices the DIB's own header is returned, with no translate table. Callers must
  // therefore compare info with dib.info before freeing it.
  if (!at256Colors(s)) return {dib.info, {}};
  const InfoView v = viewInfo(s, dib);
  const uint32_t headerBytes = v.header.biSize;
  // The caller's block stays unchanged; the copy has 2 bytes per entry instead of 4, so a 40-byte
  // header with 256 colours takes 552 bytes.
  std::vector<uint8_t> copy(headerBytes + 2 * v.colors.size());
  std::memcpy(copy.data(), memoryOf(s).span(dib.info, headerBytes), headerBytes);
  for (size_t i = 0; i < v.colors.size(); ++i) {
    const RGBQUAD& c = v.colors[i];
    // For a monochrome target the index is the bit to store, not a place in the palette.
    const uint16_t index = mono ? monoOf(c.rgbRed, c.rgbGreen, c.rgbBlue)
                                : nearestPaletteIndex(s, c.rgbRed, c.rgbGreen, c.rgbBlue);
    copy[headerBytes + 2 * i] = static_cast<uint8_t>(index);
    copy[headerBytes + 2 * i + 1] = static_cast<uint8_t>(index >> 8);
  }
  const api::FarPtr info = s.allocate(static_cast<uint32_t>(copy.size()));
  copyInto(s, info, copy.data(), static_cast<uint32_t>(copy.size()));
  const api::FarPtr translate = s.allocate(2 * kPaletteSize);
  const auto& palette = gdiPalette(s);
  for (int i = 0; i < kPaletteSize; ++i) {
    // Entry i says what palette index i becomes in the bitmap: itself, or for a monochrome bitmap
    // the nearer of black and white.
    const uint16_t to =
        mono ? monoOf(palette[i].r, palette[i].g, palette[i].b) : static_cast<uint16_t>(i);
    memoryOf(s).store<uint16_t>(translate + 2 * i, to);
  }
  return {info, translate};
}

// The colour table GDI gives a DIB it reads at 256 colours.
std::vector<RGBQUAD> gdiTableFor(Session& s, int bitCount, bool mono) {
  std::vector<RGBQUAD> t;
  const RGBQUAD black{0, 0, 0, 0}, white{0xFF, 0xFF, 0xFF, 0};
  if (bitCount == 1 || mono) {
    // Black at 0 and white at 1 match the values of a monochrome bitmap's bits.
    t = {black, white};
  } else if (bitCount == 4) {
    for (int i = 0; i < kSystemColorCount; ++i) {
      if (!inSixteenColors(i)) continue;
      const SystemColor& c = kSystemColors[i];
      // An RGBQUAD stores blue first, so the components are given in reverse.
      t.push_back({c.blue, c.green, c.red, 0});
    }
  } else {
    for (const auto& c : gdiPalette(s)) t.push_back({c.b, c.g, c.r, 0});
  }
  // Brings the table to the depth's full size, so a monochrome bitmap read at 8 bits gets black,
  // white and 254 more blacks. Those do not disturb matching, since nearestOf takes the lowest
  // index on a tie. A 24-bit DIB skips this step.
  if (bitCount <= 8) t.resize(1u << bitCount, black);
  return t;
}

// The entry of `n` nearest to a colour, the lowest on a tie; rgbOf(i) gives entry i.
template <typename RgbOf>
int nearestOf(size_t n, uint8_t r, uint8_t g, uint8_t b, RgbOf rgbOf) {
  // An empty set of entries gives 0.
  int best = 0, bestDistance = INT_MAX;
  for (size_t i = 0; i < n; ++i) {
    const auto [er, eg, eb] = rgbOf(i);
    const int dr = er - r, dg = eg - g, db = eb - b;
    const int dist = dr * dr + dg * dg + db * db;
    // The strict comparison is what keeps the lowest index on a tie.
    if (dist < bestDistance) {
      bestDistance = dist;
      best = static_cast<int>(i);
    }
  }
  return best;
}

int nearestIn(const std::vector<RGBQUAD>& table, uint8_t r, uint8_t g, uint8_t b) {
  return nearestOf(table.size(), r, g, b, [&](size_t i) {
    return std::array<int, 3>{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue};
  });
}

// GDI's translate table for a get at 256 colours: device index -> DIB value, or for 24-bit
// DIBs the colour of each device index.
api::FarPtr getTranslate(Session& s, int bitCount, bool mono, const std::vector<RGBQUAD>& table) {
  const auto& palette = gdiPalette(s);
  if (bitCount == 24) {
    // Four bytes per device index, blue, green, red; the fourth is not written here.
    const api::FarPtr t = s.allocate(4 * kPaletteSize);
    uint8_t* p = memoryOf(s).span(t, 4 * kPaletteSize);
    for (int k = 0; k < kPaletteSize; ++k) {
      p[4 * k] = palette[k].b;
      p[4 * k + 1] = palette[k].g;
      p[4 * k + 2] = palette[k].r;
    }
    return t;
  }
  const api::FarPtr t = s.allocate(kPaletteSize);
  uint8_t* p = memoryOf(s).span(t, kPaletteSize);
  for (int k = 0; k < kPaletteSize; ++k) {
    // At 8 bits the table from gdiTableFor is the palette in its own order, or black and white at
    // 0 and 1 for a monochrome bitmap, so indices pass through. At lower depths each one is
    // matched by colour. Index 1 of a monochrome bitmap needs its own case, because palette entry
    // 1 need not be white.
    if (bitCount == 8)
      p[k] = static_cast<uint8_t>(k);
    else if (mono && k == 1)  // a set bit of a monochrome bitmap is white
      p[k] = static_cast<uint8_t>(nearestIn(table, 255, 255, 255));
    else
      p[k] = static_cast<uint8_t>(nearestIn(table, palette[k].r, palette[k].g, palette[k].b));
  }
  return t;
}

api::FarPtr drawModeFor(Session& s) {
  // The caller owns the returned block and releases it after the driver call.
  return createDrawMode(s, DrawModeSettings{});
}

}  // namespace

// ---- Dib ----

BITMAPINFOHEADER Dib::header() const {
  BITMAPINFOHEADER h{};
  // If info is shorter than a header, the missing fields stay zero.
  std::memcpy(&h, info.data(), std::min(info.size(), sizeof h));
  return h;
}

void Dib::setHeader(const BITMAPINFOHEADER& h) {
  // Grows a short info but does not cut a long one, so a colour table behind the header survives.
  if (info.size() < sizeof h) info.resize(sizeof h);
  std::memcpy(info.data(), &h, sizeof h);
}

int Dib::colorCount() const {
  const BITMAPINFOHEADER h = header();
  // The same limit as in viewInfo: entries the header promises but info has no room for are not
  // counted.
  const uint64_t room = info.size() > h.biSize ? (info.size() - h.biSize) / 4 : 0;
  return static_cast<int>(std::min<uint64_t>(tableEntries(h), room));
}

RGBQUAD Dib::color(int i) const {
  RGBQUAD c;
  // The table starts at biSize, not at a fixed 40, so longer headers work. i must lie in 0 to
  // colorCount() - 1; it is not checked here, nor in setColor.
  std::memcpy(&c, info.data() + header().biSize + 4 * static_cast<size_t>(i), 4);
  return c;
}

void Dib::setColor(int i, const RGBQUAD& c) {
  std::memcpy(info.data() + header().biSize + 4 * static_cast<size_t>(i), &c, 4);
}

// ---- files ----

Dib parseBmp(std::span<const uint8_t> file) {
  // The length test comes first, since the signature and both u32 reads below rely on those 54
  // bytes.
  if (file.size() < kFileHeaderBytes + kInfoHeaderBytes || file[0] != 'B' || file[1] != 'M')
    throw BmpError("not a BMP file");
  const uint32_t offBits = u32(file, 10);
  const uint32_t infoSize = u32(file, kFileHeaderBytes);
  if (infoSize < kInfoHeaderBytes) throw BmpError("a BMP info header is at least 40 bytes");
  // Summed in 64 bits, so that a huge infoSize cannot wrap round and pass.
  if (kFileHeaderBytes + uint64_t{infoSize} > file.size())
    throw BmpError("the BMP info header runs past the end of the file");
  BITMAPINFOHEADER h;
  std::memcpy(&h, file.data() + kFileHeaderBytes, sizeof h);
  if (!knownFormat(h))
    throw BmpError("only 1, 4, 8 and 24-bit BMP files, uncompressed, RLE8 or RLE4, are read");
  if (h.biWidth < 1 || h.biHeight == 0) throw BmpError("a BMP file without pixels");
  const uint64_t tableEnd = kFileHeaderBytes + uint64_t{infoSize} + 4ull * tableEntries(h);
  // A gap between table and bits is accepted but not kept: info ends at the table, and bmpBytes
  // puts the bits directly behind it.
  if (tableEnd > offBits) throw BmpError("the BMP colour table runs into the bits");
  if (offBits > file.size()) throw BmpError("the BMP bits start past the end of the file");
  const uint64_t bitsBytes = file.size() - offBits;
  // A negative height marks a top-down DIB. It is widened before negation because the lowest
  // 32-bit value has no positive counterpart.
  const uint64_t rows = static_cast<uint64_t>(h.biHeight < 0 ? -int64_t{h.biHeight} : h.biHeight);
  if (h.biCompression == driver::kBiRgb && rows * scanBytes(h.biWidth, h.biBitCount) > bitsBytes)
    throw BmpError("the BMP file is shorter than its header says");
  // A run-length stream's size does not follow from width and height, so biSizeImage is checked
  // instead. A value of 0 passes.
  if (h.biCompression != driver::kBiRgb && h.biSizeImage > bitsBytes)
    throw BmpError("the BMP file is shorter than its biSizeImage");
  Dib d;
  d.info.assign(file.begin() + kFileHeaderBytes, file.begin() + static_cast<ptrdiff_t>(tableEnd));
  // Everything up to the end of the file is kept, including bytes after the last scan.
  d.bits.assign(file.begin() + offBits, file.end());
  return d;
}

Dib readBmp(const std::string& path) {
  std::vector<uint8_t> bytes;
  try {
    bytes = readInputBytes(path, kMaxBmpFileBytes);
  } catch (const InputFileError& e) {
    throw BmpError(e.what());
  }
  try {
    return parseBmp(bytes);
  } catch (const BmpError& e) {
    // parseBmp knows no file name, so the path is added here; the reader's own message above is
    // passed on as it stands.
    throw BmpError(path + ": " + e.what());
  }
}

std::vector<uint8_t> bmpBytes(const Dib& dib) {
  std::vector<uint8_t> out;
  // Computed afresh from info's length: a 40-byte header with 16 colours puts the bits at 14 + 40
  // + 64 = 118.
  const auto offBits = static_cast<uint32_t>(kFileHeaderBytes + dib.info.size());
  out.reserve(offBits + dib.bits.size());
  out.push_back('B');
  out.push_back('M');
  put32(out, static_cast<uint32_t>(offBits + dib.bits.size()));
  // The two reserved 16-bit fields of the file header, written as one zero.
  put32(out, 0);
  put32(out, offBits);
  out.insert(out.end(), dib.info.begin(), dib.info.end());
  out.insert(out.end(), dib.bits.begin(), dib.bits.end());
  return out;
}

void writeBmp(const Dib& dib, const std::string& path) {
  const std::vector<uint8_t> bytes = bmpBytes(dib);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw BmpError(path + ": cannot be written");
}

Dib makeDib(int width, int height, int bitCount, uint32_t compression) {
  BITMAPINFOHEADER h{};
  h.biSize = kInfoHeaderBytes;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<uint16_t>(bitCount);
  h.biCompression = compression;
  // The height must be positive, since it is multiplied as an unsigned number. The length of a
  // run-length stream is not known before there is one, so it starts at 0.
  const uint32_t bits = compression == driver::kBiRgb
                            ? scanBytes(width, bitCount) * static_cast<uint32_t>(height)
                            : 0;
  h.biSizeImage = bits;
  Dib d;
  // Four bytes for each of 2^bitCount entries, so 64 at 4 bits. This fill must come before
  // setHeader, or it would wipe the header.
  d.info.assign(kInfoHeaderBytes + (bitCount <= 8 ? 4u << bitCount : 0u), 0);
  d.setHeader(h);
  d.bits.assign(bits, 0);
  return d;
}

Dib frameDib(const board::Frame& frame) {
  Dib d = makeDib(frame.width, frame.height, 24);
  // The padded length, not 3 * width: a 3-pixel row has 9 bytes of colour and 3 of padding, which
  // keep makeDib's zeros.
  const uint32_t scan = scanBytes(frame.width, 24);
  for (int y = 0; y < frame.height; ++y) {
    // Bottom-up, blue, green, red.
    uint8_t* out = d.bits.data() + static_cast<size_t>(frame.height - 1 - y) * scan;
    for (int x = 0; x < frame.width; ++x) {
      const board::Rgb c = frame.at(x, y);
      out[3 * x] = c.b;
      out[3 * x + 1] = c.g;
      out[3 * x + 2] = c.r;
    }
  }
  return d;
}

void writeFrameBmp(const board::Frame& frame, const std::string& path) {
  writeBmp(frameDib(frame), path);
}

// ---- GDI's memory ----

api::FarPtr hugeOffset(Session& s, api::FarPtr p, uint32_t offset) {
  // Every full 64 KB steps the selector on by ahIncr. Offset 0xFFF0 plus 0x20 is 0x10010, so the
  // result is the next selector at offset 0x10.
  const uint32_t to = p.offset() + offset;
  return api::FarPtr(
      static_cast<uint16_t>(p.selector() + (to >> 16) * s.machine().kernel().ahIncr()),
      static_cast<uint16_t>(to));
}

GdiDib placeDib(Session& s, const Dib& dib, std::optional<uint32_t> bitsOffset) {
  GdiDib g;
  g.infoBytes = static_cast<uint32_t>(dib.info.size());
  g.info = s.allocate(g.infoBytes);
  copyInto(s, g.info, dib.info.data(), g.infoBytes);
  g.bitsBytes = static_cast<uint32_t>(dib.bits.size());
  const uint32_t offset = bitsOffset.value_or(0);
  // With neither bits nor an offset, no block is made and bits stays null, as for a fresh
  // run-length DIB that getDIBits will fill.
  if (g.bitsBytes + offset > 0) {
    const api::FarPtr block = s.allocate(offset + g.bitsBytes);
    // The handle is kept apart because a large offset can put g.bits in a later segment, whose
    // selector does not name the block.
    g.bitsBlock = block.selector();
    g.bits = hugeOffset(s, block, offset);
    copyInto(s, g.bits, dib.bits.data(), g.bitsBytes);
  }
  return g;
}

Dib readDib(Session& s, const GdiDib& g) {
  Dib d;
  // Lengths come from the GdiDib, so after a run-length getDIBits this picks up the new bits block
  // and its size.
  d.info.resize(g.infoBytes);
  copyFrom(s, g.info, d.info.data(), g.infoBytes);
  d.bits.resize(g.bitsBytes);
  if (g.bitsBytes) copyFrom(s, g.bits, d.bits.data(), g.bitsBytes);
  return d;
}

void freeDib(Session& s, GdiDib& dib) {
  release(s, dib.info);
  // Freed by handle, not through dib.bits, which may point into the middle of the block.
  if (dib.bitsBlock) s.machine().kernel().GlobalFree(dib.bitsBlock);
  // Clearing the record means that a second freeDib finds nothing to free.
  dib = GdiDib{};
}

const std::vector<system::GdiStandIn::Rgb>& gdiPalette(Session& s) {
  auto& palette = s.machine().gdi().palette;
  if (palette.empty()) {
    palette.assign(kPaletteSize, {0, 0, 0});
    for (int i = 0; i < kSystemColorCount; ++i) {
      const SystemColor& c = kSystemColors[i];
      // The first ten colours go to 0-9 and the rest to the top end: i = 10 lands on 246 and i =
      // 19 on 255.
      palette[i < 10 ? i : 236 + i] = {c.red, c.green, c.blue};
    }
  }
  return palette;
}

void setGdiPaletteEntries(Session& s, int start,
                          const std::vector<system::GdiStandIn::Rgb>& entries) {
  gdiPalette(s);  // the defaults first
  auto& palette = s.machine().gdi().palette;
  // Relies on the defaults having sized the palette to 256. Entries past its end are dropped: ten
  // entries from 250 store only six.
  for (size_t i = 0; i < entries.size() && start + i < palette.size(); ++i)
    palette[start + i] = entries[i];
}

uint16_t nearestPaletteIndex(Session& s, uint8_t red, uint8_t green, uint8_t blue) {
  const auto& palette = gdiPalette(s);
  return static_cast<uint16_t>(nearestOf(palette.size(), red, green, blue, [&](size_t i) {
    return std::array<int, 3>{palette[i].r, palette[i].g, palette[i].b};
  }));
}

// ---- the calls ----

namespace {

// The scans of one call as GDI hands them over: the bits of scan `start` (a huge offset where
// the DIB spans segments); a run-length stream from its start.
struct ScanBand {
  uint16_t start = 0, count = 0;
  api::FarPtr bits;
};
ScanBand bandOf(Session& s, const GdiDib& dib, uint16_t start, uint16_t count) {
  const BITMAPINFOHEADER h = memoryOf(s).load<BITMAPINFOHEADER>(dib.info);
  ScanBand b{start, count, dib.bits};
  // Uncompressed scans have a fixed length, so the start can be computed: at 8 bits and width 100,
  // scan 10 begins 1000 bytes in. Run-length scans vary in length, and a null pointer must stay
  // null.
  if (h.biCompression == driver::kBiRgb && !dib.bits.isNull())
    b.bits = hugeOffset(s, dib.bits, start * scanBytes(h.biWidth, h.biBitCount));
  return b;
}

// A DIB taller than the bitmap lines up with the bitmap's top: GDI drops the scans that fall
// below it (scan s lands on row s - (biHeight - bmHeight) counted from the bottom). Empty when
// none is left.
std::optional<ScanBand> bandInBitmap(Session& s, api::FarPtr bitmap, const GdiDib& dib,
                                     uint16_t start, uint16_t count) {
  const BITMAPINFOHEADER h = memoryOf(s).load<BITMAPINFOHEADER>(dib.info);
  // The number of DIB scans below the bitmap's bottom row. It is zero or negative when the DIB is
  // no taller, or is top-down with a negative height, and the band then passes through unchanged.
  const int below = h.biHeight - bitmapHeader(s, bitmap).bmHeight;
  if (h.biCompression != driver::kBiRgb || below <= start) return bandOf(s, dib, start, count);
  // With a DIB of 100 rows and a bitmap of 60, below is 40. Scans 0-39 leave nothing, scans 30-49
  // shrink to 40-49, and a start of 50 is left alone.
  if (start + count <= below) return std::nullopt;
  return bandOf(s, dib, static_cast<uint16_t>(below), static_cast<uint16_t>(start + count - below));
}

}  // namespace

uint16_t setDIBits(Session& s, api::FarPtr bitmap, const GdiDib& dib, uint16_t start,
                   uint16_t count) {
  const std::optional<ScanBand> band = bandInBitmap(s, bitmap, dib, start, count);
  // Tested before anything is allocated, so there is nothing to release here.
  if (!band) return 0;
  const SetRecords r = setRecords(s, dib, isMono(s, bitmap));
  const api::FarPtr drawMode = drawModeFor(s);
  // The 0 after the bitmap asks the driver for a set; getDIBits makes the same call with 1.
  const auto result = static_cast<uint16_t>(s.call(
      ordinal::kDibBits,
      {bitmap, uint16_t{0}, band->start, band->count, band->bits, r.info, drawMode, r.translate}));
  release(s, drawMode);
  // Only the copy made for 256 colours belongs to this call; otherwise r.info is the caller's own
  // block.
  if (r.info != dib.info) release(s, r.info);
  release(s, r.translate);
  return result;
}

uint16_t setDIBitsToDevice(Session& s, const GdiDib& dib, int16_t x, int16_t y, uint16_t start,
                           uint16_t count, const std::optional<driver::RECT>& clip) {
  const SetRecords r = setRecords(s, dib, false);
  api::FarPtr clipRect;
  if (clip) {
    // The driver takes the clip by far pointer, so the rectangle needs a block of its own. Without
    // a clip the pointer stays null, and so does the release below.
    clipRect = s.allocate(sizeof(driver::RECT));
    memoryOf(s).store(clipRect, *clip);
  }
  const api::FarPtr drawMode = drawModeFor(s);
  // Only the bits pointer of the band is used. There is no bitmap height to trim against, so start
  // and count go to the driver as given.
  const ScanBand band = bandOf(s, dib, start, count);
  const auto result = static_cast<uint16_t>(s.call(
      ordinal::kPhysicalDibBits,
      {s.pdevice(), x, y, start, count, clipRect, drawMode, band.bits, r.info, r.translate}));
  release(s, drawMode);
  release(s, clipRect);
  if (r.info != dib.info) release(s, r.info);
  release(s, r.translate);
  return result;
}

uint16_t getDIBits(Session& s, api::FarPtr bitmap, GdiDib& dib, uint16_t start, uint16_t count) {
  const BITMAPINFOHEADER h = memoryOf(s).load<BITMAPINFOHEADER>(dib.info);
  const bool mono = isMono(s, bitmap);
  const bool palette = at256Colors(s);
  // On other devices the table stays empty and translate null, and the step that writes colours
  // after the call is skipped.
  const std::vector<RGBQUAD> table =
      palette ? gdiTableFor(s, h.biBitCount, mono) : std::vector<RGBQUAD>{};
  const api::FarPtr translate =
      palette ? getTranslate(s, h.biBitCount, mono, table) : api::FarPtr{};
  const std::optional<ScanBand> band = bandInBitmap(s, bitmap, dib, start, count);
  if (!band) {
    // The translate table already exists by now, so this early return must free it.
    release(s, translate);
    return 0;
  }
  const api::FarPtr drawMode = drawModeFor(s);
  // Both run-length passes and the plain get share this call and differ only in the bits pointer.
  auto get = [&](api::FarPtr bits) {
    return static_cast<uint16_t>(s.call(
        ordinal::kDibBits,
        {bitmap, uint16_t{1}, band->start, band->count, bits, dib.info, drawMode, translate}));
  };
  uint16_t result;
  if (h.biCompression != driver::kBiRgb) {
    result = get(api::FarPtr{});
    if (result != 0) {
      // The size is loaded again from GDI's memory, because h was copied before the driver's size
      // pass.
      const uint32_t size = memoryOf(s).load<BITMAPINFOHEADER>(dib.info).biSizeImage;
      // The old bits are given up only after the size pass has succeeded, so a failure there
      // leaves the DIB's bits as they were.
      if (dib.bitsBlock) s.machine().kernel().GlobalFree(dib.bitsBlock);
      dib.bits = size ? s.allocate(size) : api::FarPtr{};
      // The block is fresh and bits points at its start, so its selector is the handle freeDib
      // needs.
      dib.bitsBlock = dib.bits.selector();
      dib.bitsBytes = size;
      result = get(dib.bits);
    }
  } else {
    result = get(band->bits);
  }
  if (result != 0 && palette) {
    const InfoView v = viewInfo(s, dib);
    // Bounded both by the room in the DIB's info block and by the table built above. After a
    // failed get, the DIB's colours are not touched here.
    for (size_t i = 0; i < v.colors.size() && i < table.size(); ++i)
      memoryOf(s).store(dib.info + static_cast<int32_t>(h.biSize + 4 * i), table[i]);
  }
  release(s, drawMode);
  release(s, translate);
  return result;
}

}  // namespace orvane::gdi
