#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "driver/core/records.h"
#include "gdi/dc/gdi_objects.h"
#include "gdi/dc/mapping.h"
#include "gdi/dib.h"
#include "gdi/draw_mode.h"
#include "gdi/memory_bitmap.h"
#include "gdi/output.h"
#include "gdi/session.h"
#include "gdi/shapes/curves.h"
#include "gdi/shapes/region.h"

// A device context as GDI keeps one for an application: the selected objects, the drawing
// mode, the mapping, the current position and the clip region, saved and restored as a whole;
// and the drawing calls, made to the driver with GDI's records, one call for each rectangle
// of the clip region, simulated by GDI where the driver leaves a figure to it.
namespace orvane::gdi {

// Where a device context draws: the screen's PDEVICE or a memory bitmap's header, the
// picture's origin on it and the picture's size (its device coordinates are relative to the
// origin; what lies outside the picture or the device is never drawn).
struct Surface {
  api::FarPtr device;
  int32_t x = 0, y = 0;
  int32_t width = 0, height = 0;
  int32_t deviceWidth = 0, deviceHeight = 0;
};

inline constexpr int kAlternate = 1, kWinding = 2;
// Text alignment flags.
inline constexpr uint16_t kTaUpdateCp = 1, kTaRight = 2, kTaCenter = 6, kTaBottom = 8,
                          kTaBaseline = 24;

// What became of one call: drawn by the driver, simulated by GDI (a figure the driver does not
// draw, a styled or wide pen, text it cannot rotate), refused (nothing drawn that GDI would
// have drawn), and the driver calls made.
struct CallTally {
  int simulated = 0, refused = 0;
};

class DeviceContext {
 public:
  DeviceContext(Session& session, const Surface& surface);
  ~DeviceContext();
  DeviceContext(const DeviceContext&) = delete;
  DeviceContext& operator=(const DeviceContext&) = delete;

  Session& session() { return s_; }
  Mapping& mapping() { return state_.mapping; }
  const Surface& surface() const { return surface_; }

  // ---- attributes ----
  bool setRop2(int rop2);
  bool setBkMode(int mode);
  void setBkColor(uint32_t color) { state_.bkColor = color; }
  void setTextColor(uint32_t color) { state_.textColor = color; }
  void setTextCharExtra(int extra) { state_.charExtra = extra; }
  void setTextJustification(int extra, int count);
  bool setPolyFillMode(int mode);
  void setTextAlign(uint16_t align) { state_.textAlign = align; }
  void setStretchMode(int mode) { state_.stretchMode = mode; }
  uint16_t textAlign() const { return state_.textAlign; }
  int polyFillMode() const { return state_.polyFillMode; }
  // Selects a pen, brush, font or palette; a region becomes the clip region (its copy).
  void select(const ObjectRef& object);
  const FontObject& font() const;
  const BrushObject& selectedBrush() const { return std::get<BrushObject>(*state_.brush); }

  // Saves the whole state; false past kMaxSaves. Restores level n (negative: that many back).
  static constexpr int kMaxSaves = 256;
  bool save();
  bool restore(int level);
  int saveDepth() const { return static_cast<int>(saved_.size()); }

  // ---- the clip region, in logical coordinates as the calls give them ----
  bool intersectClip(int32_t l, int32_t t, int32_t r, int32_t b);
  bool excludeClip(int32_t l, int32_t t, int32_t r, int32_t b);
  void offsetClip(int32_t dx, int32_t dy);
  const Region& clipRegion() const { return state_.clip; }

  // ---- palettes (256 colours: GDI's part of the hardware palette) ----
  bool realizePalette();
  // The colour of entry `index` of the selected palette (GDI's default palette when none is
  // selected; entry 0 past its end), as a DIB of palette indices takes it.
  driver::RGBQUAD paletteColor(uint16_t index) const;
  // The selected palette's entries from `start` changed (AnimatePalette, SetPaletteEntries) or
  // its size (ResizePalette): the DC selects the changed palette, which it returns for the
  // caller's table. Animated entries of a realized palette that were made PC_RESERVED change
  // the hardware palette at once. Null without a palette selected.
  ObjectRef changePalette(uint16_t start, const std::vector<PaletteEntry>& entries, bool animate);
  ObjectRef resizePalette(uint16_t entries);
  const ObjectRef& selectedPalette() const { return state_.palette; }
  // The colours a monochrome bitmap is drawn in: the text colour for 0, the background's for 1.
  driver::RGBQUAD textRgb() const { return rgbOf(state_.textColor); }
  driver::RGBQUAD bkRgb() const { return rgbOf(state_.bkColor); }

