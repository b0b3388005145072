// Any text given to `orvane render` as a script is either parsed or refused with its line;
// nothing else may come out of the parser: no crash, no other exception, no endless loop.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/orvane/render/program.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  using orvane::tools::render::ScriptDevice;
  // The first byte picks the device the script is read for.
  static const ScriptDevice kDevices[] = {
      {"drv1024", 8, 1024, 768}, {"drv800", 4, 800, 600}, {"drv32k", 16, 640, 480}};
  const ScriptDevice& device = kDevices[data[0] % std::size(kDevices)];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    orvane::tools::render::parseScript(text, "fuzz.orv", device);
  } catch (const orvane::tools::render::ScriptSyntaxError&) {
  }
  return 0;
}
