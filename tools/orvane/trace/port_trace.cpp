/*
 * Writes what reaches the board as lines of text, and drives a fresh board from such lines.
 * PortTrace has two buffers, the board's access log and the characters in text_; they are written
 * out before another kind of line or a change of entry, which keeps the file in the order of
 * events. Reader takes the lines one by one, hands each to its board and compares what reads
 * return. The two halves share the line formats, so a change to one needs the same change in the
 * other.
 */
#include "tools/orvane/trace/port_trace.h"

#include <charconv>
#include <cstdio>
#include <sstream>

namespace orvane::tools::trace {

namespace {

// Reader compares the whole line, so changing this text makes traces already written unreadable.
constexpr char kMagic[] = "orvane port trace 1";

std::string hex(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

}  // namespace

PortTrace::PortTrace(gdi::Session& session, std::ostream& out)
    : board_(session.machine().board()), out_(out) {
  const system::MachineConfig& c = session.machine().config();
  const board::BoardSettings& b = c.board;
  // Ten words, or eleven with `timed`: readBoard() finds them by position, so their order and
  // number are fixed.
  out_ << kMagic << "\n"
       << "board memory " << (b.videoMemoryBytes >= (1u << 20) ? "1m" : "512k") << " firmware "
       << (b.want256Colors ? 256 : 16) << " crtc " << (b.colorAddressing ? "3D4" : "3B4")
       << " rows " << c.textRows << (b.strict ? " strict" : " lenient")
       // The timed board's status reads come as its clock says: a replay needs the same board.
       << (b.queue == board::QueueModel::Timed ? " timed" : "") << "\n";
  // A trace that starts late cannot be replayed: step() wants each access number to be one above
  // its own board's count.
  if (board_.accessCount() != 0)
    out_ << "# " << board_.accessCount() << " accesses came before the trace started\n";
  board_.startAccessLog();
  board_.setListener(this);
}

// The log is taken before logging stops. Both the board and the output stream must still exist
// here.
PortTrace::~PortTrace() {
  flush();
  board_.setListener(nullptr);
  board_.stopAccessLog();
}

void PortTrace::flush() {
  const std::vector<board::PortAccess> log = board_.takeAccessLog();
  if (log.empty()) return;
  // Waiting characters are older than any access in this log, since consolePut() empties the log
  // before it adds one, so they go out first.
  flushText();
  // One name fits the whole log, because entering(), left() and outside() flush before they change
  // what entry() returns.
  const std::string& name = entry();
  std::string lines;
  lines.reserve(log.size() * 32);
  for (const board::PortAccess& a : log) {
    lines += std::to_string(a.sequence);
    lines += ' ';
    lines += hex(a.port, 4);
    lines += a.isWrite() ? " out " : " in ";
    lines += a.width == 16 ? "16 " : "8 ";
    lines += hex(a.value, a.width == 16 ? 4 : 2);
    lines += ' ';
    lines += name;
    lines += '\n';
  }
  out_ << lines;
}

void PortTrace::flushText() {
  if (text_.empty()) return;
  out_ << "text ";
  // Without the cast a character such as 0xE9 could be sign-extended and print as FFFFFFE9 instead
  // of E9.
  for (const char c : text_) out_ << hex(static_cast<unsigned char>(c), 2);
  out_ << ' ' << entry() << '\n';
  text_.clear();
}

void PortTrace::entering(const gdi::EntryCall& call) {
  // Flushed before the push, so that accesses made up to now carry the name of the caller and not
  // of the entry that starts.
  flush();
  flushText();
  stack_.emplace_back(call.name);
}

void PortTrace::left(const gdi::EntryCall&, uint32_t, std::chrono::nanoseconds, bool) {
  // Flushed before the pop, while entry() still names the call that is ending. A name set by
  // outside() lasts until the outermost call returns, then it is `GDI` again. The test for an
  // empty stack allows for a call that was entered before the trace was listening.
  flush();
  flushText();
  if (!stack_.empty()) stack_.pop_back();
  if (stack_.empty()) outside_ = "GDI";
}

void PortTrace::outside(std::string_view what) {
  flush();
  flushText();
  outside_ = what;
}

void PortTrace::modeSet(uint16_t mode, bool done) {
  flush();
  flushText();
  out_ << "mode " << hex(mode, 4) << (done ? "" : " refused") << ' ' << entry() << '\n';
}

void PortTrace::consoleReset(int rows) {
  flush();
  flushText();
  out_ << "console " << rows << ' ' << entry() << '\n';
}

void PortTrace::consolePut(char c) {
  // If accesses came since the last character, this writes the older text and then those accesses,
  // and a new run begins. With no access between them, characters gather into one `text` line.
  flush();
  text_ += c;
}

namespace {

// Reads one trace from start to end; the line number is kept for the messages. It holds references
// to the stream and the name, so both must outlive it.
class Reader {
 public:
  Reader(std::istream& in, const std::string& name) : in_(in), name_(name) {}

