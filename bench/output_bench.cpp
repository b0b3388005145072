// Lines, scanlines, rectangles, polygons and colour searches through the driver's entries,
// beside what does the same work without it: memset and pixman for memory fills, a per-pixel
// line rule for memory polylines, the board's own fill for screen fills (BM_BoardSolidFill
// runs in the same binary), memchr and a screen read for SCANLR. Each pair reports bytes (or
// pixels) per second, so the ratio is one division.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "driver/blt/blt_state.h"
#include "driver/core/records.h"
#include "gdi/draw_mode.h"
#include "gdi/objects.h"
#include "gdi/session.h"

namespace {

using orvane::api::CallArg;
using orvane::api::FarPtr;
using orvane::driver::BITMAP;
using orvane::driver::POINT;

constexpr int kRowPixels = 16384;
constexpr int kRows = 64;

// A device started as Windows starts it, with the entries looked up once.
class Device {
 public:
  explicit Device(const char* build, bool want256 = true) : s_(build, config(want256)) {
    output_ = s_.entry(orvane::gdi::ordinal::kOutput);
    scanLR_ = s_.entry(orvane::gdi::ordinal::kScanLR);
  }
  static orvane::system::MachineConfig config(bool want256) {
    orvane::system::MachineConfig c;
    c.board.want256Colors = want256;
    return c;
  }
  orvane::gdi::Session& session() { return s_; }
  orvane::api::MemoryAccess& mem() { return s_.machine().memory(); }

  FarPtr points(const std::vector<POINT>& p) {
    const auto bytes = static_cast<uint32_t>(4 * p.size());
    const FarPtr block = s_.allocate(bytes);
    std::memcpy(mem().span(block, bytes), p.data(), bytes);
    return block;
  }
  // A bitmap of `bpp` bits per pixel; over 64 KB its scans go into segments of their own.
  FarPtr bitmap(int width, int height, int bpp) {
    BITMAP h{};
    h.bmWidth = static_cast<int16_t>(width);
    h.bmHeight = static_cast<int16_t>(height);
    const int widthBytes = (width * bpp + 15) / 16 * 2;
    h.bmWidthBytes = static_cast<int16_t>(widthBytes);
    h.bmPlanes = 1;
    h.bmBitsPixel = static_cast<uint8_t>(bpp);
    uint32_t bytes = static_cast<uint32_t>(widthBytes * height);
    if (bytes > 65536) {
      const int perSegment = 65536 / widthBytes;
      const int segments = (height + perSegment - 1) / perSegment;
      h.bmSegmentIndex = 8;
      h.bmScanSegment = static_cast<int16_t>(perSegment);
      bytes = static_cast<uint32_t>((segments - 1) * 65536 +
                                    (height - (segments - 1) * perSegment) * widthBytes);
    }
    h.bmBits = s_.allocate(bytes).raw();
    const FarPtr header = s_.allocate(sizeof h);
    mem().store(header, h);
    return header;
  }
  FarPtr drawMode(int rop2) {
    orvane::gdi::DrawModeSettings m;
    m.rop2 = static_cast<int16_t>(rop2);
    return orvane::gdi::createDrawMode(s_, m);
  }
  FarPtr solidBrush(uint32_t rgb) { return orvane::gdi::realizeBrush(s_, {0, rgb, 0}).buffer; }
  FarPtr hatchBrush(uint32_t rgb) {
    return orvane::gdi::realizeBrush(s_, {2, rgb, 5}, 0x00FFFFFF).buffer;
  }
  FarPtr pen(uint32_t rgb) { return orvane::gdi::realizePen(s_, {0, {1, 0}, rgb}).buffer; }

  uint32_t output(FarPtr dest, int16_t style, int16_t count, FarPtr points, FarPtr pen,
                  FarPtr brush, FarPtr drawMode) {
    return s_.machine().callFar(output_,
                                {dest, style, count, points, pen, brush, drawMode, FarPtr{}});
  }
  uint32_t scanLR(FarPtr dest, int16_t x, int16_t y, uint32_t color, uint16_t style) {
    return s_.machine().callFar(scanLR_, {dest, x, y, CallArg::dword(color), style});
  }

