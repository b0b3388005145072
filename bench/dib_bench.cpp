// DIB conversion through the exported entries against plain code doing the same work, side by
// side in one run, at 1024 x 768: an 8-bit DIB set into an 8-bit bitmap against memcpy of the
// same bytes; 24-bit sets against a loop calling GDI's colour routine per pixel (256 colours)
// and a plain nearest-of-sixteen loop (16 colours); an RLE8 set against a plain decoder into a
// host buffer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "bench/library_baselines.h"
#include "gdi/memory_bitmap.h"
#include "gdi/dib.h"
#include "gdi/session.h"
#include "tools/orvane/scene_pictures.h"

namespace {

using namespace orvane;
using api::FarPtr;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr size_t kPixels = static_cast<size_t>(kWidth) * kHeight;

system::MachineConfig depth(bool want256) {
  system::MachineConfig c;
  c.board.want256Colors = want256;
  return c;
}

// A session with a 1024 x 768 bitmap in the device's format and a DIB placed for it, called
// as GDI calls MEMORYDIBBITS.
struct DibSet {
  DibSet(bool want256, const gdi::Dib& dib) : s("drv1024", depth(want256)) {
    bitmap = gdi::createMemoryBitmap(s, kWidth, kHeight, want256 ? 8 : 4).header;
    placed = gdi::placeDib(s, dib);
  }
  uint32_t set(FarPtr translate = {}) {
    return s.call(gdi::ordinal::kDibBits, {bitmap, uint16_t{0}, uint16_t{0}, uint16_t{kHeight},
                                           placed.bits, placed.info, FarPtr{}, translate});
  }
  gdi::Session s;
  FarPtr bitmap;
  gdi::GdiDib placed;
};

// An 8-bit DIB whose colour table holds 16-bit indices, as GDI hands it over at 256 colours.
gdi::Dib indexed8(bool identity) {
  gdi::Dib d = gdi::makeDib(kWidth, kHeight, 8);
  d.info.resize(40 + 512);
  for (int i = 0; i < 256; ++i) {
    const int to = identity ? i : 255 - i;
    d.info[40 + 2 * i] = static_cast<uint8_t>(to);
  }
  std::mt19937 rng(1);
  for (uint8_t& b : d.bits) b = static_cast<uint8_t>(rng());
  return d;
}

// A 24-bit picture: gradients, as photographs and rendered pictures are.
gdi::Dib gradient24() {
  gdi::Dib d = gdi::makeDib(kWidth, kHeight, 24);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      uint8_t* p = d.bits.data() + static_cast<size_t>(y) * kWidth * 3 + 3 * x;
      p[0] = static_cast<uint8_t>(x / 4);
      p[1] = static_cast<uint8_t>(y / 3);
      p[2] = static_cast<uint8_t>((x + y) / 7);
    }
  return d;
}

// A photograph-like 24-bit picture: smooth shading in every channel, as a lens draws it, under
// a sensor's noise of a few levels, so that neighbours seldom repeat.
gdi::Dib photograph24() {
  gdi::Dib d = gdi::makeDib(kWidth, kHeight, 24);
  std::mt19937 rng(7);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      uint8_t* p = d.bits.data() + static_cast<size_t>(y) * kWidth * 3 + 3 * x;
      const double u = x / 160.0, v = y / 120.0;
      const double shade[3] = {110 + 60 * std::sin(u + 0.7 * v) + 30 * std::cos(2.1 * v),
                               120 + 70 * std::sin(0.8 * u - v + 1) + 20 * std::sin(3 * u),
                               100 + 80 * std::cos(0.5 * u + 0.9 * v) + 25 * std::sin(2.5 * v)};
      for (int k = 0; k < 3; ++k) {
        const int noisy = static_cast<int>(shade[k]) + static_cast<int>(rng() % 5) - 2;
        p[k] = static_cast<uint8_t>(std::clamp(noisy, 0, 255));
      }
    }
  return d;
}

using orvane::bench::memcpyOf;

