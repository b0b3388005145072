/*
 * Turns the bytes of a metafile into a list of records and gives bounded access to their
 * parameters. readMetafile loads a file and hands the buffer to parseMetafile, which steps over an
 * optional placeable header, checks the standard header and then walks from record to record by
 * the sizes they state. The records' spans view the buffer the Metafile owns, so that vector must
 * not be resized while they are in use. Params reads a record's span by word or byte index and
 * turns a read past its end into a MetafileError.
 */
#include "gdi/metafile/metafile.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "gdi/metafile/record_names.h"

namespace orvane::gdi::metafile {

namespace {

constexpr size_t kPlaceableBytes = 22;
constexpr size_t kHeaderBytes = 18;
constexpr uint32_t kRecordHeaderWords = 3;

// Little-endian, with no bounds check of its own: the caller must have made sure that at + 2 bytes
// exist.
uint16_t rd16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
uint32_t rd32(const std::vector<uint8_t>& b, size_t at) {
  return rd16(b, at) | static_cast<uint32_t>(rd16(b, at + 2)) << 16;
}

std::string hex(uint32_t v, int digits = 4) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%0*X", digits, v);
  return buf;
}

std::string recordPlace(uint32_t number, uint32_t offset) {
  return "record " + std::to_string(number) + " at offset " + hex(offset);
}

}  // namespace

MetafileError::MetafileError(const Record& r, const std::string& what)
    : std::runtime_error(recordPlace(r.number, r.offset) + " (" + functionName(r.function) +
                         "): " + what) {}

Metafile parseMetafile(std::vector<uint8_t> bytes) {
  Metafile m;
  // The buffer takes its final place before any span is made over it. Returning or moving the
  // Metafile hands the same allocation on, so the spans stay valid.
  m.bytes = std::move(bytes);
  const std::vector<uint8_t>& b = m.bytes;
  size_t at = 0;
  if (b.size() >= 4 && rd32(b, 0) == kPlaceableKey) {
    if (b.size() < kPlaceableBytes)
      throw MetafileError("header: the placeable header is cut short (" +
                          std::to_string(b.size()) + " bytes of 22)");
    PlaceableHeader p;
    p.left = static_cast<int16_t>(rd16(b, 6));
    p.top = static_cast<int16_t>(rd16(b, 8));
    p.right = static_cast<int16_t>(rd16(b, 10));
    p.bottom = static_cast<int16_t>(rd16(b, 12));
    p.inch = rd16(b, 14);
    uint16_t sum = 0;
    // The checksum is the XOR of the ten words before it. A mismatch is recorded and does not stop
    // the parse.
    for (size_t i = 0; i < 20; i += 2) sum ^= rd16(b, i);
    p.checksumMatches = sum == rd16(b, 20);
    m.placeable = p;
    at = kPlaceableBytes;
  }
  if (b.size() < at + kHeaderBytes)
    throw MetafileError("header: the file is too short for a metafile header (" +
                        std::to_string(b.size()) + " bytes)");
  m.type = rd16(b, at);
  const uint16_t headerWords = rd16(b, at + 2);
  m.version = rd16(b, at + 4);
  m.objects = rd16(b, at + 10);
  m.maxRecord = rd32(b, at + 12);
  if (m.type != 1 && m.type != 2)
    throw MetafileError("header: type " + std::to_string(m.type) + " is neither 1 (memory) nor 2 (disk)");
  if (headerWords != kHeaderBytes / 2)
    throw MetafileError("header: its size is " + std::to_string(headerWords) + " words, not 9");
  if (m.version != 0x0100 && m.version != 0x0300)
    throw MetafileError("header: version " + hex(m.version) + " is neither 0x0100 nor 0x0300");
  at += kHeaderBytes;

  for (uint32_t number = 1;; ++number) {
    // `at` cannot pass b.size(), because each size is checked before it is added, so the
    // subtractions below do not wrap.
    if (at + 2 * kRecordHeaderWords > b.size())
      throw MetafileError(recordPlace(number, static_cast<uint32_t>(at)) +
                          ": the file ends without META_EOF" +
                          (at == b.size() ? "" : " (in the middle of a record's header)"));
    Record r;
    r.number = number;
    r.offset = static_cast<uint32_t>(at);
    r.words = rd32(b, at);
    r.function = rd16(b, at + 4);
    // A size under 3 would make the parameter length below wrap, and a size of 0 would leave the
    // walk standing on the same record.
    if (r.words < kRecordHeaderWords)
      throw MetafileError(r, "its size is " + std::to_string(r.words) +
                                 " words, less than the 3 of its own header");
    // The bytes left are halved rather than the size doubled: 0x80000003 words doubled in 32 bits
    // would come out as 6.
    if (r.words > (b.size() - at) / 2)
      throw MetafileError(r, "its size of " + std::to_string(r.words) +
                                 " words runs past the end of the file (" +
                                 std::to_string((b.size() - at) / 2) + " words left)");
    // A record of 5 words has 10 bytes: 6 of header, then 4 of parameters.
    r.params = std::span<const uint8_t>(b).subspan(at + 6, 2 * size_t{r.words} - 6);
    if (r.function == fn::kEof) break;
    m.records.push_back(r);
    at += 2 * size_t{r.words};
  }
  return m;
}

Metafile readMetafile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw MetafileError("cannot be opened");
  std::vector<uint8_t> bytes;
  char buf[1 << 16];
  while (in) {
    // The last read usually comes up short and ends the loop; gcount still tells how many bytes it
    // delivered.
    in.read(buf, sizeof buf);
    bytes.insert(bytes.end(), buf, buf + in.gcount());
    if (bytes.size() > kMaxFileBytes)
      throw MetafileError("longer than " + std::to_string(kMaxFileBytes) + " bytes");
  }
  if (in.bad()) throw MetafileError(path + ": cannot be read");
  return parseMetafile(std::move(bytes));
}

void Params::fail(const std::string& what) const {
  throw MetafileError(r_, what);
}

void Params::need(size_t n, const char* what) const {
  if (n > r_.params.size())
    fail(std::string(what) + " needs " + std::to_string(n) + " bytes of parameters, the record holds " +
         std::to_string(r_.params.size()));
}

int16_t Params::i16(size_t word) const {
  need(2 * word + 2, "its parameters");
  return static_cast<int16_t>(r_.params[2 * word] | r_.params[2 * word + 1] << 8);
}

uint8_t Params::u8(size_t byte) const {
  need(byte + 1, "its parameters");
  return r_.params[byte];
}

// Two comparisons instead of byte + n, which could wrap for large values and pass.
std::span<const uint8_t> Params::span(size_t byte, size_t n) const {
  if (byte > r_.params.size() || n > r_.params.size() - byte)
    fail("needs " + std::to_string(n) + " bytes at parameter byte " + std::to_string(byte) +
         ", the record holds " + std::to_string(r_.params.size()));
  return r_.params.subspan(byte, n);
}

}  // namespace orvane::gdi::metafile
