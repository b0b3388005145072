// Text of a device context: the logical font mapped onto a raster font, the reference point
// moved by the text alignment, and EXTTEXTOUT once for each clip rectangle.
#include <algorithm>
#include <cstdlib>

#include "gdi/dc/device_context.h"
#include "gdi/fonts.h"
#include "gdi/text.h"

namespace orvane::gdi {

namespace {

// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would make it -25536.
int16_t clamp16(int64_t v) {
  return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

}  // namespace

// Two lookups lead to the driver's font. The scaled request finds an index into fonts_, and the
// key of the raster font mapped there finds the loaded one, so requests that map alike share one
// load. The pointer left in mapped points into fonts_ and holds only until another font is added.
api::FarPtr DeviceContext::deviceFont(const MappedFont** mapped) {
  LogFont f = font().font;
  // Heights are logical: the mapping gives the pixels asked for.
  const int64_t h = std::min<int64_t>(state_.mapping.lengthToDeviceY(std::abs(f.height)), 4096);
  // The sign goes back on after scaling, since a negative height asks for the character height and
  // a positive one for the cell: at two pixels a unit, -12 becomes -24.
  f.height = static_cast<int32_t>(f.height < 0 ? -h : h);
  f.width = static_cast<int32_t>(std::min<int64_t>(state_.mapping.lengthToDeviceX(std::abs(f.width)), 4096));
  const std::string request = f.face + "|" + std::to_string(f.height) + "|" +
                              std::to_string(f.weight) + "|" + std::to_string(f.italic) +
                              std::to_string(f.underline) + std::to_string(f.strikeOut) + "|" +
                              std::to_string(f.charSet) + "|" + std::to_string(f.pitchAndFamily) +
                              "|" + (f.escapement ? "r" : "");
  auto it = fontIndex_.find(request);
  if (it == fontIndex_.end()) {
    MappedFont m = mapFont(f, s_.gdiInfo().dpLogPixelsY);
    const std::string key = m.key();
    if (!loadedFonts_.count(key)) loadedFonts_[key] = loadFont(s_, *m.font, boundLayout(s_));
    fonts_.push_back(std::move(m));
    it = fontIndex_.emplace(request, fonts_.size() - 1).first;
  }
  const MappedFont& m = fonts_[it->second];
  *mapped = &m;
  return loadedFonts_.at(m.key());
}

CallTally DeviceContext::textOut(int32_t x, int32_t y, const std::string& text,
                                 const std::vector<int16_t>* dx, uint16_t options,
                                 const std::optional<Rect>& rect) {
  CallTally tally;
  const MappedFont* mapped = nullptr;
  const api::FarPtr fontPtr = deviceFont(&mapped);
  if (mapped->rotated || mapped->bold || mapped->italic || mapped->underline || mapped->strikeOut)
    tally.simulated = 1;
  const api::FarPtr dm = drawMode();
  const std::string shown = text.substr(0, 32767);
  const bool updateCp = (state_.textAlign & kTaUpdateCp) != 0;
  const Point32 p = toDevice(updateCp ? state_.position : Point32{x, y});

  // The advances the application gave, in device pixels, rounded where they add up.
  std::optional<std::vector<int16_t>> widths;
  int64_t width = 0;
  if (dx && !shown.empty()) {
    widths.emplace();
    int64_t logical = 0, before = 0;
    // Each step is the difference of two mapped running totals, so rounding errors do not pile up.
    // At half a pixel a unit, four advances of 5 end at 10 pixels, where rounding each 2.5 alone
    // would give 8 or 12. Characters past the end of dx advance by nothing.
    for (size_t i = 0; i < shown.size(); ++i) {
      logical += i < dx->size() ? (*dx)[i] : 0;
      const int64_t at = state_.mapping.toDeviceX(logical) - state_.mapping.toDeviceX(0);
      const int64_t step = state_.mapping.xRight() ? at - before : before - at;
      widths->push_back(clamp16(step));
      before = at;
    }
    for (int16_t w : *widths) width += w;
  } else if (!shown.empty()) {
    // The extent packs the width in its low word and the height in its high word.
    width = textExtent(s_, fontPtr, dm, shown) & 0xFFFF;
  }
  const int ascent = mapped->font->field16(fnt::kAscent);
  const int height = mapped->font->pixHeight();
  int64_t left = p.x, top = p.y;
  // Compared by value, not bit by bit: kTaCenter (6) contains the bit of kTaRight (2), just as
  // kTaBaseline (24) contains that of kTaBottom (8).
  switch (state_.textAlign & kTaCenter) {
    case kTaRight: left -= width; break;
    case kTaCenter: left -= width / 2; break;
    default: break;
  }
  switch (state_.textAlign & kTaBaseline) {
    case kTaBaseline: top -= ascent; break;
    case kTaBottom: top -= height; break;
    default: break;
  }
  std::optional<Rect> box;
  if (rect) box = toDeviceRect(rect->left, rect->top, rect->right, rect->bottom);
  const bool useRect = box && (options & (kEtoOpaque | kEtoClipped));
  // Reaches one text height past the advances, so that a clip rectangle met only by a glyph's
  // overhang still gets its call.
  Rect bounds{static_cast<int32_t>(left), static_cast<int32_t>(top),
              static_cast<int32_t>(left + width + height), static_cast<int32_t>(top + height)};
  if (useRect) {
    bounds = (options & kEtoClipped) ? bounds.intersect(*box)
                                     : Rect{std::min(bounds.left, box->left), std::min(bounds.top, box->top),
                                            std::max(bounds.right, box->right),
                                            std::max(bounds.bottom, box->bottom)};
  }
  for (const Rect& clip : clipsFor(bounds)) {
    TextOut call;
    call.dst = surface_.device;
    call.x = clamp16(left + surface_.x);
    call.y = clamp16(top + surface_.y);
    call.clip = toDriver(clip);
    call.text = shown;
    call.font = fontPtr;
    call.drawMode = dm;
    call.widths = widths;
    if (useRect) call.opaque = toDriver(*box);
    call.options = useRect ? static_cast<uint16_t>(options & (kEtoOpaque | kEtoClipped)) : 0;
    // Empty text is still sent when there is an opaque rectangle to fill.
    if (shown.empty() && !(call.options & kEtoOpaque)) continue;
    if (extTextOut(s_, call) == 0x80000000u) tally.refused = 1;
  }
  if (updateCp) {
    // The width is in pixels, so the end point is found on the device and mapped back. Only x
    // moves; the position's y stays.
    const int64_t moved = state_.mapping.toLogicalX(p.x + (state_.mapping.xRight() ? width : -width));
    state_.position.x = static_cast<int32_t>(std::clamp<int64_t>(moved, INT32_MIN / 2, INT32_MAX / 2));
  }
  return tally;
}

}  // namespace orvane::gdi
