// The mouse pointer, the mouse and the timer that drive it, and full-screen DOS programs that
// take the screen away and give it back.
#include <stdexcept>
#include <string>

#include "gdi/memory_bitmap.h"
#include "gdi/pointer.h"
#include "tools/orvane/render/command_table.h"
#include "tools/orvane/render/renderer.h"

namespace orvane::tools::render {

namespace {

// Builds the actions for the pointer, the mouse, the timer tick, the screen switch and USER's
// repaints. Each parser checks its words while the script is read and returns a lambda holding
// plain values such as slots, ids and coordinates, which are resolved against the Renderer when it
// runs. Results of setCursor go to Renderer::returned. Moves and ticks are either posted and
// pumped at once, or scheduled for a port access of a following line, which also arms the
// Renderer. The switch state is tracked twice, in ParseContext while parsing and in the session
// while running.
constexpr uint16_t kUserRepaintDisable = 500;

std::string pointerList(const ScriptDevice& d) {
  std::string s;
  for (const uint16_t id : d.pointers) s += (s.empty() ? "" : ", ") + std::to_string(id);
  return s;
}

// A monochrome bitmap of the script's as GDI reads a mask from it.
gdi::BitmapImage maskImage(Renderer& r, int slot) {
  const gdi::MemoryBitmap& b = r.bitmap(slot);
  gdi::BitmapImage image;
  image.width = b.bm.bmWidth;
  image.height = b.bm.bmHeight;
  image.widthBytes = b.bm.bmWidthBytes;
  // One plane of one bit rests on parseCursor, which tests the mono flag of both names before it
  // builds the action.
  image.planes = 1;
  image.bitsPixel = 1;
  image.bits = gdi::readBitmapBits(r.session(), b);
  return image;
}

// `cursor none|arrow|ID` or `cursor AND XOR HX HY`.
Action parseCursor(Arguments& args, ParseContext& context) {
  // The number of words left picks the form: 4 means AND XOR HX HY, and other counts go on to the
  // form with a single word.
  if (args.left() == 4) {
    const ParseContext::BitmapName& andBits = context.bitmap(args, "AND");
    if (!andBits.mono) args.expected("AND, a monochrome bitmap");
    const ParseContext::BitmapName& xorBits = context.bitmap(args, "XOR");
    if (!xorBits.mono) args.expected("XOR, a monochrome bitmap");
    // Both masks describe the same pixels, so a 32 x 32 AND with a 32 x 16 XOR is refused while
    // the script is read, before a line has run.
    if (xorBits.width != andBits.width || xorBits.height != andBits.height)
      args.expected("XOR, a bitmap of the AND bitmap's size (" + std::to_string(andBits.width) +
                    " x " + std::to_string(andBits.height) + ")");
    const int16_t hotX = args.coordinate("HX");
    const int16_t hotY = args.coordinate("HY");
    // The action carries slots, not bitmaps. Each slot is looked up when the action runs, so the
    // mask bits are those the bitmap holds at that moment.
    const int andSlot = andBits.slot, xorSlot = xorBits.slot;
    return [=](Renderer& r) {
      const gdi::PointerShape shape =
          gdi::pointerFromBitmaps(maskImage(r, andSlot), maskImage(r, xorSlot), hotX, hotY);
      r.returned(gdi::setCursor(r.session(), &shape), "SETCURSOR");
    };
  }
  const ScriptDevice& d = context.device();
  const std::string what =
      "none, arrow, a pointer of this build (" + pointerList(d) + ") or AND XOR HX HY";
  const std::string_view word = args.word(what);
  if (sameWord(word, "none"))
    return [](Renderer& r) { r.returned(gdi::setCursor(r.session(), nullptr), "SETCURSOR"); };
  uint16_t id = gdi::kArrowPointer;
  if (!sameWord(word, "arrow")) {
    const auto n = parseInteger(word);
    // The range is checked before the cast: 65537 would otherwise wrap to 1 and could pass for
    // pointer 1.
    if (!n || *n < 0 || *n > 0xFFFF) args.expected(what);
    id = static_cast<uint16_t>(*n);
  }
  bool carried = false;
  // An id must be among the device's pointers however it was written; 'arrow' goes through the
  // same test as a number. With pointers 1 and 2, ID 7 is refused.
  for (const uint16_t p : d.pointers) carried = carried || p == id;
  if (!carried) args.expected(what);
  return [id](Renderer& r) {
    const auto shape = gdi::pointerResource(r.session(), id);
    // Parsing showed only that the build lists the id, not that its data can be read.
    // Renderer::run adds the file and line to this message.
    if (!shape) throw std::runtime_error("cursor: the pointer resource does not hold together");
    r.returned(gdi::setCursor(r.session(), &*shape), "SETCURSOR");
  };
}

// The optional `at K` of the interrupt commands: 0 when absent.
uint32_t atAccess(Arguments& args) {
  if (args.atEnd()) return 0;
  if (!sameWord(args.word("at"), "at")) args.expected("'at' K, or the end of the line");
  // K starts at 1, which leaves 0 free to mean that no 'at' was given.
  return static_cast<uint32_t>(args.integer("K, a port access", 1, 0x7FFFFFFF));
}

Action parseMove(Arguments& args, ParseContext&) {
  const int16_t x = args.coordinate("X");
  const int16_t y = args.coordinate("Y");
  const uint32_t at = atAccess(args);
  return [=](Renderer& r) {
    // With K the move is only scheduled, and armInterrupt tells Renderer::run that the line after
    // this one is the one it waits for. Without K it is posted and pumped inside this action.
    if (at) {
      r.session().scheduleMouseMove(at, x, y);
      r.armInterrupt();
    } else {
      r.session().postMouseMove(x, y);
      r.session().pump();
    }
  };
}

Action parseCheck(Arguments& args, ParseContext&) {
  const uint32_t at = atAccess(args);
  return [=](Renderer& r) {
    // A tick takes the same two routes as a move. Several 'at' lines may follow each other, for
    // instance 'move 5 5 at 3' and 'check at 9'; both then wait for the first line that does not
    // arm.
    if (at) {
      r.session().scheduleTimerTick(at);
      r.armInterrupt();
    } else {
      r.session().postTimerTick();
      r.session().pump();
    }
  };
}

Action parseSwitch(Arguments& args, ParseContext& context) {
  static constexpr std::string_view kWays[] = {"out", "in"};
  const std::string_view way = args.word("out or in");
  const bool out = sameWord(way, kWays[0]);
  if (!out && !sameWord(way, kWays[1])) args.expected("out or in");
  // This follows the order of the lines as written, whether or not a branch will run, so a second
  // 'switch out' without a 'switch in' between them is refused here.
  if (out && context.switchedOut) args.expected("in: the screen is switched out already");
  if (!out && !context.switchedOut)
    args.expected("out: the screen has not been switched out above");
  context.switchedOut = out;
  return [out](Renderer& r) {
    gdi::Session& s = r.session();
    // The state is tested again because branches can make the run differ from the written order: a
    // 'switch out' in a branch that was skipped leaves the later 'switch in' with nothing to give
    // back.
    if (out == s.switchedOut())
      throw std::runtime_error(out ? "switch out: the screen is switched out already"
                                   : "switch in: the screen is not switched out");
    if (out)
      s.switchOut();
    else
      s.switchIn();
  };
}

Action parseRepaint(Arguments& args, ParseContext&) {
  static constexpr std::string_view kStates[] = {"off", "on"};
  const std::string_view state = args.word("off or on");
  const bool off = sameWord(state, kStates[0]);
  if (!off && !sameWord(state, kStates[1])) args.expected("off or on");
  return [off](Renderer& r) {
    // The argument says whether to disable, so 'off' sends 1 and 'on' sends 0.
    r.session().call(kUserRepaintDisable, {static_cast<uint16_t>(off ? 1 : 0)});
  };
}

}  // namespace

// The parsers above do not read the usage texts, so a change of a command's grammar has to be made
// in both places.
void addPointerCommands(CommandTable& table) {
  table.add({"cursor", "cursor none|arrow|ID | cursor AND XOR HX HY",
             "sets the pointer (SETCURSOR): none, one of the build's pointers, or a shape from two "
             "monochrome bitmaps with its hot spot",
             parseCursor, false, false});
  table.add({"move", "move X Y [at K]",
             "the mouse moves the pointer's hot spot to (X, Y) (MOVECURSOR as an interrupt), or "
             "at the K-th port access of the next command",
             parseMove, false, false});
  table.add({"check", "check [at K]",
             "a timer tick (CHECKCURSOR as an interrupt), or at the K-th port access of the next "
             "command",
             parseCheck, false, false});
  table.add({"switch", "switch out|in",
             "a full-screen DOS program takes the screen, or gives it back (INT 2Fh 4001h, 4002h)",
             parseSwitch, false, false});
  table.add({"repaint", "repaint off|on",
             "USER holds its repaints back, or lets them go (USERREPAINTDISABLE 1 or 0)",
             parseRepaint, false, false});
}

}  // namespace orvane::tools::render
