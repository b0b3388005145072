/*
 * Turns the raw words of a driver call into a JSON object of named, readable arguments.
 * kSignatures maps an ordinal to argument names and kinds, and Decoder walks that list beside the
 * call's own arguments. value() formats what the argument word itself holds; for kinds that point
 * at a structure it hands over to record(), which reads the session's memory. Null pointers become
 * null and unreadable ones are reported as such, so a bad pointer does not stop the trace. Memory
 * is read when describeArguments is called, so output buffers such as lpOutObj are listed as plain
 * pointers.
 */
#include "tools/orvane/trace/entry_arguments.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string_view>

#include "driver/core/records.h"
#include "gdi/blt.h"
#include "gdi/draw_mode.h"
#include "gdi/objects.h"
#include "gdi/output.h"
#include "gdi/rop3_codes.h"
#include "gdi/text.h"
#include "platform/api/protection_fault.h"
#include "tools/orvane/object_names.h"
#include "tools/orvane/trace/json.h"

namespace orvane::tools::trace {

namespace {

using api::FarPtr;

// Decides how an argument is shown. Kinds held in the argument word are handled in
// Decoder::value(), kinds behind a pointer in Decoder::record(). A kind with a case in neither is
// taken as a pointer and shown as its address, or null.
enum class Kind : uint8_t {
  Int,          // signed 16-bit
  Word,         // unsigned 16-bit
  Hex,          // 16 or 32 bits, in hexadecimal
  Pointer,      // a far pointer shown as SSSS:OOOO
  Device,       // the screen's PDEVICE or a BITMAP
  Rect,         // RECT or null
  DrawMode,     // DRAWMODE or null
  Rop3,         // the 32-bit raster operation, with its name
  Points,       // POINT array; `count` is the argument holding their number
  LogObject,    // LOGPEN or LOGBRUSH, as `count`'s kind says
  Origin,       // x in the low word, y in the high
  PhysColor,    // a physical colour
  String,       // 8-bit codes; `count` holds their number (negative: an extent)
  Widths,       // 16-bit advances, one a character of `count`
  BitmapInfo,   // BITMAPINFOHEADER
  Palette,      // 4-byte entries, `count` of them
  CursorShape,  // CURSORSHAPE
  OutputStyle,  // OUTPUT's style, with its name
  ScanStyle,    // SCANLR's flags
  SaveCommand,  // SAVESCREENBITMAP's command
  TextOptions,  // EXTTEXTOUT's flags
};

// count is a zero-based index into the same signature, not a number of items: OUTPUT's points use
// 2, the position of its count argument. Inserting an argument ahead of that one means changing
// the index.
struct Arg {
  std::string_view name;
  Kind kind;
  int count = -1;  // the argument another one depends on
};

// The list must match the call argument for argument: Decoder pairs them by position, and a
// different length makes it fall back to raw words. Copying a Signature copies only a view of
// args, since an initializer_list does not own its elements.
struct Signature {
  uint16_t ordinal;
  std::initializer_list<Arg> args;
};

// Ordinals of GDI's calls, with their arguments in the order GDI pushes them.
const Signature kSignatures[] = {
    {gdi::ordinal::kBitBlt,
     {{"destination", Kind::Device}, {"destinationX", Kind::Int}, {"destinationY", Kind::Int},
      {"source", Kind::Device}, {"sourceX", Kind::Int}, {"sourceY", Kind::Int},
      {"width", Kind::Int}, {"height", Kind::Int}, {"rasterOperation", Kind::Rop3},
      {"brush", Kind::Pointer}, {"drawMode", Kind::DrawMode}}},
    {gdi::ordinal::kColorInfo,
     {{"lpDevice", Kind::Device}, {"dwColorIn", Kind::Hex}, {"lpPColor", Kind::Pointer}}},
    {gdi::ordinal::kControl,
     {{"lpDevice", Kind::Device}, {"function", Kind::Word}, {"lpInData", Kind::Pointer},
      {"lpOutData", Kind::Pointer}}},
    {gdi::ordinal::kDisable, {{"lpDevice", Kind::Pointer}}},
    {gdi::ordinal::kEnable,
     {{"lpDevice", Kind::Pointer}, {"style", Kind::Word}, {"lpDeviceType", Kind::Pointer},
      {"lpOutputFile", Kind::Pointer}, {"lpData", Kind::Pointer}}},
    {gdi::ordinal::kEnumDFonts,
     {{"lpDevice", Kind::Device}, {"lpFaceName", Kind::Pointer}, {"lpCallbackFunc", Kind::Pointer},
      {"lpClientData", Kind::Pointer}}},
    {gdi::ordinal::kEnumObj,
     {{"lpDevice", Kind::Device}, {"style", Kind::Word}, {"lpCallbackFunc", Kind::Pointer},
      {"lpClientData", Kind::Pointer}}},
    {gdi::ordinal::kOutput,
     {{"destination", Kind::Device}, {"style", Kind::OutputStyle}, {"count", Kind::Int},
      {"points", Kind::Points, 2}, {"pen", Kind::Pointer}, {"brush", Kind::Pointer},
      {"drawMode", Kind::DrawMode}, {"clipRectangle", Kind::Rect}}},
    {gdi::ordinal::kPixel,
     {{"destination", Kind::Device}, {"x", Kind::Int}, {"y", Kind::Int},
      {"colour", Kind::PhysColor}, {"drawMode", Kind::DrawMode}}},
    {gdi::ordinal::kRealizeObject,
     {{"lpDestDev", Kind::Device}, {"kind", Kind::Int}, {"lpInObj", Kind::LogObject, 1},
      {"lpOutObj", Kind::Pointer}, {"lpOrigin", Kind::Origin}}},
    {gdi::ordinal::kStrBlt,
     {{"destination", Kind::Device}, {"x", Kind::Int}, {"y", Kind::Int},
      {"clipRectangle", Kind::Rect}, {"string", Kind::String, 5}, {"count", Kind::Int},
      {"font", Kind::Pointer}, {"drawMode", Kind::DrawMode}, {"textTransform", Kind::Pointer}}},
    {gdi::ordinal::kScanLR,
     {{"destination", Kind::Device}, {"x", Kind::Int}, {"y", Kind::Int},
      {"colour", Kind::PhysColor}, {"style", Kind::ScanStyle}}},
    {gdi::ordinal::kDeviceMode,
     {{"hWnd", Kind::Word}, {"hInst", Kind::Word}, {"lpDeviceName", Kind::Pointer},
      {"lpOutputFile", Kind::Pointer}}},
    {gdi::ordinal::kExtTextOut,
     {{"destination", Kind::Device}, {"x", Kind::Int}, {"y", Kind::Int},
      {"clipRectangle", Kind::Rect}, {"string", Kind::String, 5}, {"count", Kind::Int},
      {"font", Kind::Pointer}, {"drawMode", Kind::DrawMode}, {"textTransform", Kind::Pointer},
      {"characterWidths", Kind::Widths, 5}, {"opaqueRectangle", Kind::Rect},
      {"options", Kind::TextOptions}}},
    {gdi::ordinal::kGetCharWidth,
     {{"destination", Kind::Pointer}, {"buffer", Kind::Pointer}, {"first", Kind::Word},
      {"last", Kind::Word}, {"font", Kind::Pointer}, {"drawMode", Kind::Pointer},
      {"textTransform", Kind::Pointer}}},
    {gdi::ordinal::kDibBits,
     {{"lpBitmap", Kind::Device}, {"fGet", Kind::Word}, {"iStart", Kind::Word},
      {"cScans", Kind::Word}, {"lpDIBits", Kind::Pointer}, {"lpBitmapInfo", Kind::BitmapInfo},
      {"lpDrawMode", Kind::DrawMode}, {"lpTranslate", Kind::Pointer}}},
    {gdi::ordinal::kPhysicalDibBits,
     {{"lpDestDev", Kind::Device}, {"X", Kind::Int}, {"Y", Kind::Int}, {"iScan", Kind::Word},
      {"cScans", Kind::Word}, {"lpClipRect", Kind::Rect}, {"lpDrawMode", Kind::DrawMode},
      {"lpDIBits", Kind::Pointer}, {"lpBitmapInfo", Kind::BitmapInfo},
      {"lpTranslate", Kind::Pointer}}},
    {gdi::ordinal::kSetPalette,
     {{"start", Kind::Word}, {"count", Kind::Word}, {"lpPalette", Kind::Palette, 1}}},
    {gdi::ordinal::kGetPalette,
     {{"start", Kind::Word}, {"count", Kind::Word}, {"lpPalette", Kind::Pointer}}},
    {gdi::ordinal::kSetPalTrans, {{"lpTranslate", Kind::Pointer}}},
    {gdi::ordinal::kGetPalTrans, {{"lpTranslate", Kind::Pointer}}},
    {gdi::ordinal::kUpdateColors,
     {{"startX", Kind::Int}, {"startY", Kind::Int}, {"extX", Kind::Int}, {"extY", Kind::Int},
      {"lpTranslate", Kind::Pointer}}},
    {gdi::ordinal::kStretchBlt,
     {{"destination", Kind::Device}, {"destinationX", Kind::Int}, {"destinationY", Kind::Int},
      {"destinationWidth", Kind::Int}, {"destinationHeight", Kind::Int},
      {"source", Kind::Device}, {"sourceX", Kind::Int}, {"sourceY", Kind::Int},
      {"sourceWidth", Kind::Int}, {"sourceHeight", Kind::Int},
      {"rasterOperation", Kind::Rop3}, {"brush", Kind::Pointer}, {"drawMode", Kind::DrawMode},
      {"clipRectangle", Kind::Rect}}},
    {gdi::ordinal::kSaveScreenBitmap, {{"lpRect", Kind::Rect}, {"command", Kind::SaveCommand}}},
    {gdi::ordinal::kInquire, {{"lpCursorInfo", Kind::Pointer}}},
    {gdi::ordinal::kSetCursor, {{"lpCursorShape", Kind::CursorShape}}},
    {gdi::ordinal::kMoveCursor, {{"x", Kind::Int}, {"y", Kind::Int}}},
    {gdi::ordinal::kCheckCursor, {}},
    {gdi::ordinal::kUserRepaintDisable, {{"disable", Kind::Word}}},
};

// Enough of a long list to see what it is; the count says how long it was.
constexpr int kListShown = 64;

// Returns bare text that still has to be quoted for JSON, unlike rgbText(), whose result already
// is. Selector 0x12 and offset 0x340 give 0012:0340.
std::string pointerText(FarPtr p) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", p.selector(), p.offset());
  return text;
}

// A logical colour has red in its low byte, so 0x00FF8040 reads as #4080FF. Bits above the low 24
// are dropped.
std::string rgbText(uint32_t logical) {
  char text[16];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", logical & 0xFF, (logical >> 8) & 0xFF,
                (logical >> 16) & 0xFF);
  return jsonString(text);
}

