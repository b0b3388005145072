/*
 * Plays a parsed metafile into a device context and counts what became of its records. Playback
 * walks the records in file order, and record() decodes each one's parameters and either calls the
 * device context or passes it to createObject() or bitmap(). Objects live in a table whose slot
 * numbers later records use to select, fill with or delete them, so creation must fill slots just
 * as the file's writer expected. A malformed record throws and ends the playing, while one that is
 * well formed but cannot be carried out is counted and passed over. summaryLine() puts the counts
 * into one line of text.
 */
#include "gdi/metafile/player.h"

#include <algorithm>
#include <memory>

#include "gdi/metafile/record_bitmaps.h"
#include "gdi/metafile/record_names.h"

namespace orvane::gdi::metafile {

namespace {

// The object table: records create into the lowest free slot.
class ObjectTable {
 public:
  // The count is fixed by the file's header and the table does not grow; a null slot is a free
  // one.
  explicit ObjectTable(uint16_t slots) : slots_(slots) {}

  // Records refer to objects by slot number alone, so the choice of slot matters: with slots 0 to
  // 2 taken and 1 deleted, the next object must land in 1. `p` serves to name the record in the
  // error.
  void create(const Params& p, GdiObject object) {
    const auto free = std::find(slots_.begin(), slots_.end(), nullptr);
    if (free == slots_.end())
      p.fail("the object table is full (the header gives it " + std::to_string(slots_.size()) +
             " slots)");
    *free = std::make_shared<const GdiObject>(std::move(object));
  }
  // Throws for an index outside the table; null for an empty slot.
  const ObjectRef& at(const Params& p, uint16_t index) const {
    if (index >= slots_.size())
      p.fail("object index " + std::to_string(index) + " is outside the table of " +
             std::to_string(slots_.size()) + " slots");
    return slots_[index];
  }
  // Every slot holding `from` holds `to` instead.
  void replace(const ObjectRef& from, const ObjectRef& to) {
    // A null `from` would match the empty slots and fill them all with `to`.
    if (!from) return;
    for (ObjectRef& slot : slots_)
      if (slot == from) slot = to;
  }
  void erase(const Params& p, uint16_t index) {
    // Called for its range check. Deleting from an empty slot is accepted, and the reset gives up
    // just the table's share of the object.
    at(p, index);
    slots_[index].reset();
  }

 private:
  std::vector<ObjectRef> slots_;
};

// Points in arrays hold x before y, the reverse of the order in which most records keep their
// arguments.
Point32 point(const Params& p, size_t word) {
  return {p.i16(word), p.i16(word + 1)};
}

std::vector<Point32> points(const Params& p, size_t word, size_t count) {
  // The whole array is checked before memory is reserved for it, so a false count costs nothing.
  p.need(2 * word + 4 * count, "its points");
  std::vector<Point32> out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) out.push_back(point(p, word + 2 * i));
  return out;
}

std::string text(const Params& p, size_t byte, size_t count) {
  const std::span<const uint8_t> b = p.span(byte, count);
  return std::string(b.begin(), b.end());
}

class Playback {
 public:
  Playback(const Metafile& file, DeviceContext& dc) : file_(file), dc_(dc), table_(file.objects) {}

  PlaySummary run() {
    for (const Record& r : file_.records) {
      const Params p(r);
      record(p);
      // Counted once the record has been handled, refused ones included; a record that throws ends
      // the run without a summary.
      ++summary_.records;
    }
    for (const MappedFont& m : dc_.mappedFonts()) {
      summary_.fonts.push_back(m.requested + " -> " + m.describe());
      summary_.fontDetails.push_back(summary_.fonts.back() + " (" + m.file + " #" +
                                     std::to_string(m.index) + ", by " + m.why + ")");
    }
    return summary_;
  }

 private:
  // For a call that went to the device context: it adds to the totals without naming the function,
  // and one call can add to both.
  void tally(const CallTally& t) {
    if (t.simulated) ++summary_.simulated;
    if (t.refused) ++summary_.refused;
  }
  // For a record given up before any drawing call: it is counted in the total and also listed by
  // function name.
  void refuse(const Params& p) {
    ++summary_.refused;
    ++summary_.unplayed[functionName(p.record().function)];
  }

