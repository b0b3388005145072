/*
 * Keeps one SDL texture in step with the emulated frame: update makes a new texture when the frame
 * size changes and otherwise passes each changed run of rows to upload.
 */
#include "tools/orvane/view/frame_texture.h"

#include <stdexcept>
#include <string>

namespace orvane::tools::view {

FrameTexture::~FrameTexture() {
  if (texture_) SDL_DestroyTexture(texture_);
}

void FrameTexture::upload(const board::ScanOutTracker& tracker, board::RowRange rows) {
  const SDL_Rect area{0, rows.first, size_.width, rows.last - rows.first};
  void* pixels = nullptr;
  int pitch = 0;
  // Locked memory does not hold the old pixels, so only rows that are rendered in full may be
  // locked.
  if (SDL_LockTexture(texture_, &area, &pixels, &pitch) != 0)
    throw std::runtime_error(std::string("cannot update the window's texture: ") + SDL_GetError());
  // SDL gives the pitch in bytes; render takes it in 32-bit pixels.
  tracker.render(rows, static_cast<uint32_t*>(pixels), static_cast<size_t>(pitch) / 4);
  SDL_UnlockTexture(texture_);
}

void FrameTexture::update(const board::ScanOutTracker& tracker,
                          const std::vector<board::RowRange>& rows) {
  const board::FrameSize size = tracker.size();
  if (!texture_ || !(size == size_)) {
    if (texture_) SDL_DestroyTexture(texture_);
    // XRGB8888: the 0x00RRGGBB words the scan-out renders.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 size.width, size.height);
    if (!texture_)
      throw std::runtime_error(std::string("cannot make the window's texture: ") + SDL_GetError());
    size_ = size;
    // A new texture has no defined content, so `rows` is not enough here.
    upload(tracker, {0, size.height});
    return;
  }
  for (const board::RowRange& r : rows) upload(tracker, r);
}

}  // namespace orvane::tools::view