// A 24-bit set of the whole picture into a bitmap of its size, as SetDIBits makes it again
// and again (a repaint): each iteration the same call. Reports the output's bytes a second.
void set24(benchmark::State& state, bool want256, const gdi::Dib& dib) {
  const driver::BITMAPINFOHEADER h = dib.header();
  const auto w = static_cast<int16_t>(h.biWidth), ht = static_cast<int16_t>(h.biHeight);
  gdi::Session s("drv1024", depth(want256));
  gdi::gdiPalette(s);
  const FarPtr bitmap = gdi::createMemoryBitmap(s, w, ht, want256 ? 8 : 4).header;
  const gdi::GdiDib placed = gdi::placeDib(s, dib);
  // GDI's translate table at 256 colours: every palette entry to itself.
  FarPtr translate;
  if (want256) {
    translate = s.allocate(512);
    for (int i = 0; i < 256; ++i) s.machine().memory().store<uint16_t>(translate + 2 * i, i);
  }
  auto call = [&] {
    s.machine().gdi().calls.clear();
    return s.call(gdi::ordinal::kDibBits, {bitmap, uint16_t{0}, uint16_t{0}, static_cast<uint16_t>(ht),
                                           placed.bits, placed.info, FarPtr{}, translate});
  };
  if (call() != static_cast<uint32_t>(ht)) state.SkipWithError("the set was refused");
  for (auto _ : state) benchmark::DoNotOptimize(call());
  // GDI's routine called in the last call: the colours the remembered answers did not cover.
  state.counters["gdi_calls"] = static_cast<double>(s.machine().gdi().calls.size());
  const int64_t bytes = int64_t{w} * ht / (want256 ? 1 : 2);
  state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_SetDib24At256DesktopGradient(benchmark::State& state) {
  set24(state, true, tools::gradient());
}
void BM_MemcpyDesktopGradient8(benchmark::State& state) {
  memcpyOf(state, 192 * 96);
}
void BM_SetDib24At256Photograph(benchmark::State& state) {
  set24(state, true, photograph24());
}
void BM_SetDib24At16Photograph(benchmark::State& state) {
  set24(state, false, photograph24());
}
void BM_SetDib24At16Gradient(benchmark::State& state) {
  set24(state, false, gradient24());
}
void BM_Memcpy4(benchmark::State& state) {
  memcpyOf(state, kPixels / 2);
}

// The first call after the palette changed: every colour asked again (the translate table
// handed over alternates between two places).
void BM_SetDib24At256PhotographFirstCall(benchmark::State& state) {
  const gdi::Dib dib = photograph24();
  gdi::Session s("drv1024", depth(true));
  gdi::gdiPalette(s);
  const FarPtr bitmap = gdi::createMemoryBitmap(s, kWidth, kHeight, 8).header;
  const gdi::GdiDib placed = gdi::placeDib(s, dib);
  FarPtr translate[2] = {s.allocate(512), s.allocate(512)};
  for (const FarPtr t : translate)
    for (int i = 0; i < 256; ++i) s.machine().memory().store<uint16_t>(t + 2 * i, i);
  int k = 0;
  size_t asked = 0;
  for (auto _ : state) {
    s.machine().gdi().calls.clear();
    benchmark::DoNotOptimize(s.call(gdi::ordinal::kDibBits,
                                    {bitmap, uint16_t{0}, uint16_t{0}, uint16_t{kHeight},
                                     placed.bits, placed.info, FarPtr{}, translate[k ^= 1]}));
    asked = s.machine().gdi().calls.size();
  }
  state.counters["gdi_calls"] = static_cast<double>(asked);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPixels));
}

void BM_SetDib8Identity(benchmark::State& state) {
  DibSet b(true, indexed8(true));
  for (auto _ : state) benchmark::DoNotOptimize(b.set());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPixels));
}

void BM_SetDib8Translated(benchmark::State& state) {
  DibSet b(true, indexed8(false));
  for (auto _ : state) benchmark::DoNotOptimize(b.set());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPixels));
}

void BM_Memcpy(benchmark::State& state) {
  std::vector<uint8_t> from(kPixels, 1), to(kPixels);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kPixels);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPixels));
}

void BM_SetDib24At256(benchmark::State& state) {
  DibSet b(true, gradient24());
  gdi::gdiPalette(b.s);
  for (auto _ : state) {
    b.s.machine().gdi().calls.clear();
    benchmark::DoNotOptimize(b.set());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPixels));
}

// GDI's colour routine called straight for every pixel, the index stored.
void BM_Gdi449Loop(benchmark::State& state) {
  gdi::Session s("drv1024", depth(true));
  gdi::gdiPalette(s);
  const gdi::Dib d = gradient24();
  api::Kernel& k = s.machine().kernel();
  const FarPtr gdiName = s.allocate(4);
  std::memcpy(s.machine().memory().span(gdiName, 4), "GDI", 4);
  const FarPtr routine = k.GetProcAddress(k.GetModuleHandle(gdiName), 449);
  std::vector<uint8_t> out(kPixels);
  for (auto _ : state) {
    s.machine().gdi().calls.clear();
    for (size_t i = 0; i < kPixels; ++i) {
      const uint8_t* p = d.bits.data() + 3 * i;
      const uint32_t color = p[0] | p[1] << 8 | static_cast<uint32_t>(p[2]) << 16;
      out[i] = static_cast<uint8_t>(
          s.machine().callFar(routine, {api::CallArg::dword(color), FarPtr{}}));
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPixels));
}

void BM_SetDib24At16(benchmark::State& state) {
  DibSet b(false, gradient24());
  for (auto _ : state) benchmark::DoNotOptimize(b.set());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPixels));
}

