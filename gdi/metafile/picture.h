#pragma once

#include <optional>
#include <utility>

#include "platform/board/frame.h"
#include "gdi/metafile/metafile.h"
#include "gdi/metafile/player.h"
#include "gdi/session.h"

// A metafile played as an application shows a picture: a device context on the screen (or on a
// memory bitmap of the picture's size when it does not fit), the picture's area cleared to
// white, MM_ANISOTROPIC with the window on the picture's bounds and the viewport on its size.
namespace orvane::gdi::metafile {

struct PictureOptions {
  std::optional<std::pair<int, int>> size;  // device pixels, overriding what the file says
  std::optional<int> dpi;                   // instead of the display's logical dpi
  std::optional<std::pair<int, int>> at;    // on the screen at this point, clipped to it
  bool capture = true;  // read the picture back into Picture::frame (benchmarks time without)
};

// Pictures larger than this each way are refused: a bound on memory whatever a file says.
inline constexpr int kMaxPictureSide = 2048;
// Non-placeable metafiles are taken in twips, the unit word processors wrote them in.
inline constexpr int kDefaultUnitsPerInch = 1440;

struct PictureGeometry {
  int width = 0, height = 0;
  int32_t windowX = 0, windowY = 0, windowW = 0, windowH = 0;  // logical
  bool mapped = false;  // the window and viewport are set before the records play
  bool byDrawing = false;  // the file gives no size: cut to what its records draw
  std::string from;     // "the placeable header", "the window extent", ...
};

// The picture's size on a display of `dpi` (the placeable header's bounds and units per inch;
// else the first window extent in twips; else the screen, cut after playing to the bounds of
// what the records drew from the origin), with `options` applied. Throws
// MetafileError for a picture outside 1 to kMaxPictureSide pixels a side.
PictureGeometry pictureGeometry(const Metafile& file, const Session& s, const PictureOptions& options);

struct Picture {
  PictureGeometry geometry;
  bool onScreen = true;
  PlaySummary summary;
  board::Frame frame;  // the picture, or the whole screen when placed with `at`
};

// Plays the metafile; MetafileError as play() throws it, and the driver's faults and protocol
// violations as they come.
Picture playPicture(Session& s, const Metafile& file, const PictureOptions& options);

}  // namespace orvane::gdi::metafile