  template <typename T>
  const T* object(const Params& p, uint16_t index) {
    // Null stands for an empty slot as well as for an object of another type; an index outside the
    // table throws in at().
    const ObjectRef& o = table_.at(p, index);
    return o ? std::get_if<T>(&*o) : nullptr;
  }

  void record(const Params& p);
  void createObject(const Params& p);
  // The palette a record changed takes the old one's slot in the table too.
  void changedPalette(const Params& p, const ObjectRef& before, const ObjectRef& changed);
  void bitmap(const Params& p);

  const Metafile& file_;
  DeviceContext& dc_;
  ObjectTable table_;
  PlaySummary summary_;
};

void Playback::createObject(const Params& p) {
  switch (p.record().function) {
    case fn::kCreatePenIndirect: {
      // Five words: the style, the width as a point of two words, and the colour in words 3 and 4.
      p.need(10, "LOGPEN");
      table_.create(p, PenObject{{p.u16(0), {p.i16(1), p.i16(2)}, p.u32(3)}});
      return;
    }
    case fn::kCreateBrushIndirect: {
      p.need(8, "LOGBRUSH");
      table_.create(p, BrushObject{{p.u16(0), p.u32(1), p.i16(3)}, {}});
      return;
    }
    case fn::kCreateFontIndirect: {
      // 18 bytes are the five words and eight single bytes before the face name. The name itself
      // may be cut short in the record.
      p.need(18, "LOGFONT");
      LogFont f;
      f.height = p.i16(0);
      f.width = p.i16(1);
      f.escapement = p.i16(2);
      f.orientation = p.i16(3);
      f.weight = p.i16(4);
      f.italic = p.u8(10);
      f.underline = p.u8(11);
      f.strikeOut = p.u8(12);
      f.charSet = p.u8(13);
      f.outPrecision = p.u8(14);
      f.clipPrecision = p.u8(15);
      f.quality = p.u8(16);
      f.pitchAndFamily = p.u8(17);
      // At most 32 bytes, or what the record has left; the check above keeps the subtraction from
      // wrapping. The name ends at a zero byte or, without one, at the end of the span.
      const std::span<const uint8_t> face = p.span(18, std::min<size_t>(32, p.bytes() - 18));
      for (uint8_t c : face) {
        if (c == 0) break;
        f.face.push_back(static_cast<char>(c));
      }
      table_.create(p, FontObject{f});
      return;
    }
    case fn::kCreatePalette: {
      p.need(4, "LOGPALETTE");
      const uint16_t n = p.u16(1);
      // The count is checked against the record before the loop: 16 entries need 4 + 64 = 68
      // bytes.
      p.need(4 + 4 * size_t{n}, "its palette entries");
      PaletteObject pal;
      for (uint16_t i = 0; i < n; ++i)
        pal.entries.push_back({p.u8(4 + 4 * i), p.u8(5 + 4 * i), p.u8(6 + 4 * i), p.u8(7 + 4 * i)});
      table_.create(p, std::move(pal));
      return;
    }
    case fn::kDibCreatePatternBrush: {
      p.need(4, "its brush style and colour usage");
      // The DIB starts after the two words, at byte 4, and the second word tells how its colour
      // table is to be read.
      std::optional<Dib> d = packedDib(p, 4, p.u16(1), dc_);
      BrushObject b{{kBrushDibPattern, 0, 0}, {}};
      // A pattern that cannot be read becomes a solid grey brush, so the slot is still taken.
      // Without it the objects created later would move down a slot and their indexes would name
      // the wrong ones.
      if (d) b.pattern = std::make_shared<const Dib>(std::move(*d));
      else b.brush = {kBrushSolid, 0x808080, 0}, refuse(p);
      table_.create(p, std::move(b));
      return;
    }
    case fn::kCreatePatternBrush: {
      // A Windows 2 bitmap (its header, a bits pointer, 18 reserved bytes, then the bits): a
      // monochrome one stays monochrome, drawn in the text and background colours of use.
      std::optional<Dib> d = bitmap16(p, 0, 32, {0, 0, 0, 0}, {255, 255, 255, 0});
      BrushObject b{{kBrushPattern, 0, 0}, {}};
      if (d) b.pattern = std::make_shared<const Dib>(std::move(*d));
      else b.brush = {kBrushSolid, 0x808080, 0}, refuse(p);
      table_.create(p, std::move(b));
      return;
    }
    case fn::kCreateRegion: {
      p.need(22, "its region header");
      const uint16_t scans = p.u16(5);
      RegionObject region;
      size_t w = 11;  // after the bounding rectangle
      for (uint16_t s = 0; s < scans; ++s) {
        // A scan is its count, top, bottom, that many x values and the count again. With a count
        // of 4 it gives two rectangles and takes 8 words, so the next scan after one at word 11
        // starts at word 19.
        const uint16_t count = p.u16(w);
        const int16_t top = p.i16(w + 1), bottom = p.i16(w + 2);
        // The x values are taken in pairs, left and right; an odd count would pair the last one
        // with the trailing count.
        if (count % 2 != 0) p.fail("scan " + std::to_string(s) + " has an odd count of x values");
        p.need(2 * (w + 3 + count + 1), "its scans");
        for (uint16_t i = 0; i < count; i += 2)
          region.rects.push_back({p.i16(w + 3 + i), top, p.i16(w + 4 + i), bottom});
        w += 3 + count + 1;
        // Tested after each scan, so the list can pass the bound by one scan's rectangles at most
        // before the record is refused.
        if (region.rects.size() > Region::kMaxRects) p.fail("the region has more than 8192 rectangles");
      }
      table_.create(p, std::move(region));
      return;
    }
    default: return;
  }
}

void Playback::changedPalette(const Params& p, const ObjectRef& before, const ObjectRef& changed) {
  // Table entries are const, so a change arrives as a new object. If the slot kept the old one,
  // selecting that index again would bring back the old colours.
  if (!changed) return refuse(p);
  table_.replace(before, changed);
}

void Playback::bitmap(const Params& p) {
  // For example, function 0x0940 has 9 in its high byte: a record of 9 + 3 = 12 words is the form
  // without a source, and any other size is taken to carry one.
  const uint16_t f = p.record().function;
  // The bitmap records have a form without a DIB, told by the size in the function's high
  // byte; it takes no source.
  const bool withDib = p.record().words != uint32_t(f >> 8) + 3u;
  if (f == fn::kPatBlt) {
    // The arguments lie last first: the raster operation in words 0 and 1, then height, width, y
    // and x.
    p.need(12, "PatBlt");
    tally(dc_.patBlt(p.i16(5), p.i16(4), p.i16(3), p.i16(2), p.u32(0)));
    return;
  }
  // Without a source the records keep a reserved word before the destination; with one,
  // Windows 2 bitmaps (BitBlt, StretchBlt) follow as Bitmap16, DIBs as packed DIBs.
  if (f == fn::kBitBlt || f == fn::kDibBitBlt) {
    // The reserved word is word 4, which moves the destination to words 5 to 8. With a source it
    // is in words 4 to 7.
    if (!withDib) {
      p.need(18, "the source-less blt");
      tally(dc_.patBlt(p.i16(8), p.i16(7), p.i16(6), p.i16(5), p.u32(0)));
      return;
    }
    p.need(16, f == fn::kBitBlt ? "BitBlt" : "DibBitBlt");
    // The source begins at byte 16. A Bitmap16 header takes 10 bytes, so its bits begin at 26.
    const std::optional<Dib> d = f == fn::kBitBlt
                                     ? bitmap16(p, 16, 26, dc_.textRgb(), dc_.bkRgb())
                                     : packedDib(p, 16, kDibRgbColors, dc_);
    if (!d) return refuse(p);
    const int16_t w = p.i16(5), h = p.i16(4);
    // The record counts the source y from the top, drawDib from the bottom: in a bitmap 100 high,
    // 20 rows from y 10 start at 100 - 10 - 20 = 70. biHeight is negative for a top-down DIB,
    // hence the abs.
    const int32_t sy = std::abs(d->header().biHeight) - p.i16(2) - h;
    tally(dc_.drawDib(*d, p.i16(7), p.i16(6), w, h, p.i16(3), sy, w, h, p.u32(0)));
    return;
  }
  if (f == fn::kStretchBlt || f == fn::kDibStretchBlt) {
    if (!withDib) {
      p.need(22, "the source-less stretch");
      tally(dc_.patBlt(p.i16(10), p.i16(9), p.i16(8), p.i16(7), p.u32(0)));
      return;
    }
    p.need(20, f == fn::kStretchBlt ? "StretchBlt" : "DibStretchBlt");
    const std::optional<Dib> d = f == fn::kStretchBlt
                                     ? bitmap16(p, 20, 30, dc_.textRgb(), dc_.bkRgb())
                                     : packedDib(p, 20, kDibRgbColors, dc_);
    if (!d) return refuse(p);
    const int16_t sh = p.i16(2);
    // The flip uses the source height, which a stretch lets differ from the destination height.
    const int32_t sy = std::abs(d->header().biHeight) - p.i16(4) - sh;
    tally(dc_.drawDib(*d, p.i16(9), p.i16(8), p.i16(7), p.i16(6), p.i16(5), sy, p.i16(3), sh,
                      p.u32(0)));
    return;
  }
  if (f == fn::kStretchDib) {
    p.need(22, "StretchDIBits");
    const std::optional<Dib> d = packedDib(p, 22, p.u16(2), dc_);
    if (!d) return refuse(p);
    // The source y goes through unflipped, because StretchDIBits already counts it from the bottom
    // of the DIB.
    tally(dc_.drawDib(*d, p.i16(10), p.i16(9), p.i16(8), p.i16(7), p.i16(6), p.i16(5), p.i16(4),
                      p.i16(3), p.u32(0)));
    return;
  }
  if (f == fn::kSetDibToDev) {
    p.need(18, "SetDIBitsToDevice");
    const std::optional<Dib> d = packedDib(p, 18, p.u16(0), dc_);
    if (!d) return refuse(p);
    // Source and destination share one size, and the raster operation is fixed because this record
    // carries none.
    const int16_t w = p.i16(6), h = p.i16(5);
    tally(dc_.drawDib(*d, p.i16(8), p.i16(7), w, h, p.i16(4), p.i16(3), w, h, 0x00CC0020));
    return;
  }
}

// The cases check the size before they read, so a short record fails with a message saying what
// the missing bytes were for. The arguments are mostly stored last first, which is why the word
// indexes run downwards.
void Playback::record(const Params& p) {
  const uint16_t f = p.record().function;
  switch (f) {
    case fn::kSetBkMode: p.need(2, "the mode"); dc_.setBkMode(p.i16(0)); return;
    case fn::kSetMapMode: p.need(2, "the mode"); dc_.mapping().setMode(p.i16(0)); return;
    case fn::kSetRop2: p.need(2, "the operation"); dc_.setRop2(p.i16(0)); return;
    case fn::kSetPolyFillMode: p.need(2, "the mode"); dc_.setPolyFillMode(p.i16(0)); return;
    case fn::kSetStretchBltMode: p.need(2, "the mode"); dc_.setStretchMode(p.i16(0)); return;
    case fn::kSetTextCharExtra: p.need(2, "the extra"); dc_.setTextCharExtra(p.i16(0)); return;
    case fn::kSetTextAlign: p.need(2, "the alignment"); dc_.setTextAlign(p.u16(0)); return;
    case fn::kSetBkColor: p.need(4, "the colour"); dc_.setBkColor(p.u32(0)); return;
    case fn::kSetTextColor: p.need(4, "the colour"); dc_.setTextColor(p.u32(0)); return;
    case fn::kSetTextJustification:
      p.need(4, "the break count and extra");
      dc_.setTextJustification(p.i16(1), p.i16(0));
      return;
    // Accepted without effect, and not counted as refused.
    case fn::kSetRelAbs:
    case fn::kSetMapperFlags:
    case fn::kSetLayout: return;
    case fn::kSetWindowOrg: p.need(4, "the origin"); dc_.mapping().setWindowOrg(p.i16(1), p.i16(0)); return;
    case fn::kSetWindowExt: p.need(4, "the extent"); dc_.mapping().setWindowExt(p.i16(1), p.i16(0)); return;
    case fn::kSetViewportOrg: p.need(4, "the origin"); dc_.mapping().setViewportOrg(p.i16(1), p.i16(0)); return;
    case fn::kSetViewportExt: p.need(4, "the extent"); dc_.mapping().setViewportExt(p.i16(1), p.i16(0)); return;
    case fn::kOffsetWindowOrg: p.need(4, "the offset"); dc_.mapping().offsetWindowOrg(p.i16(1), p.i16(0)); return;
    case fn::kOffsetViewportOrg: p.need(4, "the offset"); dc_.mapping().offsetViewportOrg(p.i16(1), p.i16(0)); return;
    case fn::kScaleWindowExt:
      p.need(8, "the scales");
      dc_.mapping().scaleWindowExt(p.i16(3), p.i16(2), p.i16(1), p.i16(0));
      return;
    case fn::kScaleViewportExt:
      p.need(8, "the scales");
      dc_.mapping().scaleViewportExt(p.i16(3), p.i16(2), p.i16(1), p.i16(0));
      return;
    case fn::kSaveDC:
      // A save past the bound ends the playing, whereas a restore that fails below is just
      // counted.
      if (!dc_.save())
        p.fail("a save past the bound of " + std::to_string(DeviceContext::kMaxSaves) + " levels");
      return;
    case fn::kRestoreDC:
      p.need(2, "the level");
      if (!dc_.restore(p.i16(0))) ++summary_.refused;
      return;
    case fn::kIntersectClipRect:
      p.need(8, "the rectangle");
      dc_.intersectClip(p.i16(3), p.i16(2), p.i16(1), p.i16(0));
      return;
    case fn::kExcludeClipRect:
      p.need(8, "the rectangle");
      // Cutting a rectangle out can split others into several, so the region may grow with each
      // such record; the bound stops that.
      if (!dc_.excludeClip(p.i16(3), p.i16(2), p.i16(1), p.i16(0)))
        p.fail("the clip region would pass " + std::to_string(Region::kMaxRects) + " rectangles");
      return;
    case fn::kOffsetClipRgn: p.need(4, "the offset"); dc_.offsetClip(p.i16(1), p.i16(0)); return;
    case fn::kSelectObject:
    case fn::kSelectPalette:
    case fn::kSelectClipRegion: {
      p.need(2, "the object index");
      const ObjectRef& o = table_.at(p, p.u16(0));
      // An empty slot is passed over as refused, while an index outside the table has already
      // thrown in at().
      if (!o) return refuse(p);
      dc_.select(o);
      return;
    }
    case fn::kDeleteObject: p.need(2, "the object index"); table_.erase(p, p.u16(0)); return;
    case fn::kRealizePalette: if (!dc_.realizePalette()) ++summary_.refused; return;
    case fn::kAnimatePalette:
    case fn::kSetPalEntries: {
      p.need(4, "the first entry and count");
      const uint16_t start = p.u16(0), n = p.u16(1);
      p.need(4 + 4 * size_t{n}, "its palette entries");
      std::vector<PaletteEntry> entries;
      for (uint16_t i = 0; i < n; ++i)
        entries.push_back({p.u8(4 + 4 * i), p.u8(5 + 4 * i), p.u8(6 + 4 * i), p.u8(7 + 4 * i)});
      // Taken by value before the call, since the change puts another palette in its place and the
      // old one is needed to find its slots.
      const ObjectRef before = dc_.selectedPalette();
      changedPalette(p, before, dc_.changePalette(start, entries, f == fn::kAnimatePalette));
      return;
    }
    case fn::kResizePalette: {
      p.need(2, "the count");
      const ObjectRef before = dc_.selectedPalette();
      changedPalette(p, before, dc_.resizePalette(p.u16(0)));
      return;
    }
    case fn::kFloodFill: {
      p.need(8, "the colour and point");
      // Some writers put ExtFloodFill's mode word first; the record's size tells.
      const size_t at = p.bytes() >= 10 ? 1 : 0;
      tally(dc_.floodFill(p.i16(at + 3), p.i16(at + 2), p.u32(at), DeviceContext::kFloodFillBorder));
      return;
    }
    case fn::kExtFloodFill:
      p.need(10, "the mode, colour and point");
      // A mode of 0 fills up to a border of the given colour; any other fills the surface that has
      // it.
      tally(dc_.floodFill(p.i16(4), p.i16(3), p.u32(1),
                          p.u16(0) ? DeviceContext::kFloodFillSurface : DeviceContext::kFloodFillBorder));
      return;
    case fn::kCreatePenIndirect:
    case fn::kCreateBrushIndirect:
    case fn::kCreateFontIndirect:
    case fn::kCreatePalette:
    case fn::kDibCreatePatternBrush:
    case fn::kCreatePatternBrush:
    case fn::kCreateRegion: createObject(p); return;
    case fn::kMoveTo: p.need(4, "the point"); dc_.moveTo(p.i16(1), p.i16(0)); return;
    case fn::kLineTo: p.need(4, "the point"); tally(dc_.lineTo(p.i16(1), p.i16(0))); return;
    case fn::kPolyline:
    case fn::kPolygon: {
      p.need(2, "the count");
      const std::vector<Point32> pts = points(p, 1, p.u16(0));
      tally(f == fn::kPolyline ? dc_.polyline(pts) : dc_.polygon(pts));
      return;
    }
    case fn::kPolyPolygon: {
      p.need(2, "the count");
      const uint16_t n = p.u16(0);
      p.need(2 + 2 * size_t{n}, "the polygons' counts");
      std::vector<std::vector<Point32>> polys;
      // The points of all the polygons follow the counts without gaps. For two polygons of 4 and 3
      // points the first starts at word 3 and the second at word 3 + 8 = 11.
      size_t w = 1 + n;
      for (uint16_t i = 0; i < n; ++i) {
        const uint16_t c = p.u16(1 + i);
        polys.push_back(points(p, w, c));
        w += 2 * size_t{c};
      }
      tally(dc_.polyPolygon(polys));
      return;
    }
    case fn::kRectangle:
      p.need(8, "the rectangle");
      tally(dc_.rectangle(p.i16(3), p.i16(2), p.i16(1), p.i16(0)));
      return;
    case fn::kEllipse:
      p.need(8, "the rectangle");
      tally(dc_.ellipse(p.i16(3), p.i16(2), p.i16(1), p.i16(0)));
      return;
    case fn::kRoundRect:
      p.need(12, "the rectangle and corner");
      tally(dc_.roundRect(p.i16(5), p.i16(4), p.i16(3), p.i16(2), p.i16(1), p.i16(0)));
      return;
    case fn::kArc:
    case fn::kChord:
    case fn::kPie: {
      p.need(16, "the rectangle and radials");
      const auto kind = f == fn::kArc ? DeviceContext::ArcKind::Arc
                        : f == fn::kChord ? DeviceContext::ArcKind::Chord
                                          : DeviceContext::ArcKind::Pie;
      // The rectangle is in words 7 down to 4, then come the two radial points, each with y stored
      // before x.
      tally(dc_.arc(kind, p.i16(7), p.i16(6), p.i16(5), p.i16(4), {p.i16(3), p.i16(2)},
                    {p.i16(1), p.i16(0)}));
      return;
    }
    case fn::kSetPixel: p.need(8, "the colour and point"); tally(dc_.setPixel(p.i16(3), p.i16(2), p.u32(0))); return;
    case fn::kTextOut: {
      p.need(2, "the length");
      const uint16_t n = p.u16(0);
      // The string is padded to an even length, and the point follows it. Five characters take 6
      // bytes, so y is word 4 and x is word 5.
      const size_t padded = (size_t{n} + 1) & ~size_t{1};
      p.need(2 + padded + 4, "the string and point");
      tally(dc_.textOut(p.i16(1 + padded / 2 + 1), p.i16(1 + padded / 2), text(p, 2, n)));
      return;
    }
    case fn::kExtTextOut: {
      p.need(8, "the point, length and options");
      const int16_t y = p.i16(0), x = p.i16(1);
      const uint16_t n = p.u16(2), options = p.u16(3);
      size_t at = 8;
      std::optional<Rect> rect;
      // The rectangle is in the record only when one of these options is set, and it moves the
      // string from byte 8 to byte 16. Its words run left, top, right, bottom, not reversed.
      if (options & (DeviceContext::kEtoOpaque | DeviceContext::kEtoClipped)) {
        p.need(16, "the rectangle");
        rect = Rect{p.i16(4), p.i16(5), p.i16(6), p.i16(7)};
        at = 16;
      }
      // The check leaves out the padding byte, so a record ending right after an odd-length string
      // is accepted.
      p.need(at + n, "the string");
      const std::string s = text(p, at, n);
      // Rounded up so that `at` stays even and at / 2 is a whole word index: three characters at
      // byte 8 put the advances at byte 12, word 6.
      at += (size_t{n} + 1) & ~size_t{1};
      std::vector<int16_t> dx;
      // The advances are optional: a record that holds them holds one for every character.
      if (p.bytes() >= at + 2 * size_t{n} && n > 0)
        for (size_t i = 0; i < n; ++i) dx.push_back(p.i16(at / 2 + i));
      tally(dc_.textOut(x, y, s, dx.empty() ? nullptr : &dx, options, rect));
      return;
    }
    case fn::kFillRegion: {
      p.need(4, "the region and brush");
      const auto* region = object<RegionObject>(p, p.u16(0));
      const auto* brush = object<BrushObject>(p, p.u16(1));
      // Either index may name an empty slot or an object of another kind; both count as refused.
      if (!region || !brush) return refuse(p);
      tally(dc_.fillRegion(*region, *brush));
      return;
    }
    case fn::kFrameRegion: {
      p.need(8, "the region, brush and frame");
      const auto* region = object<RegionObject>(p, p.u16(0));
      const auto* brush = object<BrushObject>(p, p.u16(1));
      if (!region || !brush) return refuse(p);
      tally(dc_.frameRegion(*region, *brush, p.i16(3), p.i16(2)));
      return;
    }
    case fn::kInvertRegion:
    case fn::kPaintRegion: {
      p.need(2, "the region");
      const auto* region = object<RegionObject>(p, p.u16(0));
      if (!region) return refuse(p);
      // Painting takes the brush selected in the device context, where filling names one from the
      // table.
      tally(f == fn::kInvertRegion ? dc_.invertRegion(*region)
                                   : dc_.fillRegion(*region, dc_.selectedBrush()));
      return;
    }
    case fn::kPatBlt:
    case fn::kBitBlt:
    case fn::kStretchBlt:
    case fn::kDibBitBlt:
    case fn::kDibStretchBlt:
    case fn::kStretchDib:
    case fn::kSetDibToDev: bitmap(p); return;
    // Counted apart, and not among the refused ones.
    case fn::kEscape: ++summary_.escapes; return;
    default:
      // A function that has a known name but no case here counts as refused and not played; one
      // without goes into the unknown list and leaves the refused total alone.
      if (knownFunction(f)) refuse(p);
      else ++summary_.unknown[functionName(f)];
      return;
  }
}

}  // namespace

