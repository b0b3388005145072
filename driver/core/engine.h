#pragma once

#include <array>
#include <cstdint>

#include "driver/builds/this_build.h"
#include "driver/core/records.h"
#include "platform/api/ports.h"

// The accelerator's register interface: ports, command words, mixes, and the waits every
// burst of register writes goes through.
namespace orvane::driver {

namespace port {
inline constexpr uint16_t kCurrentY = 0x82E8;
inline constexpr uint16_t kCurrentX = 0x86E8;
inline constexpr uint16_t kDestinationY = 0x8AE8;  // also the line's axial step
inline constexpr uint16_t kDestinationX = 0x8EE8;  // also the line's diagonal step
inline constexpr uint16_t kErrorTerm = 0x92E8;
inline constexpr uint16_t kMajorAxisCount = 0x96E8;
inline constexpr uint16_t kCommand = 0x9AE8;  // read: status
inline constexpr uint16_t kStatus = 0x9AE8;
inline constexpr uint16_t kStatusHigh = 0x9AE9;
inline constexpr uint16_t kBackgroundColor = 0xA2E8;
inline constexpr uint16_t kForegroundColor = 0xA6E8;
inline constexpr uint16_t kWriteMask = 0xAAE8;
inline constexpr uint16_t kReadMask = 0xAEE8;
inline constexpr uint16_t kPatternData = 0xB2E8;
inline constexpr uint16_t kBackgroundMix = 0xB6E8;
inline constexpr uint16_t kForegroundMix = 0xBAE8;
inline constexpr uint16_t kMultifunction = 0xBEE8;
inline constexpr uint16_t kPixelData = 0xE2E8;
inline constexpr uint16_t kAdvancedFunction = 0x4AE8;

inline constexpr uint16_t kMiscOutputRead = 0x3CC;
inline constexpr uint16_t kInputStatus = 0x3DA;
inline constexpr uint16_t kDacPixelMask = 0x3C6;
inline constexpr uint16_t kDacReadIndex = 0x3C7;
inline constexpr uint16_t kDacWriteIndex = 0x3C8;
inline constexpr uint16_t kDacData = 0x3C9;
inline constexpr uint16_t kCrtcIndex = 0x3D4;
inline constexpr uint16_t kCrtcMonoIndex = 0x3B4;
inline constexpr uint16_t kIoDelay = 0xE0;
}  // namespace port

// Multifunction control: the index in bits 15-12, the value in bits 11-0.
namespace mf {
inline constexpr uint16_t kMinorAxisCount = 0x0000;
inline constexpr uint16_t kClipTop = 0x1000;
inline constexpr uint16_t kClipLeft = 0x2000;
inline constexpr uint16_t kClipBottom = 0x3000;
inline constexpr uint16_t kClipRight = 0x4000;
inline constexpr uint16_t kPixelControl = 0xA000;
}  // namespace mf

namespace pixel_control {
inline constexpr uint16_t kForegroundOnly = 0x000;
inline constexpr uint16_t kHostDataSelects = 0x080;
inline constexpr uint16_t kVideoMemorySelects = 0x0C0;
}  // namespace pixel_control

namespace status {
inline constexpr uint16_t kDataReady = 0x0100;
inline constexpr uint16_t kBusy = 0x0200;
}  // namespace status

namespace command {
inline constexpr uint16_t kFillRectangle = 0x40B3;
inline constexpr uint16_t kFillRectangleYMajor = 0x40F3;
inline constexpr uint16_t kBlockCopy = 0xC0B3;
inline constexpr uint16_t kBlockCopyYMajor = 0xC0F3;  // screen-to-screen copies
inline constexpr uint16_t kHostPixels = 0x53B1;
inline constexpr uint16_t kHostMonoLowFirst = 0x53B3;
inline constexpr uint16_t kHostMonoHighFirst = 0x43B3;
inline constexpr uint16_t kHostMono8 = 0x41B3;
inline constexpr uint16_t kReadPixels = 0x53B0;
inline constexpr uint16_t kReadPixels8 = 0x41B0;
inline constexpr uint16_t kReadPixels8YMajor = 0x41F0;
inline constexpr uint16_t kReadPixels8Up = 0x4130;
inline constexpr uint16_t kHostPixels8UpYMajor = 0x5171;
inline constexpr uint16_t kHostPixelsYMajor = 0x53F1;
inline constexpr uint16_t kReadRow = 0x53F8;
inline constexpr uint16_t kWriteRow = 0x53F9;
inline constexpr uint16_t kLineDirection = 0x209F;
inline constexpr uint16_t kLineDirectionYMajor = 0x20FF;
}  // namespace command

// Mix register values: colour source in bits 6-5, mix function in bits 3-0.
namespace mix {
inline constexpr uint16_t kSourceBackground = 0x00;
inline constexpr uint16_t kSourceForeground = 0x20;
inline constexpr uint16_t kSourceHost = 0x40;
inline constexpr uint16_t kSourceVideoMemory = 0x60;
inline constexpr uint16_t kReplace = 0x07;
inline constexpr uint16_t kLeave = 0x03;
inline constexpr uint16_t kZeros = 0x01;
inline constexpr uint16_t kOnes = 0x02;
inline constexpr uint16_t kInvert = 0x20;  // foreground source, mix "not D"
}  // namespace mix

// ROP2 code minus 1 -> the engine mix realising it with the pen or brush as S.
inline constexpr std::array<uint8_t, 16> rop2MixTable = {0x1, 0xF, 0xE, 0x4, 0xD, 0x0, 0x5, 0x8,
                                                         0xC, 0x6, 0x3, 0x9, 0x7, 0xA, 0xB, 0x2};

// The CRT controller's S3 registers.
namespace crtc {
inline constexpr uint8_t kS3Lock = 0x38;
inline constexpr uint8_t kSystemLock = 0x39;
inline constexpr uint8_t kS3Unlocked = 0x48;
inline constexpr uint8_t kSystemUnlocked = 0xA0;
inline constexpr uint8_t kMemoryConfig = 0x31;
inline constexpr uint8_t kConfiguration1 = 0x36;
inline constexpr uint8_t kBiosFlags = 0x41;
inline constexpr uint8_t kCursorMode = 0x45;        // hardware cursor: bit 0 on
inline constexpr uint8_t kHalfMegabyteBit = 0x20;   // in kConfiguration1
inline constexpr uint8_t kWant256ColorsBit = 0x10;  // in kBiosFlags
}  // namespace crtc

}  // namespace orvane::driver

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// The engine's pixel grid in the mode the driver runs: what a clip rectangle is held to.
struct EngineGrid {
  int16_t width, height;
};
// The largest grid of this build, for an engine used before the depth is known.
inline constexpr EngineGrid kWidestGrid = kHiColor ? EngineGrid{2048, 512} : EngineGrid{2048, 1024};

