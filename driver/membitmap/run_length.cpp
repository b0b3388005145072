#include "driver/membitmap/run_length.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "driver/bitmaps/bitmap_rows.h"
#include "driver/bitmaps/dib_pixels.h"
#include "driver/bitmaps/huge_object.h"
#include "driver/blt/engine_blt.h"
#include "driver/color/color_state.h"
#include "driver/core/procedure_address.h"
#include "driver/core/stack_reserve.h"
#include "driver/cursor/save_screen.h"
#include "driver/cursor/save_screen_state.h"
#include "driver/hicolor/dib_colors15.h"
#include "driver/membitmap/dib_colors.h"
#include "driver/membitmap/dib_state.h"
#include "driver/membitmap/rle_decode.h"
#include "driver/membitmap/rle_encode.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

using api::FarPtr;

constexpr uint16_t kHostPixels8 = 0x41B1;
constexpr uint32_t kSrcCopy = 0x00CC0020;  // whole pixels from the host, 8-bit transfers
// The engine's rows are never wider than the screen here.
constexpr int kMaxScreenRow = 1024;
// In the 32768-colour build the high byte of pixel x lies at engine column x + 1024.
constexpr int kHighPlaneColumn = 1024;
// 41B1h with the low byte first; one pixel a transfer all the same.
constexpr uint16_t kHostPixels8LowFirst = 0x51B1;
// Where the 32768-colour build stages a bitmap to encode it: rows 480-509, 30 a band.
constexpr int kStagingTop15 = 480;
constexpr int kStagingRows15 = 30;

RECT toRect(const Area& a) {
  return {static_cast<int16_t>(a.left), static_cast<int16_t>(a.top), static_cast<int16_t>(a.right),
          static_cast<int16_t>(a.bottom)};
}

// RGBQUADs, but at 256 colours GDI's 16-bit palette indices.
bool setTableInside(Driver& d, const DibFormat& f) {
  const bool quads = kHiColor || d.ds.core.bitsPerPixel == 4;
  return ColorTableInside(d, f, quads ? sizeof(RGBQUAD) : sizeof(uint16_t));
}

StreamReader streamOf(Driver& d, const RunLengthCall& c) {
  const uint32_t limit = c.dib.header.biSizeImage ? c.dib.header.biSizeImage : ~0u;
  const uint16_t step = d.kernel.ahIncr();
  return StreamReader(d.mem, c.stream, step, ObjectBytesFrom(d.mem, step, c.stream, limit));
}

// ---- decoding into a memory bitmap ----

// Spans keep the pixels beside them: a 4-bit span starting at an odd column keeps the high
// nibble of its first byte, one ending at an odd column the low nibble of its last byte, and
// a monochrome span the bits around it.
void writeSpan(uint8_t* scan, int bitsPixel, int column, const uint8_t* values, int count) {
  switch (bitsPixel) {
    case 8: std::memcpy(scan + column, values, static_cast<size_t>(count)); return;
    case 4:
      for (int k = 0; k < count; ++k) {
        const int x = column + k;
        uint8_t& b = scan[x >> 1];
        b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | (values[k] & 0x0F))
                    : static_cast<uint8_t>((b & 0x0F) | (values[k] & 0x0F) << 4);
      }
      return;
    default:
      for (int k = 0; k < count; ++k) {
        const int x = column + k;
        const auto bit = static_cast<uint8_t>(0x80 >> (x & 7));
        uint8_t& b = scan[x >> 3];
        b = (values[k] & 1) ? static_cast<uint8_t>(b | bit) : static_cast<uint8_t>(b & ~bit);
      }
  }
}

