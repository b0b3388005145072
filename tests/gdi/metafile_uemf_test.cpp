// Metafiles written by Debian's libuemf (a WMF writer nobody here wrote), played on a build at
// each depth: every record family plays without a refusal, and what the records ask for
// reaches the pixels as the references say (GDI's mapping by MulDiv in every mode, clip
// lists, Windows 2 bitmaps, flood fills, stretch modes, wide pens).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

extern "C" {
#include <uwmf.h>
}

#include "gdi/dc/mapping.h"
#include "gdi/metafile/picture.h"
#include "tests/reference/metafile_reference.h"

namespace orvane::gdi {
namespace {

struct Device {
  const char* build;
  bool want256;
};
const Device kDevices[] = {{"drv1024", true}, {"drv800", false}, {"drv32k", true}};

// A record of plain words, in a block the writer frees, for what libuemf writes wrong.
char* wordsRecord(uint16_t function, const std::vector<uint16_t>& params) {
  const uint32_t words = static_cast<uint32_t>(3 + params.size());
  auto* out = static_cast<uint8_t*>(std::malloc(2 * words));
  const uint16_t head[3] = {static_cast<uint16_t>(words), static_cast<uint16_t>(words >> 16), function};
  std::memcpy(out, head, 6);
  std::memcpy(out + 6, params.data(), 2 * params.size());
  return reinterpret_cast<char*>(out);
}

// libuemf's SetViewportExt carries SetWindowExt's function number (0x020C for 0x020E).
char* setViewportExt(int x, int y) {
  return wordsRecord(0x020E, {static_cast<uint16_t>(y), static_cast<uint16_t>(x)});
}

// META_CREATEREGION as the format lays out its Region object (a 4-byte object count in the
// header, 22 bytes before the scans): libuemf writes that count in 2 bytes, so its own region
// record is not used. One scan per rectangle, each rectangle [l, r) x [t, b).
char* regionRecord(const std::vector<std::array<int16_t, 4>>& rects) {
  std::vector<uint16_t> w = {0, 6, 0, 0, 0, static_cast<uint16_t>(rects.size()), 2};
  int16_t l = INT16_MAX, t = INT16_MAX, r = INT16_MIN, b = INT16_MIN;
  for (const auto& q : rects)
    l = std::min(l, q[0]), t = std::min(t, q[1]), r = std::max(r, q[2]), b = std::max(b, q[3]);
  for (int16_t v : {l, t, r, b}) w.push_back(static_cast<uint16_t>(v));
  for (const auto& q : rects)
    for (int16_t v : {int16_t{2}, q[1], q[3], q[0], q[2], int16_t{2}}) w.push_back(static_cast<uint16_t>(v));
  w[4] = static_cast<uint16_t>(2 * w.size());
  return wordsRecord(0x06FF, w);
}

// A metafile being written through libuemf: a placeable header of `inches` at 96 units an
// inch (a pixel a unit at 96 dpi), then the records, each handed over to the writer.
class Uemf {
 public:
  Uemf(const std::filesystem::path& path, float wInches, float hInches) : path_(path) {
    EXPECT_EQ(wmf_start(path_.c_str(), 1 << 16, 1 << 16, &wt_), 0);
    EXPECT_EQ(wmf_htable_create(64, 64, &wht_), 0);
    U_PAIRF* size = U_PAIRF_set(wInches, hInches);
    wmf_header_append(reinterpret_cast<U_METARECORD*>(U_WMRHEADER_set(size, 96)), wt_, 1);
    std::free(size);
  }
  ~Uemf() {
    if (wt_) wmf_free(&wt_);
    if (wht_) wmf_htable_free(&wht_);
  }
  Uemf(const Uemf&) = delete;
  Uemf& operator=(const Uemf&) = delete;

  void add(char* record) {
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(wmf_append(reinterpret_cast<U_METARECORD*>(record), wt_, 1), 0);
  }
  WMFHANDLES* handles() { return wht_; }
  uint32_t addRegion(const std::vector<std::array<int16_t, 4>>& rects) {
    uint32_t slot = 0;
    EXPECT_EQ(wmf_htable_insert(&slot, wht_), 0);
    add(regionRecord(rects));
    return slot - 1;  // the writer counts its slots from 1
  }
  // Creates an object into the lowest free slot and selects it; returns the slot.
  uint32_t createAndSelect(const std::function<char*(uint32_t*, WMFHANDLES*)>& make) {
    uint32_t slot = 0;
    add(make(&slot, wht_));
    add(wselectobject_set(slot, wht_));
    return slot;
  }

