#pragma once

#include <SDL2/SDL.h>

#include <vector>

#include "platform/board/scan_out_tracker.h"

namespace orvane::tools::view {

// The emulated monitor's picture in a streaming SDL texture. Only the rows that changed are
// converted, straight into the texture's memory (the upload), a run of rows at a time.
class FrameTexture {
 public:
  explicit FrameTexture(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~FrameTexture();
  FrameTexture(const FrameTexture&) = delete;
  FrameTexture& operator=(const FrameTexture&) = delete;

  // Converts and uploads `rows` of what the tracker last saw; a frame of another size first
  // gets a texture of its own, and then every row. Throws std::runtime_error when SDL fails.
  void update(const board::ScanOutTracker& tracker, const std::vector<board::RowRange>& rows);

  SDL_Texture* texture() const { return texture_; }
  board::FrameSize size() const { return size_; }

 private:
  void upload(const board::ScanOutTracker& tracker, board::RowRange rows);

  SDL_Renderer* renderer_;
  SDL_Texture* texture_ = nullptr;
  board::FrameSize size_;
};

}  // namespace orvane::tools::view
