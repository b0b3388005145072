#pragma once

#include <cstdint>

#include "driver/core/records.h"
#include "gdi/session.h"

// GDI's drawing mode as a device context holds it and passes it to the driver.
namespace orvane::gdi {

inline constexpr int16_t kTransparent = 1;
inline constexpr int16_t kOpaque = 2;

// What an application sets on a device context; colours are logical (00BBGGRRh, control
// byte in bits 24-31).
struct DrawModeSettings {
  int16_t rop2 = 13;  // R2_COPYPEN
  int16_t bkMode = kOpaque;
  uint32_t bkColor = 0x00FFFFFF;
  uint32_t textColor = 0x00000000;
  int16_t characterExtra = 0;
  int16_t tBreakExtra = 0, breakExtra = 0, breakErr = 0, breakRem = 0, breakCount = 0;
};

// The record GDI passes: the colours realized through COLORINFO for `device` (the screen's
// PDEVICE when null), their logical values beside them.
driver::DRAWMODE realizeDrawMode(Session& s, const DrawModeSettings& settings,
                                 api::FarPtr device = {});

// The same, placed in a record of GDI's own memory for the driver to read.
api::FarPtr createDrawMode(Session& s, const DrawModeSettings& settings, api::FarPtr device = {});

}  // namespace orvane::gdi
