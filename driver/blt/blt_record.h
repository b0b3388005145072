#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "driver/core/records.h"

// BITBLT's working record, reserved on the caller's stack for the length of one call. The
// memory-to-memory paths (ColourFastPath, CompiledBlt) read what BITBLT prepares in it.
namespace orvane::driver {

#pragma pack(push, 1)

// One operand as classification copied it from its header.
struct BltSurface {
  int16_t width;            // bmWidth
  int16_t height;           // bmHeight
  int16_t widthBytes;       // bmWidthBytes
  uint32_t bits;            // bmBits, far pointer
  int16_t segmentStep;      // bmSegmentIndex: selector step between 64 KB segments; 0: one
  int16_t scansPerSegment;  // bmScanSegment
  int16_t fillBytes;        // bmFillBytes: left free at the end of each full segment
  uint8_t flags;            // surface_flag
};
static_assert(sizeof(BltSurface) == 17);

namespace surface_flag {
inline constexpr uint8_t kColor = 0x01;
inline constexpr uint8_t kScreen = 0x02;
}  // namespace surface_flag

// BltClass bits.
namespace blt_class {
inline constexpr uint8_t kDstColor = 0x01;
inline constexpr uint8_t kDstScreen = 0x02;
inline constexpr uint8_t kSrcColor = 0x04;  // 0 when the ROP3 uses no source
inline constexpr uint8_t kSrcScreen = 0x08;
inline constexpr uint8_t kUsesSource = 0x10;
inline constexpr uint8_t kUsesPattern = 0x20;
inline constexpr uint8_t kConverts = 0x80;  // source used, exactly one side monochrome
}  // namespace blt_class

// Processing direction of a memory-to-memory transfer. The S3 builds turn both axes together
// (right to left and bottom to top); the 32768-colour build chooses each axis on its own.
namespace blt_direction {
inline constexpr uint8_t kRightToLeft = 0x01;
inline constexpr uint8_t kBottomToTop = 0x02;
}  // namespace blt_direction

// The largest pattern BITBLT stages for the memory paths: a copy of a whole S3 physical brush.
inline constexpr int kPatternBufferBytes = 87;

struct BitBltRecord {
  // The call, as clipping left it.
  uint32_t lpDstDev, lpSrcDev;
  int16_t dstX, dstY;
  int16_t srcX, srcY;
  int16_t width, height;
  uint32_t rop;  // bits 16-23 the ROP3 index, bits 0-15 GDI's operation word
  uint32_t lpBrush, lpDrawMode;

  uint8_t rop3;      // the index
  uint16_t ropWord;  // the Rop3Table word after folding
  uint8_t bltClass;
  BltSurface src;  // filled only when the ROP3 uses the source
  BltSurface dst;
  // Conversion colours (with kConverts): a set monochrome bit becomes the background colour,
  // a clear bit the text colour. Byte 0 of the DRAWMODE colours (an index) in the S3 builds.
  uint16_t conversionBackground, conversionText;

  uint8_t direction;                  // blt_direction
  uint8_t patternRow, patternColumn;  // where the first pixel processed falls in the pattern
  // Monochrome destinations.
  uint8_t firstMask, lastMask;  // lastMask 0: no masked last byte
  uint16_t innerBytes;
  uint8_t sourcePhase;  // (source x - destination x) mod 8
  uint8_t preload;      // the first source byte of a scan only feeds the carry
  uint8_t carryMask1, carryMask2;
  // Colour destinations: bytes of a scan.
  uint16_t scanBytes;

  uint32_t patternPointer;        // far pointer to the pattern bytes (in `pattern` below)
  uint8_t brushFlags;             // the brush's flag byte; bit 7: one colour fills it
  uint16_t expandOpCache;         // carried in from the data segment and back at exit
  uint16_t tempHeader, tempBits;  // handles of the temporary monochrome bitmap, 0: none
  uint8_t pattern[kPatternBufferBytes];
};

#pragma pack(pop)

// What BITBLT reserves on the stack for its record.
inline constexpr uint16_t kBitBltRecordBytes = 308;
static_assert(sizeof(BitBltRecord) <= kBitBltRecordBytes);
static_assert(std::is_trivially_copyable_v<BitBltRecord>);

}  // namespace orvane::driver
