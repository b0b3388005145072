#include "driver/blt/host_transfer.h"

#include <algorithm>
#include <cstring>

#include "driver/bitmaps/huge_bitmap.h"
#include "driver/color/color_state.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

using api::FarPtr;

// As 53B1h and 53B0h, but the high byte of each word is the left pixel.
constexpr uint16_t kHostPixelsHighFirst = 0x43B1;
constexpr uint16_t kReadPixelsHighFirst = 0x43B0;

// The engine's major-axis count has 11 bits: no row is wider than this.
constexpr int kMaxRowPixels = 2048;

// The block path streams the bitmap as it lies; only small, untranslated, one-segment bitmaps
// take it, the engine's rectangle being a whole scan wide. Their scans must be a whole number
// of words too: the engine ends each row on a word, and an odd scan would leave it a byte
// short on every row.
constexpr int kBlockPathWidthBytes = 256;

bool blockPathTakes(const BITMAP& bm, const HostTransfer& t) {
  return !(t.translate & 1) && t.scansPerSegment == 0 && bm.bmWidthBytes < kBlockPathWidthBytes &&
         (bm.bmWidthBytes & 1) == 0;
}

int rowWidth(const HostTransfer& t) {
  return std::min<int>(t.width, kMaxRowPixels);
}

struct WriteArgs {
  uint16_t mix;
  BITMAP bitmap;
  HostTransfer* request;
};

struct ReadArgs {
  FarPtr scan;
  uint16_t widthBytes;
  HostTransfer* request;
};

HostTransfer& requestAt(Driver& d, FarPtr p) {
  return *reinterpret_cast<HostTransfer*>(d.mem.span(p, sizeof(HostTransfer)));
}

WriteArgs writeArgs(api::CallContext& ctx, Driver& d) {
  api::FrameArgs args(ctx);
  const uint16_t mix = args.word();
  const FarPtr lpBitmap = args.farPtr();
  const FarPtr lpRequest = args.farPtr();
  return {mix, d.mem.load<BITMAP>(lpBitmap), &requestAt(d, lpRequest)};
}

ReadArgs readArgs(api::CallContext& ctx, Driver& d) {
  api::FrameArgs args(ctx);
  const FarPtr lpScan = args.farPtr();
  const uint16_t widthBytes = args.word();
  const FarPtr lpRequest = args.farPtr();
  return {lpScan, widthBytes, &requestAt(d, lpRequest)};
}

// Both mixes take the host data: which of them applies then makes no difference.
void programWriteMixes(Engine& e, uint16_t mixCode, int width) {
  e.WaitQueue(8);
  const auto m = static_cast<uint16_t>((mixCode & 0x0F) | mix::kSourceHost);
  e.out(port::kBackgroundMix, m);
  e.out(port::kForegroundMix, m);
  e.out(port::kMajorAxisCount, static_cast<uint16_t>(width - 1));
}

void startRow(Engine& e, int x, int y, uint16_t commandWord) {
  e.WaitQueue(3);
  e.out(port::kCurrentX, static_cast<uint16_t>(x));
  e.out(port::kCurrentY, static_cast<uint16_t>(y));
  e.out(port::kCommand, commandWord);
}

// Sends w bytes as ceil(w / 2) words, low byte first, straight from memory as REP OUTSW
// does; an odd last byte goes out alone in the low half, so nothing past the row is read.
void sendBytes(api::Ports& ports, const uint8_t* src, size_t w) {
  ports.outswBytes(port::kPixelData, src, w / 2);
  if (w & 1) {
    const uint16_t last = src[w - 1];
    ports.outsw(port::kPixelData, &last, 1);
  }
}

// ---- 8 bits per pixel ----

template <bool kTranslate>
void writeRows8(Driver& d, const BITMAP& bm, HostTransfer& t, FarPtr first) {
  Engine& e = d.engine;
  api::Ports& ports = d.ports();
  const int w = rowWidth(t);
  const uint8_t* xlat = d.ds.color.paletteXlat;
  uint16_t words[kMaxRowPixels / 2 + 1];
  ScanWalker rows(first, static_cast<uint16_t>(bm.bmWidthBytes), t.scansLeft, t.scansPerSegment,
                  d.kernel.ahIncr());
  for (int r = 0; r < t.height; ++r) {
    startRow(e, t.screenX, t.screenY + r, kTranslate ? kHostPixelsHighFirst : command::kHostPixels);
    const uint8_t* src = d.mem.span(rows.at() + t.memoryX, static_cast<uint32_t>(w));
    if constexpr (kTranslate) {
      const int pairs = w / 2;
      for (int i = 0; i < pairs; ++i)
        words[i] = static_cast<uint16_t>(xlat[src[2 * i]] << 8 | xlat[src[2 * i + 1]]);
      if (w & 1) words[pairs] = static_cast<uint16_t>(xlat[src[w - 1]] * 0x0101);
      ports.outsw(port::kPixelData, words, static_cast<size_t>((w + 1) / 2));
    } else {
      sendBytes(ports, src, static_cast<size_t>(w));
    }
    rows.next(r + 1 < t.height);
  }
}

