#include "platform/board/s3_board.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "platform/board/command_queue.h"
#include "platform/board/crtc.h"
#include "platform/board/scan_out.h"
#include "platform/board/state_archive.h"
#include "platform/board/timed_queue.h"
#include "platform/board/video_memory.h"

namespace orvane::board {

namespace {

constexpr uint16_t kEngineRegisterPorts[] = {
    port::kCurrentY,        port::kCurrentX,      port::kDestY,         port::kDestX,
    port::kErrorTerm,       port::kMajorCount,    port::kCommand,       port::kBackgroundColor,
    port::kForegroundColor, port::kWriteMask,     port::kReadMask,      port::kPattern,
    port::kBackgroundMix,   port::kForegroundMix, port::kMultifunction, port::kPixelData,
    port::kAdvancedFunction};

// The engine's registers are the xxE8h ports whose top six bits name one: one bit each.
constexpr uint64_t engineSlots() {
  uint64_t slots = 0;
  for (uint16_t e : kEngineRegisterPorts) slots |= uint64_t{1} << (e >> 10);
  return slots;
}
constexpr uint64_t kEngineSlots = engineSlots();

bool isEnginePort(uint16_t p) {
  return (p & 0x03FE) == 0x02E8 && ((kEngineSlots >> (p >> 10)) & 1) != 0;
}

// Claims both the monochrome and the colour CRTC addresses; crtcAt() later decides which pair
// answers, and the other reads FFh and drops writes.
bool isVgaPort(uint16_t p) {
  return (p >= 0x3C0 && p <= 0x3CF) || p == 0x3B4 || p == 0x3B5 || p == 0x3BA || p == 0x3D4 ||
         p == 0x3D5 || p == 0x3DA;
}

// Reads give FFh and writes do nothing, but an access here still takes a sequence number, ends a
// status wait and restarts the spin count.
constexpr uint16_t kDelayPort = 0xE0;

bool isStatusPort(uint16_t p) {
  return p == port::kCommand || p == port::kStatusHigh;
}

// Identical status reads with nothing else happening, after which the wait can never end.
constexpr uint32_t kSpinLimit = 1u << 16;

// Input status 1: one vertical retrace every kRetracePeriod reads, lasting kRetraceReads.
constexpr uint32_t kRetracePeriod = 16;
// Counting reads instead of time lets a retrace wait end after a bounded number of polls: of
// phases 0 to 15, phases 13, 14 and 15 show retrace.
constexpr uint32_t kRetraceReads = 3;

// The timed board's monitor: 525 lines of 31.778 us (59.94 frames a second); lines 480-524
// are blanked (bit 0 of 3DAh) and the vertical retrace (bit 3) takes lines 490 and 491.
constexpr uint64_t kLineNs = 31778;
constexpr uint64_t kFrameNs = 525 * kLineNs;
constexpr uint64_t kBlankStartNs = 480 * kLineNs;
constexpr uint64_t kRetraceStartNs = 490 * kLineNs;
constexpr uint64_t kRetraceEndNs = 492 * kLineNs;

uint8_t timedInputStatus(uint64_t now) {
  const uint64_t phase = now % kFrameNs;
  const bool retrace = phase >= kRetraceStartNs && phase < kRetraceEndNs;
  return static_cast<uint8_t>((retrace ? 0x08 : 0x00) | (phase >= kBlankStartNs ? 0x01 : 0x00));
}

// When input status changes next after `now`.
uint64_t nextInputStatusChange(uint64_t now) {
  const uint64_t phase = now % kFrameNs;
  for (uint64_t edge : {kBlankStartNs, kRetraceStartNs, kRetraceEndNs})
    if (phase < edge) return now + (edge - phase);
  return now + (kFrameNs - phase);
}

// The pixels a command word makes the engine draw by itself (a host-data command is paced by
// the host instead).
uint64_t commandPixels(uint16_t command, const EngineRegisters& r) {
  if (!(command & cmd::kDraw) || (command & cmd::kHostData)) return 0;
  const uint64_t major = (r.majorCount & 0x7FF) + 1u;
  switch (command >> 13) {
    case cmd::kOpLine: return major;
    case cmd::kOpFillRect:
    case cmd::kOpCopyRect: return major * ((r.minorCount() & 0x7FF) + 1u);
    default: return 0;
  }
}

constexpr char kStateMagic[4] = {'O', 'R', 'V', 'B'};

constexpr uint16_t kStatusDataReady = 0x0100;
constexpr uint16_t kStatusBusy = 0x0200;

// With this bit clear renderFrame() draws the text console whatever the mode; setMode() stores
// 0002h (clear) for text and 0007h (set) for graphics.
constexpr uint16_t kAdvancedEnhanced = 0x0001;

}  // namespace

// The steps of an access's hot path are inlined into the access (the bus already paid for
// one indirect call to reach the board).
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
  // The timed model.
  uint64_t now = 0;  // the clock, in nanoseconds
  TimedQueue timed;
  uint64_t readDoneAt = 0;        // the read command's entry is done: its data is ready
  bool inRetracePoll = false;     // the previous board access read input status
  uint8_t lastInputStatus = 0;
  std::array<uint8_t, 256> sequencer{}, graphics{}, attribute{};
  uint8_t sequencerIndex = 0, graphicsIndex = 0, attributeIndex = 0;
  bool attributeData = false;
  BoardListener* listener = nullptr;

