/*
 * Builds the DRAWMODE record for a driver call, running both colours through colorInfo and copying
 * the other settings unchanged, then optionally stores it in session memory.
 */
#include "gdi/draw_mode.h"

#include "gdi/objects.h"

namespace orvane::gdi {

driver::DRAWMODE realizeDrawMode(Session& s, const DrawModeSettings& settings, api::FarPtr device) {
  driver::DRAWMODE dm{};
  dm.Rop2 = settings.rop2;
  dm.bkMode = settings.bkMode;
  dm.bkColor = colorInfo(s, settings.bkColor, device).physical;
  dm.TextColor = colorInfo(s, settings.textColor, device).physical;
  dm.TBreakExtra = settings.tBreakExtra;
  dm.BreakExtra = settings.breakExtra;
  dm.BreakErr = settings.breakErr;
  dm.BreakRem = settings.breakRem;
  dm.BreakCount = settings.breakCount;
  dm.CharacterExtra = settings.characterExtra;
  dm.LbkColor = settings.bkColor;
  dm.LTextColor = settings.textColor;
  return dm;
}

api::FarPtr createDrawMode(Session& s, const DrawModeSettings& settings, api::FarPtr device) {
  const driver::DRAWMODE dm = realizeDrawMode(s, settings, device);
  // Each call allocates a new record, so changing the settings afterwards does not alter one
  // already handed out.
  const api::FarPtr record = s.allocate(sizeof dm);
  s.machine().memory().store(record, dm);
  return record;
}

}  // namespace orvane::gdi
