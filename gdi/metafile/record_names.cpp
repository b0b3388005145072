/*
 * Answers two questions about a record's function number from one table: what it is called, and
 * whether the format defines it. Both public functions go through the same linear search, so a
 * number counts as known exactly when it has a META_ name here. An unlisted number still gets a
 * printable name made from its hexadecimal value, which lets callers report it without a special
 * case. Nothing here changes at run time.
 */
#include "gdi/metafile/record_names.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace orvane::gdi::metafile {

namespace {

// One row of the table. The view points at a string literal, so it stays valid for the whole run
// and needs no owner.
struct Name {
  uint16_t function;
  std::string_view name;
};

// The array's length is deduced from its rows, so a new function needs only a new line. Order has
// no effect on the result unless two rows share a number, in which case the first one wins.
constexpr std::array kNames = {
    Name{fn::kEof, "META_EOF"},
    Name{fn::kRealizePalette, "META_REALIZEPALETTE"},
    Name{fn::kSetPalEntries, "META_SETPALENTRIES"},
    Name{fn::kSetBkMode, "META_SETBKMODE"},
    Name{fn::kSetMapMode, "META_SETMAPMODE"},
    Name{fn::kSetRop2, "META_SETROP2"},
    Name{fn::kSetRelAbs, "META_SETRELABS"},
    Name{fn::kSetPolyFillMode, "META_SETPOLYFILLMODE"},
    Name{fn::kSetStretchBltMode, "META_SETSTRETCHBLTMODE"},
    Name{fn::kSetTextCharExtra, "META_SETTEXTCHAREXTRA"},
    Name{fn::kRestoreDC, "META_RESTOREDC"},
    Name{fn::kResizePalette, "META_RESIZEPALETTE"},
    Name{fn::kDibCreatePatternBrush, "META_DIBCREATEPATTERNBRUSH"},
    Name{fn::kSetLayout, "META_SETLAYOUT"},
    Name{fn::kSetBkColor, "META_SETBKCOLOR"},
    Name{fn::kSetTextColor, "META_SETTEXTCOLOR"},
    Name{fn::kOffsetViewportOrg, "META_OFFSETVIEWPORTORG"},
    Name{fn::kLineTo, "META_LINETO"},
    Name{fn::kMoveTo, "META_MOVETO"},
    Name{fn::kOffsetClipRgn, "META_OFFSETCLIPRGN"},
    Name{fn::kFillRegion, "META_FILLREGION"},
    Name{fn::kSetMapperFlags, "META_SETMAPPERFLAGS"},
    Name{fn::kSelectPalette, "META_SELECTPALETTE"},
    Name{fn::kPolygon, "META_POLYGON"},
    Name{fn::kPolyline, "META_POLYLINE"},
    Name{fn::kSetTextJustification, "META_SETTEXTJUSTIFICATION"},
    Name{fn::kSetWindowOrg, "META_SETWINDOWORG"},
    Name{fn::kSetWindowExt, "META_SETWINDOWEXT"},
    Name{fn::kSetViewportOrg, "META_SETVIEWPORTORG"},
    Name{fn::kSetViewportExt, "META_SETVIEWPORTEXT"},
    Name{fn::kOffsetWindowOrg, "META_OFFSETWINDOWORG"},
    Name{fn::kScaleWindowExt, "META_SCALEWINDOWEXT"},
    Name{fn::kScaleViewportExt, "META_SCALEVIEWPORTEXT"},
    Name{fn::kExcludeClipRect, "META_EXCLUDECLIPRECT"},
    Name{fn::kIntersectClipRect, "META_INTERSECTCLIPRECT"},
    Name{fn::kEllipse, "META_ELLIPSE"},
    Name{fn::kFloodFill, "META_FLOODFILL"},
    Name{fn::kFrameRegion, "META_FRAMEREGION"},
    Name{fn::kAnimatePalette, "META_ANIMATEPALETTE"},
    Name{fn::kTextOut, "META_TEXTOUT"},
    Name{fn::kPolyPolygon, "META_POLYPOLYGON"},
    Name{fn::kExtFloodFill, "META_EXTFLOODFILL"},
    Name{fn::kRectangle, "META_RECTANGLE"},
    Name{fn::kSetPixel, "META_SETPIXEL"},
    Name{fn::kRoundRect, "META_ROUNDRECT"},
    Name{fn::kPatBlt, "META_PATBLT"},
    Name{fn::kSaveDC, "META_SAVEDC"},
    Name{fn::kPie, "META_PIE"},
    Name{fn::kStretchBlt, "META_STRETCHBLT"},
    Name{fn::kEscape, "META_ESCAPE"},
    Name{fn::kInvertRegion, "META_INVERTREGION"},
    Name{fn::kPaintRegion, "META_PAINTREGION"},
    Name{fn::kSelectClipRegion, "META_SELECTCLIPREGION"},
    Name{fn::kSelectObject, "META_SELECTOBJECT"},
    Name{fn::kSetTextAlign, "META_SETTEXTALIGN"},
    Name{fn::kArc, "META_ARC"},
    Name{fn::kChord, "META_CHORD"},
    Name{fn::kBitBlt, "META_BITBLT"},
    Name{fn::kExtTextOut, "META_EXTTEXTOUT"},
    Name{fn::kSetDibToDev, "META_SETDIBTODEV"},
    Name{fn::kDibBitBlt, "META_DIBBITBLT"},
    Name{fn::kDibStretchBlt, "META_DIBSTRETCHBLT"},
    Name{fn::kStretchDib, "META_STRETCHDIB"},
    Name{fn::kDeleteObject, "META_DELETEOBJECT"},
    Name{fn::kCreatePalette, "META_CREATEPALETTE"},
    Name{fn::kCreatePatternBrush, "META_CREATEPATTERNBRUSH"},
    Name{fn::kCreatePenIndirect, "META_CREATEPENINDIRECT"},
    Name{fn::kCreateFontIndirect, "META_CREATEFONTINDIRECT"},
    Name{fn::kCreateBrushIndirect, "META_CREATEBRUSHINDIRECT"},
    Name{fn::kCreateRegion, "META_CREATEREGION"},
};

// Returns a pointer into the constant table, which callers may keep but must not free, or null
// when no row has the number. The whole function code is compared, not just its low byte.
const Name* find(uint16_t function) {
  for (const Name& n : kNames)
    if (n.function == function) return &n;
  // Null is an ordinary answer here, and both callers test for it.
  return nullptr;
}

}  // namespace

// The result is a fresh string in both cases, so it does not depend on the table or on the local
// buffer.
std::string functionName(uint16_t function) {
  if (const Name* n = find(function)) return std::string(n->name);
  char buf[32];
  // Four digits with leading zeros hold any 16-bit value, so the text is 15 characters, as in
  // "function 0x12AB", and fits the buffer with its terminator.
  std::snprintf(buf, sizeof buf, "function 0x%04X", function);
  return buf;
}

// True means only that the number is listed, not that a record with it can be played.
bool knownFunction(uint16_t function) {
  return find(function) != nullptr;
}

}  // namespace orvane::gdi::metafile
