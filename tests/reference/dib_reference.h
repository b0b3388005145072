#pragma once

#include <cstdint>
#include <vector>

#include "tests/reference/color_reference.h"

// Reference models of device-independent bitmaps, written from the published DIB format and
// the product's description alone: the scan layout, the bottom-up mapping, the colour rules of
// the DIB code, and a run-length decoder and both encoders.
namespace orvane::reference {

// ---- scan layout ----

// Bytes of one DIB scan: whole 32-bit words.
inline uint32_t dibScanBytes(int width, int bitCount) {
  const uint32_t bits = static_cast<uint32_t>(width) * static_cast<uint32_t>(bitCount);
  return (bits + 31) / 32 * 4;
}

// The DIB scan that holds bitmap row `row`: scans are stored bottom-up.
inline int dibScanOfRow(int height, int row) {
  return height - 1 - row;
}

// A DIB's pixels as it stores them: scan 0 first, each scan dibScanBytes long; 1- and 4-bit
// pixels from the most significant end, 8-bit pixels a byte, 24-bit pixels blue, green, red.
struct PlainDib {
  int width = 0, height = 0, bitCount = 8;
  std::vector<uint8_t> bytes;

  PlainDib() = default;
  PlainDib(int w, int h, int bits)
      : width(w),
        height(h),
        bitCount(bits),
        bytes(dibScanBytes(w, bits) * static_cast<size_t>(h)) {}

  uint32_t scanBytes() const { return dibScanBytes(width, bitCount); }
  uint8_t* scan(int s) { return bytes.data() + static_cast<size_t>(s) * scanBytes(); }
  const uint8_t* scan(int s) const { return bytes.data() + static_cast<size_t>(s) * scanBytes(); }

  // A pixel value; 24-bit pixels as blue | green << 8 | red << 16.
  uint32_t get(int x, int s) const {
    const uint8_t* p = scan(s);
    const int bit = x * bitCount;
    switch (bitCount) {
      case 24: return p[3 * x] | p[3 * x + 1] << 8 | static_cast<uint32_t>(p[3 * x + 2]) << 16;
      case 8: return p[x];
      default: return (p[bit / 8] >> (8 - bitCount - bit % 8)) & ((1u << bitCount) - 1);
    }
  }
  void set(int x, int s, uint32_t v) {
    uint8_t* p = scan(s);
    const int bit = x * bitCount;
    switch (bitCount) {
      case 24:
        p[3 * x] = static_cast<uint8_t>(v);
        p[3 * x + 1] = static_cast<uint8_t>(v >> 8);
        p[3 * x + 2] = static_cast<uint8_t>(v >> 16);
        return;
      case 8: p[x] = static_cast<uint8_t>(v); return;
      default: {
        const int shift = 8 - bitCount - bit % 8;
        const auto mask = static_cast<uint8_t>(((1u << bitCount) - 1) << shift);
        p[bit / 8] = static_cast<uint8_t>((p[bit / 8] & ~mask) | ((v << shift) & mask));
      }
    }
  }
};

// ---- colours ----

// The sixteen colours of a 16-colour device, in DAC order.
inline std::vector<Reserved> sixteenColors() {
  return reservedColors(4);
}

// The DIB code's rule for colour-table entries at 16 colours: the smallest squared distance,
// the lowest entry among equals.
inline int nearestLowest(const std::vector<Reserved>& table, int r, int g, int b) {
  std::vector<long> d;
  for (const Reserved& e : table) {
    const long dr = e.color.r - r, dg = e.color.g - g, db = e.color.b - b;
    d.push_back(dr * dr + dg * dg + db * db);
  }
  int best = 0;
  for (size_t i = 1; i < d.size(); ++i)
    if (d[i] < d[static_cast<size_t>(best)]) best = static_cast<int>(i);
  return best;
}

// ---- run-length streams ----

// What a decoder leaves: an area of pixels, -1 where the stream put none; row 0 is the top.
struct RleImage {
  int width = 0, height = 0;
  std::vector<int> pixels;

