#include "driver/hicolor/dib_scans15.h"

#include <array>
#include <cstring>

#include "driver/bitmaps/dib_pixels.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

// RGBToColor15's pixel value, a component at a time.
template <int kShift>
constexpr auto kComponent15 = [] {
  std::array<uint16_t, 256> t{};
  for (int c = 0; c < 256; ++c)
    t[c] = static_cast<uint16_t>(FiveBits(static_cast<uint8_t>(c)) << kShift);
  return t;
}();

// The pixel of a 24-bit DIB pixel stored blue, green, red.
inline uint16_t pixelOf24(const uint8_t* p) {
  return static_cast<uint16_t>(kComponent15<10>[p[2]] | kComponent15<5>[p[1]] |
                               kComponent15<0>[p[0]]);
}

inline uint16_t pixelAt(const Scan15& j, const uint8_t* row, int i) {
  return static_cast<uint16_t>(row[i] | row[j.planeBytes + i] << 8);
}

// ---- sets ----

// Into a 16-bit bitmap: the low byte to the first plane, the high byte to the second.
template <typename Src>
inline void storeRow16(const Scan15& j, uint8_t* row, Src src) {
  uint8_t* high = row + j.planeBytes;
  for (int i = 0; i < j.width; ++i) {
    const uint16_t v = src(i);
    row[i] = static_cast<uint8_t>(v);
    high[i] = static_cast<uint8_t>(v >> 8);
  }
}

template <int B>
void setPackedTo16(const Scan15& j, const uint8_t* dib, uint8_t* row) {
  storeRow16(j, row, [&](int i) { return j.tables->pixel[PackedPixel<B>(dib, i)]; });
}

void set24To16(const Scan15& j, const uint8_t* dib, uint8_t* row) {
  storeRow16(j, row, [&](int i) { return pixelOf24(dib + 3 * i); });
}

// Into a monochrome bitmap the light flag of each colour.
template <int B>
void setPackedToMono(const Scan15& j, const uint8_t* dib, uint8_t* row) {
  StoreMonoRow(row, j.width, j.bmWidth,
               [&](int i) { return j.tables->light[PackedPixel<B>(dib, i)]; });
}

void set24ToMono(const Scan15& j, const uint8_t* dib, uint8_t* row) {
  StoreMonoRow(row, j.width, j.bmWidth,
               [&](int i) { return IsLight15(pixelOf24(dib + 3 * i)) ? 1 : 0; });
}

// ---- gets ----

template <int B>
uint8_t packedOf(uint16_t v) {
  if constexpr (B == 1) return IsLight15(v) ? 1 : 0;
  if constexpr (B == 4) return Reduce16(v);
  return Reduce256(v);
}

template <int B>
void get16ToPacked(const Scan15& j, const uint8_t* row, uint8_t* dib) {
  const uint8_t* high = row + j.planeBytes;
  const int width = j.width;
  if constexpr (B == 8) {
    // Blocks of a fixed size into a local first: the compiler cannot know that the DIB's bytes
    // and the bitmap's differ, and vectorizes a loop of known length that stores to a local.
    constexpr int kBlock = 16;
    int i = 0;
    for (; i + kBlock <= width; i += kBlock) {
      uint8_t block[kBlock];
      for (int k = 0; k < kBlock; ++k)
        block[k] = Reduce256(static_cast<uint16_t>(row[i + k] | high[i + k] << 8));
      std::memcpy(dib + i, block, kBlock);
    }
    for (; i < width; ++i) dib[i] = Reduce256(static_cast<uint16_t>(row[i] | high[i] << 8));
  } else {
    PackDibPixels<B>(dib, width, [&](int i) {
      return packedOf<B>(static_cast<uint16_t>(row[i] | high[i] << 8));
    });
  }
}

void get16To24(const Scan15& j, const uint8_t* row, uint8_t* dib) {
  for (int i = 0; i < j.width; ++i) {
    const uint32_t c = Color15ToRGB(pixelAt(j, row, i));
    dib[3 * i] = static_cast<uint8_t>(c >> 16);
    dib[3 * i + 1] = static_cast<uint8_t>(c >> 8);
    dib[3 * i + 2] = static_cast<uint8_t>(c);
  }
}

// From a monochrome bitmap: 0 for a clear bit, the last colour of the table for a set one.
template <int B>
void getMonoToPacked(const Scan15& j, const uint8_t* row, uint8_t* dib) {
  constexpr uint8_t kSet = B == 8 ? 0xFF : static_cast<uint8_t>((1 << B) - 1);
  PackDibPixels<B>(dib, j.width, [&](int i) { return PackedPixel<1>(row, i) ? kSet : uint8_t{0}; });
}

void getMonoTo24(const Scan15& j, const uint8_t* row, uint8_t* dib) {
  for (int i = 0; i < j.width; ++i) {
    const uint8_t v = PackedPixel<1>(row, i) ? 0xFF : 0x00;
    dib[3 * i] = dib[3 * i + 1] = dib[3 * i + 2] = v;
  }
}

template <typename Routine, Routine k1, Routine k4, Routine k8, Routine k24>
Routine byBits(int dibBits) {
  switch (dibBits) {
    case 1: return k1;
    case 4: return k4;
    case 8: return k8;
    default: return k24;
  }
}

}  // namespace

SetScan15 SetScanRoutine15(int dibBits, bool monoBitmap) {
  if (monoBitmap)
    return byBits<SetScan15, setPackedToMono<1>, setPackedToMono<4>, setPackedToMono<8>,
                  set24ToMono>(dibBits);
  return byBits<SetScan15, setPackedTo16<1>, setPackedTo16<4>, setPackedTo16<8>, set24To16>(
      dibBits);
}

GetScan15 GetScanRoutine15(int dibBits, bool monoBitmap) {
  if (monoBitmap)
    return byBits<GetScan15, getMonoToPacked<1>, getMonoToPacked<4>, getMonoToPacked<8>,
                  getMonoTo24>(dibBits);
  return byBits<GetScan15, get16ToPacked<1>, get16ToPacked<4>, get16ToPacked<8>, get16To24>(
      dibBits);
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