PlaySummary play(const Metafile& file, DeviceContext& dc) {
  // The object table lives as long as this one call, so nothing created by one metafile can be
  // selected by the next.
  return Playback(file, dc).run();
}

std::string summaryLine(const PlaySummary& s) {
  std::string line = std::to_string(s.records) + " records played, " + std::to_string(s.refused) +
                     " refused, " + std::to_string(s.simulated) + " simulated, " +
                     std::to_string(s.escapes) + " escapes ignored";
  // Adds nothing for an empty map. With A counted twice and B once it appends ", 3 unknown (A x2,
  // B)", in the map's name order.
  auto list = [&line](const std::map<std::string, int>& m, const char* what) {
    if (m.empty()) return;
    int total = 0;
    std::string names;
    for (const auto& [name, n] : m) {
      total += n;
      names += (names.empty() ? "" : ", ") + name + (n > 1 ? " x" + std::to_string(n) : "");
    }
    line += ", " + std::to_string(total) + " " + what + " (" + names + ")";
  };
  list(s.unknown, "unknown");
  list(s.unplayed, "not played");
  if (!s.fonts.empty()) {
    line += "; fonts:";
    for (size_t i = 0; i < s.fonts.size(); ++i) line += (i ? ", " : " ") + s.fonts[i];
  }
  return line;
}

}  // namespace orvane::gdi::metafile
