// What the traces show of a render: the calls with their decoded arguments, and the port
// accesses, which a fresh board replays to the render's frame on every build and depth.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gdi/screenshot.h"
#include "tests/oracles/image_oracles.h"
#include "tests/tools/render_test_support.h"
#include "tools/orvane/frame_compare.h"
#include "tools/orvane/replay_command.h"
#include "tools/orvane/trace/port_trace.h"

namespace orvane::tools::render_test {
namespace {

// Renders with one instrument switched on and then reads the file it wrote. Call traces go through
// Python's json module, so they are checked as JSON and not just as text; port traces are fed back
// to the replayer, whose frame must equal the render's own. The later tests edit a recorded trace
// or write a damaged one to see that the replayer notices: a broken sequence or a malformed line
// throws TraceError, while a read that differs is counted and the replay goes on.
trace::InstrumentFiles callsTo(const std::string& f) {
  trace::InstrumentFiles i;
  i.calls = f;
  return i;
}
trace::InstrumentFiles portsTo(const std::string& f) {
  trace::InstrumentFiles i;
  i.ports = f;
  return i;
}

// Each line of the trace read by Python's json module, as "entry ordinal line result" and
// then the members a test asks for.
std::vector<std::string> callsRead(const std::string& file, const std::string& members) {
  oracle::require(ORVANE_PYTHON3, "Python 3");
  // `members` is pasted into the print call as Python source, where c is the whole record and a
  // its args. The program and the file name each stand in single quotes for the shell, so neither
  // may contain one.
  const std::string text = oracle::run(
      std::string(ORVANE_PYTHON3) +
      " -c 'import sys, json\nfor l in open(sys.argv[1]):\n c = json.loads(l); a = c[\"args\"]\n"
      " print(c[\"entry\"], c[\"ordinal\"], c[\"line\"], c.get(\"result\"), " +
      members + ")' '" + file + "'");
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

TEST(CallTraceTest, EveryCallOfAScriptWithItsLineArgumentsAndResult) {
  const std::string calls = scratch("calls.jsonl");
  const RenderRun run = renderScript(
      "brush b solid 255 0 0\nblt screen 1 2 none 0 0 3 4 PATCOPY b\nmove 10 10\n", {},
      callsTo(calls));
  ASSERT_EQ(run.status, 0) << run.err;
  // GDI's start (GDIINFO, then the device), the brush (COLORINFO for its background, the size
  // query and the realization: 87 bytes on the S3 builds), the drawing mode's two colours,
  // BITBLT, and the mouse's MOVECURSOR at interrupt time.
  const std::vector<std::string> got = callsRead(
      calls, "a.get(\"style\"), a.get(\"rasterOperation\"), a.get(\"destination\"), "
             "c.get(\"interrupt\", False), c[\"us\"] >= 0");
  const std::vector<std::string> want = {
      "ENABLE 5 None 110 1 None None False True",
      "ENABLE 5 None 1 0 None None False True",
      "COLORINFO 2 1 0 None None None False True",
      "REALIZEOBJECT 10 1 87 None None None False True",
      "REALIZEOBJECT 10 1 1 None None None False True",
      "COLORINFO 2 2 16777215 None None None False True",
      "COLORINFO 2 2 0 None None None False True",
      "BITBLT 1 2 1 None {'code': '0x00F00021', 'name': 'PATCOPY'} screen False True",
      "MOVECURSOR 103 3 0 None None None True True",
  };
  EXPECT_EQ(got, want);
  // The records behind the pointers: the logical brush, and the extent of the transfer.
  const std::vector<std::string> brush =
      callsRead(calls, "a.get(\"lpInObj\"), a.get(\"width\"), a.get(\"height\")");
  // The indexes are positions in `want` above: 3 is the brush's size query and 7 the BITBLT. A
  // call added to the sequence shifts them.
  EXPECT_EQ(brush[3], "REALIZEOBJECT 10 1 87 {'lbStyle': 'solid', 'lbColor': '#FF0000'} None None");
  EXPECT_EQ(brush[7], "BITBLT 1 2 1 None 3 4");
}

// The string holds a control character and a quote, both of which JSON must escape, so getting
// them back unchanged proves the escaping. The clip is set after the text and before the polyline,
// so only OUTPUT shows a clip rectangle.
TEST(CallTraceTest, StringsPointsAndRectanglesAreRead) {
  const std::string calls = scratch("calls.jsonl");
  const RenderRun run = renderScript(
      "font f vgasys.fon\ntext screen 4 5 f \"A\\x01\\\"\" opaque 0 0 9 9 options opaque\n"
      "pen p solid 0 0 0\nclip 1 2 300 400\npolyline screen p 1 1 5 5 9 1\n",
      {}, callsTo(calls));
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> got =
      callsRead(calls, "a.get(\"string\"), a.get(\"opaqueRectangle\"), a.get(\"options\"), "
                       "a.get(\"points\"), a.get(\"clipRectangle\")");
  std::vector<std::string> drawn;
  // Realizing the font and pen adds calls of its own, so only the two drawing entries are kept.
  for (const std::string& l : got)
    if (l.rfind("EXTTEXTOUT", 0) == 0 || l.rfind("OUTPUT", 0) == 0) drawn.push_back(l);
  ASSERT_EQ(drawn.size(), 2u) << ::testing::PrintToString(got);
  EXPECT_EQ(drawn[0], "EXTTEXTOUT 14 2 0 A\x01\" [0, 0, 9, 9] ['opaque'] None None");
  EXPECT_EQ(drawn[1], "OUTPUT 8 5 1 None None None [[1, 1], [5, 5], [9, 1]] [1, 2, 300, 400]");
}

struct Device {
  Machine machine;
};
// gtest finds this by argument-dependent lookup, so it has to stay in Device's namespace. Without
// it a failing parameter would be printed as raw bytes, among them a pointer.
void PrintTo(const Device& d, std::ostream* os) {
  *os << d.machine.build << " " << d.machine.firmware;
}

class PortTraceTest : public ::testing::TestWithParam<Device> {};

// The empty script renders the built-in desktop. Equal frames show that the port accesses alone
// carry the whole picture, because the replay is given nothing but the trace file.
TEST_P(PortTraceTest, ReplayingTheDesktopsTraceGivesItsFrame) {
  const std::string ports = scratch("ports.txt"), replayed = scratch("replayed.png");
  const RenderRun run = renderScript("", GetParam().machine, portsTo(ports));
  ASSERT_EQ(run.status, 0) << run.err;
  ReplayRequest request{ports, replayed};
  std::istringstream in;
  std::ostringstream out, err;
  ASSERT_EQ(runReplay(request, in, out, err), 0) << err.str();
  EXPECT_EQ(err.str(), "");
  const board::Frame a = gdi::readPng(run.png), b = gdi::readPng(replayed);
  const FrameDifference d = differenceOf(a, b);
  EXPECT_TRUE(d.equal()) << d.pixels << " pixels differ";
  // The trace names where each access came from.
  std::ifstream trace(ports);
  std::string header, board, first;
  std::getline(trace, header);
  std::getline(trace, board);
  std::getline(trace, first);
  EXPECT_EQ(header, "orvane port trace 1");
  EXPECT_EQ(board, "board memory 1m firmware " + std::to_string(GetParam().machine.firmware) +
                       " crtc 3D4 rows 25 strict");
  // An access line reads number, port, direction, width, value, entry: access 1 reads 8 bits from
  // port 3CC, gets 67 hex, and was made during ENABLE.
  EXPECT_EQ(first, "1 03CC in 8 67 ENABLE");  // the depth decision reads misc output first
}

// orvane render's own board: the trace says it was the timed one, and the replay runs the
// same board, whose status reads then answer as they did.
TEST(PortTraceTimedTest, ATraceOfTheTimedBoardReplaysOnATimedBoard) {
  // The request is built by hand because renderScript offers no way to change `strict`. With it
  // off, the board line ends in "timed", which is how the replay knows which board to set up.
  RenderRequest render;
  render.machine.strict = false;
  render.output = scratch("timed.png");
  render.instruments = portsTo(scratch("timed.txt"));
  std::istringstream in;
  std::ostringstream out, err;
  ASSERT_EQ(runRender(render, in, out, err), 0) << err.str();
  std::ifstream trace(render.instruments.ports);
  std::string header, board;
  std::getline(trace, header);
  std::getline(trace, board);
  EXPECT_EQ(board, "board memory 1m firmware 256 crtc 3D4 rows 25 strict timed");
  ReplayRequest request{render.instruments.ports, scratch("replayed.png")};
  ASSERT_EQ(runReplay(request, in, out, err), 0) << err.str();
  EXPECT_TRUE(differenceOf(gdi::readPng(render.output), gdi::readPng(request.output)).equal());
}

// drv640 and drv32k appear with 256 only, the other builds with both firmware settings.
INSTANTIATE_TEST_SUITE_P(EveryBuildAndDepth, PortTraceTest,
                         ::testing::Values(Device{{"drv1024", 256}}, Device{{"drv1024", 16}},
                                           Device{{"drv1024l", 256}}, Device{{"drv1024l", 16}},
                                           Device{{"drv800", 256}}, Device{{"drv800", 16}},
                                           Device{{"drv640", 256}}, Device{{"drv32k", 256}}));

TEST(PortTraceReplayTest, ATraceThatLeavesOutAnAccessOrLiesAboutAReadIsCaught) {
  const std::string ports = scratch("ports.txt");
  const RenderRun run = renderScript("switch out\nswitch in\n", {"drv640", 256}, portsTo(ports));
  ASSERT_EQ(run.status, 0) << run.err;
  std::ifstream in(ports);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // The switcher's and the DOS program's parts are named as such.
  bool switcher = false, dos = false, handler = false;
  for (const std::string& l : lines) {
    switcher = switcher || l.ends_with(" switcher");
    dos = dos || l == "mode 0003 DOS";
    handler = handler || l.ends_with(" INT2Fh");
  }
  EXPECT_TRUE(switcher && dos && handler);

  // Joins the lines into a trace again and replays it in memory under the name t.txt, which the
  // expected messages carry.
  auto replay = [](const std::vector<std::string>& text) {
    std::istringstream trace([&] {
      std::string s;
      for (const std::string& l : text) s += l + "\n";
      return s;
    }());
    return trace::replayPortTrace(trace, "t.txt");
  };
  // The untouched trace must replay cleanly first, or the failures below could not be put down to
  // the edits.
  EXPECT_EQ(replay(lines).mismatches, 0u);
  std::vector<std::string> gap = lines;
  // Looked up by its number and not by position, since lines such as "mode 0003 DOS" carry no
  // access number and shift the rest.
  const auto ninth = std::find_if(gap.begin(), gap.end(), [](const std::string& l) { return l.rfind("9 ", 0) == 0; });
  ASSERT_NE(ninth, gap.end());
  gap.erase(ninth);
  const auto tenth = std::find_if(gap.begin(), gap.end(), [](const std::string& l) { return l.rfind("10 ", 0) == 0; });
  // Taken after the erase, so it is the line in the shortened trace; the + 1 turns an index from 0
  // into a line number from 1.
  const auto line = std::to_string(tenth - gap.begin() + 1);
  try {
    replay(gap);
    ADD_FAILURE() << "a missing access went unnoticed";
  } catch (const trace::TraceError& e) {
    EXPECT_EQ(std::string(e.what()),
              "t.txt:" + line + ": access 10 where access 9 comes next: the trace is not complete");
  }
  // The first read, with another value than the board gives.
  std::vector<std::string> lie = lines;
  for (std::string& l : lie)
    if (l.find(" in 8 ") != std::string::npos) {
      // " in 8 " is 6 characters long, so the two hex digits of the value start right behind it.
      // Stopping after the first hit leaves exactly one wrong value, which the single mismatch
      // below relies on.
      l.replace(l.find(" in 8 ") + 6, 2, "00");
      break;
    }
  const trace::ReplayResult r = replay(lie);
  EXPECT_EQ(r.mismatches, 1u);
  EXPECT_EQ(r.firstMismatch, "t.txt:3: port 03CC read 67, the trace says 00");
}

TEST(PortTraceReplayTest, DamagedTracesAreRefusedWithTheirLine) {
  struct Case {
    std::string text, says;
  };
  const std::string head = "orvane port trace 1\nboard memory 1m firmware 256 crtc 3D4 rows 25 strict\n";
  for (const Case& c : std::vector<Case>{
           {"", "t.txt:0: expected 'orvane port trace 1' first"},
           {"orvane port trace 2\n", "t.txt:1: expected 'orvane port trace 1' first"},
           {"orvane port trace 1\nboard memory 2m firmware 256 crtc 3D4 rows 25 strict\n",
            "t.txt:2: expected memory 1m or 512k, not '2m'"},
           {head + "1 03CC sideways 8 67 X\n", "t.txt:3: expected in or out, not 'sideways'"},
           {head + "1 03CC in 8 167 X\n", "t.txt:3: expected a value, not '167'"},
           {head + "1 3CC in 32 67 X\n", "t.txt:3: expected a width of 8 or 16, not '32'"},
           {head + "text 4 X\n", "t.txt:3: expected 'text HH... ENTRY'"},
           {head + "1 9AE8 in 16 0000\n", "t.txt:3: expected 'N PORT in|out 8|16 VALUE ENTRY'"},
       }) {
    std::istringstream in(c.text);
    try {
      trace::replayPortTrace(in, "t.txt");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const trace::TraceError& e) {
      // The whole message is compared, line number included, so a rewording in the parser has to
      // be repeated in the table.
      EXPECT_EQ(std::string(e.what()), c.says);
    }
  }
}

}  // namespace
}  // namespace orvane::tools::render_test
