#pragma once

// What the driver fuzz targets share: the input taken apart byte by byte, GDI's blocks of one
// input, memory bitmaps with any header, and the rule that anything thrown from a driver call
// (a protection fault, a protocol violation) is a crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <vector>

#include "gdi/session.h"
#include "platform/api/far_ptr.h"
#include "platform/api/kernel.h"
#include "platform/api/memory_access.h"
#include "platform/api/module.h"

namespace orvane::fuzz {

// Takes bytes off the input; zeros once it is used up.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  size_t left() const { return empty() ? 0 : size_ - at_; }
  uint8_t u8() { return at_ < size_ ? data_[at_++] : 0; }
  uint16_t u16() { return static_cast<uint16_t>(u8() | u8() << 8); }
  int16_t s16() { return static_cast<int16_t>(u16()); }
  uint32_t u32() { return u16() | static_cast<uint32_t>(u16()) << 16; }
  void bytes(uint8_t* out, size_t n) {
    for (size_t i = 0; i < n; ++i) out[i] = u8();
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// GDI's blocks of one input, freed at its end.
class Blocks {
 public:
  explicit Blocks(api::Kernel& k) : k_(k) {}
  ~Blocks();
  Blocks(const Blocks&) = delete;
  Blocks& operator=(const Blocks&) = delete;
  // A zeroed block of n bytes (at least one), or null when the heap has no room.
  api::FarPtr take(uint32_t n);

 private:
  api::Kernel& k_;
  std::vector<uint16_t> handles_;
};

// n bytes of the input into the block at p.
void fill(api::MemoryAccess& mem, api::FarPtr p, uint32_t n, Input& in);

// A memory bitmap's header with any fields (sizes, planes and bits, huge-bitmap fields) and
// bits of any size up to four segments, the first bytes noise; mostly the formats the device
// takes (`hiColor`: drv32k's two planes). Null when the heap has no room.
api::FarPtr anyBitmap(api::MemoryAccess& mem, Blocks& blocks, Input& in, bool hiColor);

// An enabled session of a build the target links, on a board whose firmware asks for 256
// colours or 16.
gdi::Session makeSession(const api::ModuleDescription& module, const char* build, bool want256,
                         system::Cpu cpu = system::Cpu::i386);

// One enabled device per configuration, kept across inputs (enabling takes long): drv1024 at
// 256 and 16 colours, drv800 at 16 colours (its working store beside the screen) and drv32k.
// In fuzz_devices.cpp, for the targets that link those three builds.
gdi::Session& device(uint8_t which);

// A trip to a full-screen DOS program, or back from one (bits 4 and 5 of `op`: the program
// scribbles over video memory, over the pointer): while away the entries that draw on the
// screen refuse; coming back, the driver sets the mode again.
void dosTrip(gdi::Session& s, uint8_t op);

// Runs one input's calls: whatever the driver throws is a fault the target stops on.
template <class Calls>
void runOrTrap(Calls&& calls) {
  try {
    calls();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    __builtin_trap();
  }
}

}  // namespace orvane::fuzz