// One command for the whole rectangle: the engine rectangle is a scan wide, so engine row r
// receives scan firstScan + r as it lies, and the right scissor drops what lies right of the
// rectangle. The stream ends with the rectangle's last pixel.
void writeBlock8(Driver& d, const BITMAP& bm, const HostTransfer& t, FarPtr source) {
  Engine& e = d.engine;
  const int wb = bm.bmWidthBytes;
  e.WaitQueue(6);
  e.out(port::kCurrentX, static_cast<uint16_t>(t.screenX));
  e.out(port::kCurrentY, static_cast<uint16_t>(t.screenY));
  e.out(port::kMajorAxisCount, static_cast<uint16_t>(wb - 1));
  e.out(port::kMultifunction,
        static_cast<uint16_t>(mf::kMinorAxisCount | ((t.height - 1) & 0xFFF)));
  e.out(port::kMultifunction,
        static_cast<uint16_t>(mf::kClipRight | ((t.screenX + t.width - 1) & 0xFFF)));
  e.out(port::kCommand, command::kHostPixels);

  const uint32_t n = static_cast<uint32_t>(t.height) * static_cast<uint32_t>(wb) -
                     static_cast<uint32_t>(wb - t.width);
  if (n != 0) {
    sendBytes(d.ports(), d.mem.span(source, n), n);
  }
  e.WaitQueue(1);
  e.out(port::kMultifunction,
        static_cast<uint16_t>(mf::kClipRight | ((d.ds.core.engineClipRect.right - 1) & 0xFFF)));
}

void writeScreen8(Driver& d, uint16_t mixCode, const BITMAP& bm, HostTransfer& t) {
  programWriteMixes(d.engine, mixCode, rowWidth(t));
  const FarPtr first = FirstScanAddress(bm, t, static_cast<uint16_t>(bm.bmWidthBytes));
  if (blockPathTakes(bm, t)) {
    writeBlock8(d, bm, t, first + t.memoryX);
    return;
  }
  if (t.translate & 1)
    writeRows8<true>(d, bm, t, first);
  else
    writeRows8<false>(d, bm, t, first);
}

template <bool kTranslate>
void readRows8(Driver& d, FarPtr first, uint16_t widthBytes, HostTransfer& t) {
  Engine& e = d.engine;
  api::Ports& ports = d.ports();
  const int w = rowWidth(t);
  const uint8_t* inverse = d.ds.color.paletteXlatInverse;
  e.WaitQueue(3);
  e.out(port::kReadMask, 0xFF);
  e.out(port::kMultifunction, mf::kPixelControl | pixel_control::kForegroundOnly);
  e.out(port::kMajorAxisCount, static_cast<uint16_t>(w - 1));
  uint16_t words[kMaxRowPixels / 2 + 1];
  const size_t n = static_cast<size_t>((w + 1) / 2);
  ScanWalker rows(first, widthBytes, t.scansLeft, t.scansPerSegment, d.kernel.ahIncr());
  for (int r = 0; r < t.height; ++r) {
    startRow(e, t.screenX, t.screenY + r, kTranslate ? kReadPixelsHighFirst : command::kReadPixels);
    e.WaitReadData();
    ports.insw(port::kPixelData, words, n);
    uint8_t* dst = d.mem.span(rows.at() + t.memoryX, static_cast<uint32_t>(w));
    if constexpr (kTranslate) {
      const int pairs = w / 2;
      for (int i = 0; i < pairs; ++i) {
        dst[2 * i] = inverse[words[i] >> 8];
        dst[2 * i + 1] = inverse[words[i] & 0xFF];
      }
      if (w & 1) dst[w - 1] = inverse[words[pairs] >> 8];
    } else {
      // Low byte first: the words as they came are the row as it lies.
      std::memcpy(dst, words, static_cast<size_t>(w));
    }
    rows.next(r + 1 < t.height);
  }
}

void readScreen8(Driver& d, FarPtr scan, uint16_t widthBytes, HostTransfer& t) {
  if (t.translate & 1)
    readRows8<true>(d, scan, widthBytes, t);
  else
    readRows8<false>(d, scan, widthBytes, t);
}

// ---- 16 bits per pixel (the 32768-colour build) ----

