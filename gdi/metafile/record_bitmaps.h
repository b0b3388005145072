#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "gdi/dc/device_context.h"
#include "gdi/dib.h"
#include "gdi/metafile/metafile.h"

// The bitmaps metafile records carry, read with bounds into the DIBs GDI draws: packed DIBs
// (BITMAPINFO, colour table, bits) and the device-dependent bitmaps of Windows 2 (Bitmap16).
namespace orvane::gdi::metafile {

inline constexpr uint16_t kDibRgbColors = 0, kDibPalColors = 1;

// A packed DIB at byte `at`, in the 40-byte header form the DIB code takes. A colour table
// of palette indices (DIB_PAL_COLORS) takes its colours from the palette selected in `dc`,
// as GDI reads such a table when it draws. Nothing for a format GDI does not play
// (compressed, 16 or 32 bits); MetafileError for sizes the record contradicts.
std::optional<Dib> packedDib(const Params& p, size_t at, uint16_t usage, const DeviceContext& dc);

// A Bitmap16 header at byte `at` (type, width, height, width in bytes, planes, bits a pixel)
// with its bits from byte `bitsAt`, scans of whole words top down. Monochrome bitmaps take
// `zero` and `one` for their two values, as a monochrome bitmap is drawn in a device
// context's text and background colours; the colour forms of the 16-colour displays of
// Windows 2 (four planes of 1 bit, or one of 4 bits) take the 16 standard colours. Nothing for
// other forms; MetafileError for sizes the record contradicts.
std::optional<Dib> bitmap16(const Params& p, size_t at, size_t bitsAt, driver::RGBQUAD zero,
                            driver::RGBQUAD one);

}  // namespace orvane::gdi::metafile