// The nearest of the sixteen colours for every pixel, packed two a byte.
void BM_NearestOfSixteenLoop(benchmark::State& state) {
  static constexpr uint8_t kColors[16][3] = {
      {0, 0, 0},          {0x80, 0, 0},    {0, 0x80, 0},    {0x80, 0x80, 0},
      {0, 0, 0x80},       {0x80, 0, 0x80}, {0, 0x80, 0x80}, {0xC0, 0xC0, 0xC0},
      {0x80, 0x80, 0x80}, {0xFF, 0, 0},    {0, 0xFF, 0},    {0xFF, 0xFF, 0},
      {0, 0, 0xFF},       {0xFF, 0, 0xFF}, {0, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}};
  const gdi::Dib d = gradient24();
  std::vector<uint8_t> out(kPixels / 2);
  for (auto _ : state) {
    for (size_t i = 0; i < kPixels; ++i) {
      const uint8_t* p = d.bits.data() + 3 * i;
      int best = 0, bestD = INT_MAX;
      for (int k = 15; k >= 0; --k) {
        const int dr = kColors[k][0] - p[2], dg = kColors[k][1] - p[1], db = kColors[k][2] - p[0];
        const int dist = dr * dr + dg * dg + db * db;
        if (dist < bestD) {
          bestD = dist;
          best = k;
        }
      }
      uint8_t& o = out[i / 2];
      o = (i & 1) ? static_cast<uint8_t>(o | best) : static_cast<uint8_t>(best << 4);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPixels));
}

// An RLE8 picture: long runs, as in drawings and screenshots, broken by stretches of detail.
std::vector<uint8_t> rle8Picture() {
  std::vector<uint8_t> s;
  std::mt19937 rng(3);
  for (int y = 0; y < kHeight; ++y) {
    int x = 0;
    while (x < kWidth) {
      if (rng() % 4 == 0 && kWidth - x >= 8) {
        const int n = std::min(8 + static_cast<int>(rng() % 40), kWidth - x);
        s.push_back(0);
        s.push_back(static_cast<uint8_t>(n));
        for (int k = 0; k < n; ++k) s.push_back(static_cast<uint8_t>(rng()));
        if (n & 1) s.push_back(0);
        x += n;
      } else {
        const int n = std::min(1 + static_cast<int>(rng() % 255), kWidth - x);
        s.push_back(static_cast<uint8_t>(n));
        s.push_back(static_cast<uint8_t>(rng()));
        x += n;
      }
    }
    s.push_back(0);
    s.push_back(0);
  }
  s.push_back(0);
  s.push_back(1);
  return s;
}

void BM_SetRle8(benchmark::State& state) {
  gdi::Dib d = gdi::makeDib(kWidth, kHeight, 8, driver::kBiRle8);
  d.info.resize(40 + 512);
  for (int i = 0; i < 256; ++i) d.info[40 + 2 * i] = static_cast<uint8_t>(i);
  d.bits = rle8Picture();
  DibSet b(true, d);
  for (auto _ : state) benchmark::DoNotOptimize(b.set());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPixels));
}

// A plain decoder of the same stream into a host buffer, through the same table.
void BM_PlainRle8Decoder(benchmark::State& state) {
  const std::vector<uint8_t> s = rle8Picture();
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
  std::vector<uint8_t> out(kPixels);
  for (auto _ : state) {
    size_t i = 0;
    int x = 0, y = kHeight - 1;
    while (i + 1 < s.size()) {
      const uint8_t n = s[i], c = s[i + 1];
      i += 2;
      uint8_t* row = out.data() + static_cast<size_t>(y) * kWidth;
      if (n) {
        std::memset(row + x, table[c], n);
        x += n;
      } else if (c == 0) {
        x = 0;
        --y;
      } else if (c == 1) {
        break;
      } else if (c == 2) {
        x += s[i];
        y -= s[i + 1];
        i += 2;
      } else {
        for (int k = 0; k < c; ++k) row[x + k] = table[s[i + k]];
        x += c;
        i += c + (c & 1);
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPixels));
}

BENCHMARK(BM_SetDib8Identity);
BENCHMARK(BM_SetDib8Translated);
BENCHMARK(BM_Memcpy);
BENCHMARK(BM_SetDib24At256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gdi449Loop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetDib24At16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NearestOfSixteenLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetDib24At256DesktopGradient);
BENCHMARK(BM_MemcpyDesktopGradient8);
BENCHMARK(BM_SetDib24At256Photograph);
BENCHMARK(BM_SetDib24At256PhotographFirstCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetDib24At16Photograph);
BENCHMARK(BM_SetDib24At16Gradient);
BENCHMARK(BM_Memcpy4);
BENCHMARK(BM_SetRle8);
BENCHMARK(BM_PlainRle8Decoder);

}  // namespace

BENCHMARK_MAIN();