// The name a script and GDI give the code; its reverse-Polish form when it has none.
std::string rop3Json(uint32_t code) {
  // The third byte of the code picks the table entry: 0x00CC0020 looks at entry 0xCC.
  const gdi::Rop3Code& c = gdi::kRop3Codes[(code >> 16) & 0xFF];
  JsonObject o;
  o.raw("code", jsonHex(code, 8));
  // The entry's name is used only when the whole 32-bit code agrees, so a code with the same index
  // but another low word is shown without one.
  if (c.code == code) o.text("name", c.name.empty() ? c.polish : c.name);
  return o.str();
}

class Decoder {
 public:
  Decoder(gdi::Session& s, const gdi::EntryCall& call) : mem_(s.machine().memory()), call_(call) {}

  std::string run() {
    const Signature* sig = nullptr;
    for (const Signature& candidate : kSignatures)
      if (candidate.ordinal == call_.ordinal) sig = &candidate;
    JsonObject o;
    if (!sig || sig->args.size() != call_.args.size()) {
      // Not a call GDI makes with this list: the words as they were pushed.
      for (size_t i = 0; i < call_.args.size(); ++i)
        o.raw("arg" + std::to_string(i + 1), jsonHex(call_.args[i].value, 4));
      return o.str();
    }
    size_t i = 0;
    // i moves in step with the signature, so the index in Arg::count also finds the right word in
    // the call.
    for (const Arg& a : sig->args) o.raw(a.name, value(a, i++));
    return o.str();
  }

