/*
 * Turns arbitrary bytes into accesses on a simulated board, and builds such byte streams. The
 * first byte configures the board; after it the run loop takes one fixed-size record at a time,
 * performs its operation and steps past any string units that follow. The writer's methods append
 * to one byte vector in the same layout, so a change to the record format has to be made on both
 * sides. Its constructor lays down the setup byte, which must precede the records.
 */
#include "fuzz/port_stream.h"

#include <algorithm>

#include "platform/board/s3_board.h"

namespace orvane::fuzz {

namespace {

// Eight entries, one for each value of the three-bit index in the setup byte, so no input can
// index past the end.
constexpr uint16_t kModes[] = {0x201, 0x202, 0x203, 0x204, 0x205, 0x206, 0x301, 0x003};
constexpr uint16_t kStatus = 0x9AE8;
constexpr size_t kRecordBytes = 5;
// String reads carry no units in the stream, so the input's length does not limit them as it does
// string writes; this cap does.
constexpr uint16_t kMaxReadUnits = 512;
// A careful driver's wait ends within nine status reads; a bound keeps a wait for a state
// that never comes from spinning.
constexpr int kMaxWaitReads = 64;
// Scan-out renders a whole screen, by far the dearest operation: one per stream.
constexpr int kMaxFrames = 1;

uint16_t word(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Gives up silently after the last read; the stream then goes on as if the wait had succeeded.
template <typename Done>
void wait(board::S3Board& b, Done done) {
  for (int i = 0; i < kMaxWaitReads; ++i)
    if (done(b.read16(kStatus))) return;
}

}  // namespace

PortStreamOutcome runPortStream(std::span<const uint8_t> input) {
  PortStreamOutcome outcome;
  if (input.empty()) return outcome;
  const uint8_t setup = input[0];
  board::BoardSettings settings;
  settings.videoMemoryBytes = (setup & 1) ? (512u << 10) : (1u << 20);
  settings.want256Colors = setup & 2;
  settings.colorAddressing = !(setup & 4);
  settings.strict = setup & 8;
  board::S3Board b(settings);
  b.setMode(kModes[(setup >> 4) & 7]);

  std::vector<uint16_t> units16;
  std::vector<uint8_t> units8;
  int frames = 0;
  size_t at = 1;
  try {
    // A tail shorter than a record is ignored. The check also keeps the position within the input,
    // so the subtractions below cannot wrap.
    while (at + kRecordBytes <= input.size()) {
      const uint8_t* r = input.data() + at;
      at += kRecordBytes;
      const auto op = static_cast<PortOp>(r[0] % static_cast<uint8_t>(PortOp::Count));
      const uint16_t port = word(r + 1);
      const uint16_t value = word(r + 3);
      // A port the board does not claim loses only its access: string units are still consumed,
      // which keeps later records aligned.
      const bool claimed = b.claims(port);
      switch (op) {
        case PortOp::Out16:
          if (claimed) b.write16(port, value);
          break;
        case PortOp::Out8:
          if (claimed) b.write8(port, static_cast<uint8_t>(value));
          break;
        case PortOp::In16:
          if (claimed) b.read16(port);
          break;
        case PortOp::In8:
          if (claimed) b.read8(port);
          break;
        case PortOp::OutString16: {
          // Clamped to the whole units left: a count of 1000 with 7 bytes remaining gives 3.
          const size_t n = std::min<size_t>(value, (input.size() - at) / 2);
          units16.resize(n);
          for (size_t i = 0; i < n; ++i) units16[i] = word(input.data() + at + 2 * i);
          at += 2 * n;
          if (claimed) b.writeString16(port, units16.data(), n);
          break;
        }
        case PortOp::OutString8: {
          const size_t n = std::min<size_t>(value, input.size() - at);
          units8.assign(input.begin() + static_cast<ptrdiff_t>(at),
                        input.begin() + static_cast<ptrdiff_t>(at + n));
          at += n;
          if (claimed) b.writeString8(port, units8.data(), n);
          break;
        }
        case PortOp::InString16:
          units16.resize(value % (kMaxReadUnits + 1));
          if (claimed) b.readString16(port, units16.data(), units16.size());
          break;
        case PortOp::InString8:
          units8.resize(value % (kMaxReadUnits + 1));
          if (claimed) b.readString8(port, units8.data(), units8.size());
          break;
        case PortOp::WaitQueue: {
          const int n = 1 + value % 8;
          // Fewer entries test a higher bit: n = 1 waits for bit 7 to clear, n = 8 for bit 0.
          wait(b, [n](uint16_t s) { return !(s & (1u << (8 - n))); });
          break;
        }
        case PortOp::WaitIdle: wait(b, [](uint16_t s) { return !(s & 0x0200); }); break;
        case PortOp::WaitReadData: wait(b, [](uint16_t s) { return (s & 0x0100) != 0; }); break;
        case PortOp::Frame:
          if (frames++ < kMaxFrames) b.frame();
          break;
        case PortOp::SetMode: b.setMode(value); break;
        case PortOp::Count: break;
      }
      // A lenient run keeps going past violations; nobody reads the record of them.
      if (!b.strict()) b.clearViolations();
    }
  } catch (const board::ProtocolViolation&) {
    outcome.violated = true;
  }
  // The board lives outside the try block, so accesses made before a violation are still reported.
  outcome.accesses = b.accessCount();
  return outcome;
}

PortStreamWriter::PortStreamWriter(const BoardSetup& setup) {
  // The default setup packs to 2 | 8 | 4 << 4 = 0x4A.
  bytes_.push_back(static_cast<uint8_t>(
      (setup.halfMegabyte ? 1 : 0) | (setup.want256Colors ? 2 : 0) |
      (setup.monoAddressing ? 4 : 0) | (setup.strict ? 8 : 0) | (setup.modeIndex & 7) << 4));
}

PortStreamWriter& PortStreamWriter::record(PortOp op, uint16_t port, uint16_t value) {
  const uint8_t r[kRecordBytes] = {static_cast<uint8_t>(op), static_cast<uint8_t>(port),
                                   static_cast<uint8_t>(port >> 8), static_cast<uint8_t>(value),
                                   static_cast<uint8_t>(value >> 8)};
  bytes_.insert(bytes_.end(), r, r + kRecordBytes);
  return *this;
}

PortStreamWriter& PortStreamWriter::outString16(uint16_t port, const std::vector<uint16_t>& units) {
  record(PortOp::OutString16, port, static_cast<uint16_t>(units.size()));
  for (const uint16_t u : units) {
    bytes_.push_back(static_cast<uint8_t>(u));
    bytes_.push_back(static_cast<uint8_t>(u >> 8));
  }
  return *this;
}

PortStreamWriter& PortStreamWriter::outString8(uint16_t port, const std::vector<uint8_t>& units) {
  record(PortOp::OutString8, port, static_cast<uint16_t>(units.size()));
  bytes_.insert(bytes_.end(), units.begin(), units.end());
  return *this;
}

// Ten writes become a wait for 8, eight writes, a wait for 2 and two writes; an empty list adds
// nothing.
PortStreamWriter& PortStreamWriter::engine(std::initializer_list<Write> writes) {
  size_t left = writes.size();
  size_t inBurst = 0;
  for (const Write& w : writes) {
    if (inBurst == 0) {
      inBurst = std::min<size_t>(left, 8);
      waitQueue(static_cast<int>(inBurst));
    }
    out16(w.port, w.value);
    --inBurst;
    --left;
  }
  return *this;
}

}  // namespace orvane::fuzz
