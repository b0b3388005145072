#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace orvane::fuzz {

// A stream of port accesses to one board, as bytes a fuzzer can mutate.
//
// Byte 0 sets up the board: bit 0 512 KB of video memory (else 1 MB), bit 1 the firmware asks
// for 256 colours, bit 2 monochrome addressing (CRTC at 3B4h), bit 3 strict mode, bits 6-4 the
// first mode (201h, 202h, 203h, 204h, 205h, 206h, 301h, 3). Then records of five bytes: the
// operation, the port (low byte first) and a value (low byte first). The string writes take
// their units from the bytes after the record.
enum class PortOp : uint8_t {
  Out16,
  Out8,
  In16,
  In8,
  OutString16,   // value: units, taken (low byte first) from the bytes that follow
  OutString8,    // value: units, taken from the bytes that follow
  InString16,    // value modulo 513: units
  InString8,     // value modulo 513: units
  WaitQueue,     // status reads until 1 + value modulo 8 entries are free
  WaitIdle,      // status reads until the engine is idle
  WaitReadData,  // status reads until read data is ready
  Frame,         // what the monitor shows now (the first in a stream; later ones are skipped)
  SetMode,       // the video BIOS sets mode `value` (bit 15: keep video memory)
  Count,
};

struct BoardSetup {
  bool halfMegabyte = false;
  bool want256Colors = true;
  bool monoAddressing = false;
  bool strict = true;
  int modeIndex = 4;  // 205h
};

struct PortStreamOutcome {
  bool violated = false;  // strict mode raised a protocol violation, which ended the stream
  uint64_t accesses = 0;  // port accesses made, string units counted one by one
};

// Runs the stream on a fresh board. Lenient runs record violations and go on; nothing in any
// stream may touch memory outside the board or run without bound.
PortStreamOutcome runPortStream(std::span<const uint8_t> input);

// Writes streams in that format.
class PortStreamWriter {
 public:
  explicit PortStreamWriter(const BoardSetup& setup);

  PortStreamWriter& out16(uint16_t port, uint16_t value) {
    return record(PortOp::Out16, port, value);
  }
  PortStreamWriter& out8(uint16_t port, uint8_t value) { return record(PortOp::Out8, port, value); }
  PortStreamWriter& in16(uint16_t port) { return record(PortOp::In16, port, 0); }
  PortStreamWriter& in8(uint16_t port) { return record(PortOp::In8, port, 0); }
  PortStreamWriter& outString16(uint16_t port, const std::vector<uint16_t>& units);
  PortStreamWriter& outString8(uint16_t port, const std::vector<uint8_t>& units);
  PortStreamWriter& inString16(uint16_t port, uint16_t count) {
    return record(PortOp::InString16, port, count);
  }
  PortStreamWriter& inString8(uint16_t port, uint16_t count) {
    return record(PortOp::InString8, port, count);
  }
  PortStreamWriter& waitQueue(int entries) {
    return record(PortOp::WaitQueue, 0, static_cast<uint16_t>(entries - 1));
  }
  PortStreamWriter& waitIdle() { return record(PortOp::WaitIdle, 0, 0); }
  PortStreamWriter& waitReadData() { return record(PortOp::WaitReadData, 0, 0); }
  PortStreamWriter& frame() { return record(PortOp::Frame, 0, 0); }
  PortStreamWriter& setMode(uint16_t mode) { return record(PortOp::SetMode, 0, mode); }

  // Engine register writes as a careful driver makes them: a wait before every eight.
  struct Write {
    uint16_t port, value;
  };
  PortStreamWriter& engine(std::initializer_list<Write> writes);

  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  PortStreamWriter& record(PortOp op, uint16_t port, uint16_t value);

  std::vector<uint8_t> bytes_;
};

}  // namespace orvane::fuzz