 private:
  orvane::gdi::Session s_;
  FarPtr output_, scanLR_;
};

// ---- memory scanlines: a 16384 x 64 bitmap, one run a row ----

void scanlines(benchmark::State& state, int bpp, int rop2, bool hatched) {
  Device d("drv1024", bpp == 8);
  const FarPtr bm = d.bitmap(kRowPixels, kRows, bpp);
  std::vector<FarPtr> rows;
  for (int y = 0; y < kRows; ++y)
    rows.push_back(d.points({{0, static_cast<int16_t>(y)}, {0, kRowPixels}}));
  const FarPtr brush = hatched ? d.hatchBrush(0x00FF00) : d.solidBrush(0x00FF00);
  const FarPtr dm = d.drawMode(rop2);
  for (auto _ : state)
    for (int y = 0; y < kRows; ++y) d.output(bm, 4, 2, rows[y], FarPtr{}, brush, dm);
  // Pixels per second: at 4 bits a pixel is half a byte.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRowPixels * kRows);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRowPixels * kRows * bpp / 8);
}

void BM_MemoryScanlineCopy8(benchmark::State& state) {
  scanlines(state, 8, 13, false);
}
void BM_MemoryScanlineXor8(benchmark::State& state) {
  scanlines(state, 8, 7, false);
}
void BM_MemoryScanlineCopy4(benchmark::State& state) {
  scanlines(state, 4, 13, false);
}
void BM_MemoryScanlineHatched8(benchmark::State& state) {
  scanlines(state, 8, 13, true);
}

void BM_MemsetRows(benchmark::State& state) {
  std::vector<uint8_t> bits(static_cast<size_t>(kRowPixels) * kRows);
  uint8_t v = 0;
  for (auto _ : state) {
    ++v;
    for (int y = 0; y < kRows; ++y) std::memset(bits.data() + y * kRowPixels, v, kRowPixels);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRowPixels * kRows);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRowPixels * kRows);
}

void BM_PixmanFill(benchmark::State& state) {
  std::vector<uint32_t> bits(static_cast<size_t>(kRowPixels) * kRows / 4);
  uint32_t v = 0;
  for (auto _ : state) {
    v += 0x01010101;
    pixman_fill(bits.data(), kRowPixels / 4, 8, 0, 0, kRowPixels, kRows, v);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRowPixels * kRows);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRowPixels * kRows);
}

// ---- memory polylines: 10,000 random segments in a bitmap of range(0) x range(1) ----

// Random points; with range(2) set, each segment is shallow (|dy| at most |dx| / 16), so its
// pixels come in runs of 16 or more.
std::vector<POINT> randomPolyline(const benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const bool shallow = state.range(2) != 0;
  std::mt19937 rng(1);
  std::uniform_int_distribution<int> x(0, width - 1), y(0, height - 1);
  std::vector<POINT> p = {{static_cast<int16_t>(x(rng)), static_cast<int16_t>(y(rng))}};
  for (int k = 1; k <= 10000; ++k) {
    const int nx = x(rng);
    int ny = y(rng);
    if (shallow) {
      const int reach = std::abs(nx - p.back().x) / 16;
      ny =
          std::clamp(p.back().y + static_cast<int>(rng() % (2 * reach + 1)) - reach, 0, height - 1);
    }
    p.push_back({static_cast<int16_t>(nx), static_cast<int16_t>(ny)});
  }
  return p;
}

// Pixels the polyline's segments cover, for the items count.
int64_t polylinePixels(const std::vector<POINT>& p) {
  int64_t n = 0;
  for (size_t k = 0; k + 1 < p.size(); ++k)
    n += std::max(std::abs(p[k + 1].x - p[k].x), std::abs(p[k + 1].y - p[k].y));
  return n;
}

void BM_MemoryPolyline8(benchmark::State& state) {
  Device d("drv1024");
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const FarPtr bm = d.bitmap(w, h, 8);
  const std::vector<POINT> line = randomPolyline(state);
  const FarPtr points = d.points(line);
  const FarPtr pen = d.pen(0x00FF00), dm = d.drawMode(7);
  for (auto _ : state)
    d.output(bm, 18, static_cast<int16_t>(line.size()), points, pen, FarPtr{}, dm);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * polylinePixels(line));
}