  std::vector<uint8_t> finish() {
    add(U_WMREOF_set());
    EXPECT_EQ(wmf_finish(wt_), 0);
    wmf_free(&wt_);
    wt_ = nullptr;
    std::ifstream in(path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

 private:
  std::filesystem::path path_;
  WMFTRACK* wt_ = nullptr;
  WMFHANDLES* wht_ = nullptr;
};

U_POINT16 pt(int x, int y) {
  return {static_cast<int16_t>(x), static_cast<int16_t>(y)};
}
U_RECT16 rect(int l, int t, int r, int b) {
  return {static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r),
          static_cast<int16_t>(b)};
}

constexpr board::Rgb kRed{255, 0, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255}, kBlack{0, 0, 0};

class UemfPlay : public ::testing::TestWithParam<Device> {
 protected:
  UemfPlay() : s(GetParam().build, config()) {
    dir = std::filesystem::temp_directory_path() / ("orvane-uemf-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  ~UemfPlay() override { std::filesystem::remove_all(dir); }
  static system::MachineConfig config() {
    system::MachineConfig c;
    c.board.want256Colors = GetParam().want256;
    return c;
  }
  std::filesystem::path file(const char* name) const { return dir / name; }
  metafile::Picture play(const std::vector<uint8_t>& bytes) {
    const metafile::Metafile m = metafile::parseMetafile(bytes);
    metafile::Picture p = metafile::playPicture(s, m, {});
    EXPECT_TRUE(s.machine().board().violations().empty());
    return p;
  }
  // Nothing but a null pen and a solid brush of `color` for the figures that follow.
  static void fillWith(Uemf& w, U_COLORREF color) {
    w.createAndSelect([](uint32_t* i, WMFHANDLES* h) {
      return wcreatepenindirect_set(i, h, U_PEN_set(U_PS_NULL, 1, U_RGB(0, 0, 0)));
    });
    w.createAndSelect([color](uint32_t* i, WMFHANDLES* h) {
      return wcreatebrushindirect_set(i, h, U_WLOGBRUSH_set(U_BS_SOLID, color, 0));
    });
  }

  Session s;
  std::filesystem::path dir;
};

// ---- every record family ----

TEST_P(UemfPlay, EveryRecordFamilyPlaysWithoutARefusal) {
  Uemf w(file("all.wmf"), 3, 2);
  // Attributes and mapping.
  w.add(U_WMRSETBKMODE_set(U_OPAQUE));
  w.add(U_WMRSETBKCOLOR_set(U_RGB(200, 200, 255)));
  w.add(U_WMRSETTEXTCOLOR_set(U_RGB(0, 0, 128)));
  w.add(U_WMRSETROP2_set(U_R2_COPYPEN));
  w.add(U_WMRSETPOLYFILLMODE_set(U_WINDING));
  w.add(U_WMRSETSTRETCHBLTMODE_set(U_STRETCH_DELETESCANS));
  w.add(U_WMRSETTEXTALIGN_set(U_TA_BASELINE));
  w.add(U_WMRSETTEXTCHAREXTRA_set(1));
  w.add(U_WMRSETTEXTJUSTIFICATION_set(1, 4));
  w.add(U_WMRSAVEDC_set());
  w.add(U_WMRSETMAPMODE_set(U_MM_ANISOTROPIC));
  w.add(U_WMRSETWINDOWORG_set(pt(0, 0)));
  w.add(U_WMRSETWINDOWEXT_set(pt(288, 192)));
  w.add(U_WMRSETVIEWPORTORG_set(pt(0, 0)));
  w.add(setViewportExt(288, 192));
  w.add(U_WMROFFSETWINDOWORG_set(pt(0, 0)));
  w.add(U_WMROFFSETVIEWPORTORG_set(pt(0, 0)));
  w.add(U_WMRSCALEWINDOWEXT_set(pt(1, 1), pt(1, 1)));
  w.add(U_WMRSCALEVIEWPORTEXT_set(pt(1, 1), pt(1, 1)));
  // Objects.
  w.createAndSelect([](uint32_t* i, WMFHANDLES* h) {
    return wcreatepenindirect_set(i, h, U_PEN_set(U_PS_DASH, 1, U_RGB(0, 128, 0)));
  });
  w.createAndSelect([](uint32_t* i, WMFHANDLES* h) {
    return wcreatebrushindirect_set(i, h, U_WLOGBRUSH_set(U_BS_HATCHED, U_RGB(128, 0, 0), U_HS_DIAGCROSS));
  });
  U_FONT* font = U_FONT_set(-16, 0, 0, 0, 700, 1, 1, 0, 0, 0, 0, 0, 0x22, const_cast<char*>("Arial"));
  w.createAndSelect([font](uint32_t* i, WMFHANDLES* h) { return wcreatefontindirect_set(i, h, font); });
  std::free(font);
  U_PLTNTRY entries[2] = {U_PLTNTRY_set(U_RGB(10, 20, 30)), U_PLTNTRY_set(U_RGB(40, 50, 60))};
  U_PALETTE* palette = U_PLTENTRY_set(0x0300, 2, entries);
  uint32_t pal = 0;
  w.add(wcreatepalette_set(&pal, w.handles(), palette));
  w.add(U_WMRSELECTPALETTE_set(static_cast<uint16_t>(pal)));
  w.add(U_WMRREALIZEPALETTE_set());
  palette->Start = 0;
  w.add(U_WMRSETPALENTRIES_set(palette));
  w.add(U_WMRANIMATEPALETTE_set(palette));
  w.add(U_WMRRESIZEPALETTE_set(3));
  std::free(palette);
  // Lines and figures.
  w.add(U_WMRMOVETO_set(pt(5, 5)));
  w.add(U_WMRLINETO_set(pt(60, 20)));
  const U_POINT16 line[] = {pt(5, 30), pt(30, 40), pt(50, 30)};
  w.add(U_WMRPOLYLINE_set(3, line));
  const U_POINT16 tri[] = {pt(60, 30), pt(90, 60), pt(60, 60)};
  w.add(U_WMRPOLYGON_set(3, tri));
  const uint16_t counts[] = {3, 3};
  const U_POINT16 two[] = {pt(100, 10), pt(130, 10), pt(115, 40), pt(100, 30), pt(130, 30), pt(115, 5)};
  w.add(U_WMRPOLYPOLYGON_set(2, counts, two));
  w.add(U_WMRRECTANGLE_set(rect(140, 5, 170, 30)));
  w.add(U_WMRROUNDRECT_set(10, 8, rect(180, 5, 220, 30)));
  w.add(U_WMRELLIPSE_set(rect(230, 5, 280, 40)));
  w.add(U_WMRARC_set(pt(0, 70), pt(40, 70), rect(5, 50, 45, 90)));
  w.add(U_WMRCHORD_set(pt(50, 50), pt(90, 90), rect(50, 50, 90, 90)));
  w.add(U_WMRPIE_set(pt(140, 70), pt(100, 50), rect(100, 50, 140, 90)));
  w.add(U_WMRSETPIXEL_set(U_RGB(255, 0, 0), pt(150, 60)));
  // Text.
  w.add(U_WMRTEXTOUT_set(pt(10, 120), const_cast<char*>("Orvane")));
  int16_t dx[] = {9, 9, 9, 9};
  w.add(U_WMREXTTEXTOUT_set(pt(10, 150), 4, U_ETO_OPAQUE | U_ETO_CLIPPED, "play", dx,
                            rect(8, 135, 80, 155)));
  // Flood fills from a point nothing has drawn on: the white there, then up to black.
  w.add(U_WMREXTFLOODFILL_set(U_FLOODFILLSURFACE, U_RGB(255, 255, 255), pt(200, 180)));
  w.add(U_WMRFLOODFILL_set(0, U_RGB(0, 0, 0), pt(200, 180)));
  // Blts: the raster operations without a source, a Windows 2 bitmap, DIBs.
  w.add(U_WMRPATBLT_set(pt(160, 100), pt(20, 10), U_PATINVERT));
  w.add(U_WMRDIBBITBLT_set(pt(190, 100), pt(10, 10), pt(0, 0), U_DSTINVERT, nullptr, 0, nullptr));
  const char bits[] = {char(0xAA), 0, char(0x55), 0, char(0xAA), 0, char(0x55), 0,
                       char(0xAA), 0, char(0x55), 0, char(0xAA), 0, char(0x55), 0};
  U_BITMAP16* bm16 = U_BITMAP16_set(0, 8, 8, 2, 1, bits);
  w.add(U_WMRBITBLT_set(pt(210, 100), pt(8, 8), pt(0, 0), U_SRCCOPY, bm16));
  w.add(U_WMRSTRETCHBLT_set(pt(220, 100), pt(16, 16), pt(0, 0), pt(8, 8), U_SRCCOPY, bm16));
  w.createAndSelect([bm16](uint32_t* i, WMFHANDLES* h) {
    return wcreatepatternbrush_set(i, h, bm16, const_cast<char*>(reinterpret_cast<const char*>(bm16) + 10));
  });
  w.add(U_WMRRECTANGLE_set(rect(240, 100, 270, 130)));
  std::free(bm16);
  U_BITMAPINFOHEADER bh{};
  bh.biSize = 40;
  bh.biWidth = 2;
  bh.biHeight = 2;
  bh.biPlanes = 1;
  bh.biBitCount = 24;
  U_BITMAPINFO bmi{};
  bmi.bmiHeader = bh;
  const char px[16] = {0, 0, char(255), 0, char(255), 0, 0, 0, 0, char(255), 0, 0, 0, 0, 0, 0};
  w.add(U_WMRDIBBITBLT_set(pt(10, 170), pt(2, 2), pt(0, 0), U_SRCCOPY, &bmi, 16, px));
  w.add(U_WMRDIBSTRETCHBLT_set(pt(20, 170), pt(8, 8), pt(0, 0), pt(2, 2), U_SRCCOPY, &bmi, 16, px));
  w.add(U_WMRSTRETCHDIB_set(pt(40, 170), pt(8, 8), pt(0, 0), pt(2, 2), U_DIB_RGB_COLORS, U_SRCCOPY,
                            &bmi, 16, px));
  w.createAndSelect([&](uint32_t* i, WMFHANDLES* h) {
    return wcreatedibpatternbrush_srcdib_set(i, h, U_DIB_RGB_COLORS, &bmi, 16, px);
  });
  w.add(U_WMRRECTANGLE_set(rect(60, 170, 80, 190)));
  // Regions and clipping.
  const uint32_t rgn = w.addRegion({{110, 100, 130, 120}});
  w.add(U_WMRFILLREGION_set(static_cast<uint16_t>(rgn), 1));
  w.add(U_WMRFRAMEREGION_set(static_cast<uint16_t>(rgn), 1, 2, 2));
  w.add(U_WMRINVERTREGION_set(static_cast<uint16_t>(rgn)));
  w.add(U_WMRPAINTREGION_set(static_cast<uint16_t>(rgn)));
  w.add(U_WMRINTERSECTCLIPRECT_set(rect(0, 0, 280, 190)));
  w.add(U_WMREXCLUDECLIPRECT_set(rect(100, 150, 120, 160)));
  w.add(U_WMROFFSETCLIPRGN_set(pt(0, 0)));
  w.add(U_WMRSELECTCLIPREGION_set(static_cast<uint16_t>(rgn)));
  w.add(U_WMRRESTOREDC_set(-1));
  uint32_t gone = 2;
  w.add(wdeleteobject_set(&gone, w.handles()));
  w.add(U_WMRESCAPE_set(U_MFE_POSTSCRIPT_IGNORE, 0, nullptr));
  const std::vector<uint8_t> bytes = w.finish();
  const metafile::Picture p = play(bytes);
  EXPECT_EQ(p.summary.refused, 0) << metafile::summaryLine(p.summary);
  // Played again, nothing of GDI's memory is kept: the live selectors stay as many.
  auto live = [this] {
    int n = 0;
    for (uint32_t selector = 8; selector < 0x10000; selector += 8)
      n += s.machine().segments().isLive(static_cast<uint16_t>(selector));
    return n;
  };
  const int before = live();
  play(bytes);
  play(bytes);
  EXPECT_EQ(live(), before);
  EXPECT_TRUE(p.summary.unknown.empty()) << metafile::summaryLine(p.summary);
  EXPECT_TRUE(p.summary.unplayed.empty()) << metafile::summaryLine(p.summary);
  EXPECT_EQ(p.summary.escapes, 1);
  EXPECT_EQ(p.frame.at(150, 60), kRed);
}

// ---- mapping ----

// GDI's logical-to-device rule: (l - window origin) * viewport extent / window extent,
// rounded as MulDiv, plus the viewport origin; the fixed modes take the extents GDIINFO gives;
// MM_ISOTROPIC shrinks the viewport extent on the axis that would stretch more.
TEST_P(UemfPlay, EveryMappingModePlacesAFigureAsMulDivSays) {
  const driver::GDIINFO& info = s.gdiInfo();
  struct Case {
    int mode;
    int wox, woy, wex, wey, vox, voy, vex, vey;
    int l, t, r, b;
  };
  const Case cases[] = {
      {map_mode::kText, 0, 0, 0, 0, 0, 0, 0, 0, 20, 30, 90, 70},
      {map_mode::kAnisotropic, -7, 11, 3000, -2000, 5, 170, 200, 150, 100, 300, 2200, 1700},
      {map_mode::kAnisotropic, 10, 10, -100, 100, 150, 0, 90, 70, 20, 30, -60, 190},
      {map_mode::kIsotropic, 0, 0, 1000, 1000, 0, 0, 300, 120, 50, 50, 900, 900},
      {map_mode::kIsotropic, 0, 0, 100, 300, 10, 10, 180, 100, 10, 20, 90, 250},
      {map_mode::kLoMetric, 0, 0, 0, 0, 20, 180, 0, 0, 10, -10, 300, -400},
      {map_mode::kHiMetric, 0, 0, 0, 0, 20, 180, 0, 0, 100, -100, 3000, -4000},
      {map_mode::kLoEnglish, 0, 0, 0, 0, 20, 180, 0, 0, 10, -10, 150, -150},
      {map_mode::kHiEnglish, 0, 0, 0, 0, 20, 180, 0, 0, 100, -100, 1500, -1500},
      {map_mode::kTwips, 0, 0, 0, 0, 20, 180, 0, 0, 100, -100, 2000, -2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " rectangle " << c.l << "," << c.t);
    Uemf w(file("map.wmf"), 3, 2);
    w.add(U_WMRSETMAPMODE_set(static_cast<uint16_t>(c.mode)));
    w.add(U_WMRSETWINDOWORG_set(pt(c.wox, c.woy)));
    w.add(U_WMRSETVIEWPORTORG_set(pt(c.vox, c.voy)));
    if (c.wex) w.add(U_WMRSETWINDOWEXT_set(pt(c.wex, c.wey)));
    if (c.vex) w.add(setViewportExt(c.vex, c.vey));
    fillWith(w, U_RGB(255, 0, 0));
    w.add(U_WMRRECTANGLE_set(rect(c.l, c.t, c.r, c.b)));
    const metafile::Picture p = play(w.finish());

    int64_t wex = c.wex, wey = c.wey, vex = c.vex, vey = c.vey;
    const driver::POINT* win = nullptr;
    const driver::POINT* vpt = nullptr;
    switch (c.mode) {
      case map_mode::kText: wex = wey = vex = vey = 1; break;
      case map_mode::kLoMetric: win = &info.dpMLoWin, vpt = &info.dpMLoVpt; break;
      case map_mode::kHiMetric: win = &info.dpMHiWin, vpt = &info.dpMHiVpt; break;
      case map_mode::kLoEnglish: win = &info.dpELoWin, vpt = &info.dpELoVpt; break;
      case map_mode::kHiEnglish: win = &info.dpEHiWin, vpt = &info.dpEHiVpt; break;
      case map_mode::kTwips: win = &info.dpTwpWin, vpt = &info.dpTwpVpt; break;
      case map_mode::kIsotropic:
        if (std::abs(vex) * std::abs(wey) > std::abs(vey) * std::abs(wex))
          vex = (vex < 0 ? -1 : 1) * reference::mulDiv(std::abs(vey), std::abs(wex), std::abs(wey));
        else
          vey = (vey < 0 ? -1 : 1) * reference::mulDiv(std::abs(vex), std::abs(wey), std::abs(wex));
        break;
      default: break;
    }
    if (win) wex = win->x, wey = win->y, vex = vpt->x, vey = vpt->y;
    auto dx = [&](int x) { return reference::mulDiv(x - c.wox, vex, wex) + c.vox; };
    auto dy = [&](int y) { return reference::mulDiv(y - c.woy, vey, wey) + c.voy; };
    // A rectangle drawn without a border covers its device box less the last column and row.
    const int64_t l = std::min(dx(c.l), dx(c.r)), r = std::max(dx(c.l), dx(c.r));
    const int64_t t = std::min(dy(c.t), dy(c.b)), b = std::max(dy(c.t), dy(c.b));
    ASSERT_GT(r - l, 2);
    ASSERT_GT(b - t, 2);
    for (int y = 0; y < p.frame.height; ++y)
      for (int x = 0; x < p.frame.width; ++x) {
        const bool inside = x >= l && x < r - 1 && y >= t && y < b - 1;
        ASSERT_EQ(p.frame.at(x, y) == kRed, inside) << x << "," << y;
      }
  }
}

// ---- clipping ----

// Clip rectangles and a region, as a list of rectangles, against a pixel model of the same
// set operations.
TEST_P(UemfPlay, ClipListsLetThroughWhatAPixelModelDoes) {
  Uemf w(file("clip.wmf"), 2, 2);
  // A region of two rectangles on different rows.
  const uint32_t rgn = w.addRegion({{20, 20, 120, 60}, {60, 60, 160, 140}});
  w.add(U_WMRSELECTCLIPREGION_set(static_cast<uint16_t>(rgn)));
  w.add(U_WMREXCLUDECLIPRECT_set(rect(40, 30, 50, 100)));
  w.add(U_WMRINTERSECTCLIPRECT_set(rect(10, 25, 150, 130)));
  fillWith(w, U_RGB(0, 0, 255));
  w.add(U_WMRPATBLT_set(pt(0, 0), pt(192, 192), U_PATCOPY));
  const metafile::Picture p = play(w.finish());
  auto in = [](int x, int y, int l, int t, int r, int b) { return x >= l && x < r && y >= t && y < b; };
  for (int y = 0; y < 192; ++y)
    for (int x = 0; x < 192; ++x) {
      const bool inRegion = in(x, y, 20, 20, 120, 60) || in(x, y, 60, 60, 160, 140);
      const bool kept = inRegion && !in(x, y, 40, 30, 50, 100) && in(x, y, 10, 25, 150, 130);
      ASSERT_EQ(p.frame.at(x, y), kept ? kBlue : kWhite) << x << "," << y;
    }
}

// ---- bitmaps ----

// A monochrome Windows 2 bitmap is drawn in the text colour (0 bits) and the background
// colour (1 bits), in BitBlt and as a pattern brush; a source-less DibBitBlt reads its
// rectangle past the reserved word.
TEST_P(UemfPlay, Windows2BitmapsTakeTheTextAndBackgroundColours) {
  Uemf w(file("bm16.wmf"), 2, 1);
  const uint8_t rows[8] = {0xF0, 0x0F, 0xAA, 0x55, 0xFF, 0x00, 0x81, 0x7E};
  char bits[16];
  for (int y = 0; y < 8; ++y) bits[2 * y] = static_cast<char>(rows[y]), bits[2 * y + 1] = 0;
  U_BITMAP16* bm16 = U_BITMAP16_set(0, 8, 8, 2, 1, bits);
  w.add(U_WMRSETTEXTCOLOR_set(U_RGB(255, 0, 0)));
  w.add(U_WMRSETBKCOLOR_set(U_RGB(0, 0, 255)));
  w.add(U_WMRBITBLT_set(pt(10, 10), pt(8, 8), pt(0, 0), U_SRCCOPY, bm16));
  w.createAndSelect([](uint32_t* i, WMFHANDLES* h) {
    return wcreatepenindirect_set(i, h, U_PEN_set(U_PS_NULL, 1, U_RGB(0, 0, 0)));
  });
  w.createAndSelect([bm16, &bits](uint32_t* i, WMFHANDLES* h) {
    return wcreatepatternbrush_set(i, h, bm16, bits);
  });
  w.add(U_WMRPATBLT_set(pt(40, 16), pt(16, 16), U_PATCOPY));
  w.add(U_WMRDIBBITBLT_set(pt(70, 20), pt(12, 6), pt(0, 0), U_BLACKNESS, nullptr, 0, nullptr));
  std::free(bm16);
  const metafile::Picture p = play(w.finish());
  auto bit = [&](int x, int y) { return (rows[y & 7] >> (7 - (x & 7))) & 1; };
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(p.frame.at(10 + x, 10 + y), bit(x, y) ? kBlue : kRed) << "blt " << x << "," << y;
      // The pattern is aligned to the brush origin (0, 0): at (40, 16) it starts whole.
      EXPECT_EQ(p.frame.at(40 + x, 16 + y), bit(x, y) ? kBlue : kRed) << "brush " << x << "," << y;
    }
  for (int y = 16; y < 30; ++y)
    for (int x = 66; x < 86; ++x)
      EXPECT_EQ(p.frame.at(x, y), x >= 70 && x < 82 && y >= 20 && y < 26 ? kBlack : kWhite)
          << x << "," << y;
}

// Shrunk by two each way, a DIB's source pixels that meet on one device pixel are ANDed in
// BLACKONWHITE (a one-pixel black grid survives), ORed in WHITEONBLACK (a white grid on black
// survives) and left to one in COLORONCOLOR (one source column and row of each two: the
// picture comes out one colour, grid or ground).
TEST_P(UemfPlay, StretchModesSayWhatBecomesOfShrunkPixels) {
  struct Case {
    uint16_t mode;
    bool blackGrid;                   // black lines on white, or white lines on black
    std::optional<board::Rgb> expected;  // every device pixel; none: any one colour
  };
  const Case cases[] = {{U_BLACKONWHITE, true, kBlack},
                        {U_WHITEONBLACK, false, kWhite},
                        {U_COLORONCOLOR, true, std::nullopt},
                        {U_COLORONCOLOR, false, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.blackGrid ? " black" : " white"));
    // 16 x 16, 1 bit a pixel: the grid on odd columns and rows (bit 1 white).
    std::vector<char> px(16 * 4);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const bool line = (x % 2 == 1) || (y % 2 == 1);
        const bool white = c.blackGrid ? !line : line;
        if (white) px[static_cast<size_t>(y * 4 + x / 8)] |= static_cast<char>(0x80 >> (x % 8));
      }
    struct {
      U_BITMAPINFOHEADER h;
      U_RGBQUAD colors[2];
    } info{};
    info.h.biSize = 40;
    info.h.biWidth = 16;
    info.h.biHeight = 16;
    info.h.biPlanes = 1;
    info.h.biBitCount = 1;
    info.colors[0] = {0, 0, 0, 0};
    info.colors[1] = {255, 255, 255, 0};
    Uemf w(file("stretch.wmf"), 1, 1);
    w.add(U_WMRSETSTRETCHBLTMODE_set(c.mode));
    w.add(U_WMRSTRETCHDIB_set(pt(10, 10), pt(8, 8), pt(0, 0), pt(16, 16), U_DIB_RGB_COLORS,
                              U_SRCCOPY, reinterpret_cast<const U_BITMAPINFO*>(&info),
                              static_cast<uint32_t>(px.size()), px.data()));
    const metafile::Picture p = play(w.finish());
    const board::Rgb first = p.frame.at(10, 10);
    if (c.expected) EXPECT_EQ(first, *c.expected);
    else EXPECT_TRUE(first == kBlack || first == kWhite);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) ASSERT_EQ(p.frame.at(10 + x, 10 + y), first) << x << "," << y;
  }
}

// ---- fills and pens ----

// A flood fill from inside a closed outline stops at its border (border mode) or spreads
// over the colour it starts on (surface mode), never past the clip.
TEST_P(UemfPlay, FloodFillsStopAtTheBorderOrTheSurfaceAndTheClip) {
  for (const bool surface : {false, true}) {
    SCOPED_TRACE(surface ? "surface" : "border");
    Uemf w(file("flood.wmf"), 2, 1);
    w.createAndSelect([](uint32_t* i, WMFHANDLES* h) {
      return wcreatepenindirect_set(i, h, U_PEN_set(U_PS_SOLID, 1, U_RGB(0, 0, 0)));
    });
    w.createAndSelect([](uint32_t* i, WMFHANDLES* h) {
      return wcreatebrushindirect_set(i, h, U_WLOGBRUSH_set(U_BS_NULL, U_RGB(0, 0, 0), 0));
    });
    // An L-shaped outline: the fill must turn the corner.
    const U_POINT16 outline[] = {pt(10, 10), pt(60, 10), pt(60, 30), pt(30, 30),
                                 pt(30, 80), pt(10, 80), pt(10, 10)};
    w.add(U_WMRPOLYLINE_set(7, outline));
    w.add(U_WMRINTERSECTCLIPRECT_set(rect(0, 0, 192, 70)));
    w.createAndSelect([](uint32_t* i, WMFHANDLES* h) {
      return wcreatebrushindirect_set(i, h, U_WLOGBRUSH_set(U_BS_SOLID, U_RGB(255, 0, 0), 0));
    });
    if (surface)
      w.add(U_WMREXTFLOODFILL_set(U_FLOODFILLSURFACE, U_RGB(255, 255, 255), pt(20, 20)));
    else
      w.add(U_WMREXTFLOODFILL_set(U_FLOODFILLBORDER, U_RGB(0, 0, 0), pt(20, 20)));
    const metafile::Picture p = play(w.finish());
    EXPECT_EQ(p.summary.refused, 0);
    auto in = [](int x, int y, int l, int t, int r, int b) { return x >= l && x < r && y >= t && y < b; };
    for (int y = 0; y < 96; ++y)
      for (int x = 0; x < 96; ++x) {
        const bool border = p.frame.at(x, y) == kBlack;
        if (border) continue;
        const bool inside = (in(x, y, 11, 11, 60, 30) || in(x, y, 11, 11, 30, 80)) && y < 70;
        ASSERT_EQ(p.frame.at(x, y), inside ? kRed : kWhite) << x << "," << y;
      }
  }
}

// A wide pen covers the pixels whose centres lie within half its width of the path: round at
// the ends and at the joint. Half of 7 is 3.5, which no pixel centre's distance equals.
TEST_P(UemfPlay, WidePensCoverWhatLiesWithinHalfTheirWidth) {
  Uemf w(file("wide.wmf"), 1, 1);
  w.createAndSelect([](uint32_t* i, WMFHANDLES* h) {
    return wcreatepenindirect_set(i, h, U_PEN_set(U_PS_SOLID, 7, U_RGB(0, 0, 255)));
  });
  const U_POINT16 path[] = {pt(15, 20), pt(70, 35), pt(40, 80)};
  w.add(U_WMRPOLYLINE_set(3, path));
  const metafile::Picture p = play(w.finish());
  const auto distance2 = reference::distanceToSegment2;
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 96; ++x) {
      const bool near = distance2(x, y, 15, 20, 70, 35) < 12.25 || distance2(x, y, 70, 35, 40, 80) < 12.25;
      ASSERT_EQ(p.frame.at(x, y), near ? kBlue : kWhite) << x << "," << y;
    }
}

