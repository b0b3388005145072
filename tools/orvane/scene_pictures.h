#pragma once

#include <string>

#include "gdi/dib.h"

// The DIBs of the built-in scene, drawn in the source: a 4-bit wallpaper tile, an RLE8 logo
// and a 24-bit gradient. Each is a BMP file any reader takes.
namespace orvane::tools {

gdi::Dib wallpaperTile();  // 16 x 16, 4 bits, the sixteen standard colours
gdi::Dib logo();           // 48 x 24, RLE8
gdi::Dib gradient();       // 192 x 96, 24 bits

// Writes wallpaper.bmp, logo.bmp and gradient.bmp into the folder.
void writeScenePictures(const std::string& folder);

}  // namespace orvane::tools