 private:
  uint32_t raw(size_t i) const { return call_.args[i].value; }
  FarPtr ptr(size_t i) const { return FarPtr::fromRaw(raw(i)); }
  // The cast takes the low 16 bits and restores the sign, so 0xFFFE becomes -2.
  int16_t asInt(size_t i) const { return static_cast<int16_t>(raw(i)); }

  // Tries the kinds that need no memory first. Kinds that leave the switch are far pointers,
  // checked for null and then read by record().
  std::string value(const Arg& a, size_t i) {
    const uint32_t v = raw(i);
    switch (a.kind) {
      case Kind::Int: return std::to_string(asInt(i));
      case Kind::Word: return std::to_string(v & 0xFFFF);
      case Kind::Hex:
        return jsonHex(v, call_.args[i].width == api::CallArg::Width::Dword ? 8 : 4);
      case Kind::Pointer: return ptr(i).isNull() ? "null" : jsonString(pointerText(ptr(i)));
      case Kind::Rop3: return rop3Json(v);
      // Both halves are signed: 0x0003FFFE gives [-2,3].
      case Kind::Origin: return JsonArray().number(static_cast<int16_t>(v)).number(static_cast<int16_t>(v >> 16)).str();
      case Kind::PhysColor: return jsonHex(v, 8);
      case Kind::OutputStyle: return outputStyle(asInt(i));
      case Kind::ScanStyle:
        return JsonObject()
            .text("stop", (v & gdi::kScanEqual) ? "equal" : "differ")
            .text("direction", (v & gdi::kScanLeft) ? "left" : "right")
            .str();
      case Kind::SaveCommand: {
        static constexpr std::string_view kCommands[] = {"save", "restore", "discard"};
        return (v & 0xFFFF) < 3 ? jsonString(kCommands[v & 0xFFFF]) : std::to_string(v & 0xFFFF);
      }
      case Kind::TextOptions: {
        JsonArray flags;
        if (v & gdi::kEtoOpaque) flags.raw("\"opaque\"");
        if (v & gdi::kEtoClipped) flags.raw("\"clipped\"");
        // The & operators group left to right, so this tests for bits of the low word other than
        // the two named flags. If one is set, the whole word is added in hexadecimal after the
        // names, so no flag is lost.
        if (v & ~uint32_t{gdi::kEtoOpaque | gdi::kEtoClipped} & 0xFFFF)
          flags.raw(jsonHex(v & 0xFFFF, 4));
        return flags.str();
      }
      default: break;
    }
    const FarPtr p = ptr(i);
    if (p.isNull()) return "null";
    // A fault while reading costs only this argument, even when part of a list has been read
    // already; the others are still decoded. The address is kept to show which pointer was bad.
    try {
      return record(a, p);
    } catch (const api::ProtectionFault&) {
      return JsonObject().text("unreadable", pointerText(p)).str();
    }
  }

