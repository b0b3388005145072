#pragma once

#include <cstdint>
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

// Firmware settings, fixed when the board is made.
struct BoardSettings {
  uint32_t videoMemoryBytes = 1u << 20;  // 1 MB or 512 KB (CRTC 36h bit 5 set for 512 KB)
  bool want256Colors = true;             // CRTC 41h bit 4
  bool colorAddressing = true;           // miscellaneous output bit 0: CRTC at 3D4h, else 3B4h
  bool strict = true;                    // a protocol violation raises at the offending access
};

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

  std::unique_ptr<State> state_;
};

}  // namespace orvane::board