// The 32768-colour build: spans of 16-bit values through T16 (low bytes to the first plane,
// high bytes bmWidthBytes further) or, into a monochrome bitmap, of light flags through L, in
// the data segment's span buffer: a row of at most 1024 16-bit values or 2048 monochrome ones.
RunLengthResult decodeIntoBitmap15(Driver& d, const RunLengthCall& c) {
  const BITMAP& bm = c.bitmap;
  const bool mono = IsMonoBitmap(bm);
  const int maxRow = mono ? kSpanBufferBytes : kSpanBufferBytes / 2;
  if (c.width <= 0 || c.height <= 0 || c.x < 0 || c.y < 0) return {false, 0};
  if (c.x + c.width > bm.bmWidth || c.y + c.height > bm.bmHeight) return {false, 0};
  if (bm.bmWidth > maxRow) return {false, 0};
  if (c.stream.isNull() || !setTableInside(d, c.dib)) return {false, 0};
  if (!BitmapRowsInside(d.mem, bm, c.y, c.y + c.height - 1)) return {false, 0};
  SetTables15 tables;
  BuildSetTables15(d, c.dib, tables);
  const DecodeArea area{c.x, c.y, c.width, c.height, c.x, c.x + c.width, 0, bm.bmHeight};
  StreamReader in = streamOf(d, c);
  const uint32_t planeBytes = static_cast<uint16_t>(bm.bmWidthBytes);
  auto scan = [&](int row) {
    return d.mem.span(BitmapScanAddress(bm, row, BitmapScanBytes(bm)), BitmapRowBytes(bm));
  };
  uint8_t* buffer = d.ds.hicolorDib.spanBuffer;
  if (mono) {
    DecodeRunLength(in, c.dib.compression == kBiRle4, tables.light.data(), area, buffer,
                    [&](int row, int column, const uint8_t* values, int count) {
                      writeSpan(scan(row), 1, column, values, count);
                    });
  } else {
    // The buffer is the data segment's, two bytes a value.
    uint16_t* values16 = reinterpret_cast<uint16_t*>(buffer);
    DecodeRunLength(in, c.dib.compression == kBiRle4, tables.pixel.data(), area, values16,
                    [&](int row, int column, const uint16_t* values, int count) {
                      uint8_t* low = scan(row) + column;
                      uint8_t* high = low + planeBytes;
                      for (int k = 0; k < count; ++k) {
                        low[k] = static_cast<uint8_t>(values[k]);
                        high[k] = static_cast<uint8_t>(values[k] >> 8);
                      }
                    });
  }
  return {true, 0};
}

RunLengthResult decodeIntoBitmap(Driver& d, const RunLengthCall& c) {
  if constexpr (kHiColor) return decodeIntoBitmap15(d, c);
  const BITMAP& bm = c.bitmap;
  if (c.width <= 0 || c.height <= 0 || c.x < 0 || c.y < 0) return {false, 0};
  if (c.x + c.width > bm.bmWidth || c.y + c.height > bm.bmHeight) return {false, 0};
  if (c.stream.isNull() || !setTableInside(d, c.dib)) return {false, 0};
  // The span is gathered on the caller's stack.
  StackReservation span(d.platform, static_cast<uint16_t>(bm.bmWidth));
  if (!span.ok()) return {false, 0};

  uint8_t table[kTableBytes];
  BuildSetTable(d, c.dib, bm.bmBitsPixel == 1, table);
  const DecodeArea area{c.x, c.y, c.width, c.height, c.x, c.x + c.width, 0, bm.bmHeight};
  StreamReader in = streamOf(d, c);
  const uint32_t rowBytes = BitmapRowBytes(bm);
  DecodeRunLength(in, c.dib.compression == kBiRle4, table, area,
                  d.mem.span(span.block(), static_cast<uint16_t>(bm.bmWidth)),
                  [&](int row, int column, const uint8_t* values, int count) {
                    writeSpan(d.mem.span(BitmapScanAddress(bm, row), rowBytes), bm.bmBitsPixel,
                              column, values, count);
                  });
  return {true, 0};
}

// ---- decoding onto the screen ----

// The 32768-colour build's run-length calls start with the engine idle and its clip wide open.
void openEngine15(Driver& d) {
  d.engine.WaitIdle();
  d.engine.SetEngineClip(d.ds.core.engineClipRect);
}