  RleImage(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, -1) {}
  int at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Decodes an RLE8 or RLE4 stream, bottom row first. Pixels right of the area are lost; the
// stream ends at the end-of-bitmap code, at its last byte, or once a row above the area is
// reached; a code the end cuts short puts nothing.
inline RleImage decodeRle(const std::vector<uint8_t>& s, bool rle4, int width, int height) {
  RleImage img(width, height);
  int x = 0, y = height - 1;
  size_t i = 0;
  auto plot = [&](int v) {
    if (x < width && y >= 0 && y < height) img.pixels[static_cast<size_t>(y) * width + x] = v;
    ++x;
  };
  while (i + 1 < s.size() && y >= 0) {
    const int first = s[i], second = s[i + 1];
    i += 2;
    if (first > 0) {
      for (int k = 0; k < first; ++k)
        plot(rle4 ? ((k % 2 == 0) ? second >> 4 : second & 15) : second);
    } else if (second == 0) {
      x = 0;
      --y;
    } else if (second == 1) {
      break;
    } else if (second == 2) {
      if (i + 2 > s.size()) break;
      x += s[i];
      y -= s[i + 1];
      i += 2;
    } else {
      const int n = second;
      const size_t bytes = rle4 ? static_cast<size_t>(n + 1) / 2 : static_cast<size_t>(n);
      if (i + bytes > s.size()) break;
      for (int k = 0; k < n; ++k) {
        const uint8_t b = s[i + (rle4 ? static_cast<size_t>(k) / 2 : static_cast<size_t>(k))];
        plot(rle4 ? ((k % 2 == 0) ? b >> 4 : b & 15) : b);
      }
      i += bytes + (bytes % 2);
    }
  }
  return img;
}

// The RLE8 encoder of the product description, one row at a time; the rows come bottom
// first and each ends with 0, 0, the last also with 0, 1.
inline void encodeRle8Row(const std::vector<uint8_t>& row, std::vector<uint8_t>& out) {
  const size_t w = row.size();
  size_t next = 0;
  while (next < w) {
    // An encoded run starts with the next pixel.
    uint8_t color = row[next++];
    int length = 1;
    bool rowDone = true;
    while (next < w) {
      const uint8_t p = row[next];
      if (p == color) {
        ++next;
        if (++length == 255) {
          out.push_back(255);
          out.push_back(color);
          length = 0;
          rowDone = false;
          break;
        }
        continue;
      }
      if (length == 1 && next + 1 < w) {
        // Absolute mode: the run's pixel is emitted, p waits.
        ++next;
        out.push_back(0);
        const size_t countByte = out.size();
        out.push_back(0);
        out.push_back(color);
        int emitted = 1;
        uint8_t waiting = p;
        bool toRun = false;
        while (next < w) {
          const uint8_t r = row[next++];
          if (r == waiting && emitted > 2) {
            out[countByte] = static_cast<uint8_t>(emitted);
            if (emitted % 2) out.push_back(0);
            color = r;
            length = 2;
            toRun = true;
            break;
          }
          out.push_back(waiting);
          ++emitted;
          waiting = r;
          if (emitted == 254) {
            out.push_back(waiting);
            out[countByte] = 255;
            out.push_back(0);
            length = 0;
            break;
          }
        }
        if (toRun) continue;
        if (length == 0) {
          rowDone = false;
          break;
        }
        // The row ended in absolute mode.
        out.push_back(waiting);
        out[countByte] = static_cast<uint8_t>(emitted + 1);
        if ((emitted + 1) % 2) out.push_back(0);
        length = 0;
        break;
      }
      out.push_back(static_cast<uint8_t>(length));
      out.push_back(color);
      color = p;
      ++next;
      length = 1;
    }
    if (rowDone && length > 0) {
      out.push_back(static_cast<uint8_t>(length));
      out.push_back(color);
    }
  }
  out.push_back(0);
  out.push_back(0);
}

// The RLE4 encoder of the product description, one row of values 0-15 at a time.
inline void encodeRle4Row(const std::vector<uint8_t>& row, std::vector<uint8_t>& out) {
  const size_t w = row.size();
  std::vector<uint8_t> run;  // the open encoded run's pixels
  std::vector<uint8_t> abs;  // the open absolute run's pixels
  bool absolute = false;
  auto emitRun = [&] {
    if (run.empty()) return;
    out.push_back(static_cast<uint8_t>(run.size()));
    out.push_back(static_cast<uint8_t>(run[0] << 4 | (run.size() > 1 ? run[1] : 0)));
    run.clear();
  };
  // Absolute pixels are written two a byte as each byte completes.
  size_t countByte = 0;
  auto closeAbsolute = [&](size_t n) {
    // Bytes still owed for the first n pixels: a lone last pixel with a zero low nibble.
    const size_t written = abs.size() / 2;
    const size_t needed = (n + 1) / 2;
    if (needed < written) out.resize(out.size() - (written - needed));
    if (needed > written) out.push_back(static_cast<uint8_t>(abs[n - 1] << 4));
    out[countByte] = static_cast<uint8_t>(n);
    if (needed % 2) out.push_back(0);
    absolute = false;
  };
  for (size_t i = 0; i < w; ++i) {
    const uint8_t p = row[i] & 15;
    if (absolute) {
      const size_t n = abs.size();
      if (n >= 5 && p == abs[n - 2]) {
        const uint8_t a = abs[n - 2], b = abs[n - 1];
        closeAbsolute(n - 2);
        abs.clear();
        run = {a, b, p};
        continue;
      }
      abs.push_back(p);
      if (abs.size() % 2 == 0) out.push_back(static_cast<uint8_t>(abs[abs.size() - 2] << 4 | p));
      if (abs.size() == 255) {
        closeAbsolute(255);
        abs.clear();
      }
      continue;
    }
    if (run.size() < 2) {
      run.push_back(p);
      continue;
    }
    if (p == run[run.size() - 2]) {
      run.push_back(p);
      if (run.size() == 255) emitRun();
      continue;
    }
    if (run.size() == 2) {
      out.push_back(0);
      countByte = out.size();
      out.push_back(0);
      out.push_back(static_cast<uint8_t>(run[0] << 4 | run[1]));
      abs = {run[0], run[1], p};
      run.clear();
      absolute = true;
      continue;
    }
    emitRun();
    run.push_back(p);
  }
  if (absolute) closeAbsolute(abs.size());
  emitRun();
  out.push_back(0);
  out.push_back(0);
}

// Rows given top first; the stream takes them bottom first.
inline std::vector<uint8_t> encodeRle(const std::vector<std::vector<uint8_t>>& rowsTopFirst,
                                      bool rle4) {
  std::vector<uint8_t> out;
  for (size_t k = rowsTopFirst.size(); k-- > 0;) {
    if (rle4)
      encodeRle4Row(rowsTopFirst[k], out);
    else
      encodeRle8Row(rowsTopFirst[k], out);
  }
  out.push_back(0);
  out.push_back(1);
  return out;
}

}  // namespace orvane::reference
