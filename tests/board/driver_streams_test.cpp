// The port streams of real renders through the driver, recorded on the strict board and
// replayed into the read-count board, the timed board and the instant one (the last two
// through the C interface, the host's clock advancing as it polls): every queue model shows
// the same pixels, and every read gives what the driver read.
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gdi/session.h"
#include "orvane/board.h"
#include "platform/board/s3_board.h"
#include "tools/orvane/machine_options.h"
#include "tools/orvane/render_command.h"

namespace orvane::board {
namespace {

struct Recording {
  std::vector<uint8_t> start;  // the board's state when the stream began
  std::vector<PortAccess> log;
  Frame frame;  // what the driver's own board showed at the end
  bool want256 = true;
};

Recording record(const std::string& build, int firmware) {
  tools::MachineOptions machine;
  machine.build = build;
  machine.firmwareColors = firmware;
  const std::unique_ptr<gdi::Session> session = tools::startSession(machine);
  S3Board& board = session->machine().board();
  Recording r;
  r.want256 = firmware == 256;
  r.start = board.saveState();
  board.startAccessLog();
  // The desktop up to its trip to full-screen DOS: the video BIOS's mode sets are no port
  // accesses, so a stream with one in it cannot be replayed.
  std::string desktop(tools::builtInScene());
  desktop.resize(desktop.find("\nswitch out"));
  std::ostringstream out, err;
  tools::ScriptCounts counts;
  const int status = tools::drawScript(*session, desktop, "desktop", out, err, counts);
  EXPECT_EQ(status, 0) << err.str();
  r.log = board.takeAccessLog();
  r.frame = board.frame();
  return r;
}

bool isStatus(const PortAccess& a) {
  return !a.isWrite() && (a.port == 0x9AE8 || a.port == 0x9AE9);
}
bool isInputStatus(const PortAccess& a) {
  return !a.isWrite() && (a.port == 0x3DA || a.port == 0x3BA);
}

// A replay target: the same port accesses, and a poll that tells whether it may stop.
class Target {
 public:
  virtual ~Target() = default;
  virtual uint16_t in(uint16_t port, int width) = 0;
  virtual void out(uint16_t port, uint16_t value, int width) = 0;
  virtual void outs16(uint16_t port, const uint16_t* units, size_t n) = 0;
  virtual void outs8(uint16_t port, const uint8_t* units, size_t n) = 0;
  virtual void ins16(uint16_t port, uint16_t* units, size_t n) = 0;
  virtual void pollPassed() = 0;  // the processor's time between two polls
};

// Whether a status read lets a wait end as the recorded one ended: no more entries in use,
// and busy clear and data ready where the recorded read showed them.
bool statusReached(const PortAccess& final, uint16_t s) {
  if (final.port == 0x9AE9) return (final.value & 0x02) || !(s & 0x02);
  if (std::popcount(static_cast<unsigned>(s & 0xFF)) >
      std::popcount(static_cast<unsigned>(final.value & 0xFF)))
    return false;
  if (!(final.value & 0x0200) && (s & 0x0200)) return false;
  if ((final.value & 0x0100) && !(s & 0x0100)) return false;
  return true;
}

// Replays the log; the waits poll until they reach what the recorded ones reached.
void replay(const std::vector<PortAccess>& log, Target& t) {
  constexpr int kMaxPolls = 1 << 22;
  size_t i = 0;
  std::vector<uint16_t> words;
  std::vector<uint8_t> bytes;
  while (i < log.size()) {
    const PortAccess& a = log[i];
    size_t j = i + 1;
    if (isStatus(a) || isInputStatus(a)) {
      const bool input = isInputStatus(a);
      while (j < log.size() && log[j].port == a.port && !log[j].isWrite()) ++j;
      const PortAccess& final = log[j - 1];
      int polls = 0;
      for (;; ++polls) {
        ASSERT_LT(polls, kMaxPolls) << "a wait at access " << a.sequence << " never ends";
        const uint16_t s = t.in(a.port, a.width);
        if (input ? (s & 0x08) == (final.value & 0x08) : statusReached(final, s)) break;
        t.pollPassed();
      }
    } else if (a.port == 0xE2E8 && a.isWrite()) {
      while (j < log.size() && log[j].port == a.port && log[j].isWrite() &&
             log[j].width == a.width)
        ++j;
      if (a.width == 16) {
        words.clear();
        for (size_t k = i; k < j; ++k) words.push_back(log[k].value);
        t.outs16(a.port, words.data(), words.size());
      } else {
        bytes.clear();
        for (size_t k = i; k < j; ++k) bytes.push_back(static_cast<uint8_t>(log[k].value));
        t.outs8(a.port, bytes.data(), bytes.size());
      }
    } else if (a.port == 0xE2E8 && a.width == 16) {
      while (j < log.size() && log[j].port == a.port && !log[j].isWrite() && log[j].width == 16)
        ++j;
      words.assign(j - i, 0);
      t.ins16(a.port, words.data(), words.size());
      for (size_t k = i; k < j; ++k)
        ASSERT_EQ(words[k - i], log[k].value) << "pixel data read at access " << log[k].sequence;
    } else if (a.isWrite()) {
      t.out(a.port, a.value, a.width);
    } else {
      ASSERT_EQ(t.in(a.port, a.width), a.value) << "read of " << std::hex << a.port
                                                  << " at access " << std::dec << a.sequence;
    }
    i = j;
  }
}

class StrictTarget : public Target {
 public:
  explicit StrictTarget(S3Board& b) : b_(b) {}
  uint16_t in(uint16_t port, int width) override {
    return width == 8 ? b_.read8(port) : b_.read16(port);
  }
  void out(uint16_t port, uint16_t value, int width) override {
    if (width == 8)
      b_.write8(port, static_cast<uint8_t>(value));
    else
      b_.write16(port, value);
  }
  void outs16(uint16_t port, const uint16_t* u, size_t n) override {
    b_.writeString16(port, u, n);
  }
  void outs8(uint16_t port, const uint8_t* u, size_t n) override { b_.writeString8(port, u, n); }
  void ins16(uint16_t port, uint16_t* u, size_t n) override { b_.readString16(port, u, n); }
  void pollPassed() override {}

