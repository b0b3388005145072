// orvane view under SDL's offscreen video driver: host input pushed as SDL events, the last
// frame compared with a model of what the screen must show (the desktop drawn whole, the
// pointer where the pointer reference puts it). Every build and depth, the board strict.
#include <gtest/gtest.h>

#include "gdi/fonts.h"
#include "tests/reference/output_reference.h"
#include "tests/tools/view_test_support.h"

namespace orvane::tools::view_test {
namespace {

using Kind = user::Desktop::Kind;
using Window = user::Desktop::Window;
using Point = view::ViewLoop::Point;

class ViewTest : public ::testing::TestWithParam<Device> {
 protected:
  const Device& device() const { return GetParam(); }
  Point centre() const { return {device().width / 2, device().height / 2}; }
  board::Frame atRest(Point pointer) const {
    return desktopModel(device(), user::Desktop::defaultWindows(), pointer);
  }
};

// The windows of the default desktop, with one moved by (dx, dy) and brought to the front.
std::vector<Window> moved(Kind kind, int dx, int dy) {
  std::vector<Window> windows = user::Desktop::defaultWindows();
  for (size_t i = 0; i < windows.size(); ++i)
    if (windows[i].kind == kind) {
      Window w = windows[i];
      w.frame = w.frame.offset(dx, dy);
      windows.erase(windows.begin() + static_cast<long>(i));
      windows.push_back(w);
      break;
    }
  return windows;
}

Window defaultWindow(Kind kind) {
  for (const Window& w : user::Desktop::defaultWindows())
    if (w.kind == kind) return w;
  return {};
}

TEST_P(ViewTest, AtRestItShowsTheDesktopWithThePointerAtTheCentre) {
  const ViewRun run = runView(device(), 3);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(firstDifference(run.last, atRest(centre())), "");
}

// The pointer through the interrupt path: after each frame its registers and the monitor put
// the hot spot where the mouse went, clamped as the pointer is, off every edge too.
TEST_P(ViewTest, ThePointerFollowsTheMousePath) {
  const int w = device().width, h = device().height;
  const std::vector<Point> path = {{10, 10}, {0, 0}, {w - 1, h / 3}, {w / 2, h - 1}, {w / 3, 1}};
  Input input;
  std::vector<std::string> mismatches;
  const std::optional<gdi::PointerShape> arrow = [&] {
    gdi::Session s = session(device());
    return gdi::pointerResource(s, gdi::kArrowPointer);
  }();
  ASSERT_TRUE(arrow.has_value());
  for (size_t i = 0; i < path.size(); ++i) {
    // Two motions in a frame: the second replaces the first.
    input.events[static_cast<int>(i) + 1] = {motion(w / 4, h / 4), motion(path[i].x, path[i].y)};
  }
  input.look = [&](int n, view::ViewLoop& loop) {
    if (n < 2 || n > static_cast<int>(path.size()) + 1) return;
    const Point p = path[static_cast<size_t>(n - 2)];
    const auto expected = reference::pointerRegisters(pointertest::referenceDevice(device()),
                                                      arrow->hotX, arrow->hotY, p.x, p.y);
    if (pointertest::boardRegisters(loop.session()).bytes != expected.bytes)
      mismatches.push_back("registers after frame " + std::to_string(n - 1));
  };
  const ViewRun run = runView(device(), static_cast<int>(path.size()) + 3, input);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(mismatches.empty()) << mismatches.front();
  EXPECT_EQ(firstDifference(run.last, atRest(path.back())), "");
}

struct DragCase {
  Kind window;
  int dx, dy;
};

TEST_P(ViewTest, ADraggedWindowEqualsTheSameWindowDrawnAtItsNewPlace) {
  // The front window, and one from behind (which the press brings to the front first).
  for (const DragCase c : {DragCase{Kind::Notepad, 150, 20}, DragCase{Kind::Shapes, -300, 150}}) {
    SCOPED_TRACE(user::Desktop::title(c.window));
    const user::Box title = user::Desktop::titleBar(defaultWindow(c.window));
    const int x = title.left + 40, y = title.top + 5;
    Input input;
    input.events[1] = {button(true, x, y)};
    // A path of several motions, two of them in one frame.
    input.events[2] = {motion(x + c.dx / 3, y + c.dy / 3)};
    input.events[3] = {motion(x + c.dx / 2, y), motion(x + 2 * c.dx / 3, y + 2 * c.dy / 3)};
    input.events[4] = {motion(x + c.dx, y + c.dy), button(false, x + c.dx, y + c.dy)};
    const ViewRun run = runView(device(), 6, input);
    ASSERT_EQ(run.status, 0) << run.err;
    const board::Frame model =
        desktopModel(device(), moved(c.window, c.dx, c.dy), {x + c.dx, y + c.dy});
    EXPECT_EQ(firstDifference(run.last, model), "");
  }
}

// Drags in the Shapes window's client area add a line, a rectangle and a triangle in turn,
// drawn over the window as it stood; compared with the pixels the line, rectangle and
// polygon rules give (black one-pixel outlines, the fills in the shape colours).
TEST_P(ViewTest, DragsInTheShapesWindowDrawALineARectangleAndATriangle) {
  const user::Box c = user::Desktop::client(defaultWindow(Kind::Shapes));
  struct DragPath {
    int x0, y0, x1, y1;
  };
  // Client pixels, clear of the shapes the window starts with (the press brings the window
  // to the front).
  const std::vector<DragPath> drags = {{10, 10, 120, 50}, {10, 60, 70, 100}, {10, 110, 120, 180}};
  Input input;
  int frame = 1;
  for (const DragPath& d : drags) {
    input.events[frame++] = {button(true, c.left + d.x0, c.top + d.y0)};
    input.events[frame++] = {motion(c.left + d.x1, c.top + d.y1),
                             button(false, c.left + d.x1, c.top + d.y1)};
  }
  // A click that does not move adds nothing; then the pointer goes clear of the shapes.
  const Point away{4, device().height - 40};
  input.events[frame++] = {button(true, c.left + 100, c.top + 80),
                           button(false, c.left + 100, c.top + 80)};
  input.events[frame++] = {motion(away.x, away.y)};
  size_t shapes = 0;
  input.look = [&](int n, view::ViewLoop& loop) {
    if (n == frame) shapes = loop.desktop().shapes().size();
  };
  const ViewRun run = runView(device(), frame + 2, input);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(shapes, user::Desktop::defaultShapes().size() + drags.size());

  // The desktop with the Shapes window in front, then the three shapes by the rules.
  board::Frame expected = desktopModel(device(), moved(Kind::Shapes, 0, 0), away);
  const board::Rgb black{0, 0, 0};
  const auto color = [](int i) {
    const user::Desktop::Rgb k = user::Desktop::shapeColors()[static_cast<size_t>(i)];
    return board::Rgb{k.r, k.g, k.b};
  };
  const auto segment = [&](int x0, int y0, int x1, int y1) {
    for (const reference::Pixel& p :
         reference::screenSegment(c.left + x0, c.top + y0, c.left + x1, c.top + y1, device().width,
                                  device().height, c.left, c.top, c.right, c.bottom))
      expected.set(p.first, p.second, black);
  };
  segment(drags[0].x0, drags[0].y0, drags[0].x1, drags[0].y1);
  // Both corners included: the border on the outermost pixels, the fill inside.
  const DragPath& r = drags[1];
  for (int y = r.y0; y <= r.y1; ++y)
    for (int x = r.x0; x <= r.x1; ++x) {
      const bool border = x == r.x0 || x == r.x1 || y == r.y0 || y == r.y1;
      expected.set(c.left + x, c.top + y, border ? black : color(1));
    }
  const DragPath& t = drags[2];
  const std::vector<reference::Pixel> corners = {
      {(t.x0 + t.x1) / 2, t.y0}, {t.x1, t.y1}, {t.x0, t.y1}, {(t.x0 + t.x1) / 2, t.y0}};
  std::vector<reference::Pixel> onScreen;
  for (const reference::Pixel& p : corners)
    onScreen.emplace_back(c.left + p.first, c.top + p.second);
  for (const reference::Span& span : reference::polygonSpans(onScreen))
    for (int x = span.x0; x < span.x1; ++x) expected.set(x, span.y, color(2));
  for (size_t i = 0; i + 1 < corners.size(); ++i)
    segment(corners[i].first, corners[i].second, corners[i + 1].first, corners[i + 1].second);
  EXPECT_EQ(firstDifference(run.last, expected), "");
}

// A key during a shape's drag brings the Notepad forward; the line the release adds shows
// only where the Notepad does not cover it.
TEST_P(ViewTest, AShapeAddedBehindTheNotepadStaysBehindIt) {
  const user::Box c = user::Desktop::client(defaultWindow(Kind::Shapes));
  const user::Box notepad = defaultWindow(Kind::Notepad).frame;
  // From the part of the Shapes window the Notepad leaves free into the part it covers.
  const Point from{c.left + 130, notepad.top + 20}, to{c.left + 40, notepad.top + 60};
  ASSERT_TRUE(!notepad.contains(from.x, from.y) && notepad.contains(to.x, to.y));
  const Point away{4, device().height - 40};
  Input input;
  input.events[1] = {button(true, from.x, from.y)};
  input.events[2] = {keyDown(SDLK_ESCAPE)};
  input.events[3] = {motion(to.x, to.y), button(false, to.x, to.y)};
  input.events[4] = {motion(away.x, away.y)};
  size_t shapes = 0;
  input.look = [&](int n, view::ViewLoop& loop) {
    if (n == 5) shapes = loop.desktop().shapes().size();
  };
  const ViewRun run = runView(device(), 6, input);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(shapes, user::Desktop::defaultShapes().size() + 1);

  board::Frame expected = atRest(away);
  for (const reference::Pixel& p :
       reference::screenSegment(from.x, from.y, to.x, to.y, device().width, device().height, c.left,
                                c.top, c.right, c.bottom))
    if (!notepad.contains(p.first, p.second)) expected.set(p.first, p.second, {0, 0, 0});
  EXPECT_EQ(firstDifference(run.last, expected), "");
}

TEST_P(ViewTest, AWindowDraggedPastTheEdgeStopsThere) {
  const Window notepad = defaultWindow(Kind::Notepad);
  const user::Box title = user::Desktop::titleBar(notepad);
  Input input;
  input.events[1] = {button(true, title.left + 10, title.top + 5)};
  input.events[2] = {motion(5000, 5000), button(false, 5000, 5000)};
  const ViewRun run = runView(device(), 4, input);
  ASSERT_EQ(run.status, 0) << run.err;
  // The mouse is kept on the screen, and the window inside it.
  const int dx = device().width - notepad.frame.right;
  const int dy = device().height - notepad.frame.bottom;
  const board::Frame model = desktopModel(device(), moved(Kind::Notepad, dx, dy),
                                          {device().width - 1, device().height - 1});
  EXPECT_EQ(firstDifference(run.last, model), "");
}

// Opens the Notepad's File menu at frame `open` and closes it with a click on its name at
// frame `close`; `before` is the screen just before it opened, `shown` with it open.
struct MenuRun {
  board::Frame before, shown;
  bool wasOpen = false, stillOpen = true;
  int repaints = -1;  // menus closed by a repaint
  ViewRun run;
};
MenuRun openAndCloseTheMenu(const Device& d, int open, int close, Input input, int frames) {
  const user::Box label = user::Desktop::menuLabel(defaultWindow(Kind::Notepad));
  const int x = label.left + 10, y = label.top + 5;
  MenuRun m;
  input.events[open - 1].push_back(motion(x, y));
  input.events[open].push_back(button(true, x, y));
  input.events[open].push_back(button(false, x, y));
  input.events[close].push_back(button(true, x, y));
  input.events[close].push_back(button(false, x, y));
  const auto look = input.look;
  input.look = [&, look](int n, view::ViewLoop& loop) {
    if (look) look(n, loop);
    if (n == open) m.before = loop.session().frame();
    if (n == open + 1) {
      m.wasOpen = loop.desktop().menuOpen();
      m.shown = loop.session().frame();
    }
    if (n == close + 1) {
      m.stillOpen = loop.desktop().menuOpen();
      m.repaints = loop.desktop().menuRepaints();
    }
  };
  m.run = runView(d, frames, input);
  return m;
}

TEST_P(ViewTest, TheScreenAfterTheMenuClosesIsTheScreenBeforeItOpened) {
  const MenuRun m = openAndCloseTheMenu(device(), 2, 4, {}, 6);
  ASSERT_EQ(m.run.status, 0) << m.run.err;
  EXPECT_TRUE(m.wasOpen);
  EXPECT_FALSE(m.stillOpen);
  EXPECT_NE(firstDifference(m.shown, m.before), "") << "the menu was drawn";
  // The save-under store gave the pixels back, except in drv32k, which keeps none.
  EXPECT_EQ(m.repaints, device().bpp == 16 ? 1 : 0);
  EXPECT_EQ(firstDifference(m.run.last, m.before), "");
}

// The trip to DOS takes the save-under store's rows: the restore fails and the desktop
// repaints what was under the menu instead, as Windows does.
TEST_P(ViewTest, AMenuOpenAcrossADosTripStillClosesToTheScreenBeforeIt) {
  Input input;
  input.events[3] = {keyDown(SDLK_F12)};
  input.events[4] = {keyDown(SDLK_F12)};
  const MenuRun m = openAndCloseTheMenu(device(), 2, 6, input, 8);
  ASSERT_EQ(m.run.status, 0) << m.run.err;
  EXPECT_TRUE(m.wasOpen);
  EXPECT_FALSE(m.stillOpen);
  EXPECT_EQ(m.repaints, 1);
  EXPECT_EQ(firstDifference(m.run.last, m.before), "");
}

TEST_P(ViewTest, F12GoesToDosAndBackAndTheDesktopIsAsBefore) {
  board::Frame before, inDos;
  bool wasInDos = false;
  Input input;
  input.events[2] = {keyDown(SDLK_F12)};
  // While DOS has the screen, Windows gets no input: a press on a title bar does nothing.
  const user::Box title = user::Desktop::titleBar(defaultWindow(Kind::Shapes));
  input.events[3] = {button(true, title.left + 5, title.top + 5),
                     button(false, title.left + 5, title.top + 5), motion(centre().x, centre().y)};
  input.events[4] = {keyDown(SDLK_F12)};
  input.look = [&](int n, view::ViewLoop& loop) {
    if (n == 2) before = loop.session().frame();
    if (n == 4) {
      wasInDos = loop.inDos();
      inDos = loop.session().frame();
    }
  };
  const ViewRun run = runView(device(), 6, input);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(wasInDos);
  EXPECT_EQ(inDos.width, 640);
  EXPECT_EQ(inDos.height, 400) << "the text screen";
  EXPECT_EQ(firstDifference(run.last, before), "");
  EXPECT_EQ(firstDifference(run.last, atRest(centre())), "");
}

TEST_P(ViewTest, ASnapshotTakenInDosShowsTheTextScreen) {
  Input input;
  input.events[1] = {keyDown(SDLK_F12)};
  const ViewRun run = runView(device(), 3, input);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.last.width, 640);
  EXPECT_EQ(run.last.height, 400);
}

TEST_P(ViewTest, TheMenusExitEndsTheRunCleanly) {
  Input input;
  input.look = [&](int n, view::ViewLoop& loop) {
    const user::Box label = user::Desktop::menuLabel(defaultWindow(Kind::Notepad));
    if (n == 1) {
      SDL_Event down = button(true, label.left + 10, label.top + 5);
      SDL_PushEvent(&down);
    }
    if (n == 2) {
      const user::Box exit = loop.desktop().menuItem(1);
      SDL_Event down = button(true, exit.left + 5, exit.top + 5);
      SDL_PushEvent(&down);
    }
  };
  const ViewRun run = runView(device(), 50, input);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.framesRun, 3);
}

