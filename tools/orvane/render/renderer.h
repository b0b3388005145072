#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "driver/core/records.h"
#include "gdi/dib.h"
#include "gdi/draw_mode.h"
#include "gdi/memory_bitmap.h"
#include "gdi/objects.h"
#include "gdi/output.h"
#include "gdi/session.h"
#include "tools/orvane/render/program.h"
#include "tools/orvane/trace/script_position.h"

namespace orvane::tools::render {

// Ends a render early: a failed `expect`, a protocol violation or fault in the driver, or
// anything else a line could not do. The message starts with FILE:LINE.
class RenderFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Runs a parsed script against a session, holding what GDI holds for it: the bitmaps,
// brushes and pens it made, the brush origin, the drawing mode, and the last call's result.
class Renderer {
 public:
  // Refused calls are reported to `report` as they happen.
  Renderer(gdi::Session& session, const Program& program, std::ostream& report);

  // Runs every step; throws RenderFailure.
  void run();
  // Keeps `position` at the line running, for the traces; 0 again when the script ends.
  void trackPosition(trace::ScriptPosition* position) { position_ = position; }

  gdi::Session& session() { return session_; }
  const ScriptDevice& device() const { return device_; }

  // Objects, by the slots the parser gave their names. Making one again releases the old; a
  // pen or brush the driver refused to realize is not kept.
  void makeBitmap(int slot, int width, int height, bool mono);
  const gdi::MemoryBitmap& bitmap(int slot);
  void setBrush(int slot, gdi::PhysicalObject brush);
  void setPen(int slot, gdi::Pen pen);
  // DIBs in GDI's memory, by slot; making one again frees the old.
  void setDib(int slot, const gdi::GdiDib& dib);
  gdi::GdiDib& dib(int slot);

  // The far pointer a driver call takes for kScreen (the PDEVICE), kNone (null) or a bitmap.
  api::FarPtr surface(int slot);
  api::FarPtr brush(int slot);  // null for kNone
  api::FarPtr pen(int slot);
  // The pen as GDI keeps it: the logical pen beside the driver's; null for kNone.
  const gdi::Pen* penObject(int slot);
  // Fonts, as GDI hands them to the driver: the far pointer to their FONTINFO.
  void setFont(int slot, api::FarPtr font);
  api::FarPtr font(int slot);

  // The brush origin for brushes realized from now on.
  driver::POINT origin{0, 0};

  // The drawing mode for the calls that follow; changing it makes GDI realize it again.
  gdi::DrawModeSettings& changeDrawMode();
  // GDI's DRAWMODE record for the current settings, realized through COLORINFO when they
  // changed; the physical colours are the same for every device of a build.
  api::FarPtr drawMode();

  // A driver call with a result: `entry` names it in reports. `refusal` is the value that
  // means refused (a 0, or 80000000h for PIXEL and the text entries, 8000h for SCANLR, FFFFh
  // for STRETCHBLT); a refusal is reported with the line unless the next line tests the result.
  void returned(uint32_t result, std::string_view entry, uint32_t refusal = 0);
  // An OUTPUT shape: the entry's own result; -1 is counted as simulated when GDI then drew
  // the shape itself, else as a refusal.
  void painted(const gdi::Drawn& d);
  // A line of what the script asked to see (an extent, character widths), on the output
  // stream (the report stream until one is given).
  void say(const std::string& line) { (output_ ? *output_ : report_) << line << "\n"; }
  void printTo(std::ostream& output) { output_ = &output; }

  // GDI's output path and the clip rectangle of the calls that follow (none: no clipping).
  gdi::Painter& painter() { return painter_; }
  std::optional<driver::RECT> clip;
  std::optional<uint32_t> lastResult() const { return lastResult_; }

  // Calls refused so far, and shapes GDI drew itself after the driver's -1.
  int refused() const { return refused_; }
  int simulated() const { return simulated_; }

  // An `at K` form scheduled an interrupt for the next command's port accesses; what that
  // command does not reach is delivered when it ends (or when the script ends).
  void armInterrupt() { armed_ = true; }

  // Where messages about the running line start: FILE:LINE.
  std::string where() const;
  [[noreturn]] void fail(const std::string& what) const;  // a RenderFailure at this line

 private:
  void flushRefusal();
  void recordResult(uint32_t result, std::string_view entry, bool refusal);
  // After a line: the interrupts armed for it, and USER's repaint if it was asked for.
  void afterLine(const Program::Step& step, size_t index, bool armedForIt);
  // USER repaints the whole screen: the drawing lines run so far, again, in their order.
  void repaint();

  gdi::Session& session_;
  const Program& program_;
  ScriptDevice device_;
  std::ostream& report_;
  std::ostream* output_ = nullptr;
  std::vector<std::optional<gdi::MemoryBitmap>> bitmaps_;
  std::vector<gdi::PhysicalObject> brushes_;
  std::vector<gdi::Pen> pens_;
  std::vector<std::optional<gdi::GdiDib>> dibs_;
  std::vector<api::FarPtr> fonts_;
  gdi::Painter painter_;
  gdi::DrawModeSettings drawModeSettings_;
  bool drawModeStale_ = true;
  api::FarPtr drawModeRecord_;
  std::optional<uint32_t> lastResult_;
  std::string pendingRefusal_;  // the refused call of the previous line, if any
  std::string pendingResult_;   // what it returned, as the report says it
  int pendingLine_ = 0;
  int refused_ = 0;
  int simulated_ = 0;
  int line_ = 0;
  bool armed_ = false;
  // The lines that drew so far (and made what they drew with), for USER's repaints; none of
  // those that ran while a DOS program had the screen, whose drawing the driver refused.
  std::vector<size_t> drawn_;
  int repaintsSeen_ = 0;
  bool replaying_ = false;
  trace::ScriptPosition* position_ = nullptr;
};

}  // namespace orvane::tools::render
