#include "driver/cursor/save_screen.h"

#include <algorithm>

#include "driver/cursor/save_screen_state.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

using api::FarPtr;

// Commands: 0 save, 1 restore, 2 discard.
constexpr uint16_t kSave = 0;
constexpr uint16_t kDiscard = 2;

// Columns the bands of a tall area may take side by side.
constexpr int kBandColumns = 1024;

// The band height: the scratch band's full extent.
constexpr int kFullBandRows = kBuild.scratchRows;
constexpr uint16_t kFullBandTop = kBuild.scratchTop;

struct Geometry {
  int width, height;
  int bands;     // bands of kFullBandRows rows laid side by side
  int lastRows;  // rows of the last band; 0: a full band
};

// Plain block copies between the screen area and the band, one per band: band k of the area
// (rows top + k * B) lies at columns k * w of the saved rows.
void copyBands(Driver& d, const SaveScreenState& s, const Geometry& g, bool toScreen) {
  if (g.width <= 0 || g.height <= 0) return;
  Engine& e = d.engine;
  e.WaitQueue(2);
  e.out(port::kForegroundMix, mix::kSourceVideoMemory | mix::kReplace);
  e.out(port::kMultifunction, mf::kPixelControl | pixel_control::kForegroundOnly);
  for (int k = 0; k < g.bands; ++k) {
    const bool last = k == g.bands - 1;
    const int rows = last && g.lastRows != 0 ? g.lastRows : kFullBandRows;
    int sx = s.ssbRect.left, sy = s.ssbRect.top + k * kFullBandRows;
    int dx = k * g.width, dy = s.ssbTop;
    if (toScreen) {
      std::swap(sx, dx);
      std::swap(sy, dy);
    }
    e.WaitQueue(7);
    e.out(port::kMajorAxisCount, static_cast<uint16_t>(g.width - 1));
    e.out(port::kMultifunction, static_cast<uint16_t>(mf::kMinorAxisCount | ((rows - 1) & 0x0FFF)));
    e.out(port::kCurrentX, static_cast<uint16_t>(sx & 0x7FF));
    e.out(port::kDestinationX, static_cast<uint16_t>(dx & 0x7FF));
    e.out(port::kCurrentY, static_cast<uint16_t>(sy & 0x7FF));
    e.out(port::kDestinationY, static_cast<uint16_t>(dy & 0x7FF));
    e.out(port::kCommand, command::kBlockCopy);
  }
}

Geometry geometryOf(const SaveScreenState& s) {
  return {s.ssbRect.right - s.ssbRect.left, s.ssbRect.bottom - s.ssbRect.top, s.ssbBands,
          s.ssbLastBand};
}

bool save(Driver& d, const RECT& rect) {
  SaveScreenState& s = d.ds.saveScreen;
  CoreState& core = d.ds.core;
  if (s.ssbState & ssb_state::kSaved) return false;
  const int w = rect.right - rect.left;
  const int h = rect.bottom - rect.top;
  // An inverted rectangle would take a negative number of rows from the band.
  if (w < 0 || h < 0) return false;
  int bands = 1;
  int last = h;
  if (h > core.scratchRows) {
    if (w > kBandColumns) return false;
    if (h > kFullBandRows) {
      bands = h / kFullBandRows + (h % kFullBandRows != 0);
      last = h % kFullBandRows;
      if (bands * w > kBandColumns) return false;
    }
    // Whatever other users kept in the band is given up.
    core.scratchRows = kFullBandRows;
    core.scratchTop = kFullBandTop;
    core.scratchBandFlags = kSsbOwnsRows;
  }
  const int rows = std::min(h, kFullBandRows);
  s.ssbBands = static_cast<uint8_t>(bands);
  s.ssbLastBand = static_cast<uint16_t>(last);
  s.ssbRect = rect;
  s.ssbRows = static_cast<uint16_t>(rows);
  core.scratchBandFlags |= kSsbOwnsRows;
  s.ssbState = ssb_state::kSaved;
  s.ssbTop = core.scratchTop;
  core.scratchTop = static_cast<uint16_t>(core.scratchTop + rows);
  core.scratchRows = static_cast<uint16_t>(core.scratchRows - rows);
  copyBands(d, s, geometryOf(s), false);
  return true;
}

bool restore(Driver& d, const RECT& rect) {
  SaveScreenState& s = d.ds.saveScreen;
  CoreState& core = d.ds.core;
  const RECT& r = s.ssbRect;
  if (!(s.ssbState & ssb_state::kSaved) || (s.ssbState & ssb_state::kLost) || s.ssbBands == 0 ||
      rect.left != r.left || rect.top != r.top || rect.right != r.right ||
      rect.bottom != r.bottom || !(core.scratchBandFlags & kSsbOwnsRows))
    return false;
  core.scratchRows = static_cast<uint16_t>(core.scratchRows + s.ssbRows);
  core.scratchTop = s.ssbTop;
  core.scratchBandFlags &= static_cast<uint16_t>(~kSsbOwnsRows);
  s.ssbState = 0;
  s.ssbRows = 0;
  copyBands(d, s, geometryOf(s), true);
  return true;
}

void discard(Driver& d) {
  SaveScreenState& s = d.ds.saveScreen;
  CoreState& core = d.ds.core;
  if (!(s.ssbState & ssb_state::kLost) && s.ssbTop >= core.screenHeight &&
      (core.scratchBandFlags & kSsbOwnsRows)) {
    core.scratchTop = s.ssbTop;
    core.scratchRows = static_cast<uint16_t>(core.scratchRows + s.ssbRows);
  }
  s.ssbState = ssb_state::kLost;
  core.scratchBandFlags &= static_cast<uint16_t>(~kSsbOwnsRows);
  s.ssbRows = 0;
  s.ssbBands = 0;
}

}  // namespace

bool ReclaimSavedRows(Driver& d) {
  SaveScreenState& s = d.ds.saveScreen;
  CoreState& core = d.ds.core;
  if (!(s.ssbState & ssb_state::kSaved) || !(core.scratchBandFlags & kSsbOwnsRows) ||
      s.ssbTop > core.scratchTop)
    return false;
  core.scratchRows = static_cast<uint16_t>(core.scratchRows + (core.scratchTop - s.ssbTop));
  core.scratchTop = s.ssbTop;
  // The save-under store and the large glyphs both give up the band.
  core.scratchBandFlags = 0;
  return true;
}

uint32_t SAVESCREENBITMAP(api::CallContext& ctx) {
  api::FrameArgs args(ctx);
  const FarPtr lpRect = args.farPtr();
  const uint16_t command = args.word();
  // The 32768-colour build keeps no save-under store: Windows repaints instead.
  if constexpr (kHiColor) return 0;
  Driver d(ctx);
  if (command == kDiscard) {
    discard(d);
    return 1;
  }
  if (command > kDiscard || lpRect.isNull() || d.ds.core.deviceEnabled != 1) return 0;
  const RECT rect = d.mem.load<RECT>(lpRect);
  return (command == kSave ? save(d, rect) : restore(d, rect)) ? 1 : 0;
}

}  // namespace orvane::driver::ORVANE_BUILD_NAME