  std::string outputStyle(int16_t style) {
    namespace os = gdi::output_style;
    static constexpr std::pair<int16_t, std::string_view> kStyles[] = {
        {os::kScanlines, "scanlines"},      {os::kRectangle, "rectangle"},
        {os::kEllipse, "ellipse"},          {os::kPolyline, "polyline"},
        {os::kWindingPolygon, "windingpolygon"}, {os::kAlternatePolygon, "polygon"},
        {os::kBeginScanGroup, "beginscan"}, {os::kEndScanGroup, "endscan"}};
    for (const auto& [number, name] : kStyles)
      if (number == style) return jsonString(name);
    return std::to_string(style);
  }

  // Gives 0 for an argument that depends on no other. The value is signed and may be negative, so
  // the list readers clamp it before use.
  int countOf(const Arg& a) const { return a.count < 0 ? 0 : asInt(static_cast<size_t>(a.count)); }

  std::string record(const Arg& a, FarPtr p) {
    switch (a.kind) {
      case Kind::Device: return device(p);
      case Kind::Rect: {
        const auto r = mem_.load<driver::RECT>(p);
        return JsonArray().number(r.left).number(r.top).number(r.right).number(r.bottom).str();
      }
      case Kind::DrawMode: return drawMode(p);
      case Kind::Points: {
        JsonArray list;
        const int n = std::clamp(countOf(a), 0, kListShown);
        for (int k = 0; k < n; ++k) {
          // A POINT takes 4 bytes, so point 3 is read at offset 12. With at most 64 items the
          // offset stays well within 16 bits.
          const auto pt = mem_.load<driver::POINT>(p + static_cast<uint16_t>(4 * k));
          list.raw(JsonArray().number(pt.x).number(pt.y).str());
        }
        return list.str();
      }
      case Kind::LogObject: return logObject(countOf(a), p);
      case Kind::String: {
        // A negative count still has a string behind it, so its size is used: -5 reads 5 bytes.
        // countOf() returns int, so even -32768 can be negated before the limit of 4096 applies.
        const int n = std::clamp(std::abs(countOf(a)), 0, 4096);
        const uint8_t* bytes = mem_.span(p, static_cast<uint32_t>(n));
        return jsonString(std::string_view(reinterpret_cast<const char*>(bytes), n));
      }
      case Kind::Widths: {
        JsonArray list;
        // A negative count gives an empty list here, although the string beside it is still shown.
        const int n = std::clamp(countOf(a), 0, kListShown);
        for (int k = 0; k < n; ++k) list.number(mem_.load<int16_t>(p + static_cast<uint16_t>(2 * k)));
        return list.str();
      }
      case Kind::BitmapInfo: {
        const auto h = mem_.load<driver::BITMAPINFOHEADER>(p);
        static constexpr std::string_view kCompression[] = {"BI_RGB", "BI_RLE8", "BI_RLE4"};
        JsonObject o;
        o.number("biWidth", h.biWidth).number("biHeight", h.biHeight).number("biPlanes", h.biPlanes)
            .number("biBitCount", h.biBitCount);
        // The numbers 0 to 2 index the names directly; a larger one is written as a number rather
        // than read past the array.
        if (h.biCompression < std::size(kCompression))
          o.text("biCompression", kCompression[h.biCompression]);
        else
          o.number("biCompression", h.biCompression);
        return o.number("biSizeImage", h.biSizeImage).number("biClrUsed", h.biClrUsed).str();
      }
      case Kind::Palette: {
        JsonArray list;
        // Up to 256 entries are listed, not kListShown, so a full 8-bit palette fits.
        const int n = std::clamp(countOf(a), 0, 256);
        for (int k = 0; k < n; ++k) {
          const uint8_t* e = mem_.span(p + static_cast<uint16_t>(4 * k), 4);
          char text[16];
          // Entries hold red, green and blue in that order and a fourth byte, which is not shown:
          // 10 20 30 04 in hexadecimal becomes #102030.
          std::snprintf(text, sizeof text, "#%02X%02X%02X", e[0], e[1], e[2]);
          list.raw(jsonString(text));
        }
        return list.str();
      }
      case Kind::CursorShape: {
        const auto c = mem_.load<driver::CURSORSHAPE>(p);
        return JsonObject()
            .number("csHotX", c.csHotX).number("csHotY", c.csHotY).number("csWidth", c.csWidth)
            .number("csHeight", c.csHeight).number("csWidthBytes", c.csWidthBytes)
            .raw("csColor", jsonHex(c.csColor, 4))
            .str();
      }
      default: return jsonString(pointerText(p));
    }
  }

