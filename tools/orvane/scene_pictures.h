#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "gdi/dib.h"

// The DIBs of the built-in scene, drawn in the source: a 4-bit wallpaper tile, an RLE8 logo
// and a 24-bit gradient. Each is a BMP file any reader takes.
namespace orvane::tools {

gdi::Dib wallpaperTile();  // 16 x 16, 4 bits, the sixteen standard colours
gdi::Dib logo();           // 80 x 24, RLE8
gdi::Dib gradient();       // 192 x 96, 24 bits

// Writes wallpaper.bmp, logo.bmp and gradient.bmp into the folder.
void writeScenePictures(const std::string& folder);

// The picture a script names `scene:wallpaper.bmp`, `scene:logo.bmp` or `scene:gradient.bmp`
// (the name of the file writeScenePictures makes), so the built-in desktop, and any script,
// can use them without files of its own.
inline constexpr std::string_view kScenePicturePrefix = "scene:";
std::optional<gdi::Dib> scenePicture(std::string_view fileName);

}  // namespace orvane::tools
