// Lines, shapes, pixels and colour searches: OUTPUT, PIXEL and SCANLR, through GDI's output
// path, which draws what the driver answers with -1 itself (unless `simulate off`).
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "gdi/objects.h"
#include "gdi/output.h"
#include "tools/orvane/render/command_table.h"
#include "tools/orvane/render/renderer.h"

namespace orvane::tools::render {

namespace {

using driver::POINT;
using driver::RECT;

// Points X Y until the end of the line, at least `least` of them and at most `most`: the
// parser's end of line then names a word past them, and a lone X at the end is named too. A
// call GDI cannot split takes no more than its copy of the points holds.
std::vector<POINT> points(Arguments& args, size_t least, size_t most = SIZE_MAX,
                          bool oneCall = false) {
  // Below `least` the loop goes on even at the end of the line, so that coordinate() is asked for
  // the missing word. With `most` reached it stops and leaves any further words unread.
  std::vector<POINT> p;
  while ((!args.atEnd() || p.size() < least) && p.size() < most) {
    // This is reached only when another word follows a full list or the minimum is not met, so
    // exactly kMaxOutputPoints points pass. The surplus word is read before expected(), which does
    // not return.
    if (oneCall && p.size() == gdi::kMaxOutputPoints) {
      args.word("X");
      args.expected("the end of the line: GDI passes at most " +
                    std::to_string(gdi::kMaxOutputPoints) + " points in its one 64 KB segment");
    }
    // After `1 2 3` with `least` 1, the point (1, 2) is stored and the 3 is refused here. While
    // points are still owed, the lone X is read as usual and the request for its Y fails instead.
    if (args.left() == 1 && p.size() >= least) {
      args.word("X");
      args.expected("a point X Y or the end of the line: a lone X");
    }
    const int16_t x = args.coordinate("X");
    const int16_t y = args.coordinate("Y");
    p.push_back({x, y});
  }
  return p;
}

// A colour for a surface: R G B, realized through COLORINFO for that surface, or
// `phys 0xHHHHHHHH`, a physical colour passed as it is.
struct ColorArg {
  uint32_t value = 0;
  bool physical = false;

