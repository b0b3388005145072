#pragma once

#include <cstdint>

#include "driver/core/driver.h"

// Full-screen DOS sessions: the INT 2Fh notifications 4001h (the display goes to a DOS
// program) and 4002h (it comes back), and USER's repaint request.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

inline constexpr uint8_t kMultiplexVector = 0x2F;
inline constexpr uint16_t kSwitchToBackground = 0x4001;
inline constexpr uint16_t kSwitchToForeground = 0x4002;
inline constexpr uint16_t kUserRepaintOrdinal = 275;

// Hooks INT 2Fh for the switch notifications (once), and learns USER's repaint entry.
void InstallSwitchHook(Driver& d);
void RemoveSwitchHook(Driver& d);

// The INT 2Fh handler, entered with the interrupted code's registers. The two notifications
// come back with every register as it came and the carry clear; anything else goes on to the
// previous handler.
uint32_t SwitchInterruptHandler(api::CallContext& ctx);

// USERREPAINTDISABLE(disable): while the low byte is nonzero, repaint requests wait; one that
// waited is made when it goes back to 0.
uint32_t USERREPAINTDISABLE(api::CallContext& ctx);

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
