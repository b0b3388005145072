#pragma once

#include <cstdint>

#include "driver/core/driver.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

inline constexpr uint8_t kMultiplexVector = 0x2F;
inline constexpr uint16_t kSwitchToBackground = 0x4001;
inline constexpr uint16_t kSwitchToForeground = 0x4002;
inline constexpr uint16_t kUserRepaintOrdinal = 275;

// Hooks INT 2Fh for the switch notifications (once), and learns USER's repaint entry.
void InstallSwitchHook(Driver& d);
void RemoveSwitchHook(Driver& d);

// The INT 2Fh handler, entered with the interrupted code's registers.
uint32_t SwitchInterruptHandler(api::CallContext& ctx);

}  // namespace orvane::driver::ORVANE_BUILD_NAME