// The 32768-colour build: each span twice, its low bytes at its column and, with the scissors
// moved 1024 columns right, its high bytes 1024 columns further, one pixel a transfer.
RunLengthResult decodeOntoScreen15(Driver& d, const RunLengthCall& c) {
  if (c.stream.isNull() || !setTableInside(d, c.dib)) return {false, 0};
  const Area dibArea{c.x, c.y, c.x + c.width, c.y + c.height};
  const Area clip{std::max(c.clip.left, dibArea.left), std::max(c.clip.top, dibArea.top),
                  std::min(c.clip.right, dibArea.right), std::min(c.clip.bottom, dibArea.bottom)};
  Engine& e = d.engine;
  const RECT scissors = toRect(clip);
  RECT highScissors = scissors;
  highScissors.left = static_cast<int16_t>(highScissors.left + kHighPlaneColumn);
  highScissors.right = static_cast<int16_t>(highScissors.right + kHighPlaneColumn);
  if (clip.empty() || !e.SetEngineClip(scissors)) return {false, 0};
  e.WaitQueue(4);
  e.out(port::kForegroundMix, mix::kSourceHost | mix::kReplace);
  e.out(port::kBackgroundMix, mix::kSourceHost | mix::kReplace);
  e.out(port::kMultifunction, mf::kPixelControl | pixel_control::kForegroundOnly);
  e.out(port::kMultifunction, mf::kMinorAxisCount);

  SetTables15 tables;
  BuildSetTables15(d, c.dib, tables);
  const DecodeArea area{c.x, c.y, c.width, c.height, clip.left, clip.right, clip.top, clip.bottom};
  std::array<uint8_t, kMaxScreenRow> low, high;
  api::Ports& ports = d.ports();
  StreamReader in = streamOf(d, c);
  uint16_t* span = reinterpret_cast<uint16_t*>(d.ds.hicolorDib.spanBuffer);
  DecodeRunLength(in, c.dib.compression == kBiRle4, tables.pixel.data(), area, span,
                  [&](int row, int column, const uint16_t* values, int count) {
                    for (int k = 0; k < count; ++k) {
                      low[k] = static_cast<uint8_t>(values[k]);
                      high[k] = static_cast<uint8_t>(values[k] >> 8);
                    }
                    e.WaitQueue(4);
                    e.out(port::kCurrentX, static_cast<uint16_t>(column));
                    e.out(port::kCurrentY, static_cast<uint16_t>(row));
                    e.out(port::kMajorAxisCount, static_cast<uint16_t>(count - 1));
                    e.out(port::kCommand, kHostPixels8LowFirst);
                    ports.outsb(port::kPixelData, low.data(), static_cast<size_t>(count));
                    e.SetEngineClip(highScissors);
                    e.WaitQueue(3);
                    e.out(port::kCurrentX, static_cast<uint16_t>(column + kHighPlaneColumn));
                    e.out(port::kCurrentY, static_cast<uint16_t>(row));
                    e.out(port::kCommand, kHostPixels8LowFirst);
                    ports.outsb(port::kPixelData, high.data(), static_cast<size_t>(count));
                    e.SetEngineClip(scissors);
                  });
  e.SetEngineClip(d.ds.core.engineClipRect);
  return {true, 0};
}

