// Any stream of port accesses, however wrong, must leave the board in one piece: no access
// outside video memory, no endless loop. Protocol violations are recorded, not raised.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/board/s3_board.h"

namespace {

// The ports a driver touches; the fuzzer picks among them so that it reaches the engine.
constexpr uint16_t kPorts[] = {0x82E8, 0x86E8, 0x8AE8, 0x8EE8, 0x92E8, 0x96E8, 0x9AE8, 0x9AE9,
                               0xA2E8, 0xA6E8, 0xAAE8, 0xAEE8, 0xB2E8, 0xB6E8, 0xBAE8, 0xBEE8,
                               0xE2E8, 0x4AE8, 0x3C6,  0x3C7,  0x3C8,  0x3C9,  0x3CC,  0x3D4,
                               0x3D5,  0x3DA,  0x3B4,  0x3B5,  0xE0};
constexpr uint16_t kModes[] = {0x201, 0x202, 0x203, 0x204, 0x205, 0x206, 0x301, 0x003};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  orvane::board::BoardSettings settings;
  settings.strict = false;
  settings.videoMemoryBytes = (data[0] & 1) ? (512u << 10) : (1u << 20);
  settings.want256Colors = data[0] & 2;
  settings.colorAddressing = !(data[0] & 4);
  orvane::board::S3Board board(settings);
  board.setMode(kModes[(data[0] >> 3) % std::size(kModes)]);

  std::vector<uint16_t> stream;
  for (size_t i = 1; i + 3 < size; i += 4) {
    const uint16_t port = kPorts[data[i] % std::size(kPorts)];
    const uint16_t value = static_cast<uint16_t>(data[i + 1] | data[i + 2] << 8);
    switch (data[i + 3] % 6) {
      case 0: board.write16(port, value); break;
      case 1: board.write8(port, static_cast<uint8_t>(value)); break;
      case 2: board.read16(port); break;
      case 3: board.read8(port); break;
      case 4:
        stream.assign(value % 512, value);
        board.writeString16(port, stream.data(), stream.size());
        break;
      case 5:
        stream.resize(value % 512);
        board.readString16(port, stream.data(), stream.size());
        break;
    }
  }
  board.frame();
  return 0;
}