// The driver's side of the register protocol. Every burst of register writes waits first for
// as many free queue entries as it writes.
class Engine {
 public:
  explicit Engine(api::Ports& ports, EngineGrid grid = kWidestGrid) : ports_(ports), grid_(grid) {}

  // Until at least n (1-8) queue entries are free.
  void WaitQueue(int n);
  // Until the engine has finished everything queued.
  void WaitIdle();
  // After a read command: until a pixel is ready at the pixel-data port.
  void WaitReadData();
  // Programs the inclusive clip registers from an exclusive rectangle held to the grid; false
  // (nothing written) when that leaves it empty.
  bool SetEngineClip(const RECT& rect);

  void UnlockS3() { writeCrtc(crtc::kS3Lock, crtc::kS3Unlocked); }
  void LockS3() { writeCrtc(crtc::kS3Lock, 0); }
  void UnlockSystem() { writeCrtc(crtc::kSystemLock, crtc::kSystemUnlocked); }
  void LockSystem() { writeCrtc(crtc::kSystemLock, 0); }

  void writeCrtc(uint8_t index, uint8_t value, uint16_t indexPort = port::kCrtcIndex);
  uint8_t readCrtc(uint8_t index, uint16_t indexPort = port::kCrtcIndex);

  void out(uint16_t port, uint16_t value) { ports_.out16(port, value); }
  api::Ports& ports() { return ports_; }

 private:
  api::Ports& ports_;
  EngineGrid grid_;
};

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
