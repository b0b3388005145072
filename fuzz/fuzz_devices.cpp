/*
 * The first call makes all four sessions; later inputs get one by index modulo 4, with whatever
 * state earlier inputs left in it.
 */
#include "fuzz/driver_modules.h"
#include "fuzz/fuzz_support.h"

namespace orvane::fuzz {

gdi::Session& device(uint8_t which) {
  static gdi::Session devices[] = {
      makeSession(driver::drv1024::moduleDescription(), "drv1024", true),
      makeSession(driver::drv1024::moduleDescription(), "drv1024", false),
      makeSession(driver::drv800::moduleDescription(), "drv800", false),
      makeSession(driver::drv32k::moduleDescription(), "drv32k", true),
  };
  return devices[which % 4];
}

}  // namespace orvane::fuzz
