#pragma once

#include <cstdint>

#include "driver/core/driver.h"

// SAVESCREENBITMAP: one screen area at a time saved under menus and dialogs in the scratch
// band, copied there and back with the engine's block copy.
//   SAVESCREENBITMAP(lpRect: far RECT*, command: word) -> 1 done, 0 failed; 6 argument bytes.
// Commands: 0 save, 1 restore (the same rectangle only), 2 discard.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

inline constexpr uint16_t kSaveScreenArgBytes = 6;

uint32_t SAVESCREENBITMAP(api::CallContext& ctx);

// For the other users of the scratch band that need more rows than are free: takes the saved
// area's rows back into the band, after which its restore fails. True when rows came back.
bool ReclaimSavedRows(Driver& d);

}  // namespace orvane::driver::ORVANE_BUILD_NAME
