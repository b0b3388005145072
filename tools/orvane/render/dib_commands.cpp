// Device-independent bitmaps: BMP files into GDI's memory, their headers changed, the three
// DIB calls, and DIBs saved as files.
#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "gdi/dib.h"
#include "tools/orvane/render/command_table.h"
#include "tools/orvane/render/renderer.h"
#include "tools/orvane/render/script_error.h"
#include "tools/orvane/scene_pictures.h"

namespace orvane::tools::render {

namespace {

// `dib NAME FILE.bmp [at OFFSET]`: the file is read when the script is, so a file that is no
// BMP is the script's error. `scene:NAME.bmp` names a picture of the built-in desktop.
Action parseDib(Arguments& args, ParseContext& context) {
  const std::string name(args.newName("NAME"));
  const std::string file(args.word("FILE.bmp"));
  const std::string path = context.path(file);
  std::optional<uint32_t> offset;
  if (!args.atEnd()) {
    if (!sameWord(args.word("at"), "at")) args.expected("'at' OFFSET or the end of the line");
    offset = static_cast<uint32_t>(args.integer("OFFSET, bytes into the bits' block", 0, 0xFFFFFF));
  }
  // The line is checked to its end before any file is opened.
  args.end();
  gdi::Dib dib;
  if (file.starts_with(kScenePicturePrefix)) {
    const auto picture = scenePicture(std::string_view(file).substr(kScenePicturePrefix.size()));
    if (!picture)
      args.expected(
          "a picture of the built-in desktop: scene:wallpaper.bmp, scene:logo.bmp or "
          "scene:gradient.bmp");
    dib = *picture;
  } else {
    try {
      dib = gdi::readBmp(path);
    } catch (const gdi::BmpError& e) {
      throw ScriptError(e.what());
    }
  }
  // The name is defined only once the picture has been read, so a line that fails leaves no DIB
  // behind.
  const int slot = context.defineDib(name);
  // The closure owns a copy of the picture. Each run places it in GDI's memory afresh, so a
  // repaint starts from the file's original header and bits without reading the file again.
  return [=](Renderer& r) { r.setDib(slot, gdi::placeDib(r.session(), dib, offset)); };
}

// The header fields a script may overwrite, with their offsets and sizes.
struct Field {
  // Offsets count in bytes from the start of the BITMAPINFOHEADER.
  std::string_view name;
  uint32_t offset, bytes;
};
// biSize, at offset 0, is not in the list, so a script cannot change the header's own length.
constexpr std::array<Field, 7> kFields = {{
    {"biWidth", 4, 4},
    {"biHeight", 8, 4},
    {"biPlanes", 12, 2},
    {"biBitCount", 14, 2},
    {"biCompression", 16, 4},
    {"biSizeImage", 20, 4},
    {"biClrUsed", 32, 4},
}};

Action parseDibField(Arguments& args, ParseContext& context) {
  const int slot = context.dib(args, "DIB");
  const std::string_view word = args.word("FIELD");
  const Field* field = nullptr;
  for (const Field& f : kFields)
    if (sameWord(word, f.name)) field = &f;
  if (!field)
    args.expected(
        "FIELD: biWidth, biHeight, biPlanes, biBitCount, biCompression, biSizeImage or biClrUsed");
  // Four-byte fields accept both signed and unsigned spellings: -1 and 4294967295 both store
  // FFFFFFFFh. Two-byte fields take 0 to 65535 only.
  const int64_t min = field->bytes == 2 ? 0 : INT32_MIN;
  const int64_t max = field->bytes == 2 ? 0xFFFF : UINT32_MAX;
  const auto value = static_cast<uint32_t>(args.integer("VALUE", min, max));
  args.end();
  const Field f = *field;
  return [=](Renderer& r) {
    const gdi::GdiDib& d = r.dib(slot);
    // Copies the low bytes of value, which relies on a little-endian host: 24 in biBitCount is
    // stored as 18h 00h. Only the header changes; the bits and their block stay as placed.
    std::memcpy(
        r.session().machine().memory().span(d.info + static_cast<int32_t>(f.offset), f.bytes),
        &value, f.bytes);
  };
}

// Names become slots while parsing, and the objects behind them are looked up when the line runs.
// START and COUNT are not compared with the DIB's height, so a script can pass the driver scans
// outside it.
Action parseSetDibits(Arguments& args, ParseContext& context) {
  const int bitmap = context.bitmap(args, "BITMAP").slot;
  const int dib = context.dib(args, "DIB");
  const auto start = static_cast<uint16_t>(args.integer("START, a scan", 0, 0xFFFF));
  const auto count = static_cast<uint16_t>(args.integer("COUNT, scans", 0, 0xFFFF));
  args.end();
  return [=](Renderer& r) {
    r.returned(gdi::setDIBits(r.session(), r.bitmap(bitmap).header, r.dib(dib), start, count),
               "MEMORYDIBBITS");
  };
}

// `getdibits BITMAP DIB BITS START COUNT [rle]` makes DIB of the bitmap's size.
Action parseGetDibits(Arguments& args, ParseContext& context) {
  const ParseContext::BitmapName& b = context.bitmap(args, "BITMAP");
  const std::string name(args.newName("DIB"));
  const auto bits = static_cast<int>(args.integer("BITS: 1, 4, 8 or 24", 1, 24));
  // The range check above still lets through values such as 16, so the four depths are tested one
  // by one.
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) args.expected("BITS: 1, 4, 8 or 24");
  const auto start = static_cast<uint16_t>(args.integer("START, a scan", 0, 0xFFFF));
  const auto count = static_cast<uint16_t>(args.integer("COUNT, scans", 0, 0xFFFF));
  bool rle = false;
  if (!args.atEnd()) {
    if (!sameWord(args.word("rle"), "rle")) args.expected("'rle' or the end of the line");
    // Run-length encoding exists only for 4 and 8 bits a pixel. The depth is known by now because
    // BITS comes earlier on the line.
    if (bits != 4 && bits != 8) args.expected("'rle' with 4 or 8 bits");
    rle = true;
  }
  args.end();
  // The closure needs only these numbers. They are taken before defineDib, so b is not used once
  // the context has changed.
  const int bitmap = b.slot, width = b.width, height = b.height;
  const int slot = context.defineDib(name);
  return [=](Renderer& r) {
    const uint32_t compression = !rle        ? driver::kBiRgb
                                 : bits == 8 ? driver::kBiRle8
                                             : driver::kBiRle4;
    // The DIB must be in place before the call, which writes into it. It is sized for the whole
    // bitmap even when START and COUNT ask for part of it, and each run makes a new one.
    r.setDib(slot, gdi::placeDib(r.session(), gdi::makeDib(width, height, bits, compression)));
    r.returned(gdi::getDIBits(r.session(), r.bitmap(bitmap).header, r.dib(slot), start, count),
               "MEMORYDIBBITS");
  };
}

// `dibtoscreen DIB X Y [START COUNT] [clip L T R B]`; without START COUNT the whole DIB, and
// without a clip the DIB's rectangle.
Action parseDibToScreen(Arguments& args, ParseContext& context) {
  const int dib = context.dib(args, "DIB");
  const int16_t x = args.coordinate("X");
  const int16_t y = args.coordinate("Y");
  std::optional<std::pair<uint16_t, uint16_t>> band;
  std::optional<driver::RECT> clip;
  // Runs at most twice, for a band and then a clip. A clip ends the loop, so whatever follows it
  // is refused by end().
  while (!args.atEnd()) {
    const std::string_view w = args.word("START, 'clip' or the end of the line");
    if (sameWord(w, "clip")) {
      // Braces evaluate their elements from left to right, so the four words are taken in the
      // order L T R B. Function arguments would give no such promise.
      clip = driver::RECT{args.coordinate("L"), args.coordinate("T"), args.coordinate("R"),
                          args.coordinate("B")};
      break;
    }
    if (band) args.expected("'clip' or the end of the line");
    // The word has already been taken to see whether it is 'clip', so it is converted directly
    // instead of through integer(), which would read the next one.
    const auto start = parseInteger(w);
    if (!start || *start < 0 || *start > 0xFFFF) args.expected("START, a scan");
    band = {static_cast<uint16_t>(*start),
            static_cast<uint16_t>(args.integer("COUNT, scans", 0, 0xFFFF))};
  }
  args.end();
  return [=](Renderer& r) {
    const gdi::GdiDib& d = r.dib(dib);
    // The header is loaded when the line runs, so earlier `dibfield` changes affect the defaults
    // below.
    const driver::BITMAPINFOHEADER h =
        r.session().machine().memory().load<driver::BITMAPINFOHEADER>(d.info);
    const auto height = static_cast<uint16_t>(h.biHeight);
    // For a 64 x 32 DIB at X 10, Y 20, the defaults are START 0, COUNT 32 and the clip rectangle
    // 10, 20, 74, 52.
    const auto [start, count] = band.value_or(std::pair<uint16_t, uint16_t>{0, height});
    const driver::RECT rect = clip.value_or(driver::RECT{x, y, static_cast<int16_t>(x + h.biWidth),
                                                         static_cast<int16_t>(y + h.biHeight)});
    r.returned(gdi::setDIBitsToDevice(r.session(), d, x, y, start, count, rect), "PHYSICALDIBBITS");
  };
}

Action parseSaveBmp(Arguments& args, ParseContext& context) {
  const int dib = context.dib(args, "DIB");
  const std::string file = context.path(args.word("FILE.bmp"));
  args.end();
  // The DIB is read back from GDI's memory at this point of the run, so the file includes what
  // earlier lines changed in its header or bits.
  return [=](Renderer& r) { gdi::writeBmp(gdi::readDib(r.session(), r.dib(dib)), file); };
}

}  // namespace