  ReplayResult run() {
    std::string text;
    if (!next(text) || text != kMagic) fail("expected '" + std::string(kMagic) + "' first");
    if (!next(text)) fail("expected the board line");
    board::BoardSettings settings;
    int rows = 25;
    readBoard(text, settings, rows);
    board::S3Board board(settings);
    // The text screen has to start with the recorded number of rows, as no `console` line need
    // come before the first `text`.
    board.console().reset(rows);
    ReplayResult result;
    while (next(text)) {
      try {
        step(board, text, result);
      } catch (const board::ProtocolViolation& e) {
        // Turned into a TraceError so that the message carries the line. Errors that step() raises
        // through fail() are not caught here and pass straight on.
        fail(std::string("protocol violation: ") + e.what());
      }
    }
    result.frame = board.frame();
    return result;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw TraceError(name_ + ":" + std::to_string(line_) + ": " + what);
  }

  // The next line that is not blank or a comment.
  bool next(std::string& text) {
    while (std::getline(in_, text)) {
      // Skipped lines are counted too, so the number in a message is the line in the file.
      ++line_;
      if (!text.empty() && text.back() == '\r') text.pop_back();
      if (!text.empty() && text[0] != '#') return true;
    }
    return false;
  }

  static std::vector<std::string> words(const std::string& text) {
    std::istringstream s(text);
    std::vector<std::string> w;
    for (std::string word; s >> word;) w.push_back(word);
    return w;
  }

  uint32_t number(const std::string& word, int base, uint32_t max, const std::string& what) const {
    uint32_t v = 0;
    const char* end = word.data() + word.size();
    const auto [p, ec] = std::from_chars(word.data(), end, v, base);
    // The whole word must be digits of the base: `12x` stops short of the end, `0x12` stops at the
    // x, and a value too large for 32 bits sets `ec`. A word that parses may still be out of
    // range: 1FF with a maximum of 0xFF is refused.
    if (ec != std::errc() || p != end || v > max || word.empty()) fail("expected " + what + ", not '" + word + "'");
    return v;
  }

  void readBoard(const std::string& text, board::BoardSettings& s, int& rows) const {
    const std::vector<std::string> w = words(text);
    // The count is tested first, which makes the fixed positions up to w[9] valid below.
    if ((w.size() != 10 && w.size() != 11) || w[0] != "board" || w[1] != "memory" ||
        w[3] != "firmware" || w[5] != "crtc" || w[7] != "rows")
      fail("expected 'board memory 1m|512k firmware 16|256 crtc 3D4|3B4 rows N strict|lenient "
           "[timed]'");
    if (w[2] != "1m" && w[2] != "512k") fail("expected memory 1m or 512k, not '" + w[2] + "'");
    s.videoMemoryBytes = w[2] == "1m" ? (1u << 20) : (512u << 10);
    if (w[4] != "16" && w[4] != "256") fail("expected firmware 16 or 256, not '" + w[4] + "'");
    s.want256Colors = w[4] == "256";
    if (w[6] != "3D4" && w[6] != "3B4") fail("expected crtc 3D4 or 3B4, not '" + w[6] + "'");
    s.colorAddressing = w[6] == "3D4";
    rows = static_cast<int>(number(w[8], 10, 50, "rows 25, 43 or 50"));
    if (rows != 25 && rows != 43 && rows != 50) fail("expected rows 25, 43 or 50");
    if (w[9] != "strict" && w[9] != "lenient") fail("expected strict or lenient, not '" + w[9] + "'");
    s.strict = w[9] == "strict";
    if (w.size() == 11) {
      if (w[10] != "timed") fail("expected timed or nothing after strict|lenient, not '" + w[10] + "'");
      // Comes last because timedSettings() starts from the settings read so far.
      s = board::timedSettings(s);
    }
  }

