#include "user/desktop.h"

#include <algorithm>
#include <cstring>

#include "gdi/blt.h"
#include "gdi/draw_mode.h"
#include "gdi/fonts.h"
#include "gdi/text.h"

namespace orvane::user {

using namespace gdi;

namespace {

// The frame of a window: a black outline, a three-pixel sizing border in the face colour and
// a black inner outline; inside, the title bar (then a black line), the menu bar of a window
// that has one (then a black line) and the client area.
constexpr int kFrame = 5;
constexpr int kBarHeight = 18;
constexpr int kMenuLabelWidth = 36;
constexpr int kMenuWidth = 100;
constexpr int kMenuItemHeight = 16;
constexpr int kMenuItems = 2;

// GDI's part of the hardware palette at 256 colours, and the strip that shows it.
constexpr int kPaletteFirst = 10;
constexpr int kPaletteCount = 236;
constexpr int kPaletteCycleStep = 4;  // entries a press of F11 turns the palette by
constexpr int kStripWidth = 256;
constexpr int kStripHeight = 24;

// Text in the system font, 16 rows: one line to a bar, a menu item or a line of the Notepad.
constexpr const char* kSystemFont = "vgasys.fon";
constexpr int kLineHeight = 16;
constexpr int kTextMargin = 4;
constexpr size_t kMaxLineLength = 80;

driver::RECT rectOf(const Box& b) {
  return {static_cast<int16_t>(b.left), static_cast<int16_t>(b.top), static_cast<int16_t>(b.right),
          static_cast<int16_t>(b.bottom)};
}

PhysicalObject solidBrush(Session& s, uint8_t r, uint8_t g, uint8_t b) {
  const uint32_t color = r | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16;
  return realizeBrush(s, driver::LOGBRUSH{0, color, 0});
}

// A colour of the spectrum, at t from 0 to 1: red, yellow, green, cyan, blue, magenta.
struct Rgb8 {
  uint8_t r, g, b;
};
Rgb8 spectrum(double t) {
  const double h = t * 6.0;
  const int part = std::min(static_cast<int>(h), 5);
  const auto up = static_cast<uint8_t>((h - part) * 255.0 + 0.5);
  const auto down = static_cast<uint8_t>(255 - up);
  switch (part) {
    case 0: return {255, up, 0};
    case 1: return {down, 255, 0};
    case 2: return {0, 255, up};
    case 3: return {0, down, 255};
    case 4: return {up, 0, 255};
    default: return {255, 0, down};
  }
}

// The strip's pixel at column x, in the device's own values: every palette entry at 256
// colours, the sixteen colours at 16, a spectrum of 5-5-5 values at 32768.
uint32_t stripPixel(int depth, int x) {
  if (depth == 8) return static_cast<uint32_t>(x);
  if (depth == 4) return static_cast<uint32_t>(x / 16);
  const Rgb8 c = spectrum(x / static_cast<double>(kStripWidth));
  return static_cast<uint32_t>((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3));
}

Box stripBox(const Box& client) {
  const int x = client.left + (client.width() - kStripWidth) / 2;
  const int y = client.top + (client.height() - kStripHeight) / 2;
  return {x, y, x + kStripWidth, y + kStripHeight};
}

}  // namespace

std::vector<Desktop::Window> Desktop::defaultWindows() {
  // Everything within 640 x 480, so that every build shows all of it.
  return {{Kind::Palette, {16, 16, 316, 116}},
          {Kind::Shapes, {336, 40, 626, 260}},
          {Kind::Notepad, {40, 150, 460, 450}}};
}

std::vector<Desktop::Shape> Desktop::defaultShapes() {
  // In the right part of the client area, which the Notepad does not cover at the start.
  return {{ShapeKind::Line, 140, 8, 270, 50, 0},
          {ShapeKind::Rectangle, 150, 62, 260, 100, 0},
          {ShapeKind::Triangle, 150, 112, 270, 182, 2}};
}

const std::vector<Desktop::Rgb>& Desktop::shapeColors() {
  // In the sixteen colours, in the palette's fixed entries and exact in 5-5-5.
  static const std::vector<Rgb> kColors = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                           {255, 255, 0}, {255, 0, 255}, {0, 255, 255}};
  return kColors;
}

