// Text: raster fonts, the drawing mode's spacing values, EXTTEXTOUT, STRBLT, extents and
// character widths.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gdi/fonts.h"
#include "gdi/text.h"
#include "tools/orvane/render/command_table.h"
#include "tools/orvane/render/renderer.h"
#include "tools/orvane/render/script_error.h"

namespace orvane::tools::render {

namespace {

// The refusal value Renderer::returned compares with for EXTTEXTOUT and STRBLT, so a 0 from either
// counts as a result. GETCHARWIDTH below keeps the default refusal, 0.
constexpr uint32_t kTextRefused = 0x80000000u;

// Gives -1 for any other character, so both digits of \xNN are tested before they are combined.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether the bytes hold a UTF-8 sequence of two or more bytes.
bool holdsUtf8(std::string_view s) {
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the number of continuation bytes: 0xC3 gives 1, 0xE2 gives 2.
    // ASCII and continuation bytes give 0 and are passed over.
    const int tail = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
    // 0xC0 and 0xC1 fit the two-byte pattern but occur in no valid UTF-8.
    if (tail == 0 || c < 0xC2) continue;
    bool ok = i + static_cast<size_t>(tail) < s.size();
    for (int k = 1; ok && k <= tail; ++k)
      ok = (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0xC0) == 0x80;
    if (ok) return true;
  }
  return false;
}

// "STRING": the characters between the quotes, with \", \\ and \xNN. Raw bytes go to the
// driver as they are, so text written in UTF-8 would show as two or three characters.
std::string textString(Arguments& args, ParseContext& context) {
  const std::string_view w = args.word("\"STRING\"");
  const std::string_view form = "\"STRING\" in double quotes (\\\", \\\\ and \\xNN inside)";
  // A lone quote is both front and back, so the length is tested too. A string the word splitter
  // found unterminated usually fails here.
  if (w.size() < 2 || w.front() != '"' || w.back() != '"') args.expected(form);
  std::string s;
  for (size_t i = 1; i + 1 < w.size(); ++i) {
    if (w[i] != '\\') {
      s.push_back(w[i]);
      continue;
    }
    // A backslash right before the last quote escapes it, so the string was never closed: "abc\"
    // is refused here.
    if (i + 2 >= w.size()) args.expected(form);
    const char e = w[++i];
    if (e == '"' || e == '\\') {
      s.push_back(e);
    } else if (e == 'x' && i + 3 < w.size() && hexDigit(w[i + 1]) >= 0 && hexDigit(w[i + 2]) >= 0) {
      // For \xE9 this is 14 * 16 + 9 = 233. The index stands on the x; skipping two leaves it on
      // the last digit, and the loop steps past that.
      s.push_back(static_cast<char>(hexDigit(w[i + 1]) * 16 + hexDigit(w[i + 2])));
      i += 2;
    } else {
      args.expected(form);
    }
  }
  // Counted after the escapes are decoded, so \xE9 is one character.
  if (s.size() > 32767) args.expected("a string of at most 32767 characters");
  // Tests the word as typed, not the decoded string: bytes written as \xC3\xA9 are deliberate and
  // raise no warning. The warning does not stop the parse.
  if (holdsUtf8(w))
    context.warn(std::string(args.command()) +
                 ": the string holds UTF-8 sequences; strings are bytes in the font's character "
                 "set, one a character: write \\xNN for a character above 127 (\\xE9 for "
                 "\u00E9 in Windows's character set)");
  return s;
}

driver::RECT rectangle(Arguments& args) {
  driver::RECT r{};
  r.left = args.coordinate("L");
  r.top = args.coordinate("T");
  r.right = args.coordinate("R");
  r.bottom = args.coordinate("B");
  return r;
}

// Looks at the next word on a copy, so args does not move; after a true answer the caller still
// has to take the word itself.
bool isWord(Arguments& args, std::string_view word) {
  if (args.atEnd()) return false;
  Arguments peek = args;
  return sameWord(peek.word(word), word);
}

// Options may come in any order. A repeated scale, range or layout replaces the earlier one, while
// POINTS and #INDEX exclude each other and may be given once.
Action parseFont(Arguments& args, ParseContext& context) {
  const int slot = context.defineFont(args.newName("NAME"));
  gdi::FontRequest request;
  request.file = context.fontPath(args.word("FILE"));
  std::optional<int> layout;
  while (!args.atEnd()) {
    Arguments peek = args;
    const std::string_view w = peek.word("POINTS, #INDEX, scale, range or layout");
    if (sameWord(w, "scale")) {
      args.word("scale");
      request.sx = static_cast<int>(args.integer("SX", 1, 64));
      request.sy = request.sx;
      // SY is taken only if the next word is a number: "scale 2 range 32 126" scales both ways by
      // 2. A point size right after "scale 2" would be read as SY, so it has to stand before scale
      // or after another option.
      if (!args.atEnd() && parseInteger(Arguments(args).word("SY")))
        request.sy = static_cast<int>(args.integer("SY", 1, 64));
    } else if (sameWord(w, "range")) {
      args.word("range");
      const int first = static_cast<int>(args.integer("FIRST", 0, 255));
      // FIRST is the lower bound for LAST, so the range holds at least one character; "range 65
      // 65" is just one.
      request.range = std::make_pair(first, static_cast<int>(args.integer("LAST", first, 255)));
    } else if (sameWord(w, "layout")) {
      args.word("layout");
      layout = static_cast<int>(args.integer("2|3", 2, 3));
    } else if (!w.empty() && w.front() == '#') {
      args.word("#INDEX");
      const auto n = parseInteger(w.substr(1));
      if (!n || *n < 0 || *n > 255)
        args.expected("#INDEX, a font's number in its file (#0, #1, ...)");
      if (request.index || request.points) args.expected("one of POINTS and #INDEX");
      request.index = static_cast<int>(*n);
    } else {
      const auto points = static_cast<int>(args.integer("POINTS", 1, 999));
      if (request.index || request.points) args.expected("one of POINTS and #INDEX");
      request.points = points;
    }
  }
  // The font is read now, so that a missing or damaged file stops the script before it runs.
  std::shared_ptr<const gdi::RasterFont> font;
  // The layout made here is thrown away; the call is a trial whose FontError surfaces while
  // parsing. The layout really used may depend on the session, which exists only for the action.
  try {
    font = std::make_shared<const gdi::RasterFont>(gdi::resolveFont(request));
    gdi::layoutFont(*font, gdi::kLayout3);
  } catch (const gdi::FontError& e) {
    // The parser catches ScriptError to put file and line in front, so a FontError has to be
    // turned into one.
    throw ScriptError(std::string("font: ") + e.what());
  }
  // The action shares ownership of the font, which outlives this parse and serves every run of the
  // action.
  return [=](Renderer& r) {
    // A layout named in the script wins over the session's own.
    const int used = layout.value_or(gdi::boundLayout(r.session()));
    r.setFont(slot, gdi::loadFont(r.session(), *font, used));
  };
}

Action parseCharExtra(Arguments& args, ParseContext&) {
  const int16_t n = args.coordinate("N");
  args.end();
  // Going through changeDrawMode marks the DRAWMODE record stale, so the next text call realizes
  // it with the new value.
  return [=](Renderer& r) { r.changeDrawMode().characterExtra = n; };
}

Action parseBreaks(Arguments& args, ParseContext&) {
  const int16_t tBreakExtra = args.coordinate("TBREAKEXTRA");
  const int16_t breakExtra = args.coordinate("BREAKEXTRA");
  const int16_t breakErr = args.coordinate("BREAKERR");
  const int16_t breakRem = args.coordinate("BREAKREM");
  const int16_t breakCount = args.coordinate("BREAKCOUNT");
  args.end();
  return [=](Renderer& r) {
    gdi::DrawModeSettings& m = r.changeDrawMode();
    m.tBreakExtra = tBreakExtra;
    m.breakExtra = breakExtra;
    m.breakErr = breakErr;
    m.breakRem = breakRem;
    m.breakCount = breakCount;
  };
}

// A parsed text or strblt line. Surfaces and fonts are kept as slots, because the objects behind
// them are made only when the script runs.
struct TextLine {
  int dst = kScreen, font = 0;
  int16_t x = 0, y = 0;
  std::string text;
  std::optional<driver::RECT> clip, opaque;
  uint16_t options = 0;
  std::optional<std::vector<int16_t>> widths;
};

// Shared by text and strblt; extended admits the options only EXTTEXTOUT takes. It reads to the
// end of the line, so its callers need no args.end().
TextLine textLine(Arguments& args, ParseContext& context, bool extended) {
  TextLine t;
  t.dst = context.surface(args, "DEST", false);
  t.x = args.coordinate("X");
  t.y = args.coordinate("Y");
  t.font = context.font(args, "FONT");
  t.text = textString(args, context);
  while (!args.atEnd()) {
    if (isWord(args, "clip")) {
      args.word("clip");
      t.clip = rectangle(args);
    } else if (extended && isWord(args, "opaque")) {
      args.word("opaque");
      // Only the rectangle is set; t.options changes through the options word alone.
      t.opaque = rectangle(args);
    } else if (extended && isWord(args, "options")) {
      args.word("options");
      const std::string_view w = args.word("opaque,clipped or N");
      if (sameWord(w, "opaque"))
        t.options = gdi::kEtoOpaque;
      else if (sameWord(w, "clipped"))
        t.options = gdi::kEtoClipped;
      else if (sameWord(w, "opaque,clipped") || sameWord(w, "clipped,opaque"))
        t.options = gdi::kEtoOpaque | gdi::kEtoClipped;
      else if (const auto n = parseInteger(w); n && *n >= 0 && *n <= 0xFFFF)
        t.options = static_cast<uint16_t>(*n);
      else
        args.expected("options opaque, clipped, opaque,clipped or a number");
    } else if (extended && isWord(args, "widths")) {
      args.word("widths");
      // Takes all the remaining words, so widths has to be the last option.
      t.widths.emplace();
      while (!args.atEnd()) t.widths->push_back(args.coordinate("W"));
      // Compared with the decoded length: "A\xE9" needs two widths. Extra ones are kept.
      if (t.widths->size() < t.text.size()) args.missing("one W a character");
    } else {
      args.word("an option");
      args.expected(extended ? "clip, opaque, options or widths" : "clip");
    }
  }
  return t;
}

// Resolves the slots at run time. A font or bitmap whose line did not run throws here, and
// Renderer::run reports it with the script line.
gdi::TextOut callOf(Renderer& r, const TextLine& t) {
  gdi::TextOut c;
  c.dst = r.surface(t.dst);
  c.x = t.x;
  c.y = t.y;
  c.clip = t.clip;
  c.text = t.text;
  c.font = r.font(t.font);
  // Realizes the record again only if charextra, breaks or another mode change came since the last
  // use.
  c.drawMode = r.drawMode();
  c.widths = t.widths;
  c.opaque = t.opaque;
  c.options = t.options;
  return c;
}

Action parseText(Arguments& args, ParseContext& context) {
  const TextLine t = textLine(args, context, true);
  return [t](Renderer& r) {
    r.returned(gdi::extTextOut(r.session(), callOf(r, t)), "EXTTEXTOUT", kTextRefused);
  };
}

Action parseStrBlt(Arguments& args, ParseContext& context) {
  const TextLine t = textLine(args, context, false);
  return [t](Renderer& r) {
    r.returned(gdi::strBlt(r.session(), callOf(r, t)), "STRBLT", kTextRefused);
  };
}

Action parseExtent(Arguments& args, ParseContext& context) {
  const int font = context.font(args, "FONT");
  const std::string text = textString(args, context);
  args.end();
  return [=](Renderer& r) {
    const uint32_t e = gdi::textExtent(r.session(), r.font(font), r.drawMode(), text);
    r.returned(e, "EXTTEXTOUT", kTextRefused);
    // Width is in the low word, height in the high one: 0x000D0040 prints "64 13". A refusal holds
    // no extent and prints nothing.
    if (e != kTextRefused) r.say(std::to_string(e & 0xFFFF) + " " + std::to_string(e >> 16));
  };
}

Action parseCharWidth(Arguments& args, ParseContext& context) {
  const int font = context.font(args, "FONT");
  // Codes are 16-bit: past the font's last code GETCHARWIDTH gives the default width.
  const auto first = args.integer("FIRST", 0, 0xFFFF);
  const auto last = args.integer("LAST", first, 0xFFFF);
  args.end();
  return [=](Renderer& r) {
    uint32_t result = 0;
    // The casts keep the 16 bits of each code: 0xFFFF is passed as -1.
    const auto widths = gdi::getCharWidth(r.session(), r.font(font), static_cast<int16_t>(first),
                                          static_cast<int16_t>(last), &result);
    r.returned(result, "GETCHARWIDTH");
    // The refusal is already recorded by returned, so only the output line is skipped.
    if (result == 0) return;
    std::string line;
    for (uint16_t w : widths) line += (line.empty() ? "" : " ") + std::to_string(w);
    r.say(line);
  };
}

}  // namespace

