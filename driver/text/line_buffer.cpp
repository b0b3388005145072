/*
 * The line buffer shares storage with the large-font directory, so writing it overwrites those
 * entries.
 */
#include "driver/core/line_buffer.h"

#include "driver/core/driver.h"
#include "driver/text/text_state.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

uint8_t* LineBuffer(Driver& d) {
  return reinterpret_cast<uint8_t*>(d.ds.text.largeFontDir);
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
