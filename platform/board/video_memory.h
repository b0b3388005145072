#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace orvane::board {

// Video memory as linear bytes, seen by the engine as a grid of pixels. Row stride is the grid
// width times bits per pixel over 8; at 4 bits per pixel the left pixel of a byte is its high
// nibble. Anything off the grid reads as 0 and is never written.
//
// Every row written is marked, so that a monitor that shows frame after frame converts only
// the rows that changed. Writers say so: `writableRow`, `put` and the writable `bytes` (which
// marks every row) are the only ways in.
class VideoMemory {
 public:
  explicit VideoMemory(uint32_t bytes) : data_(bytes, 0) { setGrid(1024, 1024, 8); }

  std::span<uint8_t> bytes() {
    markAllWritten();
    return data_;
  }
  std::span<const uint8_t> bytes() const { return data_; }
  uint32_t size() const { return static_cast<uint32_t>(data_.size()); }

  // The grid is cut to the rows the memory holds.
  void setGrid(int width, int height, int bitsPerPixel) {
    width_ = width;
    bpp_ = bitsPerPixel;
    stride_ = width * bitsPerPixel / 8;
    int rows = static_cast<int>(data_.size() / static_cast<size_t>(stride_));
    height_ = height < rows ? height : rows;
    pixelMask_ = static_cast<uint8_t>((1u << bitsPerPixel) - 1);
    written_.assign(static_cast<size_t>(rows), 1);
  }

  int width() const { return width_; }
  int height() const { return height_; }
  int bitsPerPixel() const { return bpp_; }
  int stride() const { return stride_; }
  uint8_t pixelMask() const { return pixelMask_; }

  bool onGrid(int x, int y) const {
    return static_cast<unsigned>(x) < static_cast<unsigned>(width_) &&
           static_cast<unsigned>(y) < static_cast<unsigned>(height_);
  }

  const uint8_t* row(int y) const { return data_.data() + static_cast<size_t>(y) * stride_; }
  // Row y for writing: y lies on the grid.
  uint8_t* writableRow(int y) {
    written_[static_cast<size_t>(y)] = 1;
    return data_.data() + static_cast<size_t>(y) * stride_;
  }

  // Rows y0..y1 (on the grid) for writing: the first one's bytes, the others a stride apart.
  uint8_t* writableRows(int y0, int y1) {
    // A glyph's dozen rows: a loop, not a call to memset.
    for (int y = y0; y <= y1; ++y) written_[static_cast<size_t>(y)] = 1;
    return data_.data() + static_cast<size_t>(y0) * stride_;
  }

  // Unchecked access for callers that clipped already.
  uint8_t at(int x, int y) const {
    const uint8_t* r = row(y);
    if (bpp_ == 8) return r[x];
    return static_cast<uint8_t>((r[x >> 1] >> ((~x & 1) * 4)) & 0x0F);
  }
  void put(int x, int y, uint8_t v) {
    uint8_t* r = writableRow(y);
    if (bpp_ == 8) {
      r[x] = v;
      return;
    }
    uint8_t& b = r[x >> 1];
    b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | (v & 0x0F))
                : static_cast<uint8_t>((b & 0x0F) | (v << 4));
  }

  uint8_t pixel(int x, int y) const { return onGrid(x, y) ? at(x, y) : 0; }
  void setPixel(int x, int y, uint8_t v) {
    if (onGrid(x, y)) put(x, y, v);
  }

  void clear() {
    std::fill(data_.begin(), data_.end(), uint8_t{0});
    markAllWritten();
  }

  // One flag per row of memory at the grid's stride (the rows past the grid's height too):
  // 1 where the row was written since the last take. `into` gets the flags, which are then
  // cleared. A new grid marks every row.
  void takeWrittenRows(std::vector<uint8_t>& into) {
    into.assign(written_.begin(), written_.end());
    std::fill(written_.begin(), written_.end(), uint8_t{0});
  }
  // Bytes [offset, offset + length) for writing, within the memory.
  uint8_t* writableBytes(uint32_t offset, uint32_t length) {
    markWritten(offset, length);
    return data_.data() + offset;
  }
  // Marks the rows that hold bytes [offset, offset + length) of memory.
  void markWritten(uint32_t offset, uint32_t length) {
    if (length == 0 || offset >= size()) return;
    const uint32_t last = std::min(offset + length, size()) - 1;
    for (uint32_t r = offset / stride_; r <= last / stride_ && r < written_.size(); ++r)
      written_[r] = 1;
  }
  void markAllWritten() { std::fill(written_.begin(), written_.end(), uint8_t{1}); }

  // The bytes and the grid; a restored grid counts as a new one (every row written). The
  // memory's size is the board's own: a saved board of another size does not fit.
  template <typename Archive>
  void serialize(Archive& a) {
    int width = width_, height = height_, bpp = bpp_;
    a.value(width);
    a.value(height);
    a.value(bpp);
    const size_t size = data_.size();
    a.vector(data_, size);
    if (data_.size() != size || (width != 1024 && width != 2048) || (bpp != 4 && bpp != 8) ||
        height < 1 || height > 1024) {
      a.fail();
      return;
    }
    if constexpr (Archive::kReading) setGrid(width, height, bpp);
  }

 private:
  std::vector<uint8_t> data_;
  std::vector<uint8_t> written_;
  int width_ = 0, height_ = 0, bpp_ = 8, stride_ = 0;
  uint8_t pixelMask_ = 0xFF;
};

}  // namespace orvane::board
