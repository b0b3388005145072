#pragma once

#include <array>

#include "driver/core/entry_row.h"
#include "driver/output/output.h"
#include "driver/output/output_args.h"
#include "driver/output/pixel_args.h"
#include "driver/output/scanlr.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// The output subsystem's exported entries.
inline constexpr std::array<EntryRow, 3> kOutputEntries = {{
    {{8, "OUTPUT", OUTPUT, kOutputArgBytes}, false},
    {{9, "PIXEL", PIXEL, kPixelArgBytes}, false},
    {{12, "SCANLR", SCANLR, kScanLRArgBytes}, false},
}};

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
