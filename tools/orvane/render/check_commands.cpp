// What a script looks at: raw pixels, screenshots, and the results of the calls.
#include <array>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "gdi/pointer.h"
#include "gdi/screenshot.h"
#include "tools/orvane/palette_table.h"
#include "tools/orvane/render/command_table.h"
#include "tools/orvane/render/renderer.h"

namespace orvane::tools::render {

namespace {

// The engine's pixels of the visible screen, or a bitmap's, row by row from the top: a byte
// a pixel at 1, 4 and 8 bits, two bytes (low first) at 16.
std::vector<uint8_t> pixelsOf(Renderer& r, int slot) {
  std::vector<uint8_t> out;
  auto put = [&](uint32_t v, bool wide) {
    out.push_back(static_cast<uint8_t>(v));
    if (wide) out.push_back(static_cast<uint8_t>(v >> 8));
  };
  if (slot == kScreen) {
    const ScriptDevice& d = r.device();
    const board::S3Board& board = r.session().machine().board();
    const bool wide = d.depth == 16;
    out.reserve(static_cast<size_t>(d.width) * d.height * (wide ? 2 : 1));
    // Two-plane screens keep each pixel's high byte 1024 engine columns to the right.
    for (int y = 0; y < d.height; ++y)
      for (int x = 0; x < d.width; ++x)
        put(wide ? static_cast<uint32_t>(board.pixel(x, y) | board.pixel(x + 1024, y) << 8)
                 : board.pixel(x, y),
            wide);
    return out;
  }
  const gdi::MemoryBitmap& b = r.bitmap(slot);
  const bool wide = b.bitsPerPixel == 16;
  out.reserve(static_cast<size_t>(b.bm.bmWidth) * b.bm.bmHeight * (wide ? 2 : 1));
  for (int y = 0; y < b.bm.bmHeight; ++y)
    for (int x = 0; x < b.bm.bmWidth; ++x) put(gdi::bitmapPixel(r.session(), b, x, y), wide);
  return out;
}

void writeDump(const std::string& file, const uint8_t* bytes, size_t count) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(count));
  out.close();
  if (!out) throw std::runtime_error("dump: cannot write " + file);
}

Action parseDump(Arguments& args, ParseContext& context) {
  // `pointer` is a word of its own here: the pointer's pattern as the board holds it.
  if (sameWord(args.peek(), "pointer")) {
    args.word("pointer");
    const std::string file = context.path(args.word("FILE"));
    return [=](Renderer& r) {
      const std::array<uint8_t, 1024> bytes = gdi::pointerPattern(r.session());
      writeDump(file, bytes.data(), bytes.size());
    };
  }
  // `dac` too: the DAC's 256 entries, three 6-bit components each, as the board holds them.
  if (sameWord(args.peek(), "dac")) {
    args.word("dac");
    const std::string file = context.path(args.word("FILE"));
    return [=](Renderer& r) {
      const std::vector<uint8_t> bytes = dacBytes(r.session());
      writeDump(file, bytes.data(), bytes.size());
    };
  }
  // A DIB's bits (its stream when run-length encoded) as the driver left them.
  if (const auto dib = context.findDib(args.peek())) {
    args.word("DIB");
    const std::string file = context.path(args.word("FILE"));
    const int slot = *dib;
    return [=](Renderer& r) {
      const std::vector<uint8_t> bytes = gdi::readDib(r.session(), r.dib(slot)).bits;
      writeDump(file, bytes.data(), bytes.size());
    };
  }
  const int slot = context.surface(args, "screen or NAME", false);
  const std::string file = context.path(args.word("FILE"));
  return [=](Renderer& r) {
    const std::vector<uint8_t> bytes = pixelsOf(r, slot);
    writeDump(file, bytes.data(), bytes.size());
  };
}

Action parsePng(Arguments& args, ParseContext& context) {
  const std::string file = context.path(args.word("FILE"));
  return [=](Renderer& r) { gdi::writePng(r.session().machine().board().frame(), file); };
}

Action parseExpect(Arguments& args, ParseContext&) {
  // -1 is how OUTPUT's FFFFh (simulate the shape) is written.
  const int64_t want = args.integer("RESULT", -1, 0xFFFFFFFF);
  return [=](Renderer& r) {
    const auto got = r.lastResult();
    if (!got) throw std::runtime_error("expect: no call has returned a result yet");
    const bool same = want == -1 ? *got == 0xFFFF || *got == 0xFFFFFFFF : *got == want;
    if (!same)
      throw std::runtime_error("expect: the last call returned " + std::to_string(*got) + ", not " +
                               std::to_string(want));
  };
}

}  // namespace

void addCheckCommands(CommandTable& table) {
  table.add({"dump", "dump screen|pointer|dac|NAME|DIB FILE",
             "writes the raw pixel values of the screen or a bitmap, a DIB's bits, the "
             "pointer's 1 KB pattern, or the DAC's 768 bytes, to FILE",
             parseDump, false, false});
  table.add({"png", "png FILE", "writes what the monitor shows now as a PNG file", parsePng, false,
             false});
  table.add({"expect", "expect RESULT", "fails the render unless the last call returned RESULT",
             parseExpect, true, false});
}

}  // namespace orvane::tools::render
