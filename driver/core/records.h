#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/api/far_ptr.h"

// The records of the display-driver interface, laid out as GDI passes and keeps them.
namespace orvane::driver {

// Naturally packed already; left unpacked so that their fields can be bound by reference.
struct RECT {
  int16_t left, top, right, bottom;
};
static_assert(sizeof(RECT) == 8 && alignof(RECT) == 2);

struct POINT {
  int16_t x, y;
};
static_assert(sizeof(POINT) == 4 && alignof(POINT) == 2);

#pragma pack(push, 1)

// GDI's header of a memory bitmap; the screen's PDEVICE starts the same way.
struct BITMAP {
  int16_t bmType;
  int16_t bmWidth;
  int16_t bmHeight;
  int16_t bmWidthBytes;
  uint8_t bmPlanes;
  uint8_t bmBitsPixel;
  uint32_t bmBits;  // far pointer
  uint32_t bmWidthPlanes;
  uint32_t bmlpPDevice;
  int16_t bmSegmentIndex;
  int16_t bmScanSegment;
  int16_t bmFillBytes;
  int16_t futureUse4;
  int16_t futureUse5;
};
static_assert(sizeof(BITMAP) == 32);

inline constexpr int16_t kScreenDeviceType = 0x2000;
inline constexpr uint16_t kPDeviceBytes = 32;

// The device capabilities, 110 bytes.
struct GDIINFO {
  int16_t dpVersion;
  int16_t dpTechnology;
  int16_t dpHorzSize;
  int16_t dpVertSize;
  int16_t dpHorzRes;
  int16_t dpVertRes;
  int16_t dpBitsPixel;
  int16_t dpPlanes;
  int16_t dpNumBrushes;
  int16_t dpNumPens;
  int16_t futureUse;
  int16_t dpNumFonts;
  int16_t dpNumColors;
  int16_t dpDEVICEsize;
  int16_t dpCurves;
  int16_t dpLines;
  int16_t dpPolygonals;
  int16_t dpText;
  int16_t dpClip;
  int16_t dpRaster;
  int16_t dpAspectX;
  int16_t dpAspectY;
  int16_t dpAspectXY;
  int16_t dpStyleLen;
  POINT dpMLoWin;
  POINT dpMLoVpt;
  POINT dpMHiWin;
  POINT dpMHiVpt;
  POINT dpELoWin;
  POINT dpELoVpt;
  POINT dpEHiWin;
  POINT dpEHiVpt;
  POINT dpTwpWin;
  POINT dpTwpVpt;
  int16_t dpLogPixelsX;
  int16_t dpLogPixelsY;
  int16_t dpDCManage;
  int16_t futureUse3[5];
  int16_t dpPalColors;
  int16_t dpPalReserved;
  int16_t dpPalResolution;
};
static_assert(sizeof(GDIINFO) == 110);

struct LOGPEN {
  uint16_t lopnStyle;
  POINT lopnWidth;
  uint32_t lopnColor;
};
static_assert(sizeof(LOGPEN) == 10);

struct LOGBRUSH {
  uint16_t lbStyle;
  uint32_t lbColor;
  int16_t lbHatch;
};
static_assert(sizeof(LOGBRUSH) == 8);

// GDI's drawing mode. The colours are physical colours (byte 0 the index in the S3 builds).
struct DRAWMODE {
  int16_t Rop2;
  int16_t bkMode;
  uint32_t bkColor;
  uint32_t TextColor;
  int16_t TBreakExtra;
  int16_t BreakExtra;
  int16_t BreakErr;
  int16_t BreakRem;
  int16_t BreakCount;
  int16_t CharacterExtra;
  uint32_t LbkColor;
  uint32_t LTextColor;
};
static_assert(sizeof(DRAWMODE) == 32);
static_assert(offsetof(DRAWMODE, bkColor) == 4 && offsetof(DRAWMODE, TextColor) == 8);

// The pointer shape GDI passes to SETCURSOR: this header, then the AND mask and the XOR mask,
// each csHeight rows of (csWidth + 7) / 8 bytes packed one after the other.
struct CURSORSHAPE {
  int16_t csHotX;
  int16_t csHotY;
  int16_t csWidth;
  int16_t csHeight;
  int16_t csWidthBytes;
  uint16_t csColor;  // planes in the low byte, bits per pixel in the high byte
};
static_assert(sizeof(CURSORSHAPE) == 12);

// The header of a device-independent bitmap, followed by its colour table.
struct BITMAPINFOHEADER {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(offsetof(BITMAPINFOHEADER, biSizeImage) == 20);

inline constexpr uint32_t kBiRgb = 0;
inline constexpr uint32_t kBiRle8 = 1;
inline constexpr uint32_t kBiRle4 = 2;

struct RGBQUAD {
  uint8_t rgbBlue;
  uint8_t rgbGreen;
  uint8_t rgbRed;
  uint8_t rgbReserved;
};
static_assert(sizeof(RGBQUAD) == 4);

struct RGBTRIPLE {
  uint8_t rgbtBlue;
  uint8_t rgbtGreen;
  uint8_t rgbtRed;
};
static_assert(sizeof(RGBTRIPLE) == 3);

#pragma pack(pop)

}  // namespace orvane::driver
