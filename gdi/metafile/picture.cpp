/*
 * Works out how large a metafile's picture is, plays it into a device context and reads the result
 * back as a frame. pictureGeometry picks the size and the logical window, and playPicture then
 * chooses between the screen and a memory bitmap, clears the area, sets the mapping and runs the
 * records. When the size comes from the drawing itself, the geometry is cut down after the playing
 * and before the capture. The device context must be gone before the bitmap under it is read and
 * freed.
 */
#include "gdi/metafile/picture.h"

#include <algorithm>
#include <cstdlib>

#include "gdi/blt.h"
#include "gdi/dc/device_context.h"
#include "gdi/dib.h"
#include "gdi/memory_bitmap.h"
#include "gdi/metafile/record_names.h"

namespace orvane::gdi::metafile {

namespace {

// The absolute value gives mirrored bounds a positive size. The result is capped before the cast
// so that a huge picture reaches the size check as too large instead of wrapping; 1440 units at 96
// dpi and 1440 per inch give 96 pixels. `inch` must not be 0.
int scaled(int64_t units, int64_t dpi, int64_t inch) {
  return static_cast<int>(std::min<int64_t>(roundedDiv(std::llabs(units) * dpi, inch), INT32_MAX));
}

board::Frame bitmapFrame(Session& s, const MemoryBitmap& bitmap, int width, int height) {
  if (bitmap.bitsPerPixel == 16) {
    // 5-5-5 pixels are colours already: read them as they lie.
    board::Frame f;
    f.width = width;
    f.height = height;
    f.bytes.resize(static_cast<size_t>(width) * height * 3);
    // Spreads 5 bits over 8, so that 31 becomes 255 and 16 becomes 131. Red is in bits 10 to 14,
    // green in 5 to 9 and blue in 0 to 4.
    auto c = [](uint32_t v) { return static_cast<uint8_t>((v & 31) * 255 / 31); };
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const uint32_t v = bitmapPixel(s, bitmap, x, y);
        f.set(x, y, {c(v >> 10), c(v >> 5), c(v)});
      }
    return f;
  }
  Dib dib = makeDib(width, height, 24);
  GdiDib placed = placeDib(s, dib);
  getDIBits(s, bitmap.header, placed, 0, static_cast<uint16_t>(height));
  dib = readDib(s, placed);
  freeDib(s, placed);
  board::Frame f;
  f.width = width;
  f.height = height;
  f.bytes.resize(static_cast<size_t>(width) * height * 3);
  // DIB scans are padded to 32 bits: 5 pixels need 15 bytes and take 16.
  const size_t scan = ((static_cast<size_t>(width) * 24 + 31) & ~size_t{31}) / 8;
  for (int y = 0; y < height; ++y) {
    // The DIB is bottom-up, so the frame's top row is its last scan; its bytes lie blue, green,
    // red.
    const uint8_t* row = dib.bits.data() + static_cast<size_t>(height - 1 - y) * scan;
    for (int x = 0; x < width; ++x) f.set(x, y, {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
  }
  return f;
}

}  // namespace

PictureGeometry pictureGeometry(const Metafile& file, const Session& s, const PictureOptions& o) {
  PictureGeometry g;
  const int dpi = o.dpi.value_or(s.gdiInfo().dpLogPixelsX);
  if (file.placeable) {
    const PlaceableHeader& p = *file.placeable;
    // An inch of 0 would divide by zero in scaled().
    const int inch = p.inch ? p.inch : kDefaultUnitsPerInch;
    g.width = scaled(int64_t{p.right} - p.left, dpi, inch);
    g.height = scaled(int64_t{p.bottom} - p.top, dpi, inch);
    g.windowX = p.left;
    g.windowY = p.top;
    g.windowW = p.right - p.left;
    g.windowH = p.bottom - p.top;
    // A zero extent gets past the size check below only when o.size replaces the size. The mapping
    // is then left as the new DC has it.
    g.mapped = g.windowW != 0 && g.windowH != 0;
    g.from = "the placeable header";
  } else {
    // A window extent record too short to read is passed over here; play() refuses it when it gets
    // there.
    const auto ext = std::find_if(file.records.begin(), file.records.end(), [](const Record& r) {
      return r.function == fn::kSetWindowExt && r.params.size() >= 4;
    });
    if (ext != file.records.end()) {
      const Params p(*ext);
      // The record holds y before x. The extents keep their signs for the mapping, while scaled()
      // drops them for the size.
      g.windowW = p.i16(1);
      g.windowH = p.i16(0);
      g.width = scaled(g.windowW, dpi, kDefaultUnitsPerInch);
      g.height = scaled(g.windowH, dpi, kDefaultUnitsPerInch);
      g.mapped = g.windowW != 0 && g.windowH != 0;
      g.from = "the window extent, in twips";
    } else {
      // Played at its own coordinates, as an application's window shows it: the picture is
      // what its records draw, from the origin out, on at most the screen.
      g.width = s.gdiInfo().dpHorzRes;
      g.height = s.gdiInfo().dpVertRes;
      g.byDrawing = true;
      g.from = "what its records draw (the file gives no size)";
    }
  }
  // Only the pixel size is replaced: the logical window stays, so a mapped picture is stretched to
  // fit.
  if (o.size) {
    g.width = o.size->first;
    g.height = o.size->second;
    g.byDrawing = false;
  }
  if (g.width < 1 || g.height < 1 || g.width > kMaxPictureSide || g.height > kMaxPictureSide)
    throw MetafileError("header: a picture of " + std::to_string(g.width) + " x " +
                        std::to_string(g.height) + " pixels (from " + g.from +
                        ") is outside 1 to " + std::to_string(kMaxPictureSide) +
                        " a side; --size or --dpi sets another");
  return g;
}

Picture playPicture(Session& s, const Metafile& file, const PictureOptions& o) {
  Picture pic;
  pic.geometry = pictureGeometry(file, s, o);
  // A reference, so the cut made after playing is also the size that the capture at the end uses.
  const PictureGeometry& g = pic.geometry;
  const int screenW = s.gdiInfo().dpHorzRes, screenH = s.gdiInfo().dpVertRes;
  Surface surface;
  surface.width = g.width;
  surface.height = g.height;
  std::optional<MemoryBitmap> bitmap;
  // With `at` the picture goes on the screen even when it is larger than the screen.
  if (o.at || (g.width <= screenW && g.height <= screenH)) {
    surface.device = s.pdevice();
    surface.x = o.at ? o.at->first : 0;
    surface.y = o.at ? o.at->second : 0;
    surface.deviceWidth = screenW;
    surface.deviceHeight = screenH;
  } else {
    pic.onScreen = false;
    bitmap = createMemoryBitmap(s, g.width, g.height,
                                s.gdiInfo().dpBitsPixel * s.gdiInfo().dpPlanes);
    surface.device = bitmap->header;
    surface.deviceWidth = g.width;
    surface.deviceHeight = g.height;
  }
  {
    DeviceContext dc(s, surface);
    // The background, as an application erases it with its white class brush (the new DC's
    // brush) before it plays the picture.
    dc.patBlt(0, 0, g.width, g.height, rop::kPatCopy);
    // Set after the erase, whose rectangle is in pixels and would otherwise be taken in window
    // units.
    if (g.mapped) {
      dc.mapping().setMode(map_mode::kAnisotropic);
      dc.mapping().setWindowOrg(g.windowX, g.windowY);
      dc.mapping().setWindowExt(g.windowW, g.windowH);
      dc.mapping().setViewportExt(g.width, g.height);
    }
    // Keeps the erase, which covers the whole area, out of the bounds of what the records draw.
    dc.resetDrawnBounds();
    pic.summary = play(file, dc);
    // The cut keeps the origin and moves just the right and bottom edges, so blank space at the
    // left and top stays. A right or bottom edge of 0 or less still gives 1 pixel.
    if (g.byDrawing && !o.at) {
      const Rect& drawn = dc.drawnBounds();
      pic.geometry.width = std::clamp(drawn.right, 1, g.width);
      pic.geometry.height = std::clamp(drawn.bottom, 1, g.height);
    }
  }
  if (bitmap) {
    if (o.capture) pic.frame = bitmapFrame(s, *bitmap, g.width, g.height);
    freeMemoryBitmap(s, *bitmap);
  } else if (o.capture) {
    const board::Frame screen = s.frame();
    if (o.at) {
      pic.frame = screen;
    } else {
      pic.frame.width = g.width;
      pic.frame.height = g.height;
      pic.frame.bytes.resize(static_cast<size_t>(g.width) * g.height * 3);
      for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) pic.frame.set(x, y, screen.at(x, y));
    }
  }
  return pic;
}

}  // namespace orvane::gdi::metafile
