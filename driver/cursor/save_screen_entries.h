#pragma once

#include <array>

#include "driver/core/entry_row.h"
#include "driver/cursor/save_screen.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// The save-under store's entry; the 32768-colour build exports it too and always answers 0.
inline constexpr std::array<EntryRow, 1> kSaveScreenEntries = {{
    {{92, "SAVESCREENBITMAP", SAVESCREENBITMAP, kSaveScreenArgBytes}, false},
}};

}  // namespace orvane::driver::ORVANE_BUILD_NAME