// Typed text against the font's own glyphs: black where a glyph's bit is set, white
// everywhere else on the line, glyph after glyph at their widths.
TEST_P(ViewTest, TypedTextShowsTheSystemFontsGlyphs) {
  gdi::FontRequest system;
  system.file = "vgasys.fon";
  const gdi::RasterFont font = gdi::resolveFont(system);
  const std::vector<std::string> expected = {"Hello", "Orvane \xC4\xD6\xFC!"};
  Input input;
  input.events[1] = {typed("Hellox"), keyDown(SDLK_BACKSPACE), keyDown(SDLK_RETURN)};
  // UTF-8 for A-umlaut, O-umlaut, u-umlaut; the euro sign has no ANSI code here and is not
  // typed.
  input.events[2] = {typed("Orvane \xC3\x84\xC3\x96"), typed("\xC3\xBC\xE2\x82\xAC!")};
  std::vector<user::Box> lines;
  std::vector<std::string> text;
  input.look = [&](int n, view::ViewLoop& loop) {
    if (n != 3) return;
    text = loop.desktop().text();
    for (int i = 0; i < 2; ++i) lines.push_back(loop.desktop().textLine(i));
  };
  const ViewRun run = runView(device(), 4, input);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(text, expected);
  ASSERT_EQ(lines.size(), 2u);
  const board::Rgb black{0, 0, 0}, white{255, 255, 255};
  for (size_t i = 0; i < expected.size(); ++i) {
    const user::Box box = lines[i];
    std::vector<bool> ink(static_cast<size_t>(box.width() * box.height()), false);
    int pen = user::Desktop::kTextIndent;
    for (unsigned char c : expected[i]) {
      const gdi::RasterFont::Glyph& g = font.glyphFor(c);
      for (int gy = 0; gy < font.pixHeight() && gy < box.height(); ++gy)
        for (int gx = 0; gx < g.width && pen + gx < box.width(); ++gx)
          if (g.pixel(gx, gy, font.pixHeight()))
            ink[static_cast<size_t>(gy * box.width() + pen + gx)] = true;
      pen += g.width;
    }
    for (int y = 0; y < box.height(); ++y)
      for (int x = 0; x < box.width(); ++x)
        ASSERT_EQ(run.last.at(box.left + x, box.top + y),
                  ink[static_cast<size_t>(y * box.width() + x)] ? black : white)
            << "line " << i << " at " << x << ", " << y;
  }
}

