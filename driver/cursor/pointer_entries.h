#pragma once

#include <array>

#include "driver/core/entry_row.h"
#include "driver/cursor/pointer.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// The pointer's exported entries.
inline constexpr std::array<EntryRow, 3> kPointerEntries = {{
    {{102, "SETCURSOR", SETCURSOR, 4}, false},
    {{103, "MOVECURSOR", MOVECURSOR, 4}, false},
    {{104, "CHECKCURSOR", CHECKCURSOR, 0}, false},
}};

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
