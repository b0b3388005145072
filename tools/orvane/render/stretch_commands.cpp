// Stretching, shrinking and mirroring (drv32k's STRETCHBLT).
#include <optional>

#include "gdi/blt.h"
#include "tools/orvane/render/command_table.h"
#include "tools/orvane/render/raster_operation.h"
#include "tools/orvane/render/renderer.h"
#include "tools/orvane/render/script_error.h"

namespace orvane::tools::render {

namespace {

// Handed to returned() with each call, because its default refusal value of 0 would not match this
// entry's.
constexpr uint32_t kStretchRefused = 0xFFFF;

// `stretch DEST DX DY DW DH SRC SX SY SW SH ROP [BRUSH] [clip L T R B]`: an extent of the
// opposite sign to its partner mirrors that axis.
Action parseStretch(Arguments& args, ParseContext& context) {
  // Refused while parsing, so nothing of the script has run yet. The parser skips the arguments of
  // lines in a branch it does not take, so a script for several devices can keep its stretch lines
  // inside `if depth 16`.
  if (context.device().depth != 16)
    throw ScriptError("stretch: STRETCHBLT is the 32768-colour build's (drv32k); this device has " +
                      std::string(context.device().depth == 4 ? "16" : "256") + " colours");
  struct Stretch {
    int dst, src, brush = kNone;
    gdi::StretchCall call;
  } st{};
  gdi::StretchCall& c = st.call;
  st.dst = context.surface(args, "DEST", false);
  c.dstX = args.coordinate("DX");
  c.dstY = args.coordinate("DY");
  c.dstWidth = args.coordinate("DW");
  c.dstHeight = args.coordinate("DH");
  st.src = context.surface(args, "SRC", false);
  c.srcX = args.coordinate("SX");
  c.srcY = args.coordinate("SY");
  c.srcWidth = args.coordinate("SW");
  c.srcHeight = args.coordinate("SH");
  c.rop = rasterOperation(args);
  // Whatever stands here other than `clip` is read as the brush, so a brush named clip cannot be
  // given to this command. Peeking leaves the word for the reads below.
  if (!args.atEnd() && !sameWord(args.peek(), "clip"))
    st.brush = context.brush(args, "BRUSH", true);
  if (!args.atEnd()) {
    if (!sameWord(args.word("clip"), "clip"))
      args.expected("'clip' L T R B or the end of the line");
    // The braces matter: they guarantee that the four reads happen left to right, as L T R B stand
    // in the line.
    c.clip = driver::RECT{args.coordinate("L"), args.coordinate("T"), args.coordinate("R"),
                          args.coordinate("B")};
  }
  args.end();
  // Slots become far pointers only when the step runs, since earlier steps may have remade a
  // bitmap or brush or changed the drawing mode. The captured call is const here, so the pointers
  // go into a copy.
  return [st](Renderer& r) {
    gdi::StretchCall call = st.call;
    call.dst = r.surface(st.dst);
    call.src = r.surface(st.src);
    call.brush = r.brush(st.brush);
    call.drawMode = r.drawMode();
    r.returned(gdi::stretchBlt(r.session(), call), "STRETCHBLT", kStretchRefused);
  };
}

}  // namespace

void addStretchCommands(CommandTable& table) {
  table.add({"stretch", "stretch DEST DX DY DW DH SRC SX SY SW SH ROP [BRUSH] [clip L T R B]",
             "STRETCHBLT (drv32k): SW x SH of SRC onto DW x DH of DEST with the current drawing "
             "mode; a negative extent mirrors",
             parseStretch});
}

}  // namespace orvane::tools::render