TEST_P(ViewTest, F11TurnsGdisPartOfThePaletteAtTwoHundredFiftySixColours) {
  board::Frame before;
  user::Box strip;
  Input input;
  input.events[1] = {keyDown(SDLK_F11)};
  input.look = [&](int n, view::ViewLoop& loop) {
    if (n != 1) return;
    before = loop.session().frame();
    strip = loop.desktop().paletteStrip();
  };
  const ViewRun run = runView(device(), 3, input);
  ASSERT_EQ(run.status, 0) << run.err;
  if (device().bpp != 8) {
    EXPECT_EQ(firstDifference(run.last, before), "") << "nothing to turn";
    return;
  }
  // Entry 10 + j now holds what entry 10 + (j + 4) mod 236 held; nothing else changed.
  board::Frame expected = before;
  for (int y = strip.top; y < strip.bottom; ++y)
    for (int j = 0; j < 236; ++j)
      expected.set(strip.left + 10 + j, y, before.at(strip.left + 10 + (j + 4) % 236, y));
  EXPECT_EQ(firstDifference(run.last, expected), "");
}

TEST_P(ViewTest, ADriverFaultStopsTheDesktopAndKeepsTheLastFrame) {
  board::Frame before;
  std::string title;
  Input input;
  input.look = [&](int n, view::ViewLoop& loop) {
    if (n == 1) {
      before = loop.session().frame();
      // GDI's PDEVICE gone: the next BITBLT faults reading it, before any port access (so
      // the pointer's motion waits, and nothing changes on the screen).
      loop.session().machine().kernel().GlobalFree(loop.session().pdevice().selector());
      const user::Box title = user::Desktop::titleBar(defaultWindow(Kind::Shapes));
      SDL_Event down = button(true, title.left + 5, title.top + 5);
      SDL_PushEvent(&down);
    }
    if (n == 3) title = loop.title(1.0);
  };
  const ViewRun run = runView(device(), 4, input);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("orvane view: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("(last call: BITBLT)"), std::string::npos) << run.err;
  EXPECT_NE(title.find("stopped: "), std::string::npos) << title;
  EXPECT_EQ(run.framesRun, 4) << "frames go on after the failure";
  EXPECT_EQ(firstDifference(run.last, before), "");
}

TEST_P(ViewTest, AProtocolViolationStopsTheDesktop) {
  Input input;
  input.look = [&](int n, view::ViewLoop& loop) {
    if (n != 1) return;
    // An interrupt handler that writes engine registers without waiting for the queue.
    board::S3Board& board = loop.session().machine().board();
    loop.session().machine().interrupts().post([&board] {
      for (int i = 0; i < 9; ++i) board.write16(0x82E8, 0);
    });
    const user::Box title = user::Desktop::titleBar(defaultWindow(Kind::Shapes));
    SDL_Event down = button(true, title.left + 5, title.top + 5);
    SDL_PushEvent(&down);
  };
  const ViewRun run = runView(device(), 3, input);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("queue"), std::string::npos) << run.err;
}