// Entries that stop at the parser keep CommandDef's defaults: they do not judge a result, and they
// run again on a repaint.
void addDibCommands(CommandTable& table) {
  table.add({"dib", "dib NAME FILE.bmp [at OFFSET]",
             "reads a BMP file into a DIB of GDI's; with 'at' its bits start OFFSET bytes into "
             "their block",
             parseDib});
  table.add({"dibfield", "dibfield DIB FIELD VALUE", "overwrites one field of the DIB's header",
             parseDibField});
  table.add({"setdibits", "setdibits BITMAP DIB START COUNT",
             "SetDIBits: DIB scans into a memory bitmap", parseSetDibits});
  table.add({"getdibits", "getdibits BITMAP DIB BITS START COUNT [rle]",
             "GetDIBits into a new DIB of the bitmap's size; 'rle' gives RLE8 at 8 bits, RLE4 at 4",
             parseGetDibits});
  table.add({"dibtoscreen", "dibtoscreen DIB X Y [START COUNT] [clip L T R B]",
             "SetDIBitsToDevice: DIB scans onto the screen at (X, Y)", parseDibToScreen});
  // Writing a file is looking, not drawing: a repaint does not write it again.
  table.add({"savebmp", "savebmp DIB FILE.bmp", "writes the DIB as a BMP file", parseSaveBmp, false,
             false});
}

}  // namespace orvane::tools::render
