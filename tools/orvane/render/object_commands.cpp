// Objects GDI makes for an application: memory bitmaps and their pixels, pens, brushes and
// the brush origin.
#include <vector>

#include "gdi/objects.h"
#include "gdi/output.h"
#include "tools/orvane/object_names.h"
#include "tools/orvane/render/command_table.h"
#include "tools/orvane/render/renderer.h"

namespace orvane::tools::render {

namespace {

// Bounds each side of a script's bitmap, so a mistyped size fails at its line instead of asking
// for a huge block.
constexpr int kMaxBitmapSide = 2048;

Action parseBitmap(Arguments& args, ParseContext& context) {
  const std::string_view name = args.newName("NAME");
  const int width = static_cast<int>(args.integer("W, pixels", 1, kMaxBitmapSide));
  const int height = static_cast<int>(args.integer("H, pixels", 1, kMaxBitmapSide));
  static constexpr std::string_view kFormats[] = {"mono", "color"};
  const std::string_view format = args.word("mono or color");
  if (!sameWord(format, kFormats[0]) && !sameWord(format, kFormats[1]))
    args.expected("mono or color");
  const bool mono = sameWord(format, kFormats[0]);
  // Size and format are noted at parse time as well as used at run time: `set` checks its
  // positions and values against them before any bitmap exists.
  const int slot = context.defineBitmap(name, width, height, mono);
  return [=](Renderer& r) { r.makeBitmap(slot, width, height, mono); };
}

// Everything is checked while parsing, against the size and format the `bitmap` line declared, so
// the action can write the pixels without further tests.
Action parseSet(Arguments& args, ParseContext& context) {
  const ParseContext::BitmapName& b = context.bitmap(args, "NAME");
  const int x = static_cast<int>(args.integer("X, a column of the bitmap", 0, b.width - 1));
  const int y = static_cast<int>(args.integer("Y, a row of the bitmap", 0, b.height - 1));
  // A monochrome bitmap holds 0 or 1. A colour one has the device's format, so the limit is 255 at
  // 8 bits and 7FFFh at 16.
  const uint32_t max = b.mono ? 1 : context.device().maxPixel();
  const std::string what =
      std::string(b.mono ? "a monochrome pixel value" : "a pixel value") + " of this device";
  std::vector<uint32_t> values;
  if (args.atEnd()) args.missing(what);
  while (!args.atEnd()) {
    // Values do not wrap into the next row. With a width of 8 and X at 6 two values fit; at the
    // third, 6 + 2 equals 8 and the line is refused. The word is taken first so that the message
    // names it.
    if (x + static_cast<int>(values.size()) == b.width) {
      args.word(what);
      args.expected("the end of the line: the row of the bitmap ends before this value");
    }
    values.push_back(static_cast<uint32_t>(args.integer(what, 0, max)));
  }
  const int slot = b.slot;
  return [=, values = std::move(values)](Renderer& r) {
    const gdi::MemoryBitmap& bitmap = r.bitmap(slot);
    for (size_t i = 0; i < values.size(); ++i)
      gdi::setBitmapPixel(r.session(), bitmap, x + static_cast<int>(i), y, values[i]);
  };
}

Action parsePen(Arguments& args, ParseContext& context) {
  const std::string_view name = args.newName("NAME");
  const auto style = static_cast<uint16_t>(args.named("STYLE", kPenStyleNames, 0xFFFF));
  const uint32_t color = args.color();
  // The width GDI keeps in the logical pen; the driver draws every pen one pixel wide.
  const auto width =
      static_cast<int16_t>(args.atEnd() ? 1 : args.integer("WIDTH, pixels", 0, 1000));
  const int slot = context.definePen(name);
  return [=](Renderer& r) {
    // The pen is realized when the line runs, and each run makes a new one for the slot.
    gdi::Pen pen = gdi::createPen(r.session(), {style, {width, 0}, color});
    // The result must be reported before the next line moves the pen away.
    r.returned(pen.physical.result, "REALIZEOBJECT");
    r.setPen(slot, std::move(pen));
  };
}

// What a brush line asks GDI to realize.
struct BrushRequest {
  driver::LOGBRUSH logical{};
  uint32_t background = 0;
  int patternSlot = -1;  // a pattern brush's bitmap
};

// Each kind reads only the words it needs; what it does not read stays zero. The action then
// realizes the brush with the origin in force at that moment.
Action parseBrush(Arguments& args, ParseContext& context) {
  const std::string_view name = args.newName("NAME");
  const std::string_view kind = args.word("solid, hollow, hatch or pattern");
  BrushRequest b;
  if (sameWord(kind, "solid")) {
    // The first member is the brush style as GDI numbers it: 0 solid, 1 hollow, 2 hatched.
    b.logical = {0, args.color(), 0};
  } else if (sameWord(kind, "hollow")) {
    b.logical = {1, 0, 0};
  } else if (sameWord(kind, "hatch")) {
    // STYLE comes before the colours on the line but last in the LOGBRUSH, so it is read into a
    // variable first. Read inside the braces, it would be taken after the colour.
    const auto style = static_cast<int16_t>(args.named("STYLE", kHatchNames, 0x7FFF));
    b.logical = {2, args.color(), style};
    b.background = args.color("BR BG BB");
  } else if (sameWord(kind, "pattern")) {
    b.patternSlot = context.bitmap(args, "BITMAP").slot;
  } else {
    args.expected("solid, hollow, hatch or pattern");
  }
  const int slot = context.defineBrush(name);
  return [=](Renderer& r) {
    // The captured request is const and is used again on a repaint, so the pattern's address goes
    // into a copy.
    BrushRequest request = b;
    // A pattern brush refers to its bitmap's header, whose address is known only once the `bitmap`
    // line has run; until then the slot number stands for it.
    if (request.patternSlot >= 0)
      request.logical = gdi::patternBrush(r.bitmap(request.patternSlot).header);
    gdi::PhysicalObject brush =
        gdi::realizeBrush(r.session(), request.logical, request.background, r.origin);
    r.returned(brush.result, "REALIZEOBJECT");
    r.setBrush(slot, std::move(brush));
  };
}

// Calls no driver function and leaves realized brushes as they are; parseBrush's action passes the
// origin on when it realizes the next one.
Action parseOrigin(Arguments& args, ParseContext&) {
  const int16_t x = args.coordinate("X");
  const int16_t y = args.coordinate("Y");
  return [=](Renderer& r) { r.origin = {x, y}; };
}

}  // namespace

void addObjectCommands(CommandTable& table) {
  table.add({"bitmap", "bitmap NAME W H mono|color",
             "a zeroed memory bitmap, monochrome or in the device's format", parseBitmap});
  table.add({"set", "set NAME X Y V...",
             "device pixel values written into a bitmap's bits from (X, Y) rightwards", parseSet});
  table.add({"pen", "pen NAME STYLE R G B [WIDTH]",
             "a pen realized by the driver; GDI draws styled and wide ones itself", parsePen});
  table.add({"brush",
             "brush NAME solid R G B | hollow | hatch STYLE R G B BR BG BB | pattern BITMAP",
             "a brush realized by the driver at the current origin", parseBrush});
  table.add({"origin", "origin X Y", "the brush origin of brushes realized after it", parseOrigin});
}

}  // namespace orvane::tools::render