TEST_P(ViewTest, TheWindowClosedEndsWithDisableAndStatusZero) {
  Input input;
  input.events[2] = {quit()};
  const ViewRun run = runView(device(), 100, input);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.framesRun, 3);

  gdi::Session s = session(device());
  view::ViewLoop loop(s, false);
  loop.close();
  EXPECT_EQ(s.machine().board().mode(), 3) << "DISABLE set the text mode";
}

TEST_P(ViewTest, AtScaleTwoWindowPixelsAreHalvedOntoTheScreen) {
  const user::Box title = user::Desktop::titleBar(defaultWindow(Kind::Notepad));
  const int x = 2 * (title.left + 40), y = 2 * (title.top + 5);
  Input input;
  input.events[1] = {button(true, x, y)};
  input.events[2] = {motion(x + 200, y + 40), button(false, x + 200, y + 40)};
  const ViewRun run = runView(device(), 4, input, 2);
  ASSERT_EQ(run.status, 0) << run.err;
  const board::Frame model =
      desktopModel(device(), moved(Kind::Notepad, 100, 20), {(x + 200) / 2, (y + 40) / 2});
  EXPECT_EQ(firstDifference(run.last, model), "");
}

INSTANTIATE_TEST_SUITE_P(Devices, ViewTest, ::testing::ValuesIn(devices()), deviceName);

TEST(ViewTitleTest, SaysTheBuildTheModeTheCallRateAndTheFrameTime) {
  gdi::Session s = session(devices()[6]);  // drv800 at 16 colours
  view::ViewLoop loop(s, false);
  loop.frame(0);
  const uint64_t calls = s.callCount();
  loop.desktop().paint();
  loop.frame(1000);
  const std::string title = loop.title(2.5);
  EXPECT_NE(title.find("drv800 800x600, 4 bits per pixel"), std::string::npos) << title;
  EXPECT_NE(title.find(" " + std::to_string(s.callCount() - calls) + " calls/s"), std::string::npos)
      << title;
  EXPECT_NE(title.find("2.5 ms a frame"), std::string::npos) << title;
}

}  // namespace
}  // namespace orvane::tools::view_test
