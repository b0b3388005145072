#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The row kernels of the memory-to-memory routines: for every ROP3 index one loop instantiated
// at compile time from its Rop3Table logic, which combines n destination bytes with the source
// bytes beside them and the pattern line, sixteen bytes at a time, with no test inside. The
// logic works bit by bit, so one loop serves every pixel format: the caller lines the source
// bytes up with the destination bytes and the pattern with the destination's byte positions.
namespace orvane::driver::inline ORVANE_BUILD_NAME::memory_rows {

// Sixteen bytes combined at once (the host's vector registers).
typedef uint8_t Block __attribute__((vector_size(16)));
inline constexpr size_t kBlockBytes = sizeof(Block);

inline Block loadBlock(const uint8_t* p) {
  Block b;
  std::memcpy(&b, p, sizeof b);
  return b;
}
inline void storeBlock(uint8_t* p, Block b) {
  std::memcpy(p, &b, sizeof b);
}

// d[0..n) from s[0..n) (unused, and may be null, when the operation reads no source) and the
// pattern line: line[j mod 16] is the pattern byte of destination byte j.
using RowKernel = void (*)(uint8_t* d, const uint8_t* s, const uint8_t* line, size_t n);

// The logic loop of an index (00h-FFh), the widest the processor runs.
RowKernel logicKernel(uint8_t index);
// The loops of every width: sixteen bytes a step, or thirty-two or sixty-four where the
// processor has the wider vectors (widestKernelBytes() tells the widest it runs).
bool wideKernelsAvailable();
int widestKernelBytes();
RowKernel logicKernel(uint8_t index, int width);

// d := s for n bytes, overlapping or not.
void moveBytes(uint8_t* d, const uint8_t* s, size_t n);

// d := s, overlapping or not.
void moveRow(uint8_t* d, const uint8_t* s, const uint8_t* line, size_t n);
// d := the pattern line repeated.
void fillRow(uint8_t* d, const uint8_t* s, const uint8_t* line, size_t n);

// `scans` scans `stride` apart from d, each n bytes of `low` and, `planeBytes` further on,
// n bytes of `high`: the two byte planes of 16-bit pixels filled with one colour.
void fillPlaneScans(uint8_t* d, size_t stride, int scans, size_t n, size_t planeBytes,
                    uint8_t low, uint8_t high);

}  // namespace orvane::driver::ORVANE_BUILD_NAME::memory_rows
