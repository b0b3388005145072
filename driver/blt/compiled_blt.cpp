/*
 * Reports 0 for every call, leaving record and bitmaps untouched.
 */
#include "driver/blt/compiled_blt.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

uint16_t CompiledBlt(Driver&, BitBltRecord&, api::FarPtr) {
  return 0;
}

}  // namespace orvane::driver::ORVANE_BUILD_NAME
