/*
 * Builds a pen or brush through a driver session and prints the bytes the driver filled in,
 * followed for brushes by two 8 x 8 views decoded from those bytes. parseRealizeArguments turns
 * the command's words into a RealizeRequest without needing a device, reading the pattern file on
 * the way. runRealize then starts the session and picks the matching GDI call. Whether pattern
 * pixels fit the device can be checked only at that point, so bitmapOf does it.
 */
#include "tools/orvane/realize_command.h"

#include <cstdio>
#include <memory>
#include <span>
#include <sstream>
#include <stdexcept>

#include "gdi/memory_bitmap.h"
#include "gdi/objects.h"
#include "gdi/session.h"
#include "tools/orvane/object_names.h"
#include "tools/orvane/option_values.h"

namespace orvane::tools {

namespace {

constexpr int kMaxPatternSide = 64;
// A pattern file is small: the largest, 64 x 64 pixels of four hexadecimal digits, takes 20 KB.
constexpr size_t kMaxPatternFileBytes = 32 << 10;

// Serves both as the help text of the option and as the tail of the error messages, so the two
// stay alike.
const std::string kUsage =
    "pen STYLE R G B | brush solid|hollow R G B | brush hatch N R G B BR BG BB | "
    "brush pattern FILE";

// A name from the list, or its number.
uint16_t namedNumber(const std::string& word, std::span<const std::string_view> names,
                     const std::string& what) {
  // Names must match exactly, including case. A number is not held to the length of the list:
  // anything up to FFFFh goes on to the driver.
  for (size_t i = 0; i < names.size(); ++i)
    if (word == names[i]) return static_cast<uint16_t>(i);
  return static_cast<uint16_t>(parseNumber(word, 0xFFFF, what));
}

// Red lands in the low byte: 255 128 0 gives 0080FFh. The caller must have checked the word count,
// because words[at + k] is not range-checked.
uint32_t colorAt(const std::vector<std::string>& words, size_t at, const std::string& what) {
  uint32_t c = 0;
  for (size_t k = 0; k < 3; ++k) c |= parseNumber(words[at + k], 255, what) << (8 * k);
  return c;
}

// The count includes the leading "pen" or "brush" and has to be checked before the words are
// indexed.
void expectWords(const std::vector<std::string>& words, size_t n) {
  if (words.size() != n) throw CLI::ValidationError("realize", "expected " + kUsage);
}

[[noreturn]] void badFile(int line, const std::string& why) {
  throw CLI::ValidationError("pattern file", "line " + std::to_string(line) + ": " + why);
}

// The pattern as a memory bitmap of GDI's in the device's format.
api::FarPtr bitmapOf(gdi::Session& s, const PatternFile& p) {
  // A colour pattern takes the bits of all planes together as its pixel size, while a mono one has
  // 1 bit on every device.
  const driver::GDIINFO& device = s.gdiInfo();
  const gdi::MemoryBitmap bitmap = gdi::createMemoryBitmap(
      s, p.width, p.height, p.mono ? 1 : device.dpBitsPixel * device.dpPlanes);
  // The file reader accepts values up to FFFFh because it does not know the device. The whole list
  // is checked before the first pixel is set.
  for (uint32_t v : p.pixels)
    if (v > gdi::maxPixelOf(bitmap)) {
      char text[16];
      std::snprintf(text, sizeof text, "%X", v);
      throw CLI::ValidationError("pattern file", std::string("pixel value ") + text +
                                                     " does not fit this device's pixels");
    }
  // Relies on readPatternFile's promise of exactly width * height pixels, row after row.
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      gdi::setBitmapPixel(s, bitmap, x, y, p.pixels[static_cast<size_t>(y * p.width + x)]);
  return bitmap.header;
}

std::string hexByte(uint8_t b) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", b);
  return text;
}

}  // namespace