// Each scan is a run of low bytes and then a run of high bytes; on the screen the low byte of
// pixel x lies at engine column x and the high byte at x + 1024. Every row takes two passes.
constexpr int kHighByteColumns = 1024;

void writeScreen16(Driver& d, uint16_t mixCode, const BITMAP& bm, HostTransfer& t) {
  Engine& e = d.engine;
  api::Ports& ports = d.ports();
  const int w = std::min(rowWidth(t), kHighByteColumns);
  const uint32_t wb = static_cast<uint16_t>(bm.bmWidthBytes);
  programWriteMixes(e, mixCode, w);
  ScanWalker rows(FirstScanAddress(bm, t, 2 * wb), 2 * wb, t.scansLeft, t.scansPerSegment,
                  d.kernel.ahIncr());
  for (int r = 0; r < t.height; ++r) {
    for (int plane = 0; plane < 2; ++plane) {
      startRow(e, t.screenX + plane * kHighByteColumns, t.screenY + r, command::kHostPixels);
      const uint8_t* src = d.mem.span(rows.at() + static_cast<int32_t>(plane * wb + t.memoryX),
                                      static_cast<uint32_t>(w));
      sendBytes(ports, src, static_cast<size_t>(w));
    }
    rows.next(r + 1 < t.height);
  }
}

void readScreen16(Driver& d, FarPtr scan, uint16_t widthBytes, HostTransfer& t) {
  Engine& e = d.engine;
  api::Ports& ports = d.ports();
  const int w = std::min(rowWidth(t), kHighByteColumns);
  e.WaitQueue(3);
  e.out(port::kReadMask, 0xFF);
  e.out(port::kMultifunction, mf::kPixelControl | pixel_control::kForegroundOnly);
  e.out(port::kMajorAxisCount, static_cast<uint16_t>(w - 1));
  uint16_t words[kHighByteColumns / 2 + 1];
  const size_t n = static_cast<size_t>((w + 1) / 2);
  ScanWalker rows(scan, 2u * widthBytes, t.scansLeft, t.scansPerSegment, d.kernel.ahIncr());
  for (int r = 0; r < t.height; ++r) {
    for (int plane = 0; plane < 2; ++plane) {
      startRow(e, t.screenX + plane * kHighByteColumns, t.screenY + r, command::kReadPixels);
      e.WaitReadData();
      ports.insw(port::kPixelData, words, n);
      uint8_t* dst = d.mem.span(rows.at() + static_cast<int32_t>(plane * widthBytes + t.memoryX),
                                static_cast<uint32_t>(w));
      std::memcpy(dst, words, static_cast<size_t>(w));
    }
    rows.next(r + 1 < t.height);
  }
}

// ---- 4 bits per pixel ----

// Bytes of a row of w pixels from pixel x on.
uint32_t nibbleRowBytes(int x, int w) {
  return static_cast<uint32_t>((x + w - 1) / 2 - x / 2 + 1);
}

// The write stream carries four pixels a word: low byte first, high nibble first within each
// byte. A row that starts on a low nibble is re-paired a byte at a time.
template <bool kOddStart>
size_t packNibbleRow(const uint8_t* src, int w, uint16_t* words) {
  const int outBytes = (w + 1) / 2;
  uint8_t* out = reinterpret_cast<uint8_t*>(words);
  if constexpr (kOddStart) {
    const int srcBytes = w / 2 + 1;
    const int whole = std::min(outBytes, srcBytes - 1);
    for (int k = 0; k < whole; ++k) out[k] = static_cast<uint8_t>(src[k] << 4 | src[k + 1] >> 4);
    if (whole < outBytes) out[whole] = static_cast<uint8_t>(src[whole] << 4);
  } else {
    std::memcpy(out, src, static_cast<size_t>(outBytes));
  }
  if (outBytes & 1) {
    // A word with one valid byte: a lone last pixel is sent in both halves, else the other
    // half is empty.
    const bool lonePixel = kOddStart && (w & 3) == 1;
    out[outBytes] = lonePixel ? out[outBytes - 1] : 0;
  }
  return static_cast<size_t>((outBytes + 1) / 2);
}

