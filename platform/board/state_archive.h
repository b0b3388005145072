#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace orvane::board {

// A saved board is its parts' fields in a fixed order, little-endian as the host keeps them.
// Each part has one `serialize(Archive&)` that names its fields; the same function writes,
// measures and reads them, so the three can never disagree on the layout.

// Appends the fields to a byte buffer.
class StateWriter {
 public:
  static constexpr bool kReading = false;
  explicit StateWriter(std::vector<uint8_t>& out) : out_(out) {}

  void bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out_.insert(out_.end(), b, b + n);
  }
  template <typename T>
  void value(const T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    bytes(&v, sizeof v);
  }
  template <typename T>
  void vector(std::vector<T>& v, size_t /*maxCount*/) {
    const auto n = static_cast<uint32_t>(v.size());
    value(n);
    bytes(v.data(), n * sizeof(T));
  }
  void string(std::string& s, size_t /*maxCount*/) {
    const auto n = static_cast<uint32_t>(s.size());
    value(n);
    bytes(s.data(), n);
  }
  void fail() {}
  bool failed() const { return false; }

 private:
  std::vector<uint8_t>& out_;
};

// Reads the fields back; anything short, too long or out of range marks the read failed and
// leaves the rest untouched, so a damaged buffer is refused rather than half taken.
class StateReader {
 public:
  static constexpr bool kReading = true;
  StateReader(const uint8_t* data, size_t size) : p_(data), left_(size) {}

  void bytes(void* p, size_t n) {
    if (failed_ || n > left_) {
      failed_ = true;
      return;
    }
    if (n != 0) std::memcpy(p, p_, n);  // an empty field may come with null pointers
    p_ += n;
    left_ -= n;
  }
  template <typename T>
  void value(T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    bytes(&v, sizeof v);
  }
  template <typename T>
  void vector(std::vector<T>& v, size_t maxCount) {
    uint32_t n = 0;
    value(n);
    if (failed_ || n > maxCount || static_cast<size_t>(n) * sizeof(T) > left_) {
      failed_ = true;
      return;
    }
    v.resize(n);
    bytes(v.data(), n * sizeof(T));
  }
  void string(std::string& s, size_t maxCount) {
    uint32_t n = 0;
    value(n);
    if (failed_ || n > maxCount || n > left_) {
      failed_ = true;
      return;
    }
    s.assign(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    left_ -= n;
  }
  void fail() { failed_ = true; }
  bool failed() const { return failed_; }
  size_t left() const { return left_; }

 private:
  const uint8_t* p_;
  size_t left_;
  bool failed_ = false;
};

}  // namespace orvane::board
