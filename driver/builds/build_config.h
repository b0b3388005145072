#pragma once

#include <cstdint>

namespace orvane::driver {

enum class BuildId : uint8_t { drv1024, drv1024l, drv800, drv640, drv32k };

// Everything that differs between the deliverables of the one source tree.
struct BuildConfig {
  BuildId id;
  const char* name;         // the library's file name
  const char* description;  // the module description setup programs read
  const char* productLine;  // first line of the start-up banner
  uint16_t screenWidth;
  uint16_t screenHeight;
  bool hiColor;         // the 32768-colour build
  uint16_t logPixels;   // GDIINFO dots per inch
  uint16_t scratchTop;  // first row of the off-screen scratch band
  uint16_t scratchRows;
  uint16_t mickeysX;  // pointer mickey-to-pixel ratios INQUIRE reports
  uint16_t mickeysY;
};

inline constexpr uint16_t kEngineRows = 1024;
inline constexpr uint16_t kGlyphCacheRows = 64;
inline constexpr uint16_t kPatternRowsTop = 1014;

// The S3 builds' scratch band runs from below the glyph cache to the pattern rows.
constexpr uint16_t s3ScratchTop(uint16_t height) {
  return height + kGlyphCacheRows;
}
constexpr uint16_t s3ScratchRows(uint16_t height) {
  return kPatternRowsTop - s3ScratchTop(height);
}

inline constexpr BuildConfig kBuildConfigs[] = {
    {BuildId::drv1024, "drv1024", "DISPLAY : 100, 120, 120 : S3 86C911 1024x768 resolution",
     "Orvane (tm) 1024 x 768 x 256 Display Driver", 1024, 768, false, 96, s3ScratchTop(768),
     s3ScratchRows(768), 1, 2},
    {BuildId::drv1024l, "drv1024l", "DISPLAY : 100, 120, 120 : S3 86C911 1024x768 resolution",
     "Orvane (tm) 1024 x 768 x 256 Display Driver", 1024, 768, false, 120, s3ScratchTop(768),
     s3ScratchRows(768), 1, 2},
    {BuildId::drv800, "drv800", "DISPLAY : 100, 96, 96 : S3 86C911 800x600 resolution",
     "Orvane (tm) 800 x 600 x 256 Display Driver", 800, 600, false, 96, s3ScratchTop(600),
     s3ScratchRows(600), 1, 2},
    {BuildId::drv640, "drv640", "DISPLAY : 100, 96, 96 : S3 86C911 640x480 resolution",
     "Orvane (tm) 640 x 480 x 256 Display Driver", 640, 480, false, 96, s3ScratchTop(480),
     s3ScratchRows(480), 1, 2},
    {BuildId::drv32k, "drv32k", "DISPLAY : 100, 120, 120 : IBM 8514 Display Adapter at 1024 by 768",
     "Orvane (Tm) 640 x 480 x 32768 Display Driver, Version 1.9", 640, 480, true, 96, 64, 439, 2,
     2},
};

constexpr const BuildConfig& configFor(BuildId id) {
  return kBuildConfigs[static_cast<uint8_t>(id)];
}

}  // namespace orvane::driver