Desktop::Desktop(Session& session, std::vector<Window> windows)
    : s_(session), windows_(std::move(windows)), painter_(session) {
  const driver::GDIINFO& info = s_.gdiInfo();
  screen_ = {0, 0, info.dpHorzRes, info.dpVertRes};
  depth_ = info.dpBitsPixel * info.dpPlanes;
  desktop_ = solidBrush(s_, 64, 112, 160);
  black_ = solidBrush(s_, 0, 0, 0);
  white_ = solidBrush(s_, 255, 255, 255);
  face_ = solidBrush(s_, 192, 192, 192);
  navy_ = solidBrush(s_, 0, 0, 128);
  drawMode_ = createDrawMode(s_, DrawModeSettings{});
  DrawModeSettings title;
  title.textColor = 0x00FFFFFF;
  title.bkColor = 0x00800000;
  activeTitle_ = createDrawMode(s_, title);
  FontRequest system;
  system.file = kSystemFont;
  font_ = loadFont(s_, resolveFont(system), boundLayout(s_));
  outline_ = createPen(s_, driver::LOGPEN{kPenSolid, {1, 0}, 0});
  for (const Rgb& c : shapeColors()) shapeBrushes_.push_back(solidBrush(s_, c.r, c.g, c.b));

  strip_ = createMemoryBitmap(s_, kStripWidth, kStripHeight, depth_);
  for (int y = 0; y < kStripHeight; ++y)
    for (int x = 0; x < kStripWidth; ++x) setBitmapPixel(s_, strip_, x, y, stripPixel(depth_, x));
  if (depth_ == 8) {
    for (int i = 0; i < kPaletteCount; ++i) {
      const Rgb8 c = spectrum(i / static_cast<double>(kPaletteCount));
      palette_.insert(palette_.end(), {c.r, c.g, c.b, 0});
    }
    setPalette();
  }
}

void Desktop::setPalette() {
  const auto bytes = static_cast<uint32_t>(palette_.size());
  const api::FarPtr record = s_.allocate(bytes);
  std::memcpy(s_.machine().memory().span(record, bytes), palette_.data(), bytes);
  s_.call(ordinal::kSetPalette,
          {uint16_t{kPaletteFirst}, static_cast<uint16_t>(bytes / 4), record});
  s_.machine().kernel().GlobalFree(record.selector());
}

bool Desktop::cyclePalette() {
  if (depth_ != 8) return false;
  std::rotate(palette_.begin(), palette_.begin() + 4 * kPaletteCycleStep, palette_.end());
  setPalette();
  return true;
}

void Desktop::takeWallpaper() {
  if (!wallpaper_) wallpaper_ = createMemoryBitmap(s_, screen_.width(), screen_.height(), depth_);
  bitBlt(s_, {wallpaper_->header,
              0,
              0,
              s_.pdevice(),
              0,
              0,
              static_cast<int16_t>(screen_.width()),
              static_cast<int16_t>(screen_.height()),
              rop::kSrcCopy,
              {},
              drawMode_});
}

// ---- geometry ----

Box Desktop::titleBar(const Window& w) {
  const Box& f = w.frame;
  return {f.left + kFrame, f.top + kFrame, f.right - kFrame, f.top + kFrame + kBarHeight};
}

Box Desktop::menuBar(const Window& w) {
  if (w.kind != Kind::Notepad) return {};
  const Box title = titleBar(w);
  return {title.left, title.bottom + 1, title.right, title.bottom + 1 + kBarHeight};
}

Box Desktop::client(const Window& w) {
  const Box bar = menuBar(w);
  const int top = bar.empty() ? titleBar(w).bottom + 1 : bar.bottom + 1;
  return {w.frame.left + kFrame, top, w.frame.right - kFrame, w.frame.bottom - kFrame};
}

Box Desktop::menuLabel(const Window& w) {
  const Box bar = menuBar(w);
  return {bar.left, bar.top, bar.left + kMenuLabelWidth, bar.bottom};
}

const char* Desktop::title(Kind kind) {
  switch (kind) {
    case Kind::Palette: return "Palette";
    case Kind::Shapes: return "Shapes";
    case Kind::Notepad: return "Notepad";
  }
  return "";
}

Box Desktop::textLine(int line) const {
  const Window* w = notepad();
  if (!w) return {};
  const Box c = client(*w);
  const int top = c.top + kTextMargin / 2 + line * kLineHeight;
  return {c.left + kTextMargin / 2, top, c.right - kTextMargin / 2, top + kLineHeight};
}

Box Desktop::paletteStrip() const {
  const Window* w = windowOf(Kind::Palette);
  return w ? stripBox(client(*w)) : Box{};
}

const Desktop::Window* Desktop::windowOf(Kind kind) const {
  for (const Window& w : windows_)
    if (w.kind == kind) return &w;
  return nullptr;
}