  std::string device(FarPtr p) {
    // The first word tells the two apart: zero is a memory BITMAP, and any other value is taken as
    // the screen, whose further fields are not read.
    const auto type = mem_.load<int16_t>(p);
    if (type != 0) return jsonString("screen");
    const auto b = mem_.load<driver::BITMAP>(p);
    return JsonObject()
        .number("bmWidth", b.bmWidth).number("bmHeight", b.bmHeight)
        .number("bmWidthBytes", b.bmWidthBytes).number("bmPlanes", b.bmPlanes)
        .number("bmBitsPixel", b.bmBitsPixel)
        .text("bmBits", pointerText(FarPtr::fromRaw(b.bmBits)))
        .str();
  }

  std::string drawMode(FarPtr p) {
    static constexpr std::string_view kRop2[] = {
        "R2_BLACK",   "R2_NOTMERGEPEN", "R2_MASKNOTPEN", "R2_NOTCOPYPEN", "R2_MASKPENNOT",
        "R2_NOT",     "R2_XORPEN",      "R2_NOTMASKPEN", "R2_MASKPEN",    "R2_NOTXORPEN",
        "R2_NOP",     "R2_MERGENOTPEN", "R2_COPYPEN",    "R2_MERGEPENNOT", "R2_MERGEPEN",
        "R2_WHITE"};
    const auto d = mem_.load<driver::DRAWMODE>(p);
    JsonObject o;
    // Rop2 codes start at 1, so 13 is entry 12, R2_COPYPEN. 0 and anything above 16 are written as
    // numbers.
    if (d.Rop2 >= 1 && d.Rop2 <= 16)
      o.text("Rop2", kRop2[d.Rop2 - 1]);
    else
      o.number("Rop2", d.Rop2);
    if (d.bkMode == gdi::kOpaque || d.bkMode == gdi::kTransparent)
      o.text("bkMode", d.bkMode == gdi::kOpaque ? "OPAQUE" : "TRANSPARENT");
    else
      o.number("bkMode", d.bkMode);
    // bkColor and TextColor are physical colours, so their bits are shown untouched; LbkColor and
    // LTextColor are the logical ones and read as RGB.
    o.raw("bkColor", jsonHex(d.bkColor, 8)).raw("TextColor", jsonHex(d.TextColor, 8));
    o.raw("LbkColor", rgbText(d.LbkColor)).raw("LTextColor", rgbText(d.LTextColor));
    if (d.CharacterExtra) o.number("CharacterExtra", d.CharacterExtra);
    // Text justification is shown as a group once either BreakCount or TBreakExtra is nonzero;
    // otherwise all five fields are left out.
    if (d.BreakCount || d.TBreakExtra)
      o.number("TBreakExtra", d.TBreakExtra).number("BreakExtra", d.BreakExtra)
          .number("BreakErr", d.BreakErr).number("BreakRem", d.BreakRem)
          .number("BreakCount", d.BreakCount);
    return o.str();
  }