// The first line with any words is the header and each later one is a row. The number of pixels
// collected so far is the only record of which row comes next.
PatternFile readPatternFile(std::istream& in) {
  PatternFile p;
  bool header = false;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    // Without a '#', find gives npos and substr keeps the whole line. Comment and blank lines are
    // skipped below but still counted, so the reported line numbers match the file.
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    if (!header) {
      if (w.size() != 3 || (w[0] != "mono" && w[0] != "color"))
        badFile(number, "expected 'mono W H' or 'color W H'");
      p.mono = w[0] == "mono";
      p.width = static_cast<int>(parseNumber(w[1], kMaxPatternSide, "W"));
      p.height = static_cast<int>(parseNumber(w[2], kMaxPatternSide, "H"));
      if (p.width == 0 || p.height == 0) badFile(number, "a pattern needs at least one pixel");
      header = true;
      continue;
    }
    // Rows are accepted only at full width, so the count grows in steps of W and meets W * H
    // exactly after the last row.
    if (static_cast<int>(p.pixels.size()) == p.width * p.height)
      badFile(number, "more rows than H");
    // Mono words are joined first, so with W 8 the lines "1111 0000" and "11110000" mean the same
    // row.
    if (p.mono) {
      std::string row;
      for (const auto& word : w) row += word;
      if (static_cast<int>(row.size()) != p.width)
        badFile(number, "expected " + std::to_string(p.width) + " pixels");
      for (const char c : row) {
        if (c == '1' || c == 'X')
          p.pixels.push_back(1);
        else if (c == '0' || c == '.')
          p.pixels.push_back(0);
        else
          badFile(number, std::string("'") + c + "' is not a pixel: use 0 or . and 1 or X");
      }
    } else {
      if (static_cast<int>(w.size()) != p.width)
        badFile(number, "expected " + std::to_string(p.width) + " pixel values");
      // Colour values are hexadecimal without a prefix: "1F" is read as "0x1F", which is 31.
      for (const auto& word : w) p.pixels.push_back(parseNumber("0x" + word, 0xFFFF, "pixel"));
    }
  }
  // A file holding nothing but comments and blank lines ends up here too.
  if (!header) badFile(number, "the file is empty");
  if (static_cast<int>(p.pixels.size()) != p.width * p.height)
    badFile(number, "expected " + std::to_string(p.height) + " rows");
  return p;
}

// Only the fields the chosen object uses are set; the rest keep their defaults. The machine
// options and the brush origin are filled in by the caller.
RealizeRequest parseRealizeArguments(const std::vector<std::string>& words) {
  RealizeRequest r;
  if (words.empty()) throw CLI::ValidationError("realize", "expected " + kUsage);
  if (words[0] == "pen") {
    expectWords(words, 5);
    r.object = RealizeRequest::Object::Pen;
    r.penStyle = namedNumber(words[1], kPenStyleNames, "STYLE");
    r.color = colorAt(words, 2, "R G B");
    return r;
  }
  // The size test guards words[1] just below.
  if (words[0] != "brush" || words.size() < 2)
    throw CLI::ValidationError("realize", "expected " + kUsage);
  const std::string& kind = words[1];
  if (kind == "solid" || kind == "hollow") {
    expectWords(words, 5);
    r.object = kind == "solid" ? RealizeRequest::Object::Solid : RealizeRequest::Object::Hollow;
    r.color = colorAt(words, 2, "R G B");
  } else if (kind == "hatch") {
    expectWords(words, 9);
    r.object = RealizeRequest::Object::Hatch;
    r.hatch = namedNumber(words[2], kHatchNames, "N");
    r.color = colorAt(words, 3, "R G B");
    r.background = colorAt(words, 6, "BR BG BB");
  } else if (kind == "pattern") {
    expectWords(words, 3);
    r.object = RealizeRequest::Object::Pattern;
    // The size limit applies before parsing, and the whole text is in memory when readPatternFile
    // starts.
    std::istringstream file(readInputFile(words[2], kMaxPatternFileBytes, "FILE"));
    r.pattern = readPatternFile(file);
  } else {
    throw CLI::ValidationError("realize",
                               "'" + kind + "' is not a brush: solid, hollow, hatch or pattern");
  }
  return r;
}

