// Text against plain references over the same glyphs, side by side in one run (glyphs per
// second): a screenful of cached MS Sans Serif 8 pt through EXTTEXTOUT on drv1024 at 8 bits per
// pixel against expanding the same glyph bits into a host buffer; one 16-character string
// against its own register sequence replayed on the board; the screenful into a 1024 x 768
// monochrome bitmap against a plain shift-and-OR; and FreeType loading the same glyphs.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "driver/core/records.h"
#include "gdi/draw_mode.h"
#include "gdi/fonts.h"
#include "gdi/session.h"
#include "gdi/text.h"

namespace {

using orvane::api::FarPtr;
namespace gdi = orvane::gdi;

constexpr int kLines = 59;
constexpr int kColumns = 170;
constexpr int kGlyphs = kLines * kColumns;

std::string lineOf(int n) {
  std::string s;
  for (int i = 0; i < kColumns; ++i) s.push_back(static_cast<char>(33 + (n * 7 + i) % 94));
  return s;
}

const std::vector<std::string>& allLines() {
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> v;
    for (int n = 0; n < kLines; ++n) v.push_back(lineOf(n));
    return v;
  }();
  return lines;
}

// Calls f(glyph, x, line) for every glyph of the screenful that fits in 1024 columns.
template <typename F>
void forEachPlacedGlyph(const gdi::RasterFont& font, F f) {
  const auto& lines = allLines();
  for (int n = 0; n < kLines; ++n) {
    int x = 0;
    for (unsigned char c : lines[static_cast<size_t>(n)]) {
      const auto& g = font.glyphFor(c);
      if (x + g.width > 1024) break;
      f(g, x, n);
      x += g.width;
    }
  }
}

const gdi::RasterFont& sans8() {
  static const gdi::RasterFont font = gdi::readFontFile(gdi::findFontFile("sserife.fon"))[0];
  return font;
}

struct TextDevice {
  enum class Board { Timed, Strict, Instant };
  // Strict: the adversarial board the suite runs; Timed: orvane render's; Instant: the timed
  // board with an engine that finishes everything at once.
  explicit TextDevice(Board board = Board::Strict, const char* build = "drv1024")
      : session(build, config(board)) {
    font = gdi::loadFont(session, sans8(), gdi::boundLayout(session));
    gdi::DrawModeSettings m;
    m.bkMode = gdi::kOpaque;
    drawMode = gdi::createDrawMode(session, m);
    for (int n = 0; n < kLines; ++n) {
      const std::string s = lineOf(n);
      strings.push_back(gdi::placeBytes(session, s.data(), static_cast<uint32_t>(s.size())));
    }
  }
  static orvane::system::MachineConfig config(Board board) {
    orvane::system::MachineConfig c;
    c.board.want256Colors = true;
    if (board != Board::Strict) c.board = orvane::board::timedSettings(c.board);
    if (board == Board::Instant) c.board.timing.entryNs = c.board.timing.pixelNs = 0;
    return c;
  }
  uint32_t line(FarPtr dst, int n, int16_t count = kColumns) {
    return session.call(
        gdi::ordinal::kExtTextOut,
        {dst, int16_t{0}, static_cast<int16_t>(n * 13), FarPtr{}, strings[static_cast<size_t>(n)],
         count, font, drawMode, FarPtr{}, FarPtr{}, FarPtr{}, uint16_t{0}});
  }
  gdi::Session session;
  FarPtr font, drawMode;
  std::vector<FarPtr> strings;
};

// On orvane render's board (arg 0), the strict board of the suite (1), the instant one (2).
void BM_TextScreenful(benchmark::State& state) {
  TextDevice t(static_cast<TextDevice::Board>(state.range(0)));
  for (int n = 0; n < kLines; ++n) t.line(t.session.pdevice(), n);  // fills the cache
  for (auto _ : state)
    for (int n = 0; n < kLines; ++n) t.line(t.session.pdevice(), n);
  state.SetItemsProcessed(state.iterations() * kGlyphs);
}

