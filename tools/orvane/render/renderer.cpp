#include "tools/orvane/render/renderer.h"

#include <cstdio>

#include "gdi/blt.h"
#include "platform/api/protection_fault.h"
#include "platform/board/protocol_checker.h"
#include "tools/orvane/render/parse_context.h"
#include "tools/orvane/render/printable.h"

namespace orvane::tools::render {

// The slot vectors take their sizes from the program's counts, and .at() throws for a slot beyond
// them. repaintsSeen_ starts at the present count, so repaints from before the script cause no
// replay.
Renderer::Renderer(gdi::Session& session, const Program& program, std::ostream& report)
    : session_(session),
      program_(program),
      device_(program.device),
      report_(report),
      bitmaps_(static_cast<size_t>(program.bitmapSlots)),
      brushes_(static_cast<size_t>(program.brushSlots)),
      pens_(static_cast<size_t>(program.penSlots)),
      dibs_(static_cast<size_t>(program.dibSlots)),
      fonts_(static_cast<size_t>(program.fontSlots)),
      painter_(session),
      repaintsSeen_(session.machine().user().repaintCalls) {}

std::string Renderer::where() const {
  return program_.file + ":" + std::to_string(line_);
}

namespace {

// Leaves the position at "outside the script" however the run ends.
struct PositionReset {
  trace::ScriptPosition* position;
  ~PositionReset() {
    if (position) *position = {};
  }
};

}  // namespace

void Renderer::run() {
  using Kind = Program::Step::Kind;
  const PositionReset reset{position_};
  const std::vector<Program::Step>& steps = program_.steps;
  size_t next = 0;
  while (next < steps.size()) {
    const Program::Step& step = steps[next];
    // A refusal the line tests is the script's to judge; any other is reported now.
    if (step.testsResult)
      pendingRefusal_.clear();
    else
      flushRefusal();
    line_ = step.line;
    if (position_) *position_ = {line_, false};
    try {
      switch (step.kind) {
        case Kind::Act: {
          const bool armedForIt = armed_;
          armed_ = false;
          step.action(*this);
          // An `at` line arms again: its interrupt waits, with any armed before, for the next.
          if (!armed_) afterLine(step, next, armedForIt);
          ++next;
          break;
        }
        case Kind::UnlessJump:
          if (!lastResult_)
            throw std::runtime_error("if result: no call has returned a result yet");
          next = *lastResult_ == step.value ? next + 1 : step.target;
          break;
        case Kind::Jump: next = step.target; break;
      }
    } catch (const board::ProtocolViolation& e) {
      fail(std::string("protocol violation: ") + e.what());
    } catch (const std::exception& e) {
      // A protection fault's own message starts with what it is.
      fail(e.what());
    }
  }
  if (armed_) {
    try {
      session_.deliverScheduled();
    } catch (const board::ProtocolViolation& e) {
      fail(std::string("protocol violation: ") + e.what());
    } catch (const api::ProtectionFault& e) {
      fail(e.what());
    }
  }
  flushRefusal();
}

void Renderer::fail(const std::string& what) const {
  // Messages carry the script's words and file names, which may hold any byte.
  throw RenderFailure(printable(where() + ": " + what));
}

void Renderer::afterLine(const Program::Step& step, size_t index, bool armedForIt) {
  // A line is remembered before the repaint test below, so a repaint that this line set off draws
  // it too. Lines run while the screen is switched out are not remembered.
  if (step.replayed && !session_.switchedOut()) drawn_.push_back(index);
  if (armedForIt) session_.deliverScheduled();
  const int repaints = session_.machine().user().repaintCalls;
  // The counter is compared, not the number of changes: going from 3 to 5 gives a single replay.
  if (repaints != repaintsSeen_) {
    repaintsSeen_ = repaints;
    repaint();
  }
}

void Renderer::repaint() {
  replaying_ = true;
  // A mode set came between: the save-under store's area is gone, and USER repaints it with
  // everything else.
  gdi::saveScreenBitmap(session_, {}, gdi::kDiscardScreen);
  // The lines run as they ran first: from the state the script started in. The script then
  // goes on in the state it had reached.
  const driver::POINT origin0 = origin;
  const gdi::DrawModeSettings mode0 = drawModeSettings_;
  const std::optional<driver::RECT> clip0 = clip;
  const bool simulation0 = painter_.simulation();
  origin = {0, 0};
  drawModeSettings_ = {};
  drawModeStale_ = true;
  clip.reset();
  painter_.setSimulation(true);
  const std::vector<size_t> lines = drawn_;
  const trace::ScriptPosition here = position_ ? *position_ : trace::ScriptPosition{};
  for (const size_t i : lines) {
    if (position_) *position_ = {program_.steps[i].line, true};
    program_.steps[i].action(*this);
  }
  if (position_) *position_ = here;
  origin = origin0;
  drawModeSettings_ = mode0;
  drawModeStale_ = true;
  clip = clip0;
  painter_.setSimulation(simulation0);
  replaying_ = false;
}

void Renderer::flushRefusal() {
  if (pendingRefusal_.empty()) return;
  ++refused_;
  report_ << printable(program_.file) << ":" << pendingLine_ << ": " << pendingRefusal_
          << " refused the call (returned " << pendingResult_ << "); rendering goes on\n";
  pendingRefusal_.clear();
}

void Renderer::setFont(int slot, api::FarPtr font) {
  fonts_.at(static_cast<size_t>(slot)) = font;
}

api::FarPtr Renderer::font(int slot) {
  const api::FarPtr f = fonts_.at(static_cast<size_t>(slot));
  if (f.isNull())
    throw std::runtime_error("the font named here was not made: its line did not run");
  return f;
}

void Renderer::returned(uint32_t result, std::string_view entry, uint32_t refusal) {
  // Which value means refusal depends on the entry: where it is 0xFFFF, a 0 is an ordinary result.
  recordResult(result, entry, result == refusal);
}

void Renderer::recordResult(uint32_t result, std::string_view entry, bool refusal) {
  // The script saw these results the first time; a repaint's are USER's.
  if (replaying_) return;
  lastResult_ = result;
  if (refusal) {
    // A line that makes several calls keeps its last refusal, and a later success on the same line
    // does not clear it.
    pendingRefusal_ = entry;
    // As a script writes it: 0, or in hex (STRETCHBLT's 0xFFFF, 0x80000000).
    char hex[16];
    // The longest text, 0xFFFFFFFF, needs 11 bytes with its terminator.
    std::snprintf(hex, sizeof hex, "0x%X", result);
    pendingResult_ = result == 0 ? "0" : hex;
    pendingLine_ = line_;
  }
}

void Renderer::painted(const gdi::Drawn& d) {
  if (!replaying_ && d.simulated && d.result == gdi::kOutputSimulate) ++simulated_;
  // Has to come before the test below, which replaces the text that recordResult() has just
  // stored.
  recordResult(d.result, "OUTPUT", !d.drawn());
  // OUTPUT's FFFFh is its -1, as `expect -1` writes it.
  if (!replaying_ && !d.drawn() && d.result == gdi::kOutputSimulate) pendingResult_ = "-1";
}

void Renderer::makeBitmap(int slot, int width, int height, bool mono) {
  auto& b = bitmaps_.at(static_cast<size_t>(slot));
  if (b) gdi::freeMemoryBitmap(session_, *b);
  // The slot is emptied before the new bitmap is made, so if creation throws, bitmap() reports a
  // missing object instead of returning a freed one.
  b.reset();
  b = gdi::createMemoryBitmap(session_, width, height, mono ? 1 : device_.depth);
}

void Renderer::setDib(int slot, const gdi::GdiDib& dib) {
  auto& d = dibs_.at(static_cast<size_t>(slot));
  // The slot owns its DIB and frees it here. The argument must therefore not be the DIB already
  // kept in this slot, which would be freed and then stored again.
  if (d) gdi::freeDib(session_, *d);
  d = dib;
}

gdi::GdiDib& Renderer::dib(int slot) {
  auto& d = dibs_.at(static_cast<size_t>(slot));
  if (!d) throw std::runtime_error("the DIB named here was not made: its line did not run");
  return *d;
}

const gdi::MemoryBitmap& Renderer::bitmap(int slot) {
  auto& b = bitmaps_.at(static_cast<size_t>(slot));
  // Only a line in a branch that did not run leaves a name without its object.
  if (!b) throw std::runtime_error("the bitmap named here was not made: its line did not run");
  return *b;
}

namespace {

// A refused realization leaves no object behind.
void replace(gdi::Session& s, gdi::PhysicalObject& old, gdi::PhysicalObject made) {
  api::Kernel& k = s.machine().kernel();
  // The old buffer goes even if the new object was refused, so a name does not fall back to its
  // earlier object.
  if (!old.buffer.isNull()) k.GlobalFree(old.buffer.selector());
  if (made.result == 0 && !made.buffer.isNull()) k.GlobalFree(made.buffer.selector());
  // After a refusal the slot holds an empty object, whose null buffer makes realized() throw when
  // a later line uses the name.
  old = made.result == 0 ? gdi::PhysicalObject{} : std::move(made);
}

api::FarPtr realized(const gdi::PhysicalObject& o, const char* kind) {
  if (o.buffer.isNull())
    throw std::runtime_error(std::string("the ") + kind +
                             " named here was not made: its line did not run or was refused");
  return o.buffer;
}

}  // namespace

void Renderer::setBrush(int slot, gdi::PhysicalObject brush) {
  replace(session_, brushes_.at(static_cast<size_t>(slot)), std::move(brush));
}

void Renderer::setPen(int slot, gdi::Pen pen) {
  gdi::Pen& kept = pens_.at(static_cast<size_t>(slot));
  replace(session_, kept.physical, std::move(pen.physical));
  kept.logical = pen.logical;
}

api::FarPtr Renderer::surface(int slot) {
  // The two negative values are caught before bitmap(), where the cast to size_t would turn them
  // into huge indexes and .at() would throw.
  if (slot == kScreen) return session_.pdevice();
  if (slot == kNone) return {};
  return bitmap(slot).header;
}

api::FarPtr Renderer::brush(int slot) {
  if (slot == kNone) return {};
  return realized(brushes_.at(static_cast<size_t>(slot)), "brush");
}

// Unlike brush(), this does not accept kNone; penObject() filters it out first.
api::FarPtr Renderer::pen(int slot) {
  return realized(pens_.at(static_cast<size_t>(slot)).physical, "pen");
}

const gdi::Pen* Renderer::penObject(int slot) {
  if (slot == kNone) return nullptr;
  // Called only for its check. setPen() stores the logical pen even when the physical one was
  // refused, and this throws before such a half-made pen is handed out.
  pen(slot);
  return &pens_.at(static_cast<size_t>(slot));
}

gdi::DrawModeSettings& Renderer::changeDrawMode() {
  // Marked in advance, since the caller writes through the reference afterwards. A reference kept
  // past the next drawMode() would change settings without marking them stale.
  drawModeStale_ = true;
  return drawModeSettings_;
}

api::FarPtr Renderer::drawMode() {
  if (drawModeStale_) {
    const driver::DRAWMODE dm = gdi::realizeDrawMode(session_, drawModeSettings_);
    // The record is allocated once and rewritten in place, so far pointers handed out earlier stay
    // valid and show the newest settings.
    if (drawModeRecord_.isNull()) drawModeRecord_ = session_.allocate(sizeof dm);
    session_.machine().memory().store(drawModeRecord_, dm);
    drawModeStale_ = false;
  }
  return drawModeRecord_;
}

}  // namespace orvane::tools::render
