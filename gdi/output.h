#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "driver/core/records.h"
#include "gdi/objects.h"
#include "gdi/session.h"
#include "gdi/shapes/polygon_fill.h"

// Lines, shapes and pixels as GDI asks the driver for them, and what GDI draws itself when the
// driver answers -1 or cannot draw a pen at all (styled and wide pens: the capabilities
// announce polylines only).
namespace orvane::gdi {

namespace output_style {
inline constexpr int16_t kScanlines = 4;
inline constexpr int16_t kRectangle = 6;
inline constexpr int16_t kEllipse = 7;
inline constexpr int16_t kPolyline = 18;
inline constexpr int16_t kWindingPolygon = 20;
inline constexpr int16_t kAlternatePolygon = 22;
inline constexpr int16_t kBeginScanGroup = 80;
inline constexpr int16_t kEndScanGroup = 81;
}  // namespace output_style

inline constexpr uint16_t kOutputSimulate = 0xFFFF;

// LOGPEN styles.
inline constexpr uint16_t kPenSolid = 0;
inline constexpr uint16_t kPenDash = 1;
inline constexpr uint16_t kPenDot = 2;
inline constexpr uint16_t kPenDashDot = 3;
inline constexpr uint16_t kPenDashDotDot = 4;
inline constexpr uint16_t kPenNull = 5;

// One OUTPUT call with the records GDI passes: the points in a block of their own of exactly
// 4 x count bytes (so a read past them faults), the clip rectangle in one of 8 bytes.
// GDI's copy of the points lies in one 64 KB segment: a call takes at most this many.
inline constexpr size_t kMaxOutputPoints = 16384;
struct OutputCall {
  api::FarPtr dest;  // the screen's PDEVICE or a BITMAP header
  int16_t style = output_style::kPolyline;
  std::vector<driver::POINT> points;
  api::FarPtr pen, brush, drawMode;
  std::optional<driver::RECT> clip;
};
uint16_t output(Session& s, const OutputCall& call);

// PIXEL: a read when drawMode is null. SCANLR: style bit 0 stops at an equal pixel, bit 1
// searches to the left.
uint32_t pixel(Session& s, api::FarPtr dest, int16_t x, int16_t y, uint32_t physColor,
               api::FarPtr drawMode);
inline constexpr uint16_t kScanEqual = 1;
inline constexpr uint16_t kScanLeft = 2;
uint16_t scanLR(Session& s, api::FarPtr dest, int16_t x, int16_t y, uint32_t physColor,
                uint16_t style);

// A pen as a device context keeps it: what the application asked for and what the driver made
// of it.
struct Pen {
  driver::LOGPEN logical{};
  PhysicalObject physical;
};
Pen createPen(Session& s, const driver::LOGPEN& pen);

// The dashes of the styled pens, in pixels along the major axis, on then off alternately; the
// pattern runs on across the vertices of a polyline. The solid and null styles have none.
const std::vector<int>& dashPattern(uint16_t penStyle);

// What came of one shape: the driver's own answer to the call GDI made for it (FFFFh when it
// had GDI simulate), and whether GDI then drew it with simpler calls.
struct Drawn {
  uint16_t result = 0;
  bool simulated = false;
  bool drawn() const { return result != 0 && (result != kOutputSimulate || simulated); }
};

// GDI's output path for one device context's calls.
class Painter {
 public:
  explicit Painter(Session& s) : s_(s) {}

  // With simulation off, shapes the driver refuses with -1 are left undrawn.
  void setSimulation(bool on) { simulate_ = on; }
  bool simulation() const { return simulate_; }

  // pen may be null (no outline). Styled pens are drawn as solid dashes, gaps in the
  // background colour when the background mode is opaque; pens wider than 1 as the figure of
  // every point within half the width of the path (round ends and joints), in scanlines.
  // Polylines and scanlines longer than one call takes go in several (a polyline's pieces
  // share their end points); the others must fit one.
  Drawn polyline(api::FarPtr dest, const std::vector<driver::POINT>& points, const Pen* pen,
                 api::FarPtr drawMode, std::optional<driver::RECT> clip = {});
  Drawn rectangle(api::FarPtr dest, driver::RECT rect, const Pen* pen, api::FarPtr brush,
                  api::FarPtr drawMode, std::optional<driver::RECT> clip = {});
  Drawn polygon(api::FarPtr dest, const std::vector<driver::POINT>& points, const Pen* pen,
                api::FarPtr brush, api::FarPtr drawMode, std::optional<driver::RECT> clip = {});
  Drawn scanlines(api::FarPtr dest, int16_t y, const std::vector<Run>& runs, const Pen* pen,
                  api::FarPtr brush, api::FarPtr drawMode);
  // Any style, the points as given; rectangles and alternate polygons are simulated.
  Drawn output(api::FarPtr dest, int16_t style, const std::vector<driver::POINT>& points,
               const Pen* pen, api::FarPtr brush, api::FarPtr drawMode,
               std::optional<driver::RECT> clip = {});

  // The calls made so far, and how many the driver answered with 0 or -1.
  int calls() const { return calls_; }

 private:
  uint16_t call(const OutputCall& c);
  bool plainPen(const Pen* pen) const;
  api::FarPtr physicalPen(const Pen* pen) const;
  void simulatedRectangle(api::FarPtr dest, driver::RECT r, const Pen* pen, api::FarPtr brush,
                          api::FarPtr drawMode, std::optional<driver::RECT> clip);
  void simulatedPolygonFill(api::FarPtr dest, const std::vector<driver::POINT>& points,
                            api::FarPtr brush, api::FarPtr drawMode,
                            std::optional<driver::RECT> clip);
  void rows(api::FarPtr dest, int16_t y, std::vector<Run> runs, api::FarPtr pen, api::FarPtr brush,
            api::FarPtr drawMode, std::optional<driver::RECT> clip);
  uint16_t scanlineCalls(api::FarPtr dest, int16_t y, const std::vector<Run>& runs, api::FarPtr pen,
                         api::FarPtr brush, api::FarPtr drawMode);
  void styledPolyline(api::FarPtr dest, const std::vector<driver::POINT>& points, const Pen& pen,
                      api::FarPtr drawMode, std::optional<driver::RECT> clip);
  void widePolyline(api::FarPtr dest, const std::vector<driver::POINT>& points, const Pen& pen,
                    api::FarPtr drawMode, std::optional<driver::RECT> clip);

  Session& s_;
  bool simulate_ = true;
  int calls_ = 0;
};


}  // namespace orvane::gdi
