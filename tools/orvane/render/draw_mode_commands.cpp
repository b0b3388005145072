// The drawing mode an application sets on its device context, which GDI passes to the
// drawing calls as a DRAWMODE.
#include "tools/orvane/render/command_table.h"
#include "tools/orvane/render/renderer.h"

namespace orvane::tools::render {

namespace {

// Binary raster operations 1-16 by their names, with or without the R2_ in front.
constexpr std::string_view kRop2Names[] = {"black",      "notmergepen", "masknotpen", "notcopypen",
                                           "maskpennot", "not",         "xorpen",     "notmaskpen",
                                           "maskpen",    "notxorpen",   "nop",        "mergenotpen",
                                           "copypen",    "mergepennot", "mergepen",   "white"};

// A name is tried first, then a number. Zero is no raster operation, so rop2 can use it to mean
// that no name matched.
Action parseRop2(Arguments& args, ParseContext&) {
  const std::string_view text = args.word("N, 1-16, or the name of a binary raster operation");
  std::string_view bare = text;
  // The length test keeps a lone `r2_` from becoming an empty name.
  if (bare.size() > 3 && sameWord(bare.substr(0, 3), "r2_")) bare.remove_prefix(3);
  int16_t rop2 = 0;
  // The table starts at operation 1, so the position is one less than the value: copypen at index
  // 12 gives 13.
  for (size_t i = 0; i < std::size(kRop2Names); ++i)
    if (sameWord(bare, kRop2Names[i])) rop2 = static_cast<int16_t>(i + 1);
  if (rop2 == 0) {
    // The whole word is parsed, not the part after the prefix, so `13` and `0x0D` are taken but
    // `r2_13` is refused.
    const auto n = parseInteger(text);
    if (!n || *n < 1 || *n > 16)
      args.expected("N, 1-16, or a binary raster operation's name (copypen, R2_XORPEN, ...)");
    rop2 = static_cast<int16_t>(*n);
  }
  return [=](Renderer& r) { r.changeDrawMode().rop2 = rop2; };
}

// value has no initial setting; the last branch does not return, so it is set whenever the action
// is made.
Action parseBkMode(Arguments& args, ParseContext&) {
  const std::string_view mode = args.word("opaque or transparent");
  int16_t value;
  if (sameWord(mode, "opaque"))
    value = gdi::kOpaque;
  else if (sameWord(mode, "transparent"))
    value = gdi::kTransparent;
  else
    args.expected("opaque or transparent");
  return [=](Renderer& r) { r.changeDrawMode().bkMode = value; };
}

// The colour is kept as 00BBGGRRh, so 255 0 0 is stored as 0000FFh.
Action parseBkColor(Arguments& args, ParseContext&) {
  const uint32_t color = args.color();
  return [=](Renderer& r) { r.changeDrawMode().bkColor = color; };
}

Action parseTextColor(Arguments& args, ParseContext&) {
  const uint32_t color = args.color();
  return [=](Renderer& r) { r.changeDrawMode().textColor = color; };
}

}  // namespace

// All four are replayed on a repaint, so each drawing line meets the same mode again as it did the
// first time.
void addDrawModeCommands(CommandTable& table) {
  table.add({"rop2", "rop2 N|NAME", "the binary raster operation of lines and fills", parseRop2});
  table.add({"bkmode", "bkmode opaque|transparent", "the background mode", parseBkMode});
  table.add({"bkcolor", "bkcolor R G B", "the background colour", parseBkColor});
  table.add({"textcolor", "textcolor R G B", "the text (foreground) colour", parseTextColor});
}

}  // namespace orvane::tools::render