template <bool kOddStart>
void writeRows4(Driver& d, const BITMAP& bm, HostTransfer& t) {
  Engine& e = d.engine;
  api::Ports& ports = d.ports();
  const int w = rowWidth(t);
  const uint32_t bytes = nibbleRowBytes(t.memoryX, w);
  const int column = t.memoryX / 2;
  uint16_t words[kMaxRowPixels / 4 + 1];
  ScanWalker rows(FirstScanAddress(bm, t, static_cast<uint16_t>(bm.bmWidthBytes)),
                  static_cast<uint16_t>(bm.bmWidthBytes), t.scansLeft, t.scansPerSegment,
                  d.kernel.ahIncr());
  for (int r = 0; r < t.height; ++r) {
    startRow(e, t.screenX, t.screenY + r, command::kHostPixels);
    const uint8_t* src = d.mem.span(rows.at() + column, bytes);
    ports.outsw(port::kPixelData, words, packNibbleRow<kOddStart>(src, w, words));
    rows.next(r + 1 < t.height);
  }
}

void writeScreen4(Driver& d, uint16_t mixCode, const BITMAP& bm, HostTransfer& t) {
  programWriteMixes(d.engine, mixCode, rowWidth(t));
  if (t.memoryX & 1)
    writeRows4<true>(d, bm, t);
  else
    writeRows4<false>(d, bm, t);
}

// Reads deliver two pixels a transfer, high nibble first. Nibbles of the destination outside
// the rectangle keep their values.
template <bool kOddStart>
void storeNibbleRow(const uint8_t* in, int w, uint8_t* dst) {
  const int reads = (w + 1) / 2;
  if constexpr (kOddStart) {
    dst[0] = static_cast<uint8_t>((dst[0] & 0xF0) | in[0] >> 4);
    for (int j = 1; j < reads; ++j) dst[j] = static_cast<uint8_t>(in[j - 1] << 4 | in[j] >> 4);
    if (!(w & 1)) dst[reads] = static_cast<uint8_t>((dst[reads] & 0x0F) | in[reads - 1] << 4);
  } else {
    std::memcpy(dst, in, static_cast<size_t>(w / 2));
    if (w & 1) dst[w / 2] = static_cast<uint8_t>((dst[w / 2] & 0x0F) | (in[w / 2] & 0xF0));
  }
}

template <bool kOddStart>
void readRows4(Driver& d, FarPtr first, uint16_t widthBytes, HostTransfer& t) {
  Engine& e = d.engine;
  api::Ports& ports = d.ports();
  const int w = rowWidth(t);
  const uint32_t bytes = nibbleRowBytes(t.memoryX, w);
  const int column = t.memoryX / 2;
  const size_t reads = static_cast<size_t>((w + 1) / 2);
  uint8_t in[kMaxRowPixels / 2];
  ScanWalker rows(first, widthBytes, t.scansLeft, t.scansPerSegment, d.kernel.ahIncr());
  for (int r = 0; r < t.height; ++r) {
    startRow(e, t.screenX, t.screenY + r, command::kReadPixels8);
    e.WaitReadData();
    ports.insb(port::kPixelData, in, reads);
    storeNibbleRow<kOddStart>(in, w, d.mem.span(rows.at() + column, bytes));
    rows.next(r + 1 < t.height);
  }
}

void readScreen4(Driver& d, FarPtr scan, uint16_t widthBytes, HostTransfer& t) {
  Engine& e = d.engine;
  e.WaitQueue(3);
  e.out(port::kMultifunction, mf::kPixelControl | pixel_control::kForegroundOnly);
  e.out(port::kMajorAxisCount, static_cast<uint16_t>(rowWidth(t) - 1));
  e.out(port::kMultifunction, mf::kMinorAxisCount);
  if (t.memoryX & 1)
    readRows4<true>(d, scan, widthBytes, t);
  else
    readRows4<false>(d, scan, widthBytes, t);
}

}  // namespace

uint32_t WRITESCREENCOLOR8(api::CallContext& ctx) {
  Driver d(ctx);
  const WriteArgs a = writeArgs(ctx, d);
  if constexpr (kHiColor)
    writeScreen16(d, a.mix, a.bitmap, *a.request);
  else
    writeScreen8(d, a.mix, a.bitmap, *a.request);
  return 0;
}

uint32_t READSCREENCOLOR8(api::CallContext& ctx) {
  Driver d(ctx);
  const ReadArgs a = readArgs(ctx, d);
  if constexpr (kHiColor)
    readScreen16(d, a.scan, a.widthBytes, *a.request);
  else
    readScreen8(d, a.scan, a.widthBytes, *a.request);
  return 0;
}

uint32_t WRITESCREENCOLOR4(api::CallContext& ctx) {
  Driver d(ctx);
  const WriteArgs a = writeArgs(ctx, d);
  writeScreen4(d, a.mix, a.bitmap, *a.request);
  return 0;
}

uint32_t READSCREENCOLOR4(api::CallContext& ctx) {
  Driver d(ctx);
  const ReadArgs a = readArgs(ctx, d);
  readScreen4(d, a.scan, a.widthBytes, *a.request);
  return 0;
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
