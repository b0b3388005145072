#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/blt/memory_rows.h"

// The source side of the memory-to-memory routines: the source bytes lined up with the
// destination bytes of a scan, for every operand shape, and the run of a row kernel over a
// scan with them. Destination byte j of a scan (counted from the first byte the rectangle
// touches) takes its source from bit firstBit + j * bitsPerByte of the source scan, most
// significant bit first; bits outside [validLo, validHi) lie outside the rectangle and are
// never read (they land only under the edge masks).
namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace fetch_shape {
inline constexpr uint8_t kNone = 0;     // the operation reads no source
inline constexpr uint8_t kDirect = 1;   // same format, byte-aligned: the source bytes as they lie
inline constexpr uint8_t kShifted = 2;  // same format, bit phase 1-7: each byte from two
inline constexpr uint8_t kExpand8 = 3;  // monochrome onto 8 bits a pixel: a bit a byte
inline constexpr uint8_t kExpand4 = 4;  // monochrome onto 4 bits a pixel: two bits a byte
}  // namespace fetch_shape

#pragma pack(push, 1)
struct SourceFetch {
  uint8_t shape;
  int32_t firstBit;
  int32_t validLo, validHi;
  uint8_t background, text;  // colours of set and clear bits (expansion shapes), this plane's
};
#pragma pack(pop)

// How a row is run.
namespace row_flag {
// Through the staging buffer even when the source lies as it is needed: it lies in the same
// scan left of the destination, so reading it in order would meet bytes already drawn.
inline constexpr uint8_t kStage = 0x01;
// Pieces right to left (the source lies left of the destination in the same scan).
inline constexpr uint8_t kRightToLeft = 0x02;
// The lined-up source is the result (SRCCOPY): fetched straight into the destination.
inline constexpr uint8_t kFetchOnly = 0x04;
}  // namespace row_flag

// Source bytes for destination bytes [j0, j1) of a scan of n into out.
void FetchSource(const SourceFetch& f, const uint8_t* scan, size_t j0, size_t j1, size_t n,
                 uint8_t* out);

// Runs `kernel` over destination bytes d[0..n) of a scan with the source from `sourceScan`
// (byte 0 of the source scan; null with no source) and the pattern line. The caller puts
// back the bits outside the edge masks.
void CombineRow(memory_rows::RowKernel kernel, uint8_t* d, const uint8_t* sourceScan,
                const SourceFetch& f, const uint8_t* line, size_t n, uint8_t flags);

// out[k] := bits 8k + phase to 8k + phase + 7 of s (phase 1-7), most significant first, for k
// below m; reads s[0..m]. `wide`: the loop for the processor's wider vectors.
void ShiftedBytes(int phase, const uint8_t* s, size_t m, uint8_t* out, bool wide);

// Monochrome bits onto bytes, out[k] = bit k (most significant first) of the bits from bit
// `phase` of s ? background : text, sixty-four at a time where the processor has the widest
// vectors; returns how many it did (a multiple of 64 below m + 1, 0 without those vectors). It
// reads s[0 .. k / 8 + (phase ? 8 : 7)] for the k done.
size_t ExpandBytesWidest(const uint8_t* s, int phase, size_t m, uint8_t background, uint8_t text,
                         uint8_t* out);

// The colour of a bit, as (bit ? background : text) for all bits of a byte at once: bits 7-0
// of `bits` become bytes 0-7.
uint64_t ExpandedColors(uint8_t bits, uint8_t background, uint8_t text);

}  // namespace orvane::driver::ORVANE_BUILD_NAME
