#pragma once

#include <array>

#include "driver/core/entry_row.h"

namespace orvane::driver::ORVANE_BUILD_NAME {

// The colour subsystem's exported entries.
inline constexpr std::array<EntryRow, 0> kColorEntries = {};

}  // namespace orvane::driver::ORVANE_BUILD_NAME
