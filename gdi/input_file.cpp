#include "gdi/input_file.h"

#include <filesystem>
#include <fstream>

namespace orvane::gdi {

std::vector<uint8_t> readInputBytes(const std::string& path, size_t maxBytes) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error))
    throw InputFileError("'" + path + "' is a folder, not a file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw InputFileError("cannot read '" + path + "'");
  // Chunk by chunk, so a small file costs a small buffer and an endless one stops at the bound.
  std::vector<uint8_t> bytes;
  char chunk[64 * 1024];
  while (in) {
    in.read(chunk, sizeof chunk);
    if (in.bad()) throw InputFileError("cannot read '" + path + "'");
    bytes.insert(bytes.end(), chunk, chunk + in.gcount());
    if (bytes.size() > maxBytes)
      throw InputFileError("'" + path + "' is longer than " + std::to_string(maxBytes) + " bytes");
  }
  return bytes;
}

}  // namespace orvane::gdi
