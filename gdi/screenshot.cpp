/*
 * Converts between a board frame, held as packed 8-bit RGB rows with the top row first, and a PNG
 * file. Both directions open the file, create libpng's two structures, set a jump target for
 * errors and then transfer rows. A libpng failure jumps back to that target, where the structures
 * are destroyed and a std::runtime_error is thrown.
 */
#include "gdi/screenshot.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace orvane::gdi {

namespace {

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

File open(const std::string& path, const char* mode) {
  File f(std::fopen(path.c_str(), mode));
  if (!f) throw std::runtime_error("cannot open " + path);
  return f;
}

// libpng reports through these; the failure reaches the caller as an exception instead.
void quietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// Warnings are dropped and libpng carries on; only errors end the transfer.
void quietWarning(png_structp, png_const_charp) {}

}  // namespace

void writePng(const board::Frame& frame, const std::string& path) {
  // The rows are read straight from frame.bytes, so its size must match exactly: 640 by 480 needs
  // 921600 bytes. Checking before the open leaves an existing file untouched when the frame is
  // bad.
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.bytes.size() != static_cast<size_t>(frame.width) * frame.height * 3)
    throw std::runtime_error("no picture to write to " + path);
  File f = open(path, "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw std::runtime_error("libpng could not start");
  }
  // Set before the first call that does I/O, because quietError jumps here.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("cannot write " + path);
  }
  png_init_io(png, f.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width),
               static_cast<png_uint_32>(frame.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < frame.height; ++y)
    png_write_row(png, frame.bytes.data() + static_cast<size_t>(y) * frame.width * 3);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
}

board::Frame readPng(const std::string& path) {
  File f = open(path, "rb");
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    throw std::runtime_error("libpng could not start");
  }
  board::Frame frame;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw std::runtime_error(path + " is not a PNG file that can be read");
  }
  png_init_io(png, f.get());
  png_read_info(png, info);
  // These four settings bring palette, grey, 16-bit and alpha images to three bytes per pixel.
  // They must precede png_read_update_info, which applies them to the row layout that the buffer
  // below relies on.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  png_read_update_info(png, info);
  frame.width = static_cast<int>(png_get_image_width(png, info));
  frame.height = static_cast<int>(png_get_image_height(png, info));
  frame.bytes.resize(static_cast<size_t>(frame.width) * frame.height * 3);
  // png_read_image takes pointers to all the rows at once, which lets it fill interlaced images
  // over several passes.
  std::vector<png_bytep> rows(frame.height);
  for (int y = 0; y < frame.height; ++y)
    rows[y] = frame.bytes.data() + static_cast<size_t>(y) * frame.width * 3;
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  return frame;
}

}  // namespace orvane::gdi