RunLengthResult decodeOntoScreen(Driver& d, const RunLengthCall& c) {
  if constexpr (kHiColor) return decodeOntoScreen15(d, c);
  if (c.stream.isNull() || !setTableInside(d, c.dib)) return {false, 0};
  const Area dibArea{c.x, c.y, c.x + c.width, c.y + c.height};
  const Area clip{std::max(c.clip.left, dibArea.left), std::max(c.clip.top, dibArea.top),
                  std::min(c.clip.right, dibArea.right), std::min(c.clip.bottom, dibArea.bottom)};
  Engine& e = d.engine;
  if (clip.empty() || !e.SetEngineClip(toRect(clip))) return {false, 0};
  const bool sixteen = d.ds.core.bitsPerPixel == 4;
  e.WaitQueue(4);
  e.out(port::kForegroundMix, mix::kSourceHost | mix::kReplace);
  e.out(port::kBackgroundMix, mix::kSourceHost | mix::kReplace);
  e.out(port::kMultifunction, mf::kPixelControl | pixel_control::kForegroundOnly);
  e.out(port::kMultifunction, mf::kMinorAxisCount);

  uint8_t table[kTableBytes];
  BuildSetTable(d, c.dib, false, table);
  // Columns outside the clip never reach the engine, so no coordinate it is given wraps.
  const DecodeArea area{c.x, c.y, c.width, c.height, clip.left, clip.right, clip.top, clip.bottom};
  std::array<uint8_t, kMaxScreenRow> span;
  std::array<uint16_t, kMaxScreenRow / 2 + 1> words;
  std::array<uint8_t, kMaxScreenRow / 2 + 1> bytes;
  api::Ports& ports = d.ports();
  StreamReader in = streamOf(d, c);
  DecodeRunLength(in, c.dib.compression == kBiRle4, table, area, span.data(),
                  [&](int row, int column, const uint8_t* values, int count) {
                    e.WaitQueue(4);
                    e.out(port::kCurrentX, static_cast<uint16_t>(column));
                    e.out(port::kCurrentY, static_cast<uint16_t>(row));
                    e.out(port::kMajorAxisCount, static_cast<uint16_t>(count - 1));
                    e.out(port::kCommand, sixteen ? kHostPixels8 : command::kHostPixels);
                    const int n = (count + 1) / 2;
                    if (sixteen) {
                      // Two pixels a byte, the first in the high nibble.
                      PackNibbles(values, count, bytes.data());
                      ports.outsb(port::kPixelData, bytes.data(), static_cast<size_t>(n));
                    } else {
                      // Two pixels a word, low byte first.
                      std::memcpy(words.data(), values, static_cast<size_t>(count & ~1));
                      if (count & 1) words[n - 1] = values[count - 1];
                      ports.outsw(port::kPixelData, words.data(), static_cast<size_t>(n));
                    }
                  });
  e.SetEngineClip(d.ds.core.engineClipRect);
  return {true, 0};
}

// ---- encoding a memory bitmap ----

// Reads a staged area of the scratch band, bottom row first, each row left to right.
void readStagedRows(Driver& d, int rows, int width, bool rle4, const uint8_t* table,
                    RleEncoder& encoder) {
  Engine& e = d.engine;
  const int bottom = d.ds.core.scratchTop + rows - 1;
  e.WaitIdle();
  e.out(port::kCurrentX, 0);
  e.out(port::kCurrentY, static_cast<uint16_t>(bottom));
  e.out(port::kMajorAxisCount, static_cast<uint16_t>(width - 1));
  e.out(port::kMultifunction, mf::kPixelControl | pixel_control::kForegroundOnly);
  e.out(port::kMultifunction, static_cast<uint16_t>(mf::kMinorAxisCount | (rows - 1)));
  e.out(port::kCommand, command::kReadPixels8Up);
  e.WaitReadData();
  const bool sixteen = d.ds.core.bitsPerPixel == 4;
  const uint8_t mask = d.ds.core.maxColorIndex;
  std::array<uint8_t, kMaxScreenRow> in;
  std::array<uint8_t, kMaxScreenRow> pixels;
  for (int r = 0; r < rows; ++r) {
    if (sixteen) {
      const int reads = (width + 1) / 2;
      d.ports().insb(port::kPixelData, in.data(), static_cast<size_t>(reads));
      for (int i = 0; i < width; ++i) pixels[i] = (i & 1) ? in[i >> 1] & 0x0F : in[i >> 1] >> 4;
    } else {
      d.ports().insb(port::kPixelData, in.data(), static_cast<size_t>(width));
      for (int i = 0; i < width; ++i) pixels[i] = in[i] & mask;
    }
    if (rle4)
      for (int i = 0; i < width; ++i) pixels[i] = table[pixels[i]] & 0x0F;
    encoder.row(pixels.data(), width);
  }
}

