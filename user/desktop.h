#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gdi/memory_bitmap.h"
#include "gdi/objects.h"
#include "gdi/output.h"
#include "gdi/session.h"
#include "user/box.h"

// USER's and an application's work, drawn through GDI's calls.
namespace orvane::user {

using gdi::MemoryBitmap;
using gdi::Painter;
using gdi::Pen;
using gdi::PhysicalObject;
using gdi::Session;

// A small desktop in the manner of Windows 3.x, drawn only through the driver's entries, to
// exercise the driver as Windows does: windows over a background, dragged by their title
// bars (a screen-to-screen BITBLT, then a repaint of what the move uncovers), a menu that
// opens over the screen with the save-under store and closes with its restore (repainting
// instead when the restore fails), typed text drawn with EXTTEXTOUT in the system font, and
// palette animation at 256 colours, and a window where dragging the mouse draws lines,
// rectangles and polygons with OUTPUT. It is not a window system: three windows, one menu.
class Desktop {
 public:
  enum class Kind { Palette, Shapes, Notepad };
  struct Window {
    Kind kind;
    Box frame;
  };
  enum class Key { Escape, Backspace, Enter };
  // A shape of the Shapes window, its corners in client pixels: a line from (x0, y0) to
  // (x1, y1); a rectangle or a triangle in the box the two corners span (both included).
  enum class ShapeKind { Line, Rectangle, Triangle };
  struct Shape {
    ShapeKind kind;
    int x0, y0, x1, y1;
    int color;  // an index into shapeColors()
  };
  struct Rgb {
    uint8_t r, g, b;
  };

  // The windows on a screen of the given size, back to front.
  static std::vector<Window> defaultWindows();
  // What the Shapes window shows at the start, in the order drawn.
  static std::vector<Shape> defaultShapes();
  // The fills of the shapes, colours every device shows undithered; outlines are black.
  static const std::vector<Rgb>& shapeColors();
  // Shapes kept at most; the oldest goes when a drag adds one more.
  static constexpr size_t kMaxShapes = 32;

  // Realizes the brushes, loads the system font (vgasys.fon; FontError when it cannot be
  // found) and makes the bitmaps it draws with, and at 256 colours sets GDI's part of the
  // palette; draws nothing yet.
  explicit Desktop(Session& session, std::vector<Window> windows = defaultWindows());

  // What the screen shows now becomes the background, kept in a bitmap of GDI's.
  void takeWallpaper();

  // Everything, as USER repaints after a full-screen DOS program.
  void paint();
  // What lies in `area`: the background, then the windows back to front, then the open menu.
  void repaint(const Box& area);

  // The mouse, in screen pixels, and the keyboard (characters as ANSI codes).
  void mouseDown(int x, int y);
  void mouseMove(int x, int y);
  void mouseUp(int x, int y);
  // The mouse goes elsewhere (to a full-screen DOS program): a drag ends where it is.
  void releaseMouse() {
    drag_.reset();
    shapeStart_.reset();
  }
  void key(Key key);
  void character(uint8_t code);
  // At 256 colours, turns GDI's part of the palette one step with SETPALETTE; false (nothing
  // done) on other devices.
  bool cyclePalette();
  // The menu's Exit was chosen.
  bool quitRequested() const { return quit_; }

  // What it shows, for the view and its tests.
  Box screen() const { return screen_; }
  const std::vector<Window>& windows() const { return windows_; }  // back to front
  static Box titleBar(const Window& w);
  static Box menuBar(const Window& w);  // empty for windows without one
  static Box client(const Window& w);
  static Box menuLabel(const Window& w);  // "File" in the menu bar
  static const char* title(Kind kind);
  // What was typed into the Notepad, a string per line.
  const std::vector<std::string>& text() const { return lines_; }
  // The box line `line` of the Notepad's text takes; its text starts kTextIndent pixels in.
  Box textLine(int line) const;
  static constexpr int kTextIndent = 2;
  // Where the Palette window shows the palette: column x of the strip is palette entry x at
  // 256 colours.
  Box paletteStrip() const;
  bool menuOpen() const { return menu_.has_value(); }
  Box menuArea() const;
  Box menuItem(int item) const;  // 0 New, 1 Exit
  bool dragging() const { return drag_.has_value(); }
  // Menus closed by a repaint because the save-under store had nothing to give back.
  int menuRepaints() const { return menuRepaints_; }
  // The shapes of the Shapes window, oldest first. A press in its client area and a release
  // elsewhere add one: line, rectangle, triangle in turn, the colours in turn, the release
  // held to the client area; a click that does not move adds none.
  const std::vector<Shape>& shapes() const { return shapes_; }

 private:
  struct Drag {
    int grabX, grabY;  // the pointer's place in the window's frame
  };
  struct Menu {
    bool saved;  // the save-under store holds what is under it
  };
  struct ShapeStart {
    int x, y;  // client pixels
  };

  Window& top() { return windows_.back(); }
  const Window* windowOf(Kind kind) const;  // null when the desktop has none
  const Window* notepad() const { return windowOf(Kind::Notepad); }
  int windowAt(int x, int y) const;
  void bringToFront(int index);
  void bringNotepadToFront();
  void moveTopTo(int left, int top);
  void openMenu();
  void closeMenu();

  void fill(const Box& r, const PhysicalObject& brush, const Box& clip);
  void copyBitmap(const MemoryBitmap& b, int x, int y, const Box& clip);
  void paintBackground(const Box& clip);
  void paintTitle(const Window& w, bool active, const Box& clip);
  void paintWindow(const Window& w, bool active, const Box& clip);
  void paintMenu(const Box& clip);
  void drawText(int x, int y, const std::string& text, api::FarPtr drawMode, const Box& clip);
  void drawLine(int line, const Box& clip);
  void drawShape(const Shape& shape, const Box& client, const Box& clip);
  void addShape(int x, int y);
  void setPalette();

  Session& s_;
  Box screen_;
  int depth_;
  std::vector<Window> windows_;
  PhysicalObject desktop_, black_, white_, face_, navy_;
  api::FarPtr drawMode_;     // black on white: text, and monochrome bitmaps
  api::FarPtr activeTitle_;  // white on navy
  api::FarPtr font_;
  MemoryBitmap strip_;
  std::optional<MemoryBitmap> wallpaper_;
  std::vector<uint8_t> palette_;  // GDI's entries 10-245 as PALETTEENTRY records
  std::vector<std::string> lines_{std::string()};
  std::optional<Drag> drag_;
  std::optional<Menu> menu_;
  Pen outline_;
  std::vector<PhysicalObject> shapeBrushes_;
  Painter painter_;
  std::vector<Shape> shapes_ = defaultShapes();
  std::optional<ShapeStart> shapeStart_;
  int shapesAdded_ = 0;
  bool quit_ = false;
  int menuRepaints_ = 0;
};

}  // namespace orvane::user