// The line rule pixel by pixel, one division each, into a plain array of the same size.
void BM_PerPixelLineRule(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  std::vector<uint8_t> bits(static_cast<size_t>(w) * h);
  const std::vector<POINT> line = randomPolyline(state);
  for (auto _ : state) {
    for (size_t k = 0; k + 1 < line.size(); ++k) {
      int x0 = line[k].x, y0 = line[k].y, x1 = line[k + 1].x, y1 = line[k + 1].y;
      bool reversed = false;
      if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        reversed = true;
      }
      const int64_t dx = x1 - x0, dy = y1 - y0, ady = std::abs(dy), b = dy < 0;
      const bool yMajor = ady > dx;
      const int64_t major = std::max(dx, ady), minor = std::min(dx, ady);
      for (int64_t i = reversed ? 1 : 0; i <= (reversed ? major : major - 1); ++i) {
        const int64_t m = (2 * i * minor + major - 1 + b) / (2 * major);
        const int64_t along = yMajor ? i : m;
        const int64_t x = yMajor ? x0 + m : x0 + i;
        const int64_t y = dy < 0 ? y0 - along : y0 + along;
        if (x >= 0 && x < w && y >= 0 && y < h) bits[static_cast<size_t>(y * w + x)] ^= 0xA5;
      }
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * polylinePixels(line));
}

// ---- screen fills ----

// The whole 1024 x 768 screen: a null pen keeps the figure's last column and row out, so
// the figure is one larger.
void BM_ScreenRectangle(benchmark::State& state) {
  Device d("drv1024");
  const FarPtr corners = d.points({{0, 0}, {1025, 769}});
  const FarPtr brush = d.solidBrush(0x00FF00), dm = d.drawMode(13);
  const FarPtr screen = d.session().pdevice();
  for (auto _ : state) d.output(screen, 6, 2, corners, FarPtr{}, brush, dm);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1024 * 768);
}

// A 100-point polygon round the whole screen, and the board filling the same pixels as one
// rectangle a row, driven directly.
std::vector<POINT> screenPolygon() {
  std::vector<POINT> p;
  for (int i = 0; i < 100; ++i) {
    const double a = 2 * M_PI * i / 100;
    const double r = (i % 2) ? 1.0 : 0.96;
    p.push_back({static_cast<int16_t>(std::lround(512 + 511 * r * std::cos(a))),
                 static_cast<int16_t>(std::lround(384 + 383 * r * std::sin(a)))});
  }
  return p;
}

int64_t polygonPixels(orvane::board::S3Board& board) {
  int64_t n = 0;
  for (int y = 0; y < 768; ++y)
    for (int x = 0; x < 1024; ++x) n += board.pixel(x, y) != 0;
  return n;
}

void BM_ScreenPolygon(benchmark::State& state) {
  Device d("drv1024");
  const std::vector<POINT> polygon = screenPolygon();
  const FarPtr points = d.points(polygon);
  const FarPtr brush = d.solidBrush(0x00FF00), dm = d.drawMode(13);
  const FarPtr screen = d.session().pdevice();
  for (auto _ : state) d.output(screen, 22, 100, points, FarPtr{}, brush, dm);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          polygonPixels(d.session().machine().board()));
}

