#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "gdi/session.h"
#include "platform/board/s3_board.h"

// `--trace ports FILE`: everything that reached the board, in order, as text a board of
// anyone's can be driven from; and `orvane replay`, which drives a fresh board from it.
//
//   orvane port trace 1
//   board memory 1m firmware 256 crtc 3D4 rows 25 strict
//   1 03CC in 8 67 ENABLE
//   2 03D4 out 8 38 ENABLE
//   mode 0205 ENABLE
//   text 4F72 ENABLE
//   console 25 DOS
//
// The board line ends in `timed` for the timed board (board::timedSettings), whose status
// and retrace reads answer by its clock: a replay then runs the same board.
//
// An access line is its number (from 1, every access of the board counted), the port, `in` or
// `out`, the width (8 or 16), the value (hexadecimal: what was written, or what the read
// returned) and the entry it happened in. The board's other inputs come between them where
// they happened: `mode M` the video BIOS setting mode M (hexadecimal; `mode M refused` when
// the board lacks it), `console R` the text screen cleared to R rows, `text HH...` characters
// put on the text screen (their codes in hexadecimal). The entry is the driver entry running
// (the one GDI, the mouse or the timer called), or the part of Windows that reached the board
// between calls: `switcher` (keeping and giving back the DAC), `INT2Fh` (the driver's switch
// handler, inside the notification), `DOS` (a full-screen DOS program), `GDI` otherwise.
// Lines starting with '#' are comments.
namespace orvane::tools::trace {

class PortTrace : public gdi::CallObserver, public board::BoardListener {
 public:
  // Starts the board's access log and listens to it; the header is written at once.
  PortTrace(gdi::Session& session, std::ostream& out);
  ~PortTrace() override;
  PortTrace(const PortTrace&) = delete;
  PortTrace& operator=(const PortTrace&) = delete;

  // Writes what is still in the access log; done by the destructor too.
  void flush();

  void entering(const gdi::EntryCall& call) override;
  void left(const gdi::EntryCall& call, uint32_t result, std::chrono::nanoseconds took,
            bool faulted) override;
  void outside(std::string_view what) override;
  void modeSet(uint16_t mode, bool done) override;
  void consoleReset(int rows) override;
  void consolePut(char c) override;

 private:
  void flushText();
  const std::string& entry() const { return stack_.empty() ? outside_ : stack_.back(); }

  board::S3Board& board_;
  std::ostream& out_;
  std::vector<std::string> stack_;
  std::string outside_ = "GDI";
  std::string text_;  // characters put on the text screen and not yet written
};

// A trace that cannot be read; the message starts with the line.
class TraceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ReplayResult {
  board::Frame frame;
  uint64_t accesses = 0;
  uint64_t modeSets = 0;
  // Reads that returned other values than the trace says, and the first of them.
  uint64_t mismatches = 0;
  std::string firstMismatch;
};

// Runs a trace into a fresh board with the trace's settings: writes are written, reads are
// read (the board's state depends on them) and compared. `name` starts the messages. Throws
// TraceError for a line that is not as above; a protocol violation ends the replay with the
// access's line in the message.
ReplayResult replayPortTrace(std::istream& in, const std::string& name);

}  // namespace orvane::tools::trace
