#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// Files read whole, with a bound, so that a folder, a device or an endless pipe named where a
// small file belongs is refused with a message rather than read until memory runs out.
namespace orvane::gdi {

class InputFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The whole of the file at `path`; InputFileError for a folder, a file that cannot be read,
// and one (or a device, or a pipe) longer than `maxBytes`.
std::vector<uint8_t> readInputBytes(const std::string& path, size_t maxBytes);

}  // namespace orvane::gdi
