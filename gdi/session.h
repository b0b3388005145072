#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "driver/core/records.h"
#include "platform/api/far_ptr.h"
#include "platform/system/machine.h"

namespace orvane::gdi {

// Driver entry ordinals GDI calls.
namespace ordinal {
inline constexpr uint16_t kBitBlt = 1;
inline constexpr uint16_t kColorInfo = 2;
inline constexpr uint16_t kControl = 3;
inline constexpr uint16_t kDisable = 4;
inline constexpr uint16_t kEnable = 5;
inline constexpr uint16_t kEnumDFonts = 6;
inline constexpr uint16_t kEnumObj = 7;
inline constexpr uint16_t kOutput = 8;
inline constexpr uint16_t kPixel = 9;
inline constexpr uint16_t kRealizeObject = 10;
inline constexpr uint16_t kStrBlt = 11;
inline constexpr uint16_t kScanLR = 12;
inline constexpr uint16_t kDeviceMode = 13;
inline constexpr uint16_t kExtTextOut = 14;
inline constexpr uint16_t kGetCharWidth = 15;
inline constexpr uint16_t kDibBits = 19;  // MEMORYDIBBITS; DEVICEBITMAPBITS in drv32k
inline constexpr uint16_t kPhysicalDibBits = 21;
inline constexpr uint16_t kSetPalette = 22;
inline constexpr uint16_t kGetPalette = 23;
inline constexpr uint16_t kSetPalTrans = 24;
inline constexpr uint16_t kGetPalTrans = 25;
inline constexpr uint16_t kUpdateColors = 26;
inline constexpr uint16_t kStretchBlt = 27;  // drv32k only
inline constexpr uint16_t kSaveScreenBitmap = 92;
inline constexpr uint16_t kInquire = 101;
inline constexpr uint16_t kSetCursor = 102;
inline constexpr uint16_t kMoveCursor = 103;
inline constexpr uint16_t kCheckCursor = 104;
inline constexpr uint16_t kUserRepaintDisable = 500;
}  // namespace ordinal

// What a full-screen DOS program does to the board while it has the screen, beyond its mode
// set (which clears video memory and turns the hardware cursor off).
struct DosProgram {
  bool scribbleMemory = false;  // fills video memory with its own bytes
  bool scribbleCursor = false;  // moves, recolours and re-addresses the hardware cursor
};

// One entry called: by GDI (Session::call), or by the mouse or the timer at interrupt time.
struct EntryCall;
class CallObserver;
// A call into the driver that `observers` see; what Session::call and the interrupt sources
// make.
uint32_t callObserved(system::Machine& machine, const std::vector<CallObserver*>& observers,
                      uint16_t ordinal, api::FarPtr procedure, std::span<const api::CallArg> args,
                      bool interrupt);

struct EntryCall {
  uint16_t ordinal = 0;
  std::string_view name;  // the entry's exported name
  std::span<const api::CallArg> args;
  bool interrupt = false;
};

// Sees the session's calls into the driver as they happen, and GDI's own work on the board
// between them (Windows's switcher keeping the DAC). Tracers and the report page are these.
class CallObserver {
 public:
  virtual ~CallObserver() = default;
  virtual void entering(const EntryCall&) {}
  // `result` is meaningless when `faulted` (the call ended in a protection fault or a
  // protocol violation, which the session passes on).
  virtual void left(const EntryCall&, uint32_t /*result*/, std::chrono::nanoseconds /*took*/,
                    bool /*faulted*/) {}
  // GDI itself is about to reach the board: `what` names it (a word, "switcher"); nothing
  // until the next entering() belongs to any entry.
  virtual void outside(std::string_view /*what*/) {}
};

// How far a session takes the driver when it is made.
enum class Startup {
  LoadOnly,  // LibEntry only
  Enabled,   // as Windows starts: GDIINFO, then the device
};

// A session that could not start: the driver refused ENABLE on this machine.
class EnableRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// Why `build` refuses ENABLE's capability request on a machine of `config`.
std::string capabilityRefusal(const std::string& build, const system::MachineConfig& config);

// Plays the part of Windows for one display driver: a machine with the build loaded, and the
// records GDI passes, kept in the machine's own memory.
class Session {
 public:
  // Throws EnableRefused, saying why, when the driver refuses either ENABLE of the start.
  explicit Session(const std::string& build, const system::MachineConfig& config = {},
                   Startup startup = Startup::Enabled);
  // The same with a build the program links in (the white-box and fuzz programs), named `build`.
  Session(const api::ModuleDescription& module, const std::string& build,
          const system::MachineConfig& config = {}, Startup startup = Startup::Enabled);

  system::Machine& machine() { return *machine_; }
  uint16_t module() const { return module_; }
  const std::string& build() const { return build_; }

