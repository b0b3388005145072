#pragma once

#include <cstdint>
#include <memory>
#include <string>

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

// How far a session takes the driver when it is made.
enum class Startup {
  LoadOnly,  // LibEntry only
  Enabled,   // as Windows starts: GDIINFO, then the device
};

// Plays the part of Windows for one display driver: a machine with the build loaded, and the
// records GDI passes, kept in the machine's own memory.
class Session {
 public:
  explicit Session(const std::string& build, const system::MachineConfig& config = {},
                   Startup startup = Startup::Enabled);

  system::Machine& machine() { return *machine_; }
  uint16_t module() const { return module_; }
  const std::string& build() const { return build_; }

  // The driver's exported entry at `ordinal`; throws when the build does not export it.
  api::FarPtr entry(uint16_t ordinal);
  uint32_t call(uint16_t ordinal, std::initializer_list<api::CallArg> args);
  // Calls made into the driver's entries so far, ENABLE's included.
  uint64_t callCount() const { return calls_; }

  // A zero-filled block of GDI's own memory, locked, for records passed to the driver.
  api::FarPtr allocate(uint32_t bytes);

  // ENABLE for the capability record, into a GDIINFO of GDI's; returns ENABLE's result.
  uint32_t requestGdiInfo();
  // ENABLE for the device, into a PDEVICE of dpDEVICEsize bytes; returns ENABLE's result.
  uint32_t enableDevice();
  void disable();

  const driver::GDIINFO& gdiInfo() const { return gdiInfo_; }
  api::FarPtr gdiInfoRecord() const { return gdiInfoRecord_; }
  api::FarPtr pdevice() const { return pdevice_; }

 private:
  std::string build_;
  std::unique_ptr<system::Machine> machine_;
  uint16_t module_ = 0;
  api::FarPtr gdiInfoRecord_;
  driver::GDIINFO gdiInfo_{};
  api::FarPtr pdevice_;
  uint64_t calls_ = 0;
};

}  // namespace orvane::gdi