// The parser looks commands up by these names and hands the usage string to Arguments, so a change
// to an option's syntax has to be made in both the parse function and its usage.
void addTextCommands(CommandTable& table) {
  table.add(
      {"font", "font NAME FILE [POINTS|#INDEX] [scale SX [SY]] [range FIRST LAST] [layout 2|3]",
       "a raster font from a .FON or .FNT file, handed to the driver as GDI does", parseFont});
  table.add({"charextra", "charextra N", "the drawing mode's character extra", parseCharExtra});
  table.add({"breaks", "breaks TBREAKEXTRA BREAKEXTRA BREAKERR BREAKREM BREAKCOUNT",
             "the drawing mode's justification values", parseBreaks});
  table.add({"text",
             "text DEST X Y FONT \"STRING\" [clip L T R B] [opaque L T R B] "
             "[options opaque,clipped|N] [widths W...]",
             "a string through EXTTEXTOUT with the current drawing mode", parseText});
  table.add({"strblt", "strblt DEST X Y FONT \"STRING\" [clip L T R B]", "a string through STRBLT",
             parseStrBlt});
  table.add({"extent", "extent FONT \"STRING\"", "prints the string's extent, W H", parseExtent});
  table.add({"charwidth", "charwidth FONT FIRST LAST",
             "prints the advance widths GETCHARWIDTH gives", parseCharWidth});
}

}  // namespace orvane::tools::render
