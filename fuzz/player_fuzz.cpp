// Any bytes as a Windows metafile, played as `orvane play` plays it on drv1024 at 256 colours,
// drv800 at 16 and drv32k: the file is read and played, or refused with a MetafileError naming
// what is wrong; anything else (a protection fault in GDI or a driver, a protocol violation on
// the strict board, a sanitizer report, a hang) is a crash. The real files in tests/data/wmf
// are the initial corpus.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "gdi/metafile/picture.h"

namespace {

using namespace orvane::gdi;

struct Device {
  const char* build;
  bool want256;
};
constexpr Device kDevices[] = {{"drv1024", true}, {"drv800", false}, {"drv32k", true}};

// A session per device for the whole run: starting a driver costs far more than a small play,
// and each play gets a new device context as an application's paint would.
Session& sessionFor(size_t i) {
  static std::unique_ptr<Session> sessions[std::size(kDevices)];
  if (!sessions[i]) {
    orvane::system::MachineConfig config;
    config.board.want256Colors = kDevices[i].want256;
    sessions[i] = std::make_unique<Session>(kDevices[i].build, config);
  }
  return *sessions[i];
}

// Pictures kept small so that a run tries many files; the size rules still run in full.
constexpr int kMaxSide = 160;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  metafile::Metafile file;
  try {
    file = metafile::parseMetafile(std::vector<uint8_t>(data, data + size));
  } catch (const metafile::MetafileError&) {
    return 0;
  }
  for (size_t i = 0; i < std::size(kDevices); ++i) {
    Session& s = sessionFor(i);
    metafile::PictureOptions options;
    try {
      const metafile::PictureGeometry g = metafile::pictureGeometry(file, s, options);
      options.size = {std::min(g.width, kMaxSide), std::min(g.height, kMaxSide)};
      metafile::playPicture(s, file, options);
    } catch (const metafile::MetafileError&) {
      // Refused with its message: what a damaged file should get.
    }
  }
  return 0;
}
