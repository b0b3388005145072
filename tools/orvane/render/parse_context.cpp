/*
 * Turns the names in a script into slot numbers while its lines are parsed in order. The define
 * functions number each kind of object from 0 by first appearance, and the lookups read the next
 * word and return the slot or stop with what was expected, so a name works only below the line
 * that makes it. Each kind has its own map, so a pen and a brush may share a name. The file also
 * describes the session's display as a ScriptDevice and resolves file names against the script's
 * folder.
 */
#include "tools/orvane/render/parse_context.h"

#include <filesystem>

#include "tools/orvane/render/script_error.h"

namespace orvane::tools::render {

ScriptDevice deviceOf(gdi::Session& s) {
  ScriptDevice d;
  d.build = s.build();
  const driver::GDIINFO& info = s.gdiInfo();
  // Colour depth counts all planes: 4 planes of 1 bit each give 4.
  d.depth = info.dpBitsPixel * info.dpPlanes;
  d.width = info.dpHorzRes;
  d.height = info.dpVertRes;
  const system::Module* display = s.machine().modules().byHandle(s.module());
  // Without a display module the loop does not run and the list of pointers stays empty.
  for (size_t i = 0; display && i < display->desc->resourceCount; ++i)
    if (display->desc->resources[i].type == api::kResourceCursorGroup)
      d.pointers.push_back(display->desc->resources[i].id);
  return d;
}

// With the folder `demo`, `a.wmf` becomes `demo/a.wmf`; an absolute name, or any name when no
// folder is set, is returned unchanged.
std::string ParseContext::path(std::string_view name) const {
  const std::filesystem::path p(name);
  if (folder_.empty() || p.is_absolute()) return std::string(name);
  return (std::filesystem::path(folder_) / p).string();
}

std::string ParseContext::fontPath(std::string_view name) const {
  if (name.find('/') != std::string_view::npos) return path(name);
  std::error_code error;
  // The error_code overload makes a failed file check count as not found instead of throwing.
  if (!folder_.empty() && std::filesystem::is_regular_file(path(name), error)) return path(name);
  return std::string(name);
}

// A DIB's name gets a message pointing to the commands that accept one. Neither way out returns,
// which callers rely on before they use their iterator.
void ParseContext::notABitmap(Arguments& args, std::string_view word, std::string_view what) const {
  if (findDib(word))
    throw ScriptError(std::string(args.command()) + ": '" + std::string(word) +
                      "' is a DIB: use setdibits or dibtoscreen");
  args.expected(what);
}

int ParseContext::define(Names& names, std::string_view name) {
  const auto it = names.find(name);
  if (it != names.end()) return it->second;
  // The size before insertion is the next free slot, so the names a, b, a give 0, 1, 0. Slots stay
  // dense only because names are never removed.
  const int slot = static_cast<int>(names.size());
  names.emplace(std::string(name), slot);
  return slot;
}

int ParseContext::defineBitmap(std::string_view name, int width, int height, bool mono) {
  auto it = bitmaps_.find(name);
  if (it == bitmaps_.end())
    it = bitmaps_.emplace(std::string(name), BitmapName{static_cast<int>(bitmaps_.size())}).first;
  // Remaking a bitmap keeps its slot but replaces its size and kind, which the lines below then
  // see.
  it->second.width = width;
  it->second.height = height;
  it->second.mono = mono;
  return it->second.slot;
}

const ParseContext::BitmapName& ParseContext::bitmap(Arguments& args, std::string_view what) const {
  const std::string_view word = args.word(what);
  const auto it = bitmaps_.find(word);
  if (it == bitmaps_.end())
    notABitmap(args, word, std::string(what) + ", a bitmap made above with 'bitmap'");
  return it->second;
}

int ParseContext::surface(Arguments& args, std::string_view what, bool noneAllowed) const {
  const std::string_view word = args.word(what);
  // The reserved words are tested before the map, and their values are negative, so they cannot
  // clash with a slot.
  if (sameWord(word, "screen")) return kScreen;
  if (noneAllowed && sameWord(word, "none")) return kNone;
  const auto it = bitmaps_.find(word);
  if (it == bitmaps_.end())
    notABitmap(args, word,
               std::string(what) + ", 'screen'" + (noneAllowed ? ", 'none'" : "") +
                   " or a bitmap made above with 'bitmap'");
  return it->second.slot;
}

int ParseContext::brush(Arguments& args, std::string_view what, bool noneAllowed) const {
  const std::string_view word = args.word(what);
  if (noneAllowed && sameWord(word, "none")) return kNone;
  const auto it = brushes_.find(word);
  if (it == brushes_.end())
    args.expected(std::string(what) + ", a brush made above with 'brush'" +
                  (noneAllowed ? " or 'none'" : ""));
  return it->second;
}

int ParseContext::pen(Arguments& args, std::string_view what, bool noneAllowed) const {
  const std::string_view word = args.word(what);
  if (noneAllowed && sameWord(word, "none")) return kNone;
  const auto it = pens_.find(word);
  if (it == pens_.end())
    args.expected(std::string(what) + ", a pen made above with 'pen'" +
                  (noneAllowed ? " or 'none'" : ""));
  return it->second;
}

std::optional<int> ParseContext::findDib(std::string_view name) const {
  const auto it = dibs_.find(name);
  if (it == dibs_.end()) return std::nullopt;
  return it->second;
}

int ParseContext::dib(Arguments& args, std::string_view what) const {
  const auto slot = findDib(args.word(what));
  // This tests whether a slot was found, not its value: slot 0 is valid.
  if (!slot) args.expected(std::string(what) + ", a DIB made above with 'dib' or 'getdibits'");
  return *slot;
}

int ParseContext::font(Arguments& args, std::string_view what) const {
  const auto it = fonts_.find(args.word(what));
  if (it == fonts_.end()) args.expected(std::string(what) + ", a font made above with 'font'");
  return it->second;
}

}  // namespace orvane::tools::render
