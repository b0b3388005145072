#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/api/far_ptr.h"
#include "platform/api/module.h"

namespace orvane::system {

// USER as a display driver sees it: ordinal 275 asks for the whole screen to be repainted.
// A real USER repaints later, from its message loop; the stand-in records the request and
// leaves the repainting to whoever plays GDI.
struct UserStandIn {
  static constexpr uint16_t kRepaintOrdinal = 275;
  int repaintCalls = 0;
  // For each request, how many video BIOS calls had been made before it.
  std::vector<size_t> repaintAfterBiosCalls;
};

// GDI as a display driver sees it: ordinal 449 turns a colour (blue in bits 0-7, green 8-15,
// red 16-23) into a device index: the nearest entry of the palette set here (lowest index on
// a tie), passed through the caller's translate table of 16-bit entries when one is given.
struct GdiStandIn {
  static constexpr uint16_t kColorToIndexOrdinal = 449;
  struct Rgb {
    uint8_t r, g, b;
  };
  struct Call {
    uint32_t color;
    api::FarPtr translate;
    uint16_t result;
  };
  std::vector<Rgb> palette;
  std::vector<Call> calls;

  // The nearest entry of the palette to a colour, the lowest on a tie (0 for an empty one).
  uint16_t nearest(int r, int g, int b);

 private:
  // The palette as it was last searched, and its components one array each, so that the
  // distances to all entries go as vector arithmetic; made again whenever the palette differs.
  static constexpr size_t kPlanarEntries = 256;
  std::vector<Rgb> planarOf_;
  std::array<int32_t, kPlanarEntries> red_{}, green_{}, blue_{};
};

// USER with its repaint entry, or a USER that does not export ordinal 275.
const api::ModuleDescription& userModuleDescription(bool exportsRepaint = true);
const api::ModuleDescription& gdiModuleDescription();
// The code behind the interrupt vectors: video BIOS, DOS and the multiplex chain's end.
const api::ModuleDescription& romModuleDescription();

}  // namespace orvane::system