  // kind comes from RealizeObject's own argument and says which structure p points to; reading the
  // wrong one would show unrelated bytes. Kinds other than pen and brush show just the address.
  std::string logObject(int kind, FarPtr p) {
    if (kind == gdi::kObjectPen) {
      const auto pen = mem_.load<driver::LOGPEN>(p);
      JsonObject o;
      if (pen.lopnStyle < std::size(kPenStyleNames))
        o.text("lopnStyle", kPenStyleNames[pen.lopnStyle]);
      else
        o.number("lopnStyle", pen.lopnStyle);
      // lopnWidth is a POINT of which only x is the width, so y is left out.
      return o.number("lopnWidth", pen.lopnWidth.x).raw("lopnColor", rgbText(pen.lopnColor)).str();
    }
    if (kind == gdi::kObjectBrush) {
      static constexpr std::string_view kStyles[] = {"solid", "hollow", "hatched", "pattern"};
      const auto brush = mem_.load<driver::LOGBRUSH>(p);
      JsonObject o;
      if (brush.lbStyle < std::size(kStyles))
        o.text("lbStyle", kStyles[brush.lbStyle]);
      else
        o.number("lbStyle", brush.lbStyle);
      o.raw("lbColor", rgbText(brush.lbColor));
      // lbHatch is a hatch index when the style is 2, hatched; for the other styles it is left
      // out.
      if (brush.lbStyle == 2) {
        if (brush.lbHatch >= 0 && static_cast<size_t>(brush.lbHatch) < std::size(kHatchNames))
          o.text("lbHatch", kHatchNames[brush.lbHatch]);
        else
          o.number("lbHatch", brush.lbHatch);
      }
      return o.str();
    }
    return jsonString(pointerText(p));
  }

  api::MemoryAccess& mem_;
  const gdi::EntryCall& call_;
};

}  // namespace

// Returns a finished JSON object. Call it before the driver runs if the trace is to show what the
// driver was given.
std::string describeArguments(gdi::Session& session, const gdi::EntryCall& call) {
  return Decoder(session, call).run();
}

}  // namespace orvane::tools::trace
