#include "platform/board/s3_board.h"

#include <array>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "platform/board/command_queue.h"
#include "platform/board/crtc.h"
#include "platform/board/scan_out.h"
#include "platform/board/video_memory.h"

namespace orvane::board {

namespace {

constexpr uint16_t kEngineRegisterPorts[] = {
    port::kCurrentY,        port::kCurrentX,      port::kDestY,         port::kDestX,
    port::kErrorTerm,       port::kMajorCount,    port::kCommand,       port::kBackgroundColor,
    port::kForegroundColor, port::kWriteMask,     port::kReadMask,      port::kPattern,
    port::kBackgroundMix,   port::kForegroundMix, port::kMultifunction, port::kPixelData,
    port::kAdvancedFunction};

bool isEnginePort(uint16_t p) {
  const auto even = static_cast<uint16_t>(p & ~1u);
  if ((even & 0x03FF) != 0x02E8) return false;
  for (uint16_t e : kEngineRegisterPorts)
    if (e == even) return true;
  return false;
}

bool isVgaPort(uint16_t p) {
  return (p >= 0x3C0 && p <= 0x3CF) || p == 0x3B4 || p == 0x3B5 || p == 0x3BA || p == 0x3D4 ||
         p == 0x3D5 || p == 0x3DA;
}

constexpr uint16_t kDelayPort = 0xE0;

bool isStatusPort(uint16_t p) {
  return p == port::kCommand || p == port::kStatusHigh;
}

// Identical status reads with nothing else happening, after which the wait can never end.
constexpr uint32_t kSpinLimit = 1u << 16;

// Input status 1: one vertical retrace every kRetracePeriod reads, lasting kRetraceReads.
constexpr uint32_t kRetracePeriod = 16;
constexpr uint32_t kRetraceReads = 3;

constexpr uint16_t kStatusDataReady = 0x0100;
constexpr uint16_t kStatusBusy = 0x0200;

constexpr uint16_t kAdvancedEnhanced = 0x0001;

}  // namespace

struct S3Board::State {
  explicit State(const BoardSettings& s)
      : settings(s),
        vram(s.videoMemoryBytes),
        engine(vram),
        checker(s.strict),
        crtc(Crtc::Firmware{s.videoMemoryBytes < (1u << 20), s.want256Colors}),
        miscOutput(s.colorAddressing ? 0x67 : 0x66) {
    mode = *findMode(3, s.videoMemoryBytes);
    vram.setGrid(mode.gridWidth, mode.gridHeight, mode.gridBitsPerPixel);
    engine.reset();
    advancedFunction = 0x0002;
  }

  BoardSettings settings;
  VideoMemory vram;
  Engine engine;
  CommandQueue queue;
  ProtocolChecker checker;
  Crtc crtc;
  Dac dac;
  TextConsole console;
  ModeInfo mode;
  uint8_t miscOutput;
  uint16_t advancedFunction = 0;
  std::array<uint16_t, 64> engineLatch{};  // last word per engine register, for byte writes
  bool readyShown = false;
  uint32_t retraceReads = 0;
  uint32_t spinReads = 0;
  // The queue contract: a status read grants at most the free entries it reports, and every
  // queued write spends one of them, whatever the engine has drained since. So each write must
  // be paid for by the driver's last wait.
  int granted = 0;
  bool inWait = false;  // the previous board access was a status read
  uint16_t lastStatus = 0;
  std::array<uint8_t, 256> sequencer{}, graphics{}, attribute{};
  uint8_t sequencerIndex = 0, graphicsIndex = 0, attributeIndex = 0;
  bool attributeData = false;
  BoardListener* listener = nullptr;

  bool crtcAt(uint16_t p) const {
    return (miscOutput & 1) ? (p & 0xFFF0) == 0x3D0 : (p & 0xFFF0) == 0x3B0;
  }