// A pen's width is in logical units, scaled by the x axis; only a width of 0 is one pixel
// whatever the mapping. At four pixels a unit a pen 1 wide covers four rows, as a pen of 4
// pixels does (its centre row and one more above than below).
TEST_P(UemfPlay, PenWidthsAreLogicalAndZeroIsOnePixel) {
  Uemf w(file("widths.wmf"), 1, 1);
  w.add(U_WMRSETMAPMODE_set(U_MM_ANISOTROPIC));
  w.add(U_WMRSETWINDOWEXT_set(pt(24, 24)));
  w.add(setViewportExt(96, 96));
  for (const auto& line : {std::pair{1, 5}, std::pair{0, 15}}) {
    const int width = line.first, y = line.second;
    w.createAndSelect([width](uint32_t* i, WMFHANDLES* h) {
      return wcreatepenindirect_set(i, h, U_PEN_set(U_PS_SOLID, static_cast<uint16_t>(width), U_RGB(255, 0, 0)));
    });
    w.add(U_WMRMOVETO_set(pt(2, y)));
    w.add(U_WMRLINETO_set(pt(20, y)));
  }
  const metafile::Picture p = play(w.finish());
  for (int row = 0; row < 96; ++row) {
    const bool wide = row >= 18 && row < 22, thin = row == 60;
    EXPECT_EQ(p.frame.at(40, row), wide || thin ? kRed : kWhite) << row;
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, UemfPlay, ::testing::ValuesIn(kDevices),
                         [](const auto& info) { return std::string(info.param.build); });

}  // namespace
}  // namespace orvane::gdi