// The 32768-colour build reads each staged row twice, one pixel a 16-bit read (the low byte
// used): the low bytes at column 0 and the high bytes at column 1024. The 16-bit pixels are
// encoded as their reductions to the 256- or 16-entry read-back table.
void readStagedRows15(Driver& d, int top, int rows, int width, bool rle4, RleEncoder& encoder) {
  Engine& e = d.engine;
  e.WaitIdle();
  e.out(port::kMultifunction, mf::kPixelControl | pixel_control::kForegroundOnly);
  e.out(port::kMajorAxisCount, static_cast<uint16_t>(width - 1));
  e.out(port::kMultifunction, mf::kMinorAxisCount);
  std::array<uint16_t, kMaxScreenRow> in[2];
  std::array<uint8_t, kMaxScreenRow> pixels;
  for (int r = rows - 1; r >= 0; --r) {
    for (int plane = 0; plane < 2; ++plane) {
      e.WaitQueue(3);
      e.out(port::kCurrentX, static_cast<uint16_t>(plane * kHighPlaneColumn));
      e.out(port::kCurrentY, static_cast<uint16_t>(top + r));
      e.out(port::kCommand, command::kReadPixels8Up);
      e.WaitReadData();
      d.ports().insw(port::kPixelData, in[plane].data(), static_cast<size_t>(width));
    }
    for (int i = 0; i < width; ++i) {
      const auto v = static_cast<uint16_t>((in[0][i] & 0xFF) | (in[1][i] & 0xFF) << 8);
      pixels[i] = rle4 ? Reduce16(v) : Reduce256(v);
    }
    encoder.row(pixels.data(), width);
  }
}

// The DRAWMODE a monochrome bitmap is staged with: black text, a white background whose index
// reads back as the uncompressed get reads a 1 bit: 1 at 256 colours (GDI's table makes it
// white; 255 would stand for the last palette entry), 15 at 16 colours.
FarPtr monoStagingDrawMode(Driver& d) {
  DRAWMODE& m = d.ds.dib.monoStagingDrawMode;
  m = DRAWMODE{};
  m.Rop2 = 13;
  m.bkMode = 2;
  if constexpr (kHiColor) {
    m.bkColor = RGBToColor15(0xFF, 0xFF, 0xFF).physical();
  } else {
    const uint8_t white = d.ds.core.bitsPerPixel == 4 ? 0x0F | kLightFlag : 1;
    m.bkColor = static_cast<uint32_t>(white | 1u << 8);
  }
  m.TextColor = 0;
  return d.far(&m);
}

// Copies the bitmap's rows to column 0 of the scratch band, band after band from the bottom
// up, through EngineBlt's far entry, and encodes each band from there. The end of bitmap written
// after one band is taken back when the next follows.
bool StageAndEncode(Driver& d, const RunLengthCall& c, const uint8_t* table, bool mayReclaim,
                    RleEncoder& encoder) {
  const FarPtr engineBlt = procedureAddress(d.ctx.cs, EngineBltFar);
  CoreState& core = d.ds.core;
  // A band shorter than the bitmap takes back the save-under store's rows; the saved area is
  // lost, and says so. The 32768-colour build stages in rows 480-509 below its screen, 30
  // rows a band, and has no store to reclaim.
  int band = kStagingRows15, stagingTop = kStagingTop15;
  if constexpr (!kHiColor) {
    if (mayReclaim && core.scratchRows < c.height && ReclaimSavedRows(d))
      d.ds.saveScreen.ssbState = ssb_state::kLost;
    band = core.scratchRows;
    stagingTop = core.scratchTop;
  }
  if (band <= 0) return false;
  BITMAP& screen = d.ds.dib.screenDevice;
  screen = BITMAP{};
  screen.bmType = kScreenDeviceType;
  screen.bmWidth = static_cast<int16_t>(core.screenWidth);
  screen.bmHeight = static_cast<int16_t>(core.screenHeight);
  if constexpr (kHiColor) {
    screen.bmWidthBytes = kHighPlaneColumn;
    screen.bmPlanes = 2;
    screen.bmBitsPixel = 8;
  } else {
    screen.bmPlanes = 1;
    screen.bmBitsPixel = core.bitsPerPixel;
  }
  const FarPtr drawMode = c.bitmap.bmBitsPixel == 1 ? monoStagingDrawMode(d) : c.drawMode;
  const bool rle4 = c.dib.compression == kBiRle4;
  for (int done = 0; done < c.height;) {
    const int rows = std::min(band, c.height - done);
    const int top = c.y + c.height - done - rows;
    const uint32_t drawn = d.platform.callFar(
        engineBlt,
        {d.far(&screen), int16_t{0}, static_cast<int16_t>(stagingTop), c.device,
         static_cast<int16_t>(c.x), static_cast<int16_t>(top), static_cast<int16_t>(c.width),
         static_cast<int16_t>(rows), api::CallArg::dword(kSrcCopy), FarPtr{}, drawMode});
    if ((drawn & 0xFFFF) == 0) return false;
    if (done > 0) encoder.reopen();
    if constexpr (kHiColor)
      readStagedRows15(d, stagingTop, rows, c.width, rle4, encoder);
    else
      readStagedRows(d, rows, c.width, rle4, table, encoder);
    encoder.finish();
    done += rows;
  }
  return true;
}

