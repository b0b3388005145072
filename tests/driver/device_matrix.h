#pragma once

// The devices the driver tests run on: every build at every depth it has, on a full and a
// half-megabyte board, on an 80386 and a 286, with the properties a case may depend on. A
// parameterised fixture is instantiated from one of the named filters below, so that a case
// is registered only on the devices where its rule applies.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/system/machine.h"

namespace orvane::devices {

struct Device {
  const char* name;   // build and depth; unique together with the processor
  const char* build;  // the driver library
  bool want256;       // the firmware asks for 256 colours
  uint32_t memory;    // bytes of video memory
  int bpp;            // what ENABLE gives: 4, 8, or 16 for the 32768-colour build
  int width, height;  // the screen
  uint16_t mode;      // the mode ENABLE sets
  system::Cpu cpu = system::Cpu::i386;

  bool hiColor() const { return bpp == 16; }
  // A 256-entry palette that SETPALETTE and the translation tables work on.
  bool palette() const { return bpp == 8; }
  // Four bits a pixel: 16 colours, two pixels a byte.
  bool sixteen() const { return bpp == 4; }
  // SAVESCREENBITMAP keeps rows of off-screen memory (drv32k answers 0).
  bool saveUnder() const { return !hiColor(); }
  bool halfMegabyte() const { return memory < (1u << 20); }
  // Colours the device reserves: the 20 static colours of a palette, else every colour of
  // the 16-colour set (drv32k reports its 16 too).
  int reservedColors() const { return palette() ? 20 : 16; }
  // Which text routine ENABLE binds: EXTTEXTOUTP in protected mode on an 80386, else
  // EXTTEXTOUTR.
  const char* binding() const { return cpu == system::Cpu::i286 ? "r286" : "p386"; }

  system::MachineConfig config() const {
    system::MachineConfig c;
    c.board.want256Colors = want256;
    c.board.videoMemoryBytes = memory;
    c.cpu = cpu;
    return c;
  }
};

inline void PrintTo(const Device& d, std::ostream* os) {
  *os << d.name;
  if (d.cpu != system::Cpu::i386) *os << " on a 286";
}

inline constexpr uint32_t kMegabyte = 1u << 20;
inline constexpr uint32_t kHalfMegabyte = 512u << 10;

// Each device once on an 80386; the filters add the 286.
inline const Device kMatrix[] = {
    {"drv1024_256", "drv1024", true, kMegabyte, 8, 1024, 768, 0x205},
    {"drv1024_16", "drv1024", false, kMegabyte, 4, 1024, 768, 0x204},
    // The firmware asks for 256 colours, but they do not fit in 512 KB.
    {"drv1024_512k", "drv1024", true, kHalfMegabyte, 4, 1024, 768, 0x204},
    {"drv1024l_256", "drv1024l", true, kMegabyte, 8, 1024, 768, 0x205},
    {"drv1024l_16", "drv1024l", false, kMegabyte, 4, 1024, 768, 0x204},
    {"drv800_256", "drv800", true, kMegabyte, 8, 800, 600, 0x203},
    {"drv800_16", "drv800", false, kMegabyte, 4, 800, 600, 0x202},
    // drv640 runs 256 colours even when the firmware asks for 16.
    {"drv640", "drv640", false, kMegabyte, 8, 640, 480, 0x201},
    {"drv32k", "drv32k", true, kMegabyte, 16, 640, 480, 0x301},
};

using Filter = std::function<bool(const Device&)>;

inline std::vector<Device> where(const Filter& keep) {
  std::vector<Device> v;
  for (const Device& d : kMatrix)
    if (keep(d)) v.push_back(d);
  return v;
}

// The same devices on a 286 as well (after their 80386 rows).
inline std::vector<Device> onBothProcessors(std::vector<Device> v) {
  const size_t n = v.size();
  for (size_t i = 0; i < n; ++i) {
    Device d = v[i];
    d.cpu = system::Cpu::i286;
    v.push_back(d);
  }
  return v;
}
inline std::vector<Device> on286(std::vector<Device> v) {
  for (Device& d : v) d.cpu = system::Cpu::i286;
  return v;
}

// ---- the named filters ----

// Every device, the half-megabyte board included.
inline std::vector<Device> everyDevice() {
  return where([](const Device&) { return true; });
}
// Every build at every depth on a full board.
inline std::vector<Device> fullBoards() {
  return where([](const Device& d) { return !d.halfMegabyte(); });
}
// The S3 builds (16 and 256 colours) on a full board.
inline std::vector<Device> s3Devices() {
  return where([](const Device& d) { return !d.halfMegabyte() && !d.hiColor(); });
}
inline std::vector<Device> paletteDevices() {
  return where([](const Device& d) { return !d.halfMegabyte() && d.palette(); });
}
inline std::vector<Device> sixteenColourDevices() {
  return where([](const Device& d) { return !d.halfMegabyte() && d.sixteen(); });
}
inline std::vector<Device> saveUnderDevices() {
  return where([](const Device& d) { return !d.halfMegabyte() && d.saveUnder(); });
}
inline std::vector<Device> hiColorDevices() {
  return where([](const Device& d) { return d.hiColor(); });
}
// Devices of one build (the white-box binaries link one).
inline std::vector<Device> devicesOf(const std::string& build, const Filter& keep = {}) {
  return where([&](const Device& d) { return build == d.build && (!keep || keep(d)); });
}
// One device by name, for a rule that does not depend on the device at all.
inline std::vector<Device> named(const std::string& name) {
  return where([&](const Device& d) { return name == d.name; });
}

inline std::string deviceName(const ::testing::TestParamInfo<Device>& info) {
  return info.param.name;
}

}  // namespace orvane::devices
