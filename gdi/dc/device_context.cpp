/*
 * Keeps the drawing state of a device context and turns it into driver records when a drawing call
 * needs them. Setters and select change state_ without calling the driver; colours are resolved
 * and pen widths mapped only when a pen, brush or draw mode is asked for. Pens, brushes and
 * pattern bitmaps are cached under the values they were made from until the destructor frees them,
 * while the single draw mode record is replaced when its settings change. Figures go out clip
 * rectangle by clip rectangle, cut in picture coordinates, then shifted by the surface's origin
 * and clamped to 16 bits.
 */
#include "gdi/dc/device_context.h"

#include <algorithm>
#include <cstring>

#include "gdi/blt.h"
#include "gdi/fonts.h"
#include "gdi/objects.h"
#include "gdi/text.h"

namespace orvane::gdi {

namespace {

int16_t clamp16(int64_t v) {
  return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

// Makes a map key of a record's raw bytes, two digits each (0x3A gives "3a"), so records share a
// cache entry exactly when their bytes are equal.
std::string hexKey(const void* p, size_t n) {
  std::string k;
  const auto* b = static_cast<const uint8_t*>(p);
  for (size_t i = 0; i < n; ++i) {
    static const char digits[] = "0123456789abcdef";
    k.push_back(digits[b[i] >> 4]);
    k.push_back(digits[b[i] & 15]);
  }
  return k;
}

// Decides whether drawMode may reuse its record. A field added to DrawModeSettings must be
// compared here too, or a change to it alone would leave the old record in use.
bool sameSettings(const DrawModeSettings& a, const DrawModeSettings& b) {
  return a.rop2 == b.rop2 && a.bkMode == b.bkMode && a.bkColor == b.bkColor &&
         a.textColor == b.textColor && a.characterExtra == b.characterExtra &&
         a.tBreakExtra == b.tBreakExtra && a.breakExtra == b.breakExtra &&
         a.breakErr == b.breakErr && a.breakRem == b.breakRem && a.breakCount == b.breakCount;
}

}  // namespace

DeviceContext::DeviceContext(Session& session, const Surface& surface)
    : s_(session), surface_(surface), painter_(session), state_(session.gdiInfo()) {
  // The stock objects a new device context holds: the black pen, the white brush and the
  // system font.
  defaultPen_ = std::make_shared<const GdiObject>(PenObject{{kPenSolid, {0, 0}, 0}});
  defaultBrush_ = std::make_shared<const GdiObject>(BrushObject{{kBrushSolid, 0x00FFFFFF, 0}, {}});
  LogFont system;
  system.face = "System";
  system.height = 16;
  system.weight = 700;
  defaultFont_ = std::make_shared<const GdiObject>(FontObject{system});
  // From here on pen, brush and font are never null, which lets font(), devicePen() and
  // deviceBrush() dereference them untested. The palette alone may be missing.
  state_.pen = defaultPen_;
  state_.brush = defaultBrush_;
  state_.font = defaultFont_;
  // What can be seen: the picture, and of it what lies on the device.
  state_.clip = Region(Rect{0, 0, surface.width, surface.height}.intersect(
      {-surface.x, -surface.y, surface.deviceWidth - surface.x, surface.deviceHeight - surface.y}));
  curves_ = session.gdiInfo().dpCurves != 0;
}

// The session must outlive this object, as its kernel frees the memory. Null pens own no buffer,
// hence the tests. Brushes go before the pattern bitmaps some of them were made from.
DeviceContext::~DeviceContext() {
  auto& k = s_.machine().kernel();
  for (auto& [key, p] : pens_)
    if (!p.pen.physical.buffer.isNull()) k.GlobalFree(p.pen.physical.buffer.selector());
  for (auto& [key, b] : brushes_)
    if (!b.buffer.isNull()) k.GlobalFree(b.buffer.selector());
  for (auto& [dib, bitmap] : patterns_) freeMemoryBitmap(s_, bitmap);
  for (auto& [key, font] : loadedFonts_) unloadFont(s_, font);
  if (!drawModeRecord_.isNull()) k.GlobalFree(drawModeRecord_.selector());
}

// The binary raster operations are numbered 1 to 16; any other value leaves the state as it was.
bool DeviceContext::setRop2(int rop2) {
  if (rop2 < 1 || rop2 > 16) return false;
  state_.rop2 = rop2;
  return true;
}

bool DeviceContext::setBkMode(int mode) {
  if (mode != kTransparent && mode != kOpaque) return false;
  state_.bkMode = mode;
  return true;
}

// Kept in logical units as given. drawMode scales the extra and shares it out over the breaks, and
// a count of 0 turns justification off.
void DeviceContext::setTextJustification(int extra, int count) {
  state_.breakExtra = extra;
  state_.breakCount = count;
}

bool DeviceContext::setPolyFillMode(int mode) {
  if (mode != kAlternate && mode != kWinding) return false;
  state_.polyFillMode = mode;
  return true;
}

void DeviceContext::select(const ObjectRef& object) {
  if (!object) return;
  if (std::holds_alternative<PenObject>(*object)) state_.pen = object;
  else if (std::holds_alternative<BrushObject>(*object)) state_.brush = object;
  else if (std::holds_alternative<FontObject>(*object)) state_.font = object;
  else if (std::holds_alternative<PaletteObject>(*object)) state_.palette = object;
  else if (const auto* r = std::get_if<RegionObject>(&*object)) {
    // SelectClipRgn: the region (in device units as recorded) within what can be seen.
    std::vector<Rect> rects;
    for (const Rect& q : r->rects) rects.push_back(toDeviceRect(q.left, q.top, q.right, q.bottom));
    Region clip = Region::unionOf(rects);
    clip.intersect(Rect{0, 0, surface_.width, surface_.height});
    // The device's edges in picture coordinates: a picture at x = 600 on a device 640 wide sees it
    // from -600 to 40, so nothing from 40 on is kept.
    clip.intersect(Rect{-surface_.x, -surface_.y, surface_.deviceWidth - surface_.x,
                        surface_.deviceHeight - surface_.y});
    state_.clip = std::move(clip);
  }
}

const FontObject& DeviceContext::font() const {
  return std::get<FontObject>(*state_.font);
}

// Copies the whole State, clip region and mapping included. The caches and the realized palette
// lie outside it, so a restore does not undo them.
bool DeviceContext::save() {
  if (saved_.size() >= kMaxSaves) return false;
  saved_.push_back(state_);
  return true;
}

bool DeviceContext::restore(int level) {
  const int depth = static_cast<int>(saved_.size());
  // Level n is the state the nth save kept; -n the one n saves back.
  const int target = level < 0 ? depth + level : level - 1;
  if (level == 0 || target < 0 || target >= depth) return false;
  state_ = saved_[static_cast<size_t>(target)];
  // The restored level is used up along with those above it. With three saves, restore(2) and
  // restore(-2) both take index 1 and leave one save.
  saved_.erase(saved_.begin() + target, saved_.end());
  return true;
}

bool DeviceContext::intersectClip(int32_t l, int32_t t, int32_t r, int32_t b) {
  state_.clip.intersect(toDeviceRect(l, t, r, b));
  return true;
}

bool DeviceContext::excludeClip(int32_t l, int32_t t, int32_t r, int32_t b) {
  return state_.clip.subtract(toDeviceRect(l, t, r, b));
}

void DeviceContext::offsetClip(int32_t dx, int32_t dy) {
  const Mapping& m = state_.mapping;
  // Mapping 0 as well and subtracting it takes the origin out, leaving a pure distance: with
  // origin 100 and scale 2, an offset of 5 gives 110 - 100 = 10.
  const int64_t x = m.toDeviceX(dx) - m.toDeviceX(0), y = m.toDeviceY(dy) - m.toDeviceY(0);
  state_.clip.offset(clamp16(x), clamp16(y));
  // Moving it never shows more than the picture.
  state_.clip.intersect(Rect{0, 0, surface_.width, surface_.height});
}

// ---- coordinates ----

Point32 DeviceContext::toDevice(Point32 p) const {
  const Mapping& m = state_.mapping;
  // Held within 2^30 either way, so that narrowing to 32 bits cannot wrap and small offsets added
  // later still fit.
  return {static_cast<int32_t>(std::clamp<int64_t>(m.toDeviceX(p.x), -(1 << 30), 1 << 30)),
          static_cast<int32_t>(std::clamp<int64_t>(m.toDeviceY(p.y), -(1 << 30), 1 << 30))};
}

Rect DeviceContext::toDeviceRect(int32_t l, int32_t t, int32_t r, int32_t b) const {
  // The mapping may turn an axis round, so the corners are sorted afterwards: with y upwards, 10
  // and 50 can become -10 and -50, and the top is then -50.
  const Point32 a = toDevice({l, t}), c = toDevice({r, b});
  return {std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}

driver::POINT DeviceContext::toDriver(Point32 p) const {
  // Added in 64 bits, so the sum cannot overflow before it is clamped.
  return {clamp16(int64_t{p.x} + surface_.x), clamp16(int64_t{p.y} + surface_.y)};
}

driver::RECT DeviceContext::toDriver(const Rect& r) const {
  return {clamp16(int64_t{r.left} + surface_.x), clamp16(int64_t{r.top} + surface_.y),
          clamp16(int64_t{r.right} + surface_.x), clamp16(int64_t{r.bottom} + surface_.y)};
}

// Has a side effect: the drawn bounds grow, so it should be called only for something about to be
// drawn.
std::vector<Rect> DeviceContext::clipsFor(const Rect& bounds) {
  std::vector<Rect> out;
  for (const Rect& r : state_.clip.rects()) {
    const Rect i = r.intersect(bounds);
    if (i.empty()) continue;
    // The whole clip rectangle is returned, not its overlap with the bounds; callers cut their
    // figure to it themselves or hand it on as the call's clip.
    out.push_back(r);
    // Empty bounds are replaced rather than joined, or the first figure would stretch them to the
    // picture's origin.
    drawn_ = drawn_.empty() ? i
                            : Rect{std::min(drawn_.left, i.left), std::min(drawn_.top, i.top),
                                   std::max(drawn_.right, i.right), std::max(drawn_.bottom, i.bottom)};
  }
  return out;
}

// ---- colours and objects as the driver has them ----

uint32_t DeviceContext::resolveColor(uint32_t color) const {
  const uint32_t kind = color & 0xFF000000u;
  const auto* palette = state_.palette ? std::get_if<PaletteObject>(&*state_.palette) : nullptr;
  if (kind == kPaletteIndexFlag) {
    const uint32_t i = color & 0xFFFF;
    if (palette && i < palette->entries.size()) {
      // A high byte of 0xFF tells the driver that the low bits are a hardware index. Entry 5 of
      // the realized palette has system index 15 and gives 0xFF00000F. Entries without a system
      // index fall through to their plain colour.
      if (realized_ == palette && i < systemIndex_.size()) return 0xFF000000u | systemIndex_[i];
      const PaletteEntry& e = palette->entries[i];
      return e.red | e.green << 8 | static_cast<uint32_t>(e.blue) << 16;
    }
    return 0;
  }
  if (kind == kPaletteRgbFlag && palette && realized_ == palette && !palette->entries.empty()) {
    // The nearest entry of the realized palette, as its system index.
    const int r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
    size_t best = 0;
    int bestDistance = INT32_MAX;
    for (size_t i = 0; i < palette->entries.size() && i < systemIndex_.size(); ++i) {
      const PaletteEntry& e = palette->entries[i];
      const int d = (e.red - r) * (e.red - r) + (e.green - g) * (e.green - g) +
                    (e.blue - b) * (e.blue - b);
      // Strictly less, so the first of equally near entries wins.
      if (d < bestDistance) bestDistance = d, best = i;
    }
    // With no system indices the search never ran and best is still 0; this test then lets the
    // plain colour through.
    if (best < systemIndex_.size()) return 0xFF000000u | systemIndex_[best];
  }
  return color & 0x00FFFFFF;
}

bool DeviceContext::realizePalette() {
  const auto* palette = state_.palette ? std::get_if<PaletteObject>(&*state_.palette) : nullptr;
  if (!palette) return false;
  // Only a palette device has entries to give: GDI's part, 10 to 245.
  if (s_.gdiInfo().dpBitsPixel != 8 || (s_.gdiInfo().dpRaster & 0x0100) == 0) {
    // Recorded as realized but with no indices, which makes resolveColor answer with RGB values.
    realized_ = palette;
    systemIndex_.clear();
    return true;
  }
  constexpr int kFirst = 10, kLast = 245;
  // At most 236 entries get a place; entry i goes to system index 10 + i.
  const size_t n = std::min<size_t>(palette->entries.size(), kLast - kFirst + 1);
  std::vector<uint8_t> bytes;
  std::vector<system::GdiStandIn::Rgb> rgb;
  systemIndex_.clear();
  for (size_t i = 0; i < n; ++i) {
    const PaletteEntry& e = palette->entries[i];
    bytes.insert(bytes.end(), {e.red, e.green, e.blue, 0});
    rgb.push_back({e.red, e.green, e.blue});
    systemIndex_.push_back(static_cast<uint8_t>(kFirst + i));
  }
  if (n > 0) {
    const api::FarPtr record = placeBytes(s_, bytes.data(), static_cast<uint32_t>(bytes.size()));
    s_.call(ordinal::kSetPalette, {static_cast<uint16_t>(kFirst), static_cast<uint16_t>(n), record});
    // The record is needed only during the call. The same colours then go to GDI's own table, so
    // that it agrees with the hardware.
    s_.machine().kernel().GlobalFree(record.selector());
    setGdiPaletteEntries(s_, kFirst, rgb);
  }
  realized_ = palette;
  return true;
}

const DeviceContext::DevicePen& DeviceContext::devicePen() {
  driver::LOGPEN lp = std::get<PenObject>(*state_.pen).pen;
  // A width of 0 is one pixel whatever the mapping; any other is logical, scaled by the x axis.
  const int64_t w = lp.lopnWidth.x == 0 ? 1 : state_.mapping.lengthToDeviceX(lp.lopnWidth.x);
  const int width = static_cast<int>(std::clamp<int64_t>(w, 1, 1024));
  // Noted before the style is reduced to solid, which would lose it.
  const bool insideFrame = lp.lopnStyle == kPenInsideFrame;
  // Styles past inside-frame are drawn solid; wide pens are solid whatever their style.
  if (lp.lopnStyle > kPenNull || width > 1) lp.lopnStyle = lp.lopnStyle == kPenNull ? kPenNull : kPenSolid;
  // Resolved before the key is made, so a palette colour that resolves differently after realizing
  // gets a new pen instead of the cached one.
  lp.lopnColor = resolveColor(lp.lopnColor);
  // Holds pixels from here on, so logical widths that come out alike share one pen.
  lp.lopnWidth = {static_cast<int16_t>(width), 0};
  // An inside-frame pen ends up with the same bytes as a solid one; the suffix keeps their
  // entries, and so their insideFrame flags, apart.
  const std::string key = hexKey(&lp, sizeof lp) + (insideFrame ? "f" : "");
  auto it = pens_.find(key);
  if (it == pens_.end()) {
    DevicePen p;
    p.width = width;
    p.null = lp.lopnStyle == kPenNull;
    p.insideFrame = insideFrame;
    // A null pen is never realized, and only its logical record is kept.
    if (!p.null) p.pen = createPen(s_, lp);
    else p.pen.logical = lp;
    it = pens_.emplace(key, std::move(p)).first;
  }
  // Entries of a map stay in place as others are added, so the reference remains good until the
  // device context is destroyed.
  return it->second;
}

api::FarPtr DeviceContext::deviceBrush() {
  return deviceBrush(std::get<BrushObject>(*state_.brush));
}

// Returns null for a hollow brush, for a pattern brush without its DIB and for one the driver
// could not realize; fillSpans takes a null brush as nothing to fill.
api::FarPtr DeviceContext::deviceBrush(const BrushObject& b) {
  driver::LOGBRUSH lb = b.brush;
  if (lb.lbStyle == kBrushNull) return {};
  uint32_t background = 0;
  std::string key;
  if (lb.lbStyle == kBrushDibPattern || lb.lbStyle == kBrushPattern) {
    if (!b.pattern) return {};
    auto pit = patterns_.find(b.pattern);
    if (pit == patterns_.end()) {
      // GDI makes the DIB a bitmap of the device's format, 8 x 8, and realizes a pattern
      // brush of it; a monochrome DIB makes a monochrome bitmap.
      const driver::BITMAPINFOHEADER h = b.pattern->header();
      const bool mono = h.biBitCount == 1;
      const int bpp = mono ? 1 : s_.gdiInfo().dpBitsPixel * s_.gdiInfo().dpPlanes;
      MemoryBitmap bm = createMemoryBitmap(s_, 8, 8, bpp, 0xFF);
      Dib cut = *b.pattern;
      GdiDib placed = placeDib(s_, cut);
      const int height = std::abs(h.biHeight);
      // SetDIBits counts scans from the bottom: the top eight rows of the pattern.
      const int start = std::max(height - 8, 0);
      // A pattern 20 rows high gives start 12 and 8 scans; one of 5 rows gives start 0 and 5
      // scans.
      setDIBits(s_, bm.header, placed, static_cast<uint16_t>(start),
                static_cast<uint16_t>(std::min(height, 8)));
      freeDib(s_, placed);
      pit = patterns_.emplace(b.pattern, bm).first;
    }
    lb = {kBrushPattern, pit->second.header.raw(), 0};
    key = "p" + std::to_string(reinterpret_cast<uintptr_t>(b.pattern.get()));
    // Only a monochrome pattern is keyed by the text and background colours, so changing either
    // leads to a new brush; other patterns keep theirs.
    if (b.pattern->header().biBitCount == 1)
      key += hexKey(&state_.textColor, 4) + hexKey(&state_.bkColor, 4);
  } else {
    if (lb.lbStyle != kBrushHatched) lb.lbStyle = kBrushSolid, lb.lbHatch = 0;
    lb.lbColor = resolveColor(lb.lbColor);
    // Left at 0 for solid brushes, so that a new background colour does not make them be realized
    // again.
    if (lb.lbStyle == kBrushHatched) background = resolveColor(state_.bkColor);
    key = hexKey(&lb, sizeof lb) + hexKey(&background, 4);
  }
  auto it = brushes_.find(key);
  if (it == brushes_.end()) {
    // Not part of the key, because the surface is set once, at construction.
    const driver::POINT origin{clamp16(surface_.x), clamp16(surface_.y)};
    it = brushes_.emplace(key, realizeBrush(s_, lb, background, origin)).first;
  }
  // A failed brush stays in the cache, so it yields null each time without asking the driver
  // again.
  return it->second.result ? it->second.buffer : api::FarPtr{};
}

// The pointer returned holds until a later call finds changed settings, which frees the record;
// fetch it anew for each drawing call.
api::FarPtr DeviceContext::drawMode() {
  DrawModeSettings m;
  m.rop2 = static_cast<int16_t>(state_.rop2);
  m.bkMode = static_cast<int16_t>(state_.bkMode);
  m.bkColor = resolveColor(state_.bkColor);
  m.textColor = resolveColor(state_.textColor);
  m.characterExtra = static_cast<int16_t>(
      std::clamp<int64_t>(state_.mapping.lengthToDeviceX(state_.charExtra), -1024, 1024));
  // The pixels are split into a share for each break and a remainder: 10 over 3 breaks gives
  // breakExtra 3, breakRem 1 and breakErr 3 / 2 + 1 = 2. The test on the count also keeps the
  // division from meeting 0.
  if (state_.breakCount > 0 && state_.breakExtra != 0) {
    const int64_t extra = std::clamp<int64_t>(state_.mapping.lengthToDeviceX(state_.breakExtra), 0, 32767);
    m.tBreakExtra = static_cast<int16_t>(extra);
    m.breakExtra = static_cast<int16_t>(extra / state_.breakCount);
    m.breakRem = static_cast<int16_t>(extra % state_.breakCount);
    m.breakErr = static_cast<int16_t>(state_.breakCount / 2 + 1);
    m.breakCount = static_cast<int16_t>(state_.breakCount);
  }
  if (!drawModeSettings_ || !sameSettings(*drawModeSettings_, m)) {
    if (!drawModeRecord_.isNull()) s_.machine().kernel().GlobalFree(drawModeRecord_.selector());
    drawModeRecord_ = createDrawMode(s_, m);
    drawModeSettings_ = m;
  }
  return drawModeRecord_;
}

// ---- drawing helpers ----

void DeviceContext::fillSpans(const std::vector<Span>& spans, const Pen* pen, api::FarPtr brush) {
  if (spans.empty() || (!pen && brush.isNull())) return;
  // Starts inside out, so the first span sets all four sides.
  Rect bounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const Span& s : spans)
    bounds = {std::min(bounds.left, s.left), std::min(bounds.top, s.y),
              std::max(bounds.right, s.right), std::max(bounds.bottom, s.y + 1)};
  const api::FarPtr dm = drawMode();
  for (const Rect& clip : clipsFor(bounds)) {
    size_t i = 0;
    while (i < spans.size()) {
      const int32_t y = spans[i].y;
      std::vector<Run> runs;
      // Gathers neighbouring spans of one row into a single scanline call, so spans should come
      // grouped by y. Rows outside the clip are still stepped over here, or the outer loop would
      // never end.
      for (; i < spans.size() && spans[i].y == y; ++i) {
        if (y < clip.top || y >= clip.bottom) continue;
        const int32_t l = std::max(spans[i].left, clip.left), r = std::min(spans[i].right, clip.right);
        if (r > l)
          runs.push_back({clamp16(int64_t{l} + surface_.x), clamp16(int64_t{r} + surface_.x)});
      }
      if (!runs.empty())
        painter_.scanlines(surface_.device, clamp16(int64_t{y} + surface_.y), runs, pen, brush, dm);
    }
  }
}

void DeviceContext::blt(const Rect& dest, api::FarPtr src, int32_t sx, int32_t sy, uint32_t rop,
                        api::FarPtr brush) {
  const api::FarPtr dm = drawMode();
  for (const Rect& clip : clipsFor(dest)) {
    const Rect d = dest.intersect(clip);
    BltCall c;
    c.dst = surface_.device;
    const driver::RECT r = toDriver(d);
    c.dstX = r.left;
    c.dstY = r.top;
    c.width = static_cast<int16_t>(r.right - r.left);
    c.height = static_cast<int16_t>(r.bottom - r.top);
    c.src = src;
    // The source moves by as much as the clip cut off the left: with dest.left 10, d.left 25 and
    // sx 0, reading starts at 15. Without this each clip rectangle would repeat the picture's
    // corner.
    c.srcX = clamp16(int64_t{sx} + d.left - dest.left);
    c.srcY = clamp16(int64_t{sy} + d.top - dest.top);
    c.rop = rop;
    c.brush = brush;
    c.drawMode = dm;
    bitBlt(s_, c);
  }
}

}  // namespace orvane::gdi
