#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "driver/bitmaps/transfer_request.h"
#include "driver/core/records.h"

// The block-transfer subsystem's records: the per-call working record of the engine
// operations (the host-transfer request is in bitmaps/transfer_request.h).
namespace orvane::driver {

#pragma pack(push, 1)

// The working record of one block transfer, shared by the engine operations and EngineBlt.
struct BltWork {
  int16_t dstX, dstY;
  int16_t srcX, srcY;
  int16_t width, height;
  uint32_t lpDstDev, lpSrcDev;  // far pointers to the devices as the caller passed them
  uint32_t lpBrush, lpDrawMode;
  BITMAP dst;  // headers of the memory bitmaps taking part
  BITMAP src;
  // The DRAWMODE colours: byte 0 of each (an index) in the S3 builds, the low 16 bits (a
  // pixel value) in the 32768-colour build.
  uint16_t bkColor;
  uint16_t textColor;
  int16_t patternOriginX, patternOriginY;
  uint8_t mix;  // 4-bit engine mix of the current operation
  uint8_t translateOnTransfer;
  HostTransfer transfer;
};

#pragma pack(pop)

// The scratch store of one monochrome get in the 32768-colour build: the low-byte and the
// high-byte row of one scan.
inline constexpr int kMonoStagingBytes = 2 * 1024;

// monoOfIndex: the monochrome value (bit 0) of a colour index of a brush pattern. A fixed
// table, the same at 4 bits per pixel; it is not derived from the reserved colours' light flags.
inline constexpr std::array<uint8_t, 256> kMonoOfIndex = [] {
  std::array<uint8_t, 256> t{};
  for (int i : {7, 8, 9, 246, 247, 248, 250, 251, 254, 255}) t[i] = 1;
  t[0] = 0x02;
  t[255] = 0x03;
  return t;
}();

// No store operation installed in the monochrome-expansion loop yet.
inline constexpr uint16_t kNoExpandOp = 0xFFFF;

struct BltState {
  BltWork work;
  // OUTPUT's current mix codes, stored by OUTPUT before it calls the pattern fill with mix
  // FFh; the colour-pattern path's final copies use the foreground one.
  uint8_t outputForegroundMix;
  uint8_t outputBackgroundMix;
  alignas(2) uint8_t monoStaging[kMonoStagingBytes];  // read as words
  // The store operation installed in the monochrome-expansion loop; BITBLT carries it in its
  // working record for the length of a call.
  uint16_t expandOpCache = kNoExpandOp;
  // The monochrome-expansion loop's slot: the store operation installed in it (FFh: none) and
  // how many times one was installed.
  uint8_t expandLoopOp = 0xFF;
  uint16_t expandOpInstalls = 0;
  std::array<uint8_t, 256> monoOfIndex = kMonoOfIndex;
  // STRETCHBLT's band buffer as the source BITBLT takes, for the length of one call.
  BITMAP stretchBand;
};
static_assert(std::is_trivially_copyable_v<BltState> && std::is_standard_layout_v<BltState>);

// DRAWMODE fields the operations read.
namespace drawmode {
inline constexpr uint16_t kBkColor = offsetof(DRAWMODE, bkColor);
inline constexpr uint16_t kTextColor = offsetof(DRAWMODE, TextColor);
}  // namespace drawmode

}  // namespace orvane::driver