Box Desktop::menuArea() const {
  const Window* w = notepad();
  if (!w) return {};
  const Box label = menuLabel(*w);
  const int top = label.bottom + 1;
  return {label.left, top, label.left + kMenuWidth, top + 4 + kMenuItems * kMenuItemHeight};
}

Box Desktop::menuItem(int item) const {
  const Box a = menuArea();
  const int top = a.top + 2 + item * kMenuItemHeight;
  return {a.left + 2, top, a.right - 2, top + kMenuItemHeight};
}

int Desktop::windowAt(int x, int y) const {
  for (int i = static_cast<int>(windows_.size()) - 1; i >= 0; --i)
    if (windows_[static_cast<size_t>(i)].frame.contains(x, y)) return i;
  return -1;
}

// ---- drawing ----

void Desktop::fill(const Box& r, const PhysicalObject& brush, const Box& clip) {
  const Box b = r.intersect(clip).intersect(screen_);
  if (b.empty()) return;
  bitBlt(s_, {s_.pdevice(),
              static_cast<int16_t>(b.left),
              static_cast<int16_t>(b.top),
              {},
              0,
              0,
              static_cast<int16_t>(b.width()),
              static_cast<int16_t>(b.height()),
              rop::kPatCopy,
              brush.buffer,
              drawMode_});
}

void Desktop::copyBitmap(const MemoryBitmap& bitmap, int x, int y, const Box& clip) {
  const Box b =
      Box{x, y, x + bitmap.bm.bmWidth, y + bitmap.bm.bmHeight}.intersect(clip).intersect(screen_);
  if (b.empty()) return;
  bitBlt(s_, {s_.pdevice(),
              static_cast<int16_t>(b.left),
              static_cast<int16_t>(b.top),
              bitmap.header,
              static_cast<int16_t>(b.left - x),
              static_cast<int16_t>(b.top - y),
              static_cast<int16_t>(b.width()),
              static_cast<int16_t>(b.height()),
              rop::kSrcCopy,
              {},
              drawMode_});
}

void Desktop::drawText(int x, int y, const std::string& text, api::FarPtr drawMode,
                       const Box& clip) {
  const Box b = clip.intersect(screen_);
  if (b.empty() || text.empty()) return;
  TextOut call;
  call.x = static_cast<int16_t>(x);
  call.y = static_cast<int16_t>(y);
  call.clip = rectOf(b);
  call.text = text;
  call.font = font_;
  call.drawMode = drawMode;
  extTextOut(s_, call);
}

// A line of the Notepad over its whole width, so that what it showed before is gone.
void Desktop::drawLine(int line, const Box& clip) {
  const Window* w = notepad();
  const Box box = textLine(line);
  const Box b = box.intersect(client(*w)).intersect(clip).intersect(screen_);
  if (b.empty()) return;
  TextOut call;
  call.x = static_cast<int16_t>(box.left + kTextIndent);
  call.y = static_cast<int16_t>(box.top);
  call.clip = rectOf(b);
  call.text = lines_[static_cast<size_t>(line)];
  call.font = font_;
  call.drawMode = drawMode_;
  call.opaque = rectOf(box);
  call.options = kEtoOpaque | kEtoClipped;
  extTextOut(s_, call);
}

void Desktop::paintBackground(const Box& clip) {
  if (wallpaper_)
    copyBitmap(*wallpaper_, 0, 0, clip);
  else
    fill(screen_, desktop_, clip);
}

void Desktop::paintTitle(const Window& w, bool active, const Box& clip) {
  const Box bar = titleBar(w);
  fill(bar, active ? navy_ : white_, clip);
  const std::string name = title(w.kind);
  const int width = static_cast<uint16_t>(textExtent(s_, font_, drawMode_, name));
  drawText(bar.left + (bar.width() - width) / 2, bar.top + (bar.height() - kLineHeight) / 2, name,
           active ? activeTitle_ : drawMode_, bar.intersect(clip));
}

void Desktop::paintWindow(const Window& w, bool active, const Box& clip) {
  if (!w.frame.intersects(clip)) return;
  fill(w.frame, black_, clip);
  fill(w.frame.inset(1), face_, clip);
  fill(w.frame.inset(kFrame - 1), black_, clip);
  paintTitle(w, active, clip);
  const Box menu = menuBar(w);
  fill(menu, white_, clip);
  if (!menu.empty())
    drawText(menuLabel(w).left + kTextMargin * 2, menu.top + 1, "File", drawMode_,
             menu.intersect(clip));
  const Box inside = client(w);
  fill(inside, white_, clip);
  if (w.kind == Kind::Palette) {
    const Box strip = stripBox(inside);
    fill(strip.inset(-1), black_, clip);
    copyBitmap(strip_, strip.left, strip.top, clip);
  }
  if (w.kind == Kind::Notepad)
    for (size_t line = 0; line < lines_.size(); ++line)
      if (!lines_[line].empty()) drawLine(static_cast<int>(line), clip);
  if (w.kind == Kind::Shapes)
    for (const Shape& shape : shapes_) drawShape(shape, inside, clip);
}