// The same glyph bits into an 8-bit host screen: each byte of a glyph row becomes 8 pixels
// through a table, one 8-byte store.
void BM_HostExpandReference(benchmark::State& state) {
  const gdi::RasterFont& f = sans8();
  const int h = f.pixHeight();
  std::vector<uint8_t> screen(1024 * 800 + 16);
  uint64_t table[256];
  for (int b = 0; b < 256; ++b) {
    uint64_t v = 0;
    for (int k = 0; k < 8; ++k)
      v |= static_cast<uint64_t>((b >> (7 - k)) & 1 ? 0x00 : 0xFF) << (8 * k);
    table[b] = v;
  }
  for (auto _ : state) {
    forEachPlacedGlyph(f, [&](const gdi::RasterFont::Glyph& g, int x, int n) {
      for (int col = 0; col * 8 < g.width; ++col)
        for (int r = 0; r < h; ++r) {
          const size_t at = static_cast<size_t>((n * 13 + r) * 1024 + x + col * 8);
          std::memcpy(&screen[at], &table[g.bits[static_cast<size_t>(col * h + r)]], 8);
        }
    });
    benchmark::DoNotOptimize(screen.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kGlyphs);
}

constexpr int16_t kShort = 16;

void BM_TextString16(benchmark::State& state) {
  TextDevice t;
  t.line(t.session.pdevice(), 0, kShort);
  for (auto _ : state) t.line(t.session.pdevice(), 0, kShort);
  state.SetItemsProcessed(state.iterations() * kShort);
}

// The port accesses of that call, replayed through the machine's ports onto the same board:
// what the call costs beyond its own work.
void BM_TextString16Replay(benchmark::State& state) {
  TextDevice t;
  orvane::board::S3Board& board = t.session.machine().board();
  orvane::api::Ports& ports = t.session.machine().ports();
  t.line(t.session.pdevice(), 0, kShort);
  board.startAccessLog();
  t.line(t.session.pdevice(), 0, kShort);
  const auto log = board.takeAccessLog();
  board.stopAccessLog();
  // Runs of pixel-data bytes go as one string write, as the driver sends them.
  struct Step {
    orvane::board::PortAccess access;
    std::vector<uint8_t> bytes;
  };
  std::vector<Step> steps;
  for (const auto& a : log) {
    if (a.isWrite() && a.width == 8 && a.port == 0xE2E8 && !steps.empty() &&
        !steps.back().bytes.empty()) {
      steps.back().bytes.push_back(static_cast<uint8_t>(a.value));
      continue;
    }
    Step s{a, {}};
    if (a.isWrite() && a.width == 8 && a.port == 0xE2E8)
      s.bytes.push_back(static_cast<uint8_t>(a.value));
    steps.push_back(std::move(s));
  }
  for (auto _ : state) {
    for (const Step& s : steps) {
      const auto& a = s.access;
      if (!s.bytes.empty())
        ports.outsb(a.port, s.bytes.data(), s.bytes.size());
      else if (!a.isWrite())
        benchmark::DoNotOptimize(a.width == 8 ? ports.in8(a.port) : ports.in16(a.port));
      else if (a.width == 8)
        ports.out8(a.port, static_cast<uint8_t>(a.value));
      else
        ports.out16(a.port, a.value);
    }
  }
  state.SetItemsProcessed(state.iterations() * kShort);
}

void BM_TextMonoScreenful(benchmark::State& state) {
  TextDevice t;
  const FarPtr bits = t.session.allocate(128 * 768);
  orvane::driver::BITMAP bm{};
  bm.bmWidth = 1024;
  bm.bmHeight = 768;
  bm.bmWidthBytes = 128;
  bm.bmPlanes = 1;
  bm.bmBitsPixel = 1;
  bm.bmBits = bits.raw();
  const FarPtr header = gdi::placeBytes(t.session, &bm, sizeof bm);
  for (auto _ : state)
    for (int n = 0; n < kLines; ++n) t.line(header, n);
  state.SetItemsProcessed(state.iterations() * kGlyphs);
}

// The glyph bytes shifted into place and ORed into a host monochrome bitmap.
void BM_MonoShiftOrReference(benchmark::State& state) {
  const gdi::RasterFont& f = sans8();
  const int h = f.pixHeight();
  std::vector<uint8_t> bitmap(128 * 768 + 2);
  for (auto _ : state) {
    forEachPlacedGlyph(f, [&](const gdi::RasterFont::Glyph& g, int x, int n) {
      for (int col = 0; col * 8 < g.width; ++col) {
        const int bx = x + col * 8;
        for (int r = 0; r < h; ++r) {
          const unsigned v =
              static_cast<unsigned>(g.bits[static_cast<size_t>(col * h + r)]) << 8 >> (bx & 7);
          uint8_t* p = &bitmap[static_cast<size_t>((n * 13 + r) * 128 + bx / 8)];
          p[0] = static_cast<uint8_t>(p[0] | v >> 8);
          p[1] = static_cast<uint8_t>(p[1] | v);
        }
      }
    });
    benchmark::DoNotOptimize(bitmap.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kGlyphs);
}

void BM_FreeTypeGlyphs(benchmark::State& state) {
  FT_Library lib;
  FT_Init_FreeType(&lib);
  FT_Face face;
  FT_New_Face(lib, gdi::findFontFile("sserife.fon").c_str(), 0, &face);
  FT_Set_Charmap(face, face->charmaps[0]);
  FT_Select_Size(face, 0);
  for (auto _ : state)
    for (const std::string& s : allLines())
      for (unsigned char c : s) {
        FT_Load_Glyph(face, c - 32 + 1, FT_LOAD_DEFAULT);
        benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
      }
  state.SetItemsProcessed(state.iterations() * kGlyphs);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}

}  // namespace

BENCHMARK(BM_TextScreenful)
    ->ArgName("board")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostExpandReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextString16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextString16Replay)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextMonoScreenful)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonoShiftOrReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeTypeGlyphs)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