RunLengthResult encodeBitmap(Driver& d, const RunLengthCall& c) {
  const BITMAP& bm = c.bitmap;
  // The bitmap is staged on the board, which is not the driver's while DOS has the screen.
  if (d.ds.core.deviceEnabled != 1) return {false, 0};
  if (c.width <= 0 || c.height <= 0 || c.x < 0 || c.y < 0) return {false, 0};
  if (c.width > d.ds.core.screenWidth || c.x + c.width > bm.bmWidth || c.y + c.height > bm.bmHeight)
    return {false, 0};
  // The bitmap is staged through the engine: the screen must be the driver's, in every build.
  if (d.ds.core.deviceEnabled != 1) return {false, 0};
  const bool rle4 = c.dib.compression == kBiRle4;
  const bool mono = bm.bmBitsPixel == 1;
  DibFormat dib = c.dib;  // the colour table a get writes may grow to cover its pixels
  uint8_t table[kTableBytes];
  if constexpr (kHiColor) {
    // The read-back table goes after the header.
    const auto entries = static_cast<uint32_t>(ReadBackEntries(c.dib.bitCount));
    if (!SegmentHolds(d.mem, c.dib.info.selector(),
                      uint64_t{c.dib.info.offset()} + c.dib.header.biSize,
                      uint64_t{entries} * sizeof(RGBQUAD)))
      return {false, 0};
  } else {
    const GetTable kind = GetTableKind(d.ds, c.dib, mono);
    if (ReadsTranslate(kind) &&
        (c.translate.isNull() || !SegmentHolds(d.mem, c.translate, kTableBytes)))
      return {false, 0};
    if (!CoverGetPixels(d, dib)) return {false, 0};
    BuildGetTable(d, c.dib, mono, kind, c.translate, table);
  }

  // A refusal for a block too short must leave the save-under store alone, and the stream's
  // length is known only once it is encoded: the store's rows are taken only when the block
  // holds the longest stream the area can give (2 bytes a pixel, 2 a row, 2 at the end). A
  // shorter block is encoded in the band as it is.
  const uint64_t longest = uint64_t{static_cast<uint32_t>(c.height)} * (2u * c.width + 2) + 2;
  const bool mayReclaim =
      c.stream.isNull() || ObjectBytesFrom(d.mem, d.kernel.ahIncr(), c.stream, longest) == longest;
  RleEncoder encoder(rle4);
  if (!StageAndEncode(d, c, table, mayReclaim, encoder)) return {false, 0};
  const std::vector<uint8_t>& out = encoder.bytes();
  const auto bytes = static_cast<uint32_t>(out.size());
  if (!c.stream.isNull() && !ObjectHolds(d.mem, d.kernel.ahIncr(), c.stream, bytes))
    return {false, 0};

  if constexpr (kHiColor)
    WriteReadBackTable(d, c.dib, false);
  else
    WriteGetColorTable(d, dib);
  if (!c.stream.isNull())
    HugeCursor(c.stream, d.kernel.ahIncr())
        .forEachPiece(d.mem, bytes, [&](uint8_t* p, uint32_t n, uint32_t at) {
          std::memcpy(p, out.data() + at, n);
        });
  d.mem.store<uint32_t>(c.dib.info + offsetof(BITMAPINFOHEADER, biSizeImage), bytes);
  return {true, bytes};
}

}  // namespace

RunLengthResult RunLengthDib(Driver& d, const RunLengthCall& call) {
  // The 32768-colour build starts every call with the engine idle and its clip wide open;
  // the board is left alone while the screen is not the driver's.
  if constexpr (kHiColor)
    if (d.ds.core.deviceEnabled == 1) openEngine15(d);
  if (call.get) return call.screen ? RunLengthResult{false, 0} : encodeBitmap(d, call);
  return call.screen ? decodeOntoScreen(d, call) : decodeIntoBitmap(d, call);
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