// The polygon's own spans, one engine rectangle a span, with the waits a correct driver makes.
void BM_BoardFillOfPolygonSpans(benchmark::State& state) {
  Device d("drv1024");
  const FarPtr screen = d.session().pdevice();
  d.output(screen, 22, 100, d.points(screenPolygon()), FarPtr{}, d.solidBrush(0x00FF00),
           d.drawMode(13));
  orvane::board::S3Board& board = d.session().machine().board();
  struct Span {
    int y, x, n;
  };
  std::vector<Span> spans;
  for (int y = 0; y < 768; ++y)
    for (int x = 0; x < 1024;) {
      if (!board.pixel(x, y)) {
        ++x;
        continue;
      }
      int e = x;
      while (e < 1024 && board.pixel(e, y)) ++e;
      spans.push_back({y, x, e - x});
      x = e;
    }
  const int64_t pixels = polygonPixels(board);
  auto waitQueue = [&](int n) {
    while (board.read16(0x9AE8) & (1u << (8 - n))) {
    }
  };
  for (auto _ : state) {
    waitQueue(3);
    board.write16(0xA6E8, 7);
    board.write16(0xBAE8, 0x27);
    board.write16(0xBEE8, 0xA000);
    for (const Span& s : spans) {
      waitQueue(5);
      board.write16(0x82E8, static_cast<uint16_t>(s.y));
      board.write16(0x86E8, static_cast<uint16_t>(s.x));
      board.write16(0x96E8, static_cast<uint16_t>(s.n - 1));
      board.write16(0xBEE8, 0);
      board.write16(0x9AE8, 0x40B3);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * pixels);
}

// ---- colour searches ----

void BM_MemoryScanLR8(benchmark::State& state) {
  Device d("drv1024");
  const FarPtr bm = d.bitmap(kRowPixels, 1, 8);
  const BITMAP h = d.mem().load<BITMAP>(bm);
  d.mem().span(FarPtr::fromRaw(h.bmBits), kRowPixels)[kRowPixels - 1] = 9;
  for (auto _ : state) benchmark::DoNotOptimize(d.scanLR(bm, 0, 0, 9, 1));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRowPixels);
}

void BM_Memchr(benchmark::State& state) {
  std::vector<uint8_t> row(kRowPixels);
  row[kRowPixels - 1] = 9;
  for (auto _ : state) benchmark::DoNotOptimize(std::memchr(row.data(), 9, row.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRowPixels);
}

void BM_ScreenScanLR8(benchmark::State& state) {
  Device d("drv1024");
  const FarPtr screen = d.session().pdevice();
  for (auto _ : state) benchmark::DoNotOptimize(d.scanLR(screen, 0, 100, 9, 1));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1024);
}

// The bound screen read of the same row into a memory scan.
void BM_ReadScreenColor8Row(benchmark::State& state) {
  Device d("drv1024");
  orvane::gdi::Session& s = d.session();
  const FarPtr scan = s.allocate(1024);
  orvane::driver::HostTransfer request{};
  request.screenY = 100;
  request.width = 1024;
  request.height = 1;
  const FarPtr lpRequest = s.allocate(sizeof request);
  const FarPtr read = s.entry(201);
  // One row a command, as the block-transfer code has it before it calls the routine.
  orvane::board::S3Board& board = s.machine().board();
  while (board.read16(0x9AE8) & 0x80) {
  }
  board.write16(0xBEE8, 0x0000);
  for (auto _ : state) {
    s.machine().memory().store(lpRequest, request);
    s.machine().callFar(read, {scan, uint16_t{1024}, lpRequest});
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1024);
}

// What a far call into the driver costs by itself: INQUIRE stores two words.
void BM_FarCallFloor(benchmark::State& state) {
  Device d("drv1024");
  const FarPtr info = d.session().allocate(4);
  const FarPtr inquire = d.session().entry(orvane::gdi::ordinal::kInquire);
  for (auto _ : state) benchmark::DoNotOptimize(d.session().machine().callFar(inquire, {info}));
}

BENCHMARK(BM_FarCallFloor);
BENCHMARK(BM_MemoryScanlineCopy8);
BENCHMARK(BM_MemsetRows);
BENCHMARK(BM_PixmanFill);
BENCHMARK(BM_MemoryScanlineXor8);
BENCHMARK(BM_MemoryScanlineCopy4);
BENCHMARK(BM_MemoryScanlineHatched8);
BENCHMARK(BM_MemoryPolyline8)->Args({1024, 768, 0})->Args({320, 200, 0})->Args({1024, 768, 1});
BENCHMARK(BM_PerPixelLineRule)->Args({1024, 768, 0})->Args({320, 200, 0})->Args({1024, 768, 1});
BENCHMARK(BM_ScreenRectangle);
BENCHMARK(BM_ScreenPolygon);
BENCHMARK(BM_BoardFillOfPolygonSpans);
BENCHMARK(BM_MemoryScanLR8);
BENCHMARK(BM_Memchr);
BENCHMARK(BM_ScreenScanLR8);
BENCHMARK(BM_ReadScreenColor8Row);

}  // namespace
