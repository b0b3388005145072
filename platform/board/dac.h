#pragma once

#include <array>
#include <cstdint>

namespace orvane::board {

struct DacEntry {
  uint8_t red = 0, green = 0, blue = 0;  // 6-bit components
  friend bool operator==(const DacEntry&, const DacEntry&) = default;
};

// The colour DAC: 256 entries of three 6-bit components, a write index (3C8h) and a read index
// (3C7h) each stepping after the third component, and the pixel mask (3C6h).
class Dac {
 public:
  Dac() { loadDefaultPalette(); }

  void loadDefaultPalette();

  uint8_t pixelMask() const { return mask_; }
  void setPixelMask(uint8_t mask) { mask_ = mask; }

  void setWriteIndex(uint8_t index) {
    writeIndex_ = index;
    writeComponent_ = 0;
    readMode_ = false;
  }
  void setReadIndex(uint8_t index) {
    readIndex_ = index;
    readComponent_ = 0;
    readMode_ = true;
  }
  uint8_t writeIndex() const { return writeIndex_; }
  // 3C7h read: 3 while the read index is in charge, 0 for the write index.
  uint8_t state() const { return readMode_ ? 0x03 : 0x00; }

  void writeData(uint8_t value);
  uint8_t readData();

  // The next `count` component writes store a corrupted value.
  void injectFaults(int count) { faults_ = count > 0 ? count : 0; }
  int pendingFaults() const { return faults_; }

  const DacEntry& entry(int index) const { return entries_[static_cast<uint8_t>(index)]; }
  void setEntry(int index, DacEntry e) { entries_[static_cast<uint8_t>(index)] = e; }

  template <typename Archive>
  void serialize(Archive& a) {
    a.bytes(entries_.data(), sizeof entries_);
    a.value(mask_);
    a.value(writeIndex_);
    a.value(readIndex_);
    a.value(writeComponent_);
    a.value(readComponent_);
    a.bytes(pending_, sizeof pending_);
    a.value(readMode_);
    a.value(faults_);
    if (writeComponent_ < 0 || writeComponent_ > 2 || readComponent_ < 0 || readComponent_ > 2 ||
        faults_ < 0)
      a.fail();
  }

 private:
  std::array<DacEntry, 256> entries_{};
  uint8_t mask_ = 0xFF;
  uint8_t writeIndex_ = 0, readIndex_ = 0;
  int writeComponent_ = 0, readComponent_ = 0;
  uint8_t pending_[3] = {0, 0, 0};
  bool readMode_ = false;
  int faults_ = 0;
};

}  // namespace orvane::board
