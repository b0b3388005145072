#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/board/dac.h"
#include "platform/board/engine.h"
#include "platform/board/frame.h"
#include "platform/board/io_device.h"
#include "platform/board/modes.h"
#include "platform/board/protocol_checker.h"
#include "platform/board/scan_out.h"
#include "platform/board/text_console.h"

namespace orvane::board {

// How the command queue drains and vertical retrace comes and goes.
enum class QueueModel : uint8_t {
  // Adversarial: entries retire only as the status is read, and retrace follows the number of
  // reads of 3DAh, so every missing or short wait is caught (command_queue.h).
  ReadCount,
  // As the hardware: the engine finishes entries in emulated time, on a clock the host
  // advances (advanceClock), and retrace follows the same clock (timed_queue.h).
  Timed,
};

// The timed board's rates, in nanoseconds of its clock. All zero costs make the instant
// engine: every entry is done the moment it arrives.
struct BoardTiming {
  uint32_t entryNs = 100;   // one register write, once the engine reaches it
  uint32_t pixelNs = 25;    // each pixel of a fill, block copy or line (40 M pixels a second)
  uint32_t accessNs = 0;    // each port access advances the clock by this much (a bus cycle)
  // A status or input-status read that repeats the previous read of the same register with
  // nothing in between (a polling loop) moves the clock on to the register's next change:
  // what a processor spinning there would reach, without the spin. For hosts that keep no
  // time of their own.
  bool skipPolling = false;

  static BoardTiming instant() { return {0, 0, 0, true}; }
};

// Firmware settings, fixed when the board is made, and how the board is modelled.
struct BoardSettings {
  uint32_t videoMemoryBytes = 1u << 20;  // 1 MB or 512 KB (CRTC 36h bit 5 set for 512 KB)
  bool want256Colors = true;             // CRTC 41h bit 4
  bool colorAddressing = true;           // miscellaneous output bit 0: CRTC at 3D4h, else 3B4h
  bool strict = true;                    // a protocol violation raises at the offending access
  QueueModel queue = QueueModel::ReadCount;
  BoardTiming timing;                    // the timed model's rates
};

// The timed board for hosts that keep no clock (orvane render, orvane view): each port access
// takes an ISA bus cycle, a polling loop skips ahead, the engine runs at the chip's rates.
BoardSettings timedSettings(BoardSettings settings = {});

// Sees what reaches the board other than through its ports: the video BIOS's mode sets and
// what DOS and the BIOS put on the text screen. With the access log it is all a trace needs
// to bring a fresh board to the same frame.
class BoardListener : public TextConsole::Listener {
 public:
  virtual void modeSet(uint16_t mode, bool done) = 0;
};

// The emulated S3 86C911 board: engine, CRT controller, DAC, video memory, scan-out.
class S3Board : public IoDevice {
  struct State;

 public:
  explicit S3Board(const BoardSettings& settings = {});
  ~S3Board() override;
  S3Board(const S3Board&) = delete;
  S3Board& operator=(const S3Board&) = delete;

  bool claims(uint16_t port) const override;
  uint8_t read8(uint16_t port) override;
  uint16_t read16(uint16_t port) override;
  void write8(uint16_t port, uint8_t value) override;
  void write16(uint16_t port, uint16_t value) override;
  void writeString8(uint16_t port, const uint8_t* data, size_t count) override;
  void writeString16(uint16_t port, const uint16_t* data, size_t count) override;
  void readString8(uint16_t port, uint8_t* data, size_t count) override;
  void readString16(uint16_t port, uint16_t* data, size_t count) override;
  void writeString16Bytes(uint16_t port, const uint8_t* bytes, size_t count) override;

  // Video BIOS side: set a mode (201h-206h, 301h, 3); false for a mode the board lacks or
  // whose screen the video memory cannot hold. Bit 15 keeps video memory as it is, as the
  // VESA call does; without it memory is cleared.
  bool setMode(uint16_t mode);
  uint16_t mode() const;
  const ModeInfo& modeInfo() const;
  TextConsole& console();