  // The driver's exported entry at `ordinal`; throws when the build does not export it.
  api::FarPtr entry(uint16_t ordinal);
  uint32_t call(uint16_t ordinal, std::initializer_list<api::CallArg> args);
  // Calls made into the driver's entries so far, ENABLE's included.
  uint64_t callCount() const { return calls_; }
  // The ordinal of the entry called last (0 before any), and an entry's exported name.
  uint16_t lastCall() const { return lastCall_; }
  std::string entryName(uint16_t ordinal);

  // Observers see every call from now on, in the order they were added; each must outlive
  // its registration.
  void addObserver(CallObserver& observer) { observers_->push_back(&observer); }
  void removeObserver(CallObserver& observer);

  // A zero-filled block of GDI's own memory, locked, for records passed to the driver.
  api::FarPtr allocate(uint32_t bytes);
  // A block of GDI's own memory kept from call to call, as GDI keeps its working buffers in
  // its data segment, for records of at most kScratchBytes: they are placed at its end, so a
  // read past them faults as past a block of their own. Slot 0 or 1, for two records of one
  // call; what it held before is not cleared.
  static constexpr uint32_t kScratchBytes = 0x10000;
  api::FarPtr scratch(int slot, uint32_t bytes);

  // ENABLE for the capability record, into a GDIINFO of GDI's; returns ENABLE's result.
  uint32_t requestGdiInfo();
  // ENABLE for the device, into a PDEVICE of dpDEVICEsize bytes; returns ENABLE's result.
  uint32_t enableDevice();
  // Both, as Windows starts the device: throws EnableRefused, saying why, when either fails.
  void enable();
  void disable();

  const driver::GDIINFO& gdiInfo() const { return gdiInfo_; }
  api::FarPtr gdiInfoRecord() const { return gdiInfoRecord_; }
  api::FarPtr pdevice() const { return pdevice_; }

  // ---- the mouse and the timer: interrupts that call MOVECURSOR and CHECKCURSOR ----
  // Safe from any host thread. A motion posted while an earlier one still waits replaces it,
  // and a tick while one waits is that tick.
  void postMouseMove(int16_t x, int16_t y);
  void postTimerTick();
  // The rest is for the driver's thread only. Due just before the k-th port access from now.
  void scheduleMouseMove(uint64_t k, int16_t x, int16_t y);
  void scheduleTimerTick(uint64_t k);
  // What is scheduled and not yet due: delivered now, or forgotten.
  void deliverScheduled();
  void dropScheduled();
  // The idle pump, for when no driver call runs: delivers what is pending, first waiting up to
  // `timeout` for something to arrive when nothing is. Returns the deliveries made.
  uint64_t pump(std::chrono::steady_clock::duration timeout = {});
  // What the monitor shows now.
  board::Frame frame() const;

  // ---- full-screen DOS programs; only between driver calls ----
  // Keeps the DAC as Windows's switcher does, announces the switch (INT 2Fh 4001h) and runs
  // the DOS program: mode 3, then what `program` asks for.
  void switchOut(const DosProgram& program = {});
  // Gives the DAC back and announces the return (INT 2Fh 4002h); throws std::logic_error when
  // the session is not switched out.
  void switchIn();
  bool switchedOut() const { return switchedOut_; }

  // ---- the whole session between driver calls ----
  // The machine's snapshot (see system::Machine) and GDI's own records of the session, for
  // restore() to put back into this session as often as wanted: a run from a prepared start,
  // without preparing it again. Motions and ticks waiting for delivery are forgotten.
  class Snapshot {
    friend class Session;
    system::Machine::Snapshot machine_;
    api::FarPtr gdiInfoRecord_;
    driver::GDIINFO gdiInfo_{};
    api::FarPtr pdevice_;
    uint64_t calls_ = 0;
    uint16_t lastCall_ = 0;
    bool switchedOut_ = false;
    std::array<uint8_t, 768> switcherDac_{};
  };
  Snapshot snapshot() const;
  void restore(const Snapshot& snapshot);

 private:
  struct InterruptSources;
  void start(uint16_t module, Startup startup);
  void makeInterruptSources();
  // Motions and ticks posted and not yet delivered are given up.
  void forgetPostedInterrupts();

  std::string build_;
  std::unique_ptr<system::Machine> machine_;
  uint16_t module_ = 0;
  api::FarPtr gdiInfoRecord_;
  driver::GDIINFO gdiInfo_{};
  api::FarPtr pdevice_;
  uint64_t calls_ = 0;
  struct ScratchBlock {
    api::FarPtr at;
    uint32_t size = 0;
  };
  std::array<ScratchBlock, 2> scratch_{};
  std::array<api::FarPtr, 256> entries_{};  // by ordinal, once looked up
  uint16_t lastCall_ = 0;
  std::shared_ptr<InterruptSources> sources_;
  // Shared with the interrupt sources, whose deliveries may outlive the session object.
  std::shared_ptr<std::vector<CallObserver*>> observers_ =
      std::make_shared<std::vector<CallObserver*>>();
  bool switchedOut_ = false;
  std::array<uint8_t, 768> switcherDac_{};
};

}  // namespace orvane::gdi
