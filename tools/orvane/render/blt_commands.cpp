// Block transfers and the save-under store.
#include "gdi/blt.h"
#include "tools/orvane/render/command_table.h"
#include "tools/orvane/render/raster_operation.h"
#include "tools/orvane/render/renderer.h"

namespace orvane::tools::render {

namespace {

// Names become slot numbers while the line is parsed. The action turns them into pointers only
// when it runs, because the lines that make those surfaces and brushes also do their work at run
// time. The struct is captured by value, so the action needs nothing from the parser and can run
// again on a repaint.
Action parseBlt(Arguments& args, ParseContext& context) {
  struct Blt {
    int dst, src, brush = kNone;
    int16_t x, y, sx, sy, width, height;
    uint32_t rop;
  } b{};
  b.dst = context.surface(args, "DEST", false);
  b.x = args.coordinate("X");
  b.y = args.coordinate("Y");
  b.src = context.surface(args, "SRC", true);
  b.sx = args.coordinate("SX");
  b.sy = args.coordinate("SY");
  b.width = args.coordinate("W");
  b.height = args.coordinate("H");
  // The raster operation takes its own words first; only then does a word left over mean BRUSH.
  // Without one, brush stays kNone.
  b.rop = rasterOperation(args);
  if (!args.atEnd()) b.brush = context.brush(args, "BRUSH", true);
  return [b](Renderer& r) {
    gdi::BltCall call;
    call.dst = r.surface(b.dst);
    call.dstX = b.x;
    call.dstY = b.y;
    call.src = r.surface(b.src);
    call.srcX = b.sx;
    call.srcY = b.sy;
    call.width = b.width;
    call.height = b.height;
    call.rop = b.rop;
    call.brush = r.brush(b.brush);
    call.drawMode = r.drawMode();
    r.returned(gdi::bitBlt(r.session(), call), "BITBLT");
  };
}

// kCommand decides both which words are read and what the driver is asked to do. Each instance is
// a plain function that fits CommandParser.
template <uint16_t kCommand>
Action parseSaveScreen(Arguments& args, ParseContext&) {
  driver::RECT rect{};
  // `discard` has no rectangle on its line, so the zeroed one, 0 0 0 0, is passed.
  if constexpr (kCommand != gdi::kDiscardScreen) {
    rect.left = args.coordinate("L");
    rect.top = args.coordinate("T");
    rect.right = args.coordinate("R");
    rect.bottom = args.coordinate("B");
  }
  return [rect](Renderer& r) {
    r.returned(gdi::saveScreenBitmap(r.session(), rect, kCommand), "SAVESCREENBITMAP");
  };
}

}  // namespace

void addBltCommands(CommandTable& table) {
  table.add({"blt", "blt DEST X Y SRC SX SY W H ROP [BRUSH]",
             "a block transfer (BITBLT) with the current drawing mode", parseBlt});
  table.add({"save", "save L T R B", "saves a screen rectangle under a menu (SAVESCREENBITMAP)",
             parseSaveScreen<gdi::kSaveScreen>});
  table.add({"restore", "restore L T R B", "restores the saved rectangle",
             parseSaveScreen<gdi::kRestoreScreen>});
  table.add(
      {"discard", "discard", "gives up the saved rectangle", parseSaveScreen<gdi::kDiscardScreen>});
}

}  // namespace orvane::tools::render