  // `queueBits`: the read shows bits 7-0 (a read of 9AE9h shows only the busy bit).
  uint16_t status(bool queueBits) {
    // The first read of a wait only reports; entries retire as the wait goes on.
    if (inWait) queue.retireOne();
    uint16_t s = queue.freeBits();
    if (engine.deliveringData() && queue.readReached()) {
      s |= kStatusDataReady;
      readyShown = true;
    }
    if (queue.inUse() > 0 || engine.awaitingHostData()) s |= kStatusBusy;
    if (queue.inUse() == 0 && s == lastStatus) {
      if (++spinReads == kSpinLimit) {
        const bool waiting = engine.awaitingHostData();
        // Let a lenient run go on: the command that can never be fed is dropped.
        engine.abandonCommand();
        checker.report(ViolationKind::StatusSpin, port::kCommand, s,
                       waiting ? "the engine waits for host data that never comes"
                               : "nothing pending can change the status");
      }
    } else {
      spinReads = 0;
    }
    lastStatus = s;
    const bool busy = s & kStatusBusy;
    granted =
        queueBits ? CommandQueue::kEntries - queue.inUse() : (busy ? 0 : CommandQueue::kEntries);
    return s;
  }

  uint16_t pixelRead(uint16_t p) {
    if (!engine.deliveringData()) {
      checker.report(ViolationKind::ReadWithoutCommand, p, 0xFFFF, "");
      return 0xFFFF;
    }
    if (!readyShown)
      checker.report(ViolationKind::ReadBeforeDataReady, p, engine.peekPixelData(),
                     "no status read has shown bit 8");
    return engine.readPixelData();
  }

  void engineWrite(uint16_t p, uint16_t value) {
    engineLatch[(p >> 10) & 0x3F] = value;
    if (p == port::kPixelData) {
      engine.writePixelData(value);
      return;
    }
    // Display-path control, not a drawing register: it goes past the queue.
    if (p == port::kAdvancedFunction) {
      advancedFunction = value;
      return;
    }
    if (granted == 0)
      checker.report(ViolationKind::QueueOverflow, p, value,
                     queue.full() ? "all 8 queue entries in use"
                                  : "no queue entry left of those the last status read granted");
    else
      --granted;
    queue.push();
    const Engine::CommandState after = engine.writeRegister(p, value);
    if (p == port::kCommand) {
      readyShown = false;
      if (after == Engine::CommandState::DeliveringData) queue.beginRead();
    }
  }

  void engineWriteByte(uint16_t p, uint8_t value) {
    const auto even = static_cast<uint16_t>(p & ~1u);
    const uint16_t old = engineLatch[(even >> 10) & 0x3F];
    // A byte reaches its lane of the register; the other lane keeps its last value.
    if (even == port::kPixelData) {
      engine.writePixelData(static_cast<uint16_t>((p & 1) ? value << 8 : value));
      return;
    }
    const uint16_t merged = (p & 1) ? static_cast<uint16_t>((old & 0x00FF) | (value << 8))
                                    : static_cast<uint16_t>((old & 0xFF00) | value);
    engineWrite(even, merged);
  }

  uint8_t inputStatus() {
    attributeData = false;
    const uint32_t phase = retraceReads++ % kRetracePeriod;
    const bool retrace = phase >= kRetracePeriod - kRetraceReads;
    return static_cast<uint8_t>((retrace ? 0x08 : 0x00) | ((retrace || (phase & 1)) ? 0x01 : 0x00));
  }

  uint8_t vgaRead(uint16_t p) {
    switch (p) {
      case 0x3C0: return attributeIndex;
      case 0x3C1: return attribute[attributeIndex & 0x1F];
      case 0x3C2: return 0x00;
      case 0x3C4: return sequencerIndex;
      case 0x3C5: return sequencer[sequencerIndex];
      case 0x3C6: return dac.pixelMask();
      case 0x3C7: return dac.state();
      case 0x3C8: return dac.writeIndex();
      case 0x3C9: return dac.readData();
      case 0x3CA: return 0x00;
      case 0x3CC: return miscOutput;
      case 0x3CE: return graphicsIndex;
      case 0x3CF: return graphics[graphicsIndex];
      case kDelayPort: return 0xFF;
      default: break;
    }
    if (!crtcAt(p)) return 0xFF;
    switch (p & 0x000F) {
      case 0x4: return crtc.index();
      case 0x5: return crtc.readData();
      case 0xA: return inputStatus();
      default: return 0xFF;
    }
  }

