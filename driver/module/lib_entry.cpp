/*
 * Fills the driver's data segment and completes it at load time. initDataSegment lays a
 * DataSegmentLayout over raw bytes and sets what the build fixes: geometry, texts and colours.
 * LibEntry pins the segment, then stores in it what only the running system can supply, a selector
 * and the DOS version.
 */
#include "driver/module/lib_entry.h"

#include <cstring>
#include <new>
#include <string>

#include "driver/core/driver.h"
#include "driver/module/data_segment_layout.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

// The banner's second text: our notice, then the version line of the S3 builds.
constexpr char kNotice[] =
    "Copyright (C) 2026 Orvane. All rights reserved.\r\n"
    "Display driver for the S3 86C911 accelerator.\r\n";
constexpr char kVersionLine[] = "Version 1.14\r\n";

// Cuts the text to room - 1 bytes and writes the final zero itself, since strncpy adds none when
// the text fills its limit: "USER" needs a room of 5, and 4 would leave "USE".
void copyText(char* to, size_t room, const char* text) {
  std::strncpy(to, text, room - 1);
  to[room - 1] = 0;
}

}  // namespace

void initDataSegment(uint8_t* data, uint32_t size) {
  if (size < sizeof(DataSegmentLayout)) return;
  DataSegmentLayout& ds = *new (data) DataSegmentLayout{};
  CoreState& core = ds.core;
  core.screenWidth = kBuild.screenWidth;
  core.screenHeight = kBuild.screenHeight;
  core.crtcIndexPort = 0x3D4;
  core.engineClipRect = kHiColor ? RECT{0, 0, 2048, 511} : RECT{0, 0, 1024, 1022};
  core.scratchTop = kBuild.scratchTop;
  core.scratchRows = kBuild.scratchRows;

  // The closing $ is the end mark of DOS string output (INT 21h, AH=09h); a text cut short by
  // copyText would lose it.
  std::string product = std::string(kBuild.productLine) + "\n\r$";
  copyText(core.bannerProduct, sizeof core.bannerProduct, product.c_str());
  std::string notice = std::string(kNotice) + (kHiColor ? "" : kVersionLine) + "$";
  copyText(core.bannerNotice, sizeof core.bannerNotice, notice.c_str());
  copyText(core.userModuleName, sizeof core.userModuleName, "USER");

  ds.color.translationFlags = kXlatTransfers;
  for (int i = 0; i < kReservedColorsMax; ++i) {
    ds.color.reservedColors[i] = kReservedColors[i];
    ds.color.reservedLightFlags[i] = kReservedLightFlags[i];
  }
}

uint32_t LibEntry(api::CallContext& ctx) {
  api::Kernel& kernel = ctx.platform.kernel();
  // Interrupt-time code reads the data segment, so it must never move or be paged out.
  kernel.GlobalWire(ctx.ds);
  kernel.GlobalFix(ctx.ds);
  Driver d(ctx);
  DataSegment& ds = d.ds;
  ds.core.stackAliasSelector = kernel.AllocSelector(0);

  api::Regs regs;
  // AH = 30h asks DOS for its version, major in AL and minor in AH: 5.0 comes back as AX = 0005h.
  regs.ax = 0x3000;
  ctx.platform.interrupt(0x21, regs);
  ds.core.dosMajor = regs.al();
  ds.core.dosMinor = regs.ah();
  return 1;
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