void runRealize(const RealizeRequest& request, std::ostream& out) {
  gdi::Session s(request.machine.build, request.machine.config());
  // Two planes mean 16-bit pixels, for which the driver lays out a brush differently; the offsets
  // below depend on this.
  const bool hiColor = s.gdiInfo().dpPlanes == 2;
  gdi::PhysicalObject o;
  const driver::POINT origin{request.originX, request.originY};
  using Object = RealizeRequest::Object;
  switch (request.object) {
    // The pen is one unit wide.
    case Object::Pen: o = gdi::realizePen(s, {request.penStyle, {1, 0}, request.color}); break;
    // The first number is the Windows brush style: 0 solid, 1 hollow, 2 hatched. Only a hatch
    // passes a real background colour; the others give 0.
    case Object::Solid: o = gdi::realizeBrush(s, {0, request.color, 0}, 0, origin); break;
    case Object::Hollow: o = gdi::realizeBrush(s, {1, request.color, 0}, 0, origin); break;
    case Object::Hatch:
      o = gdi::realizeBrush(s, {2, request.color, static_cast<int16_t>(request.hatch)},
                            request.background, origin);
      break;
    case Object::Pattern: {
      // The bitmap has to be in GDI's memory before the brush that refers to it is realized.
      const api::FarPtr bitmap = bitmapOf(s, request.pattern);
      o = gdi::realizeBrush(s, gdi::patternBrush(bitmap), 0, origin);
      break;
    }
  }
  if (o.result != 1) throw std::runtime_error("the driver refused to realize the object");

  out << "bytes " << o.size << "\n";
  // Sixteen bytes a line, and the last byte also ends its line: 20 bytes break after index 15 and
  // after index 19.
  for (size_t i = 0; i < o.bytes.size(); ++i)
    out << hexByte(o.bytes[i]) << ((i % 16 == 15 || i + 1 == o.bytes.size()) ? "\n" : " ");
  if (request.object == Object::Pen) return;

  // The views as the drawing code reads them.
  const int monoAt = hiColor ? 5 : 2;
  out << "colour view\n";
  // With two planes, each row is 16 bytes from offset 21: eight low bytes, then eight high ones.
  // Row 2, column 3 takes its low byte from 56 and its high byte from 64, printed high first.
  // Otherwise a pixel is one byte from offset 12, and the same pixel is at 31. The last byte read
  // is 148 or 75.
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      if (x) out << ' ';
      if (hiColor) {
        const uint8_t* row = &o.bytes[static_cast<size_t>(21 + 16 * y)];
        out << hexByte(row[8 + x]) << hexByte(row[x]);
      } else {
        out << hexByte(o.bytes[static_cast<size_t>(12 + 8 * y + x)]);
      }
    }
    out << "\n";
  }
  out << "mono view\n";
  // One byte a row, with the top bit leftmost: 81h prints as "#......#".
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x)
      out << (((o.bytes[static_cast<size_t>(monoAt + y)] >> (7 - x)) & 1) ? '#' : '.');
    out << "\n";
  }
}

void addRealizeCommand(CLI::App& app, std::ostream& out) {
  CLI::App* realize = app.add_subcommand(
      "realize", "Show a physical pen or brush exactly as a build fills it (REALIZEOBJECT)");
  // Shared ownership lets the callback use these values after this function has returned; `out` is
  // held by reference and must outlive the app.
  auto options = std::make_shared<MachineOptions>();
  options->addTo(*realize);
  auto words = std::make_shared<std::vector<std::string>>();
  auto origin = std::make_shared<std::vector<std::string>>();
  realize->add_option("object", *words, kUsage)->required()->option_text("OBJECT...");
  realize->add_option("--origin", *origin, "the brush origin (brushes only)")
      ->expected(2)
      ->option_text(" X Y");
  realize->callback([=, &out] {
    RealizeRequest r = parseRealizeArguments(*words);
    // Parsing returns a fresh request, so the machine options are copied in afterwards.
    r.machine = *options;
    if (!origin->empty()) {
      if (r.object == RealizeRequest::Object::Pen)
        throw CLI::ValidationError("--origin", "applies to brushes, not to pens");
      // The limit 7FFFh keeps the casts to int16_t from changing the value.
      r.originX = static_cast<int16_t>(parseNumber((*origin)[0], 0x7FFF, "--origin X"));
      r.originY = static_cast<int16_t>(parseNumber((*origin)[1], 0x7FFF, "--origin Y"));
    }
    runRealize(r, out);
  });
}

}  // namespace orvane::tools