  void vgaWrite(uint16_t p, uint8_t value, uint16_t accessPort, uint16_t accessValue) {
    switch (p) {
      case 0x3C0:
        if (attributeData)
          attribute[attributeIndex & 0x1F] = value;
        else
          attributeIndex = value;
        attributeData = !attributeData;
        return;
      case 0x3C2: miscOutput = value; return;
      case 0x3C4: sequencerIndex = value; return;
      case 0x3C5: sequencer[sequencerIndex] = value; return;
      case 0x3C6: dac.setPixelMask(value); return;
      case 0x3C7: dac.setReadIndex(value); return;
      case 0x3C8: dac.setWriteIndex(value); return;
      case 0x3C9: dac.writeData(value); return;
      case 0x3CE: graphicsIndex = value; return;
      case 0x3CF: graphics[graphicsIndex] = value; return;
      default: break;
    }
    if (!crtcAt(p)) return;
    switch (p & 0x000F) {
      case 0x4: crtc.setIndex(value); return;
      case 0x5:
        if (!crtc.writeData(value)) {
          char detail[48];
          std::snprintf(detail, sizeof detail, "CRTC %02Xh is locked; the write is lost",
                        crtc.index());
          checker.report(ViolationKind::LockedRegisterWrite, accessPort, accessValue, detail);
        }
        return;
      default: return;
    }
  }

  uint8_t read8(uint16_t p) {
    if (isEnginePort(p)) {
      const auto even = static_cast<uint16_t>(p & ~1u);
      if (even == port::kCommand) {
        const uint16_t s = status(!(p & 1));
        return static_cast<uint8_t>((p & 1) ? s >> 8 : s);
      }
      if (even == port::kPixelData) {
        const uint16_t unit = pixelRead(p);
        return static_cast<uint8_t>((p & 1) ? unit >> 8 : unit);
      }
      return 0xFF;
    }
    return vgaRead(p);
  }

  uint16_t read16(uint16_t p) {
    if (isEnginePort(p)) {
      if (p == port::kCommand) return status(true);
      if (p == port::kStatusHigh) return static_cast<uint16_t>(status(false) >> 8);
      if (p == port::kPixelData) return pixelRead(p);
      return 0xFFFF;
    }
    // Byte-wide ports: the word is the port and the one after it, low byte first.
    const uint8_t lo = vgaRead(p);
    const uint8_t hi = vgaRead(static_cast<uint16_t>(p + 1));
    return static_cast<uint16_t>(lo | (hi << 8));
  }

  void write8(uint16_t p, uint8_t value) {
    if (isEnginePort(p))
      engineWriteByte(p, value);
    else
      vgaWrite(p, value, p, value);
  }