  // Conversion waits until the script runs, because it needs the surface itself and parsing knows
  // only its slot. Pass the same slot as the one drawn on, since the physical value is realized
  // for that surface.
  uint32_t on(Renderer& r, int surface) const {
    return physical ? value : gdi::colorInfo(r.session(), value, r.surface(surface)).physical;
  }
};

// The colour of a line whose `after` last words follow it.
ColorArg colorArg(Arguments& args, size_t after) {
  // Counting the words left tells the two forms apart before any is read. With `after` 2, as in
  // scanlr, `phys 0x1F equal left` leaves 4 words, while `255 0 0 equal left` leaves 5 and goes to
  // args.color().
  if (args.left() == after + 2) {
    // Two words: only `phys V` can be meant.
    const std::string_view word = args.word("R G B or phys 0xHHHHHHHH");
    if (!sameWord(word, "phys")) args.expected("R G B or phys 0xHHHHHHHH");
    return {static_cast<uint32_t>(args.integer("a physical colour", 0, 0xFFFFFFFF)), true};
  }
  return {args.color("R G B or phys 0xHHHHHHHH"), false};
}

// Slots, or kScreen and kNone, rather than objects: parsing fills them in, actions copy them, and
// the renderer looks up the objects when the step runs. Commands that take no brush leave it at
// kNone.
struct Objects {
  int dest = kScreen, pen = kNone, brush = kNone;
};

// Reads the two words that open most shape commands, in that order. DEST may not be `none`, but
// PEN may; a caller with a brush reads it next, before any coordinates.
Objects destAndPen(Arguments& args, ParseContext& context) {
  Objects o;
  o.dest = context.surface(args, "DEST", false);
  o.pen = context.pen(args, "PEN", true);
  return o;
}

// Handles, drawing mode and clip are fetched at the moment of drawing, so they reflect the steps
// run so far and not the state at parse time.
void draw(Renderer& r, const Objects& o, int16_t style, const std::vector<POINT>& p) {
  gdi::Painter& paint = r.painter();
  const api::FarPtr dest = r.surface(o.dest), brush = r.brush(o.brush), dm = r.drawMode();
  const gdi::Pen* pen = r.penObject(o.pen);
  switch (style) {
    // Polylines have their own painter call and may have any number of points, as parsePolyline
    // sets no upper limit. The other styles go out as one OUTPUT call.
    case gdi::output_style::kPolyline: r.painted(paint.polyline(dest, p, pen, dm, r.clip)); break;
    default: r.painted(paint.output(dest, style, p, pen, brush, dm, r.clip)); break;
  }
}

// A single word can only be `none`, which leaves `clip` empty; any other count is read as four
// coordinates, so a missing one is reported by its own letter.
Action parseClip(Arguments& args, ParseContext&) {
  std::optional<RECT> clip;
  if (args.left() == 1) {
    const std::string_view word = args.word("L T R B or none");
    if (!sameWord(word, "none")) args.expected("L T R B or none");
  } else {
    RECT c;
    c.left = args.coordinate("L");
    c.top = args.coordinate("T");
    c.right = args.coordinate("R");
    c.bottom = args.coordinate("B");
    clip = c;
  }
  // The rectangle is set when this step runs, not while parsing, and stays in the renderer for
  // later steps until another clip step replaces or clears it.
  return [=](Renderer& r) { r.clip = clip; };
}

// A polyline of exactly two points; a fifth coordinate is left unread for the parser to refuse.
Action parseLine(Arguments& args, ParseContext& context) {
  const Objects o = destAndPen(args, context);
  const std::vector<POINT> p = points(args, 2, 2);
  return [=](Renderer& r) { draw(r, o, gdi::output_style::kPolyline, p); };
}

Action parsePolyline(Arguments& args, ParseContext& context) {
  const Objects o = destAndPen(args, context);
  const std::vector<POINT> p = points(args, 1);
  return [=](Renderer& r) { draw(r, o, gdi::output_style::kPolyline, p); };
}

// The two points are opposite corners: the first holds L and T, the second R and B.
Action parseRect(Arguments& args, ParseContext& context) {
  Objects o = destAndPen(args, context);
  o.brush = context.brush(args, "BRUSH", true);
  const std::vector<POINT> p = points(args, 2, 2);
  return [=](Renderer& r) { draw(r, o, gdi::output_style::kRectangle, p); };
}

// Unlike a polyline, the outline has to reach the driver whole, so points() is told to refuse more
// than one call can hold.
Action parsePolygon(Arguments& args, ParseContext& context) {
  Objects o = destAndPen(args, context);
  o.brush = context.brush(args, "BRUSH", true);
  const std::vector<POINT> p = points(args, 1, SIZE_MAX, true);
  return [=](Renderer& r) { draw(r, o, gdi::output_style::kAlternatePolygon, p); };
}

// Y is given once for all the runs. `5 10 20 30 40` means row 5 with the runs 10 to 20 and 30 to
// 40; a line that ends after Y gives an empty list, which is accepted.
Action parseScanlines(Arguments& args, ParseContext& context) {
  Objects o = destAndPen(args, context);
  o.brush = context.brush(args, "BRUSH", true);
  const int16_t y = args.coordinate("Y");
  std::vector<gdi::Run> runs;
  while (!args.atEnd()) {
    if (args.left() == 1) {
      args.word("X1");
      args.expected("a run X1 X2 or the end of the line: a lone X1");
    }
    const int16_t x1 = args.coordinate("X1");
    const int16_t x2 = args.coordinate("X2");
    runs.push_back({x1, x2});
  }
  return [=](Renderer& r) {
    r.painted(r.painter().scanlines(r.surface(o.dest), y, runs, r.penObject(o.pen), r.brush(o.brush),
                                  r.drawMode()));
  };
}

// One of two words; true for the first.
bool either(Arguments& args, std::string_view first, std::string_view second) {
  const std::string what = std::string(first) + " or " + std::string(second);
  const std::string_view word = args.word(what);
  if (sameWord(word, first)) return true;
  // Any third word stops the script here, so a misspelt `left` is not taken for `right`.
  if (!sameWord(word, second)) args.expected(what);
  return false;
}

// OUTPUT's styles by name, or any 16-bit number.
struct StyleName {
  std::string_view name;
  int16_t style;
};
// outputStyle() searches these rows, and its message repeats their names by hand, so a new row
// needs its name added there too.
constexpr StyleName kStyles[] = {
    {"scanlines", 4},       {"rectangle", 6}, {"ellipse", 7},    {"polyline", 18},
    {"windingpolygon", 20}, {"polygon", 22},  {"beginscan", 80}, {"endscan", 81},
};

int16_t outputStyle(Arguments& args) {
  constexpr std::string_view kWhat =
      "STYLE, a number or scanlines, rectangle, ellipse, polyline, windingpolygon, polygon, "
      "beginscan or endscan";
  const std::string_view word = args.word(kWhat);
  for (const StyleName& s : kStyles)
    if (sameWord(word, s.name)) return s.style;
  const auto n = parseInteger(word);
  // The range is checked before the cast: 40000 is refused here, where the cast alone would turn
  // it into -25536.
  if (!n || *n < INT16_MIN || *n > INT16_MAX) args.expected(kWhat);
  return static_cast<int16_t>(*n);
}

// STYLE stands between DEST and PEN, so destAndPen() cannot read this line. No points at all is
// valid, and the polyline style also goes through output() as one call, unlike in draw(), which is
// why the point limit applies to every style.
Action parseOutput(Arguments& args, ParseContext& context) {
  Objects o;
  o.dest = context.surface(args, "DEST", false);
  const int16_t style = outputStyle(args);
  o.pen = context.pen(args, "PEN", true);
  o.brush = context.brush(args, "BRUSH", true);
  const std::vector<POINT> p = points(args, 0, SIZE_MAX, true);
  return [=](Renderer& r) {
    gdi::Painter& paint = r.painter();
    r.painted(paint.output(r.surface(o.dest), style, p, r.penObject(o.pen), r.brush(o.brush),
                         r.drawMode(), r.clip));
  };
}

Action parsePixel(Arguments& args, ParseContext& context) {
  const int dest = context.surface(args, "DEST", false);
  const int16_t x = args.coordinate("X");
  const int16_t y = args.coordinate("Y");
  // Nothing follows the colour on this line, so two words left mean `phys V`.
  const ColorArg color = colorArg(args, 0);
  if (!args.atEnd()) args.expected("the end of the line after the colour");
  return [=](Renderer& r) {
    const uint32_t result =
        gdi::pixel(r.session(), r.surface(dest), x, y, color.on(r, dest), r.drawMode());
    r.returned(result, "PIXEL", 0x80000000u);
  };
}

Action parseGetPixel(Arguments& args, ParseContext& context) {
  const int dest = context.surface(args, "DEST", false);
  const int16_t x = args.coordinate("X");
  const int16_t y = args.coordinate("Y");
  return [=](Renderer& r) {
    // The empty drawing mode makes this call a read, where parsePixel passes the renderer's mode
    // to set the pixel. The colour 0 only fills the argument.
    const uint32_t result = gdi::pixel(r.session(), r.surface(dest), x, y, 0, {});
    r.returned(result, "PIXEL", 0x80000000u);
  };
}

Action parseScanLR(Arguments& args, ParseContext& context) {
  const int dest = context.surface(args, "DEST", false);
  const int16_t x = args.coordinate("X");
  const int16_t y = args.coordinate("Y");
  // The 2 stands for the search words `equal|differ` and `left|right`, which are still unread at
  // this point.
  const ColorArg color = colorArg(args, 2);
  const bool equal = either(args, "equal", "differ");
  const bool left = either(args, "left", "right");
  // Only `equal` and `left` have a bit; `differ right` is therefore style 0.
  const auto style =
      static_cast<uint16_t>((equal ? gdi::kScanEqual : 0) | (left ? gdi::kScanLeft : 0));
  return [=](Renderer& r) {
    const uint16_t result =
        gdi::scanLR(r.session(), r.surface(dest), x, y, color.on(r, dest), style);
    r.returned(result, "SCANLR", 0x8000);
  };
}

Action parseSimulate(Arguments& args, ParseContext&) {
  const bool on = either(args, "on", "off");
  // The painter is switched when this step runs, so shapes drawn by earlier steps keep the setting
  // they had.
  return [=](Renderer& r) { r.painter().setSimulation(on); };
}

}  // namespace

// The name has to match the Output entry in ORVANE_RENDER_COMMAND_FAMILIES, from which the
// families' add functions are named.
void addOutputCommands(CommandTable& table) {
  table.add({"clip", "clip L T R B|none", "the clip rectangle of the lines and shapes that follow",
             parseClip});
  table.add(
      {"line", "line DEST PEN X0 Y0 X1 Y1", "a line from (X0, Y0) up to (X1, Y1)", parseLine});
  table.add({"polyline", "polyline DEST PEN X Y...", "connected lines through the points",
             parsePolyline});
  table.add({"rect", "rect DEST PEN BRUSH L T R B", "a rectangle, its border drawn with the pen",
             parseRect});
  table.add({"polygon", "polygon DEST PEN BRUSH X Y...",
             "a polygon filled by the alternate rule, its border drawn with the pen",
             parsePolygon});
  table.add({"scanlines", "scanlines DEST PEN BRUSH Y [X1 X2]...",
             "runs of row Y, each from X1 up to X2, in the brush (or the pen without one)",
             parseScanlines});
  table.add({"output", "output DEST STYLE PEN BRUSH [X Y]...",
             "an OUTPUT call of any style with the points as given", parseOutput});
  table.add({"pixel", "pixel DEST X Y COLOR", "sets one pixel (PIXEL) with the drawing mode's Rop2",
             parsePixel});
  // This command and scanlr only read the surface, and they alone in this table pass false for the
  // last two flags; the others keep the defaults.
  table.add({"getpixel", "getpixel DEST X Y", "reads one pixel (PIXEL); the value is the result",
             parseGetPixel, false, false});
  table.add({"scanlr", "scanlr DEST X Y COLOR equal|differ left|right",
             "searches row Y from X for a pixel equal to or different from COLOR (SCANLR)",
             parseScanLR, false, false});
  table.add({"simulate", "simulate on|off",
             "whether GDI draws the shapes the driver answers with -1 itself", parseSimulate});
}

}  // namespace orvane::tools::render