  // Carries out one line. The first word chooses the kind, and a line that begins with none of the
  // three names is taken as a port access.
  void step(board::S3Board& board, const std::string& text, ReplayResult& r) {
    const std::vector<std::string> w = words(text);
    if (w[0] == "mode") {
      if (w.size() < 3 || w.size() > 4) fail("expected 'mode M [refused] ENTRY'");
      // A mode marked `refused` is sent to the board and counted as well.
      board.setMode(static_cast<uint16_t>(number(w[1], 16, 0xFFFF, "a mode number")));
      ++r.modeSets;
      return;
    }
    if (w[0] == "console") {
      if (w.size() != 3) fail("expected 'console ROWS ENTRY'");
      board.console().reset(static_cast<int>(number(w[1], 10, 50, "a row count")));
      return;
    }
    if (w[0] == "text") {
      if (w.size() != 3 || w[1].size() % 2 != 0) fail("expected 'text HH... ENTRY'");
      for (size_t i = 0; i < w[1].size(); i += 2)
        board.console().put(static_cast<char>(number(w[1].substr(i, 2), 16, 0xFF, "a character code")));
      return;
    }
    if (w.size() != 6) fail("expected 'N PORT in|out 8|16 VALUE ENTRY'");
    const uint64_t sequence = number(w[0], 10, 0xFFFFFFFF, "an access number");
    // Finds a lost or repeated line: if the board has counted 5 accesses, only number 6 is
    // accepted. Going on would compare reads against a board in another state.
    if (sequence != board.accessCount() + 1)
      fail("access " + w[0] + " where access " + std::to_string(board.accessCount() + 1) +
           " comes next: the trace is not complete");
    const auto port = static_cast<uint16_t>(number(w[1], 16, 0xFFFF, "a port"));
    const bool write = w[2] == "out";
    if (!write && w[2] != "in") fail("expected in or out, not '" + w[2] + "'");
    const bool wide = w[3] == "16";
    if (!wide && w[3] != "8") fail("expected a width of 8 or 16, not '" + w[3] + "'");
    const uint32_t value = number(w[4], 16, wide ? 0xFFFF : 0xFF, "a value");
    ++r.accesses;
    if (write) {
      if (wide)
        board.write16(port, static_cast<uint16_t>(value));
      else
        board.write8(port, static_cast<uint8_t>(value));
      return;
    }
    const uint32_t got = wide ? board.read16(port) : board.read8(port);
    // The counter goes up only when the values differ, and its old value of 0 picks out the first
    // difference for the message. The replay then goes on, so one wrong read does not hide the
    // number of others.
    if (got != value && r.mismatches++ == 0)
      r.firstMismatch = name_ + ":" + std::to_string(line_) + ": port " + w[1] + " read " +
                        hex(got, wide ? 4 : 2) + ", the trace says " + w[4];
  }

  std::istream& in_;
  const std::string& name_;
  int line_ = 0;
};

}  // namespace

ReplayResult replayPortTrace(std::istream& in, const std::string& name) {
  return Reader(in, name).run();
}

}  // namespace orvane::tools::trace