 private:
  S3Board& b_;
};

// Through the C interface; every call must succeed. A poll takes a microsecond of the clock.
class InterfaceTarget : public Target {
 public:
  explicit InterfaceTarget(orvane_board* b) : b_(b) {}
  uint16_t in(uint16_t port, int width) override {
    if (width == 8) {
      uint8_t v = 0;
      EXPECT_EQ(orvane_board_in8(b_, port, &v), ORVANE_OK);
      return v;
    }
    uint16_t v = 0;
    EXPECT_EQ(orvane_board_in16(b_, port, &v), ORVANE_OK);
    return v;
  }
  void out(uint16_t port, uint16_t value, int width) override {
    const orvane_status s = width == 8 ? orvane_board_out8(b_, port, static_cast<uint8_t>(value))
                                       : orvane_board_out16(b_, port, value);
    EXPECT_EQ(s, ORVANE_OK) << std::hex << port;
  }
  void outs16(uint16_t port, const uint16_t* u, size_t n) override {
    EXPECT_EQ(orvane_board_outs16(b_, port, u, n), ORVANE_OK);
  }
  void outs8(uint16_t port, const uint8_t* u, size_t n) override {
    EXPECT_EQ(orvane_board_outs8(b_, port, u, n), ORVANE_OK);
  }
  void ins16(uint16_t port, uint16_t* u, size_t n) override {
    EXPECT_EQ(orvane_board_ins16(b_, port, u, n), ORVANE_OK);
  }
  void pollPassed() override { orvane_board_advance(b_, 1000); }

 private:
  orvane_board* b_;
};

void expectFrame(const Frame& expected, orvane_board* b, const std::string& what) {
  int32_t w = 0, h = 0, first = 0, last = 0;
  ASSERT_EQ(orvane_board_frame_size(b, &w, &h), ORVANE_OK);
  ASSERT_EQ(w, expected.width);
  ASSERT_EQ(h, expected.height);
  std::vector<uint32_t> words(static_cast<size_t>(w) * static_cast<size_t>(h));
  ASSERT_EQ(orvane_board_frame(b, words.data(), static_cast<size_t>(w), words.size(), &first,
                               &last),
            ORVANE_OK);
  size_t differing = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgb c = expected.at(x, y);
      const uint32_t want = (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
      differing += words[static_cast<size_t>(y) * static_cast<size_t>(w) + x] != want;
    }
  EXPECT_EQ(differing, 0u) << what;
}

struct Case {
  const char* build;
  int firmware;
};

class DriverStreamsTest : public ::testing::TestWithParam<Case> {};

TEST_P(DriverStreamsTest, EveryQueueModelShowsTheDriversPixels) {
  const Case c = GetParam();
  const Recording r = record(c.build, c.firmware);
  ASSERT_GT(r.log.size(), 1000u);

  BoardSettings strictBoard;
  strictBoard.want256Colors = r.want256;
  S3Board strict(strictBoard);
  ASSERT_EQ(strict.restoreState(r.start), S3Board::RestoreResult::Restored);
  StrictTarget st(strict);
  replay(r.log, st);
  EXPECT_TRUE(strict.violations().empty());
  EXPECT_EQ(strict.frame().bytes, r.frame.bytes) << "read-count board";

  for (const int queue : {ORVANE_QUEUE_TIMED, ORVANE_QUEUE_INSTANT}) {
    orvane_board_config config;
    orvane_board_default_config(&config);
    config.queue = queue;
    config.strict = 1;
    config.want_256_colors = r.want256;
    orvane_board* b = nullptr;
    ASSERT_EQ(orvane_board_create(&config, &b), ORVANE_OK);
    ASSERT_EQ(orvane_board_restore_state(b, r.start.data(), r.start.size()), ORVANE_OK);
    InterfaceTarget it(b);
    replay(r.log, it);
    expectFrame(r.frame, b, queue == ORVANE_QUEUE_TIMED ? "timed board" : "instant board");
    orvane_board_destroy(b);
  }
}

INSTANTIATE_TEST_SUITE_P(Desktops, DriverStreamsTest,
                         ::testing::Values(Case{"drv1024", 256}, Case{"drv1024", 16},
                                           Case{"drv800", 16}, Case{"drv640", 256},
                                           Case{"drv32k", 256}),
                         [](const auto& info) {
                           return std::string(info.param.build) + "_" +
                                  std::to_string(info.param.firmware);
                         });

}  // namespace
}  // namespace orvane::board