// A shape through OUTPUT, clipped to the client area, with the black one-pixel pen; GDI's
// simulation draws what the driver leaves to it.
void Desktop::drawShape(const Shape& shape, const Box& client, const Box& clip) {
  const Box b = client.intersect(clip).intersect(screen_);
  if (b.empty()) return;
  const auto at = [&](int x, int y) {
    return driver::POINT{static_cast<int16_t>(client.left + x),
                         static_cast<int16_t>(client.top + y)};
  };
  const int left = std::min(shape.x0, shape.x1), right = std::max(shape.x0, shape.x1);
  const int top = std::min(shape.y0, shape.y1), bottom = std::max(shape.y0, shape.y1);
  const api::FarPtr brush = shapeBrushes_[static_cast<size_t>(shape.color)].buffer;
  switch (shape.kind) {
    case ShapeKind::Line:
      painter_.polyline(s_.pdevice(), {at(shape.x0, shape.y0), at(shape.x1, shape.y1)}, &outline_,
                        drawMode_, rectOf(b));
      break;
    case ShapeKind::Rectangle: {
      const driver::POINT lt = at(left, top), rb = at(right + 1, bottom + 1);
      painter_.rectangle(s_.pdevice(), {lt.x, lt.y, rb.x, rb.y}, &outline_, brush, drawMode_,
                         rectOf(b));
      break;
    }
    case ShapeKind::Triangle: {
      // Closed: the outline runs through the points as given.
      const driver::POINT apex = at((left + right) / 2, top);
      painter_.polygon(s_.pdevice(), {apex, at(right, bottom), at(left, bottom), apex}, &outline_,
                       brush, drawMode_, rectOf(b));
      break;
    }
  }
}

void Desktop::addShape(int x, int y) {
  const ShapeStart start = *shapeStart_;
  shapeStart_.reset();
  const Window* w = windowOf(Kind::Shapes);
  if (!w) return;
  const Box c = client(*w);
  const int ex = std::clamp(x - c.left, 0, c.width() - 1);
  const int ey = std::clamp(y - c.top, 0, c.height() - 1);
  if (ex == start.x && ey == start.y) return;
  const auto kinds = static_cast<int>(ShapeKind::Triangle) + 1;
  const Shape shape{static_cast<ShapeKind>(shapesAdded_ % kinds),         start.x, start.y, ex, ey,
                    shapesAdded_ % static_cast<int>(shapeColors().size())};
  ++shapesAdded_;
  shapes_.push_back(shape);
  const bool dropped = shapes_.size() > kMaxShapes;
  if (dropped) shapes_.erase(shapes_.begin());
  // Only the new shape is drawn while the window is in front and nothing went; otherwise (the
  // oldest shape dropped, or a key brought the Notepad over it during the drag) the client
  // area is repainted with what lies over it.
  if (!dropped && top().kind == Kind::Shapes)
    drawShape(shape, c, screen_);
  else
    repaint(c);
}

void Desktop::paintMenu(const Box& clip) {
  const Box a = menuArea();
  fill(a, black_, clip);
  fill(a.inset(1), white_, clip);
  const char* items[kMenuItems] = {"New", "Exit"};
  for (int i = 0; i < kMenuItems; ++i) {
    const Box item = menuItem(i);
    drawText(item.left + kTextMargin * 2, item.top, items[i], drawMode_, item.intersect(clip));
  }
}

void Desktop::repaint(const Box& area) {
  const Box clip = area.intersect(screen_);
  if (clip.empty()) return;
  paintBackground(clip);
  for (size_t i = 0; i < windows_.size(); ++i)
    paintWindow(windows_[i], i + 1 == windows_.size(), clip);
  if (menu_) paintMenu(clip);
}

void Desktop::paint() {
  repaint(screen_);
}

// ---- input ----