  // Video memory as linear bytes, and the 64 KB bank the A000h window shows (CRTC 35h).
  // Writable access counts as a write of every row (see takeWrittenRows).
  std::span<uint8_t> videoMemory();
  std::span<const uint8_t> videoMemory() const;
  uint8_t windowBank() const;
  // The bank the A000h window shows now, for an access through the window: its rows count
  // as written.
  uint8_t* windowMemory();
  // Bytes of the A000h window at an offset, for a host that does not map it: offset + length
  // lie within the 64 KB window. A write marks only the rows it reaches.
  void readWindow(uint32_t offset, uint8_t* data, size_t length) const;
  void writeWindow(uint32_t offset, const uint8_t* data, size_t length);

  const BoardSettings& settings() const;

  // What the monitor shows now.
  Frame frame() const;
  // The same, for a monitor that converts only some rows (see scan_out.h).
  ScanOutSource scanOut() const;
  // Dirty-row tracking, for one live view: one flag per row of video memory at the current
  // grid's stride, 1 where anything wrote the row since the last call (the engine, host
  // transfers, the A000h window, writable videoMemory(), a mode set); the flags are cleared.
  void takeWrittenRows(std::vector<uint8_t>& rows);

  // The engine's pixel grid in the current mode, and one engine pixel (0 off the grid).
  int gridWidth() const;
  int gridHeight() const;
  int gridBitsPerPixel() const;
  uint8_t pixel(int x, int y) const;

  // The board's clock, in nanoseconds since it was made; the timed model drains its queue and
  // shows retrace by it. advanceClock adds to it (the read-count model ignores it).
  QueueModel queueModel() const;
  uint64_t clock() const;
  void advanceClock(uint64_t ns);

  // The whole state of the board (video memory, engine, queue, CRTC, DAC, text screen, clock,
  // access numbering) as bytes with a version, and back. restoreState refuses a buffer of
  // another version, a damaged one, or one from a board of other firmware settings, and then
  // leaves the board as it was. The violation record and the access log are not state.
  static constexpr uint32_t kStateVersion = 1;
  std::vector<uint8_t> saveState();
  enum class RestoreResult { Restored, BadVersion, OtherFirmware, Damaged };
  RestoreResult restoreState(std::span<const uint8_t> bytes);

  // Called at each violation before strict mode raises it; a lenient board goes on after it.
  using ViolationHook = std::function<void(const Violation&)>;
  void setViolationHook(ViolationHook hook);

  // Protocol checker.
  bool strict() const;
  void setStrict(bool strict);
  const std::vector<Violation>& violations() const;
  void clearViolations();
  // Accesses so far; the next access gets sequence number accessCount() + 1.
  uint64_t accessCount() const;
  // Port-access log: off until started; string transfers log one entry per unit.
  void startAccessLog();
  void stopAccessLog();
  const std::vector<PortAccess>& accessLog() const;
  std::vector<PortAccess> takeAccessLog();
  // One listener at a time; nullptr removes it.
  void setListener(BoardListener* listener);

  // Inspection without side effects (no status read, no queue entry retired).
  const EngineRegisters& engineRegisters() const;
  int queueEntriesInUse() const;
  bool engineBusy() const;
  uint16_t advancedFunctionControl() const;
  uint8_t crtcRegister(uint8_t index) const;
  uint8_t crtcIndex() const;
  DacEntry dacEntry(int index) const;
  uint8_t dacPixelMask() const;

  // The next `count` DAC component writes store a corrupted value.
  void injectDacFaults(int count);

  // Everything the board holds - registers, engine, queue, checker, DAC, video memory, text
  // console - as a copy that restore() puts back, on this board or another with the same
  // settings.
  class Snapshot {
   public:
    Snapshot(Snapshot&&) noexcept;
    Snapshot& operator=(Snapshot&&) noexcept;
    ~Snapshot();

   private:
    friend class S3Board;
    explicit Snapshot(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
  };
  Snapshot snapshot() const;
  // Throws std::invalid_argument for a snapshot of a board with other settings.
  void restore(const Snapshot& snapshot);

 private:
  template <typename Unit>
  void writeString(uint16_t port, const Unit* data, size_t count);
  template <typename Unit>
  void readString(uint16_t port, Unit* data, size_t count);

  void assignState(const State& from);
  std::unique_ptr<State> state_;
};

}  // namespace orvane::board
