#pragma once

#include <array>

#include "driver/core/entry_row.h"

namespace orvane::driver::ORVANE_BUILD_NAME {

// The block-transfer subsystem's exported entries.
inline constexpr std::array<EntryRow, 0> kBltEntries = {};

}  // namespace orvane::driver::ORVANE_BUILD_NAME
