#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/orvane/render/arguments.h"
#include "tools/orvane/render/device.h"

namespace orvane::tools::render {

// Where a surface argument points.
inline constexpr int kScreen = -1;
inline constexpr int kNone = -2;

// What the parser knows while it reads a script: the device, and the names of the objects
// the lines above made. Each name gets a slot, the index of its object while the script runs;
// making an object under a name again reuses the slot.
class ParseContext {
 public:
  explicit ParseContext(const ScriptDevice& device) : device_(device) {}

  const ScriptDevice& device() const { return device_; }

  // The folder the script's file names are relative to; empty for the current one.
  void setFolder(std::string folder) { folder_ = std::move(folder); }
  // A file name of the script as the program opens it.
  std::string path(std::string_view name) const;
  // A font file: a name with a folder in it as path() takes it; a bare name from the script's
  // folder when it is there, else as it is (for the font folders to find).
  std::string fontPath(std::string_view name) const;
  // Something to say about the line being read that does not stop the script.
  void warn(std::string message) { warnings_.push_back(std::move(message)); }
  std::vector<std::string> takeWarnings() { return std::exchange(warnings_, {}); }

  // Whether the lines above, in the order they are written, left the screen to a DOS program.
  bool switchedOut = false;

  struct BitmapName {
    int slot = 0;
    int width = 0, height = 0;
    bool mono = false;
  };
  int defineBitmap(std::string_view name, int width, int height, bool mono);
  int defineBrush(std::string_view name) { return define(brushes_, name); }
  int definePen(std::string_view name) { return define(pens_, name); }
  int defineDib(std::string_view name) { return define(dibs_, name); }
  int defineFont(std::string_view name) { return define(fonts_, name); }

  // The next word as a bitmap made above.
  const BitmapName& bitmap(Arguments& args, std::string_view what) const;
  // The next word as `screen`, a bitmap, or (where allowed) `none`: kScreen, kNone or a slot.
  int surface(Arguments& args, std::string_view what, bool noneAllowed) const;
  // The next word as a brush made above, or (where allowed) `none`: a slot or kNone.
  int brush(Arguments& args, std::string_view what, bool noneAllowed) const;
  // A pen made above, or (where allowed) `none`: a slot or kNone.
  int pen(Arguments& args, std::string_view what, bool noneAllowed = false) const;
  // A DIB made above (with `dib` or `getdibits`); nothing when the word names none.
  std::optional<int> findDib(std::string_view name) const;
  int dib(Arguments& args, std::string_view what) const;
  // A font made above with `font`.
  int font(Arguments& args, std::string_view what) const;

  // Slots in use, so the interpreter can make room for the objects.
  int bitmapSlots() const { return static_cast<int>(bitmaps_.size()); }
  int brushSlots() const { return static_cast<int>(brushes_.size()); }
  int penSlots() const { return static_cast<int>(pens_.size()); }
  int dibSlots() const { return static_cast<int>(dibs_.size()); }
  int fontSlots() const { return static_cast<int>(fonts_.size()); }

 private:
  using Names = std::map<std::string, int, std::less<>>;
  static int define(Names& names, std::string_view name);

  [[noreturn]] void notABitmap(Arguments& args, std::string_view word, std::string_view what) const;

  const ScriptDevice& device_;
  std::string folder_;
  std::vector<std::string> warnings_;
  std::map<std::string, BitmapName, std::less<>> bitmaps_;
  Names brushes_, pens_, dibs_, fonts_;
};

}  // namespace orvane::tools::render