void Desktop::bringToFront(int index) {
  const Window w = windows_[static_cast<size_t>(index)];
  windows_.erase(windows_.begin() + index);
  // The old front window's title goes inactive (nothing lies over it); the new one is drawn
  // whole over everything.
  paintTitle(top(), false, screen_);
  windows_.push_back(w);
  paintWindow(top(), true, screen_);
}

void Desktop::moveTopTo(int left, int top) {
  Window& w = windows_.back();
  const Box from = w.frame;
  // Windows stay on the screen, so that every pixel the copy takes is the window's own.
  left = std::clamp(left, 0, screen_.width() - from.width());
  top = std::clamp(top, 0, screen_.height() - from.height());
  const Box to = from.offset(left - from.left, top - from.top);
  if (to == from) return;
  bitBlt(s_, {s_.pdevice(),
              static_cast<int16_t>(to.left),
              static_cast<int16_t>(to.top),
              s_.pdevice(),
              static_cast<int16_t>(from.left),
              static_cast<int16_t>(from.top),
              static_cast<int16_t>(from.width()),
              static_cast<int16_t>(from.height()),
              rop::kSrcCopy,
              {},
              drawMode_});
  w.frame = to;
  for (const Box& uncovered : subtract(from, to)) repaint(uncovered);
}

void Desktop::openMenu() {
  const bool saved = saveScreenBitmap(s_, rectOf(menuArea()), kSaveScreen) == 1;
  menu_ = Menu{saved};
  paintMenu(screen_);
}

void Desktop::closeMenu() {
  const Menu m = *menu_;
  menu_.reset();
  const Box area = menuArea();
  if (m.saved) {
    if (saveScreenBitmap(s_, rectOf(area), kRestoreScreen) == 1) return;
    // The saved pixels are gone (another user of the scratch band took them): give the
    // store back its state and repaint, as Windows does.
    saveScreenBitmap(s_, rectOf(area), kDiscardScreen);
  }
  ++menuRepaints_;
  repaint(area);
}

void Desktop::mouseDown(int x, int y) {
  if (menu_) {
    // The click that closes a menu does nothing else.
    const bool clear = menuItem(0).contains(x, y);
    const bool exit = menuItem(1).contains(x, y);
    closeMenu();
    if (clear) {
      lines_.assign(1, std::string());
      repaint(client(*notepad()));
    }
    if (exit) quit_ = true;
    return;
  }
  const int index = windowAt(x, y);
  if (index < 0) return;
  if (index + 1 != static_cast<int>(windows_.size())) bringToFront(index);
  const Window& w = top();
  if (titleBar(w).contains(x, y))
    drag_ = Drag{x - w.frame.left, y - w.frame.top};
  else if (w.kind == Kind::Shapes && client(w).contains(x, y))
    shapeStart_ = ShapeStart{x - client(w).left, y - client(w).top};
  else if (w.kind == Kind::Notepad && menuLabel(w).contains(x, y))
    openMenu();
}

void Desktop::mouseMove(int x, int y) {
  if (drag_) moveTopTo(x - drag_->grabX, y - drag_->grabY);
}

void Desktop::mouseUp(int x, int y) {
  mouseMove(x, y);
  drag_.reset();
  if (shapeStart_) addShape(x, y);
}

void Desktop::key(Key key) {
  if (menu_) {
    if (key == Key::Escape) closeMenu();
    return;
  }
  const Window* w = notepad();
  if (!w) return;
  bringNotepadToFront();
  if (key == Key::Enter) {
    // A new line while one more fits.
    if (textLine(static_cast<int>(lines_.size())).bottom <= client(*w).bottom - kTextMargin / 2)
      lines_.emplace_back();
    return;
  }
  if (key == Key::Backspace) {
    std::string& last = lines_.back();
    if (!last.empty()) {
      last.pop_back();
    } else if (lines_.size() > 1) {
      lines_.pop_back();
    }
    drawLine(static_cast<int>(lines_.size()) - 1, screen_);
  }
}

void Desktop::character(uint8_t code) {
  if (menu_ || !notepad()) return;
  bringNotepadToFront();
  std::string& last = lines_.back();
  if (last.size() >= kMaxLineLength) return;
  last.push_back(static_cast<char>(code));
  drawLine(static_cast<int>(lines_.size()) - 1, screen_);
}

// Typing goes to the Notepad, which comes to the front for it: only the front window is
// drawn into without a repaint of what lies over it.
void Desktop::bringNotepadToFront() {
  for (size_t i = 0; i < windows_.size(); ++i)
    if (windows_[i].kind == Kind::Notepad && i + 1 != windows_.size())
      bringToFront(static_cast<int>(i));
}

}  // namespace orvane::user