  // ---- drawing, in logical coordinates ----
  void moveTo(int32_t x, int32_t y);
  CallTally lineTo(int32_t x, int32_t y);
  CallTally polyline(const std::vector<Point32>& points);
  CallTally polygon(const std::vector<Point32>& points);
  CallTally polyPolygon(const std::vector<std::vector<Point32>>& polygons);
  CallTally rectangle(int32_t l, int32_t t, int32_t r, int32_t b);
  CallTally roundRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t w, int32_t h);
  CallTally ellipse(int32_t l, int32_t t, int32_t r, int32_t b);
  enum class ArcKind { Arc, Chord, Pie };
  CallTally arc(ArcKind kind, int32_t l, int32_t t, int32_t r, int32_t b, Point32 start, Point32 end);
  CallTally setPixel(int32_t x, int32_t y, uint32_t color);
  // FloodFill (border mode: up to pixels of `color`) and ExtFloodFill's surface mode (the
  // pixels of `color`), from (x, y) out through neighbours above, below and beside, with the
  // selected brush. Refused when the point is clipped away or not one to fill from.
  static constexpr int kFloodFillBorder = 0, kFloodFillSurface = 1;
  CallTally floodFill(int32_t x, int32_t y, uint32_t color, int mode);
  CallTally patBlt(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rop);
  // A DIB's part (sx, sy, sw, sh; sy counted from the DIB's bottom row, as StretchDIBits
  // counts it) onto (x, y, w, h), stretched and mirrored as the signs say, through the raster
  // operation, shrunk as the stretch mode says.
  CallTally drawDib(const Dib& dib, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx,
                    int32_t sy, int32_t sw, int32_t sh, uint32_t rop);
  // TEXTOUT and EXTTEXTOUT; dx are the advances in logical units (none: the font's own).
  static constexpr uint16_t kEtoOpaque = 2, kEtoClipped = 4;
  CallTally textOut(int32_t x, int32_t y, const std::string& text,
                    const std::vector<int16_t>* dx = nullptr, uint16_t options = 0,
                    const std::optional<Rect>& rect = std::nullopt);
  // FillRgn, FrameRgn, InvertRgn, PaintRgn of a region given in logical coordinates.
  CallTally fillRegion(const RegionObject& region, const BrushObject& brush);
  CallTally frameRegion(const RegionObject& region, const BrushObject& brush, int32_t w, int32_t h);
  CallTally invertRegion(const RegionObject& region);

  // What the drawing calls so far could have touched, as GDI accumulates bounds: the union of
  // each call's figure as far as the clip let it through, in picture coordinates.
  const Rect& drawnBounds() const { return drawn_; }
  void resetDrawnBounds() { drawn_ = {}; }

  // The raster fonts the fonts chosen so far were mapped onto, in order, once each.
  const std::vector<MappedFont>& mappedFonts() const { return fonts_; }

 private:
  struct State {
    explicit State(const driver::GDIINFO& info) : mapping(info) {}
    Mapping mapping;
    ObjectRef pen, brush, font, palette;
    int rop2 = 13, bkMode = kOpaque, polyFillMode = kAlternate, stretchMode = 1;
    uint32_t bkColor = 0x00FFFFFF, textColor = 0;
    int charExtra = 0, breakExtra = 0, breakCount = 0;
    uint16_t textAlign = 0;
    Point32 position{0, 0};
    Region clip;
  };
  struct DevicePen {
    Pen pen;        // the driver's, one pixel wide or as wide as the mapping makes it
    int width = 1;  // in device pixels
    bool null = false, insideFrame = false;
  };

  // Logical to the picture's device coordinates, and on to the driver's (16 bits).
  Point32 toDevice(Point32 p) const;
  Rect toDeviceRect(int32_t l, int32_t t, int32_t r, int32_t b) const;  // ordered
  driver::POINT toDriver(Point32 p) const;
  driver::RECT toDriver(const Rect& r) const;
  // The clip rectangles that meet `bounds` (picture coordinates); what of `bounds` they let
  // through joins the drawn bounds.
  std::vector<Rect> clipsFor(const Rect& bounds);

  uint32_t resolveColor(uint32_t color) const;
  driver::RGBQUAD rgbOf(uint32_t color) const;
  const DevicePen& devicePen();
  api::FarPtr deviceBrush();  // null for a hollow brush
  api::FarPtr deviceBrush(const BrushObject& brush);
  api::FarPtr drawMode();
  api::FarPtr deviceFont(const MappedFont** mapped);

  // Rows of a figure, in picture coordinates, drawn with the pen's colour (pen) or the brush.
  void fillSpans(const std::vector<Span>& spans, const Pen* pen, api::FarPtr brush);
  void outlinePath(const std::vector<Point32>& devicePath);  // with the selected pen
  using SpansOf = std::function<std::vector<Span>(const Rect& box, int32_t top, int32_t bottom)>;
  CallTally figure(const Rect& box, const SpansOf& spansOf);
  void blt(const Rect& dest, api::FarPtr src, int32_t sx, int32_t sy, uint32_t rop,
           api::FarPtr brush);
  CallTally regionBlt(const RegionObject& region, uint32_t rop, api::FarPtr brush);

  Session& s_;
  Surface surface_;
  Painter painter_;
  State state_;
  std::vector<State> saved_;
  ObjectRef defaultPen_, defaultBrush_, defaultFont_;
  std::map<std::string, DevicePen> pens_;
  std::map<std::string, PhysicalObject> brushes_;
  // Held, so that no later DIB takes a pattern's address while its bitmap and brush are kept.
  std::map<std::shared_ptr<const Dib>, MemoryBitmap> patterns_;
  std::map<std::string, api::FarPtr> loadedFonts_;
  std::map<std::string, size_t> fontIndex_;
  std::vector<MappedFont> fonts_;
  std::optional<DrawModeSettings> drawModeSettings_;
  api::FarPtr drawModeRecord_;
  // GDI's part of the hardware palette at 256 colours: logical entry -> system index.
  std::vector<uint8_t> systemIndex_;
  const PaletteObject* realized_ = nullptr;
  bool curves_ = false;  // the driver announces circles (GDIINFO dpCurves)
  Rect drawn_{0, 0, 0, 0};
};

}  // namespace orvane::gdi
