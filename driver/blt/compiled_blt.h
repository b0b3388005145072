#pragma once

#include <cstdint>

#include "driver/blt/blt_record.h"
#include "driver/blt/memory_scans.h"
#include "driver/blt/source_fetch.h"
#include "driver/core/driver.h"

// CompiledBlt: the routine built for one memory-to-memory call. compileBlt chooses, from
// tables keyed by the operation and the operand formats, a row kernel instantiated at compile
// time for the ROP3's logic (or one of the fast loops the operation word selects) and a source
// shape, and freezes everything decided once per call into the code buffer on the caller's
// stack: the scans and their bytes, the edge masks, the source phase and its valid bits, the
// expansion colours, the pattern lines of every pattern row and where the row counter starts.
// The routine then runs over all scans with no test left in its per-byte loops.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

// The stack CompiledBlt needs: 32 bytes for the routine's own use and the far call, and above
// them the code buffer.
inline constexpr uint16_t kCompiledBltStackBytes = 484;
inline constexpr uint16_t kCompiledBltCallBytes = 32;
inline constexpr uint16_t kCodeBufferBytes = kCompiledBltStackBytes - kCompiledBltCallBytes;

// Row kernels beyond the 256 logic loops (whose number is the ROP3 index).
namespace row_kernel {
inline constexpr uint16_t kMove = 256;  // SRCCOPY without phase: a string move
inline constexpr uint16_t kFill = 257;  // pattern copy or constant fill: the line stored
}  // namespace row_kernel

#pragma pack(push, 1)
struct CompiledBltCode {
  uint16_t kernel;  // a ROP3 index, or row_kernel
  uint8_t rowFlags;
  uint8_t bottomUp;
  uint8_t planes;
  uint16_t scans;
  uint16_t bytes;  // destination bytes a scan, in each plane
  uint16_t dstPlaneBytes, srcPlaneBytes;
  uint8_t firstMask, lastMask;  // bits of the first and last byte inside the rectangle
  ScanWindow dst, src;
  SourceFetch fetch[2];  // each plane's
  uint8_t patternRow;    // the row counter's start
  uint8_t lines[2][8][16];
};
#pragma pack(pop)
static_assert(sizeof(CompiledBltCode) <= kCodeBufferBytes);

// Writes the routine for the call the record describes into the code buffer.
void compileBlt(Driver& d, const BitBltRecord& rec, api::FarPtr buffer);

// Runs a routine from its buffer.
void runCompiledBlt(Driver& d, api::FarPtr code);

// Builds and runs the routine: 1 when drawn, 0 when the stack is too short for it or the
// alias selector cannot be made.
uint16_t CompiledBlt(Driver& d, BitBltRecord& rec);

}  // namespace orvane::driver::ORVANE_BUILD_NAME
