#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

// Windows metafiles as files hold them: an optional 22-byte placeable header, the 18-byte
// metafile header, then records of (size in words, function, parameters) up to META_EOF.
// Every size is checked against the file before anything is read through it.
namespace orvane::gdi::metafile {

struct Record {
  uint32_t number = 0;  // 1 for the first record
  uint32_t offset = 0;  // of its size field, in the file
  uint32_t words = 0;   // its size as the file gives it, header included
  uint16_t function = 0;
  std::span<const uint8_t> params;  // the bytes after the 6-byte record header
};

// A damaged file or record: "record 12 at offset 0x01A4 (META_POLYGON): what is wrong", or
// "header: what is wrong" for the file as a whole.
class MetafileError : public std::runtime_error {
 public:
  MetafileError(const std::string& what) : std::runtime_error(what) {}
  MetafileError(const Record& record, const std::string& what);
};

struct PlaceableHeader {
  int16_t left = 0, top = 0, right = 0, bottom = 0;  // the picture's bounds in its units
  uint16_t inch = 0;                                  // its units per inch
  bool checksumMatches = true;
};

struct Metafile {
  Metafile() = default;
  // Moves only: the records' spans point into `bytes`.
  Metafile(Metafile&&) = default;
  Metafile& operator=(Metafile&&) = default;
  Metafile(const Metafile&) = delete;
  Metafile& operator=(const Metafile&) = delete;

  std::vector<uint8_t> bytes;  // the whole file; the records' spans point into it
  std::optional<PlaceableHeader> placeable;
  uint16_t type = 1;     // 1 in memory, 2 on disk
  uint16_t version = 0;  // 0x0100 or 0x0300
  uint16_t objects = 0;  // slots of the object table
  uint32_t maxRecord = 0;
  std::vector<Record> records;  // up to, not including, META_EOF
};

inline constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
// Far more than any real metafile, and a bound for whatever a name leads to.
inline constexpr size_t kMaxFileBytes = 64u << 20;

// The records of a metafile image; MetafileError for a damaged header, a record whose size is
// below its own header or runs past the file, and a file that ends without META_EOF.
Metafile parseMetafile(std::vector<uint8_t> bytes);
// The same from a file, read with the bound above; MetafileError when it cannot be read (the
// message leaves naming the file to the caller).
Metafile readMetafile(const std::string& path);

// A record's parameters, read with bounds: a read past them is a MetafileError naming the
// record.
class Params {
 public:
  explicit Params(const Record& record) : r_(record) {}
  const Record& record() const { return r_; }
  size_t bytes() const { return r_.params.size(); }
  size_t words() const { return r_.params.size() / 2; }
  // Refuses the record unless it holds at least `n` bytes, saying what they were for.
  void need(size_t n, const char* what) const;
  int16_t i16(size_t word) const;
  uint16_t u16(size_t word) const { return static_cast<uint16_t>(i16(word)); }
  uint32_t u32(size_t word) const { return u16(word) | static_cast<uint32_t>(u16(word + 1)) << 16; }
  uint8_t u8(size_t byte) const;
  std::span<const uint8_t> span(size_t byte, size_t n) const;
  [[noreturn]] void fail(const std::string& what) const;

 private:
  const Record& r_;
};

}  // namespace orvane::gdi::metafile