  bool crtcAt(uint16_t p) const {
    return (miscOutput & 1) ? (p & 0xFFF0) == 0x3D0 : (p & 0xFFF0) == 0x3B0;
  }

  bool timedModel() const { return settings.queue == QueueModel::Timed; }

  // A string transfer that goes to the engine in one piece: each unit an access of its own,
  // none of them a poll.
  void stringAccesses(size_t count) {
    checker.advance(count);
    now += count * settings.timing.accessNs;
    spinReads = 0;
    inWait = false;
    inRetracePoll = false;
  }

  // What the status shows at the clock's time in the timed model.
  [[gnu::always_inline]] uint16_t timedStatus() {
    const int inUse = timed.inUse(now);
    uint16_t s = CommandQueue::freeBitsFor(inUse);
    if (engine.deliveringData() && now >= readDoneAt) s |= kStatusDataReady;
    if (inUse > 0 || engine.awaitingHostData()) s |= kStatusBusy;
    return s;
  }

  // `queueBits`: the read shows bits 7-0 (a read of 9AE9h shows only the busy bit).
  uint16_t status(bool queueBits) {
    uint16_t s;
    int inUse;
    if (timedModel()) {
      s = timedStatus();
      // A polling loop: the processor would read this until the next entry is done.
      if (settings.timing.skipPolling && inWait && s == lastStatus && timed.inUse(now) > 0) {
        now = std::max(now, timed.nextCompletion());
        s = timedStatus();
      }
      inUse = timed.inUse(now);
      if (s & kStatusDataReady) readyShown = true;
    } else {
      // The first read of a wait only reports; entries retire as the wait goes on.
      if (inWait) queue.retireOne();
      s = queue.freeBits();
      if (engine.deliveringData() && queue.readReached()) {
        s |= kStatusDataReady;
        readyShown = true;
      }
      if (queue.inUse() > 0 || engine.awaitingHostData()) s |= kStatusBusy;
      inUse = queue.inUse();
    }
    if (inUse == 0 && s == lastStatus) {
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
    granted = queueBits ? CommandQueue::kEntries - inUse : (busy ? 0 : CommandQueue::kEntries);
    return s;
  }

  // A lenient run still gets a value: FFFFh with no command, or the engine's real unit when only
  // the ready check failed. The report peeks, leaving the unit for readPixelData().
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

  [[gnu::always_inline]] void engineWrite(uint16_t p, uint16_t value) {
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
    if (timedModel()) {
      timedEngineWrite(p, value);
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

  // Only a write that finds every entry in use breaks the timed queue: the hardware holds the
  // bus until the engine takes an entry, which a lenient board does too.
  [[gnu::always_inline]] void timedEngineWrite(uint16_t p, uint16_t value) {
    if (now < timed.lastCompletion() && timed.full(now)) {
      checker.report(ViolationKind::QueueOverflow, p, value, "all 8 queue entries in use");
      now = std::max(now, timed.nextCompletion());
    }
    const BoardTiming& t = settings.timing;
    const uint64_t pixels = p == port::kCommand ? commandPixels(value, engine.registers()) : 0;
    const uint64_t done = timed.push(now, t.entryNs + pixels * t.pixelNs);
    const Engine::CommandState after = engine.writeRegister(p, value);
    if (p == port::kCommand) {
      readyShown = false;
      if (after == Engine::CommandState::DeliveringData) readDoneAt = done;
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
    // Writing 12h to the odd port of a register that last held 3456h gives (3456h & 00FFh) | 1200h
    // = 1256h. For a queued register, each byte written costs an entry just as a word does.
    const uint16_t merged = (p & 1) ? static_cast<uint16_t>((old & 0x00FF) | (value << 8))
                                    : static_cast<uint16_t>((old & 0xFF00) | value);
    engineWrite(even, merged);
  }

  uint8_t inputStatus() {
    attributeData = false;
    if (timedModel()) {
      uint8_t v = timedInputStatus(now);
      // A retrace wait: on to the next change, where the processor's loop would end.
      if (settings.timing.skipPolling && inRetracePoll && v == lastInputStatus) {
        now = nextInputStatusChange(now);
        v = timedInputStatus(now);
      }
      lastInputStatus = v;
      return v;
    }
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

  // accessPort and accessValue describe the driver's whole access, so that a violation found in
  // the second half of a word write names the word and not its byte.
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

  [[gnu::always_inline]] uint16_t read16(uint16_t p) {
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

  [[gnu::always_inline]] void write16(uint16_t p, uint16_t value) {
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

  // Every part in a fixed order (state_archive.h); the settings are the board's own.
  template <typename Archive>
  void serialize(Archive& a) {
    uint16_t modeNumber = mode.number;
    a.value(modeNumber);
    vram.serialize(a);
    engine.serialize(a);
    queue.serialize(a);
    timed.serialize(a);
    checker.serialize(a);
    crtc.serialize(a);
    dac.serialize(a);
    console.serialize(a);
    a.value(miscOutput);
    a.value(advancedFunction);
    a.value(engineLatch);
    a.value(readyShown);
    a.value(retraceReads);
    a.value(spinReads);
    a.value(granted);
    a.value(inWait);
    a.value(lastStatus);
    a.value(now);
    a.value(readDoneAt);
    a.value(inRetracePoll);
    a.value(lastInputStatus);
    a.value(sequencer);
    a.value(graphics);
    a.value(attribute);
    a.value(sequencerIndex);
    a.value(graphicsIndex);
    a.value(attributeIndex);
    a.value(attributeData);
    if constexpr (Archive::kReading) {
      const auto info = findMode(modeNumber, vram.size());
      if (!info || info->gridWidth != vram.width() ||
          info->gridBitsPerPixel != vram.bitsPerPixel() || granted < 0 ||
          granted > CommandQueue::kEntries) {
        a.fail();
        return;
      }
      mode = *info;
    }
  }
};

S3Board::S3Board(const BoardSettings& settings) : state_(std::make_unique<State>(settings)) {}
// Defined here because unique_ptr needs the complete State to delete it, and the header only
// declares it.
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
  assignState(*snapshot.state_);
}

void S3Board::assignState(const State& from) {
  // Assigned in place: the console and the window keep their addresses for whoever holds them.
  // The listener is whoever listens now, not whoever listened then.
  BoardListener* listener = state_->listener;
  *state_ = from;
  state_->engine.useMemory(state_->vram);
  setListener(listener);
}

bool S3Board::claims(uint16_t p) const {
  return isEnginePort(p) || isVgaPort(p) || p == kDelayPort;
}

namespace {
bool isInputStatusPort(uint16_t p) {
  return p == 0x03DA || p == 0x03BA;
}
}  // namespace

uint8_t S3Board::read8(uint16_t p) {
  State& s = *state_;
  const uint64_t seq = s.checker.beginAccess();
  s.now += s.settings.timing.accessNs;
  if (!isStatusPort(p)) s.spinReads = 0;
  const uint8_t v = s.read8(p);
  s.inWait = isStatusPort(p & ~1u);
  s.inRetracePoll = isInputStatusPort(p);
  s.checker.log(seq, p, v, 8, false);
  return v;
}

uint16_t S3Board::read16(uint16_t p) {
  State& s = *state_;
  const uint64_t seq = s.checker.beginAccess();
  s.now += s.settings.timing.accessNs;
  if (!isStatusPort(p)) s.spinReads = 0;
  const uint16_t v = s.read16(p);
  s.inWait = isStatusPort(p);
  s.inRetracePoll = isInputStatusPort(p) || isInputStatusPort(static_cast<uint16_t>(p + 1));
  s.checker.log(seq, p, v, 16, false);
  return v;
}

void S3Board::write8(uint16_t p, uint8_t value) {
  State& s = *state_;
  const uint64_t seq = s.checker.beginAccess();
  s.now += s.settings.timing.accessNs;
  s.spinReads = 0;
  s.inWait = false;
  s.inRetracePoll = false;
  s.checker.log(seq, p, value, 8, true);
  s.write8(p, value);
}

void S3Board::write16(uint16_t p, uint16_t value) {
  State& s = *state_;
  const uint64_t seq = s.checker.beginAccess();
  s.now += s.settings.timing.accessNs;
  s.spinReads = 0;
  s.inWait = false;
  s.inRetracePoll = false;
  s.checker.log(seq, p, value, 16, true);
  s.write16(p, value);
}

// Pixel streams go to the engine in one piece unless the access log wants every unit; reads
// also need the data-ready status shown and the units pending, else each unit is checked.
template <typename Unit>
void S3Board::writeString(uint16_t p, const Unit* data, size_t count) {
  State& s = *state_;
  if (p == port::kPixelData && !s.checker.logging()) {
    s.stringAccesses(count);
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
    s.stringAccesses(count);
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

void S3Board::writeString16Bytes(uint16_t p, const uint8_t* bytes, size_t count) {
  State& s = *state_;
  if (p == port::kPixelData && !s.checker.logging()) {
    s.stringAccesses(count);
    s.engine.writePixelWordBytes(bytes, count);
    return;
  }
  IoDevice::writeString16Bytes(p, bytes, count);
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
  s.timed.reset();
  s.readDoneAt = 0;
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
namespace {
constexpr uint32_t kWindowBytes = 64u << 10;
}  // namespace

void S3Board::readWindow(uint32_t offset, uint8_t* data, size_t length) const {
  const VideoMemory& vram = state_->vram;
  const uint32_t base = (windowBank() % (vram.size() / kWindowBytes)) * kWindowBytes;
  std::memcpy(data, vram.bytes().data() + base + offset, length);
}

void S3Board::writeWindow(uint32_t offset, const uint8_t* data, size_t length) {
  VideoMemory& vram = state_->vram;
  const uint32_t base = (windowBank() % (vram.size() / kWindowBytes)) * kWindowBytes;
  std::memcpy(vram.writableBytes(base + offset, static_cast<uint32_t>(length)), data, length);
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

QueueModel S3Board::queueModel() const {
  return state_->settings.queue;
}
uint64_t S3Board::clock() const {
  return state_->now;
}
void S3Board::advanceClock(uint64_t ns) {
  state_->now += ns;
}

std::vector<uint8_t> S3Board::saveState() {
  std::vector<uint8_t> out;
  out.reserve(state_->vram.size() + (64u << 10));
  StateWriter w(out);
  w.bytes(kStateMagic, sizeof kStateMagic);
  const uint32_t version = kStateVersion;
  w.value(version);
  const BoardSettings& f = state_->settings;
  w.value(f.videoMemoryBytes);
  w.value(f.want256Colors);
  w.value(f.colorAddressing);
  state_->serialize(w);
  return out;
}

S3Board::RestoreResult S3Board::restoreState(std::span<const uint8_t> bytes) {
  StateReader r(bytes.data(), bytes.size());
  char magic[4] = {};
  uint32_t version = 0;
  r.bytes(magic, sizeof magic);
  r.value(version);
  if (r.failed() || std::memcmp(magic, kStateMagic, sizeof magic) != 0 || version != kStateVersion)
    return RestoreResult::BadVersion;
  BoardSettings firmware = state_->settings;
  r.value(firmware.videoMemoryBytes);
  r.value(firmware.want256Colors);
  r.value(firmware.colorAddressing);
  if (r.failed()) return RestoreResult::Damaged;
  const BoardSettings& own = state_->settings;
  if (firmware.videoMemoryBytes != own.videoMemoryBytes ||
      firmware.want256Colors != own.want256Colors ||
      firmware.colorAddressing != own.colorAddressing)
    return RestoreResult::OtherFirmware;
  // Into a fresh board first, so that a buffer refused half way leaves this one as it was.
  auto fresh = std::make_unique<State>(own);
  fresh->checker.setStrict(state_->checker.strict());
  fresh->serialize(r);
  if (r.failed() || r.left() != 0) return RestoreResult::Damaged;
  fresh->checker.takeOver(state_->checker);
  assignState(*fresh);
  return RestoreResult::Restored;
}

void S3Board::setViolationHook(ViolationHook hook) {
  state_->checker.setHook(std::move(hook));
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
// Logging turns off the bulk paths of the string transfers. Entries from an earlier run stay in
// front of the new ones until takeAccessLog() empties the log.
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
  const State& s = *state_;
  return s.timedModel() ? s.timed.inUseAt(s.now) : s.queue.inUse();
}
bool S3Board::engineBusy() const {
  return queueEntriesInUse() > 0 || state_->engine.awaitingHostData();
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

namespace orvane::board {

BoardSettings timedSettings(BoardSettings settings) {
  settings.queue = QueueModel::Timed;
  settings.timing.accessNs = 500;  // a 16-bit I/O cycle on an 8 MHz ISA bus
  settings.timing.skipPolling = true;
  return settings;
}

}  // namespace orvane::board