  void write16(uint16_t p, uint16_t value) {
    if (isEnginePort(p)) {
      if (p & 1) {
        engineWriteByte(p, static_cast<uint8_t>(value));
        return;
      }
      engineWrite(p, value);
      return;
    }
    // out16 to an index port: index into the port, data into the port after it.
    vgaWrite(p, static_cast<uint8_t>(value), p, value);
    vgaWrite(static_cast<uint16_t>(p + 1), static_cast<uint8_t>(value >> 8), p, value);
  }
};

S3Board::S3Board(const BoardSettings& settings) : state_(std::make_unique<State>(settings)) {}
S3Board::~S3Board() = default;

S3Board::Snapshot::Snapshot(std::unique_ptr<State> state) : state_(std::move(state)) {}
S3Board::Snapshot::Snapshot(Snapshot&&) noexcept = default;
S3Board::Snapshot& S3Board::Snapshot::operator=(Snapshot&&) noexcept = default;
S3Board::Snapshot::~Snapshot() = default;

S3Board::Snapshot S3Board::snapshot() const {
  auto copy = std::make_unique<State>(*state_);
  copy->engine.useMemory(copy->vram);
  return Snapshot(std::move(copy));
}

void S3Board::restore(const Snapshot& snapshot) {
  const BoardSettings& a = snapshot.state_->settings;
  const BoardSettings& b = state_->settings;
  if (a.videoMemoryBytes != b.videoMemoryBytes || a.want256Colors != b.want256Colors ||
      a.colorAddressing != b.colorAddressing)
    throw std::invalid_argument("the snapshot is of a board with other settings");
  // Assigned in place: the console and the window keep their addresses for whoever holds them.
  // The listener is whoever listens now, not whoever listened then.
  BoardListener* listener = state_->listener;
  *state_ = *snapshot.state_;
  state_->engine.useMemory(state_->vram);
  setListener(listener);
}

bool S3Board::claims(uint16_t p) const {
  return isEnginePort(p) || isVgaPort(p) || p == kDelayPort;
}

uint8_t S3Board::read8(uint16_t p) {
  State& s = *state_;
  const uint64_t seq = s.checker.beginAccess();
  if (!isStatusPort(p)) s.spinReads = 0;
  const uint8_t v = s.read8(p);
  s.inWait = isStatusPort(p & ~1u);
  s.checker.log(seq, p, v, 8, false);
  return v;
}

uint16_t S3Board::read16(uint16_t p) {
  State& s = *state_;
  const uint64_t seq = s.checker.beginAccess();
  if (!isStatusPort(p)) s.spinReads = 0;
  const uint16_t v = s.read16(p);
  s.inWait = isStatusPort(p);
  s.checker.log(seq, p, v, 16, false);
  return v;
}

void S3Board::write8(uint16_t p, uint8_t value) {
  State& s = *state_;
  const uint64_t seq = s.checker.beginAccess();
  s.spinReads = 0;
  s.inWait = false;
  s.checker.log(seq, p, value, 8, true);
  s.write8(p, value);
}

void S3Board::write16(uint16_t p, uint16_t value) {
  State& s = *state_;
  const uint64_t seq = s.checker.beginAccess();
  s.spinReads = 0;
  s.inWait = false;
  s.checker.log(seq, p, value, 16, true);
  s.write16(p, value);
}

// Pixel streams go to the engine in one piece unless the access log wants every unit; reads
// also need the data-ready status shown and the units pending, else each unit is checked.
template <typename Unit>
void S3Board::writeString(uint16_t p, const Unit* data, size_t count) {
  State& s = *state_;
  if (p == port::kPixelData && !s.checker.logging()) {
    s.checker.advance(count);
    s.spinReads = 0;
    s.inWait = false;
    s.engine.writePixelData(data, count);
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    if constexpr (sizeof(Unit) == 1)
      write8(p, data[i]);
    else
      write16(p, data[i]);
  }
}

template <typename Unit>
void S3Board::readString(uint16_t p, Unit* data, size_t count) {
  State& s = *state_;
  if (p == port::kPixelData && !s.checker.logging() && s.readyShown &&
      s.engine.pendingReadUnits() >= count) {
    s.checker.advance(count);
    s.spinReads = 0;
    s.inWait = false;
    s.engine.readPixelData(data, count);
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    if constexpr (sizeof(Unit) == 1)
      data[i] = read8(p);
    else
      data[i] = read16(p);
  }
}

void S3Board::writeString8(uint16_t p, const uint8_t* data, size_t count) {
  writeString(p, data, count);
}

void S3Board::writeString16(uint16_t p, const uint16_t* data, size_t count) {
  writeString(p, data, count);
}

void S3Board::readString8(uint16_t p, uint8_t* data, size_t count) {
  readString(p, data, count);
}

void S3Board::readString16(uint16_t p, uint16_t* data, size_t count) {
  readString(p, data, count);
}

bool S3Board::setMode(uint16_t mode) {
  State& s = *state_;
  const auto info = findMode(static_cast<uint16_t>(mode & 0x7FFF), s.vram.size());
  if (s.listener) s.listener->modeSet(mode, info.has_value());
  if (!info) return false;
  const bool keepMemory = mode & 0x8000;
  s.mode = *info;
  s.vram.setGrid(info->gridWidth, info->gridHeight, info->gridBitsPerPixel);
  if (!keepMemory) s.vram.clear();
  s.engine.reset();
  s.queue.reset();
  s.readyShown = false;
  s.spinReads = 0;
  s.granted = 0;
  s.inWait = false;
  s.crtc.modeSet();
  s.dac.loadDefaultPalette();
  const bool text = info->format == ScreenFormat::Text;
  s.advancedFunction = text ? 0x0002 : 0x0007;
  if (text && !keepMemory) s.console.reset(25);
  return true;
}

void S3Board::setListener(BoardListener* listener) {
  state_->listener = listener;
  state_->console.setListener(listener);
}

uint16_t S3Board::mode() const {
  return state_->mode.number;
}
const ModeInfo& S3Board::modeInfo() const {
  return state_->mode;
}
TextConsole& S3Board::console() {
  return state_->console;
}
std::span<uint8_t> S3Board::videoMemory() {
  return state_->vram.bytes();
}
std::span<const uint8_t> S3Board::videoMemory() const {
  return std::as_const(state_->vram).bytes();
}
uint8_t* S3Board::windowMemory() {
  constexpr uint32_t kBank = 64u << 10;
  VideoMemory& vram = state_->vram;
  return vram.writableBytes((windowBank() % (vram.size() / kBank)) * kBank, kBank);
}
uint8_t S3Board::windowBank() const {
  return state_->crtc.windowBank();
}
const BoardSettings& S3Board::settings() const {
  return state_->settings;
}

ScanOutSource S3Board::scanOut() const {
  const State& s = *state_;
  return {s.mode, (s.advancedFunction & kAdvancedEnhanced) != 0, s.vram, s.dac, s.crtc, s.console};
}

Frame S3Board::frame() const {
  return renderFrame(scanOut());
}

void S3Board::takeWrittenRows(std::vector<uint8_t>& rows) {
  state_->vram.takeWrittenRows(rows);
}

int S3Board::gridWidth() const {
  return state_->vram.width();
}
int S3Board::gridHeight() const {
  return state_->vram.height();
}
int S3Board::gridBitsPerPixel() const {
  return state_->vram.bitsPerPixel();
}
uint8_t S3Board::pixel(int x, int y) const {
  return state_->vram.pixel(x, y);
}

bool S3Board::strict() const {
  return state_->checker.strict();
}
void S3Board::setStrict(bool strict) {
  state_->checker.setStrict(strict);
}
const std::vector<Violation>& S3Board::violations() const {
  return state_->checker.violations();
}
void S3Board::clearViolations() {
  state_->checker.clearViolations();
}
uint64_t S3Board::accessCount() const {
  return state_->checker.sequence();
}
void S3Board::startAccessLog() {
  state_->checker.setLogging(true);
}
void S3Board::stopAccessLog() {
  state_->checker.setLogging(false);
}
const std::vector<PortAccess>& S3Board::accessLog() const {
  return state_->checker.accessLog();
}
std::vector<PortAccess> S3Board::takeAccessLog() {
  return state_->checker.takeAccessLog();
}

const EngineRegisters& S3Board::engineRegisters() const {
  return state_->engine.registers();
}
int S3Board::queueEntriesInUse() const {
  return state_->queue.inUse();
}
bool S3Board::engineBusy() const {
  return state_->queue.inUse() > 0 || state_->engine.awaitingHostData();
}
uint16_t S3Board::advancedFunctionControl() const {
  return state_->advancedFunction;
}
uint8_t S3Board::crtcRegister(uint8_t index) const {
  return state_->crtc.read(index);
}
uint8_t S3Board::crtcIndex() const {
  return state_->crtc.index();
}
DacEntry S3Board::dacEntry(int index) const {
  return state_->dac.entry(index);
}
uint8_t S3Board::dacPixelMask() const {
  return state_->dac.pixelMask();
}
void S3Board::injectDacFaults(int count) {
  state_->dac.injectFaults(count);
}

}  // namespace orvane::board
