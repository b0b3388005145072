/*
 * Hands image bytes to an outside program through a temporary file and a shell command, then
 * either parses the printed pixels into Pixels or returns the bytes of the file the program wrote.
 * The entry points call require first, so a missing tool is reported by name and not as a failed
 * command. Their TempFile objects live until the function returns, so the files outlast the
 * command and go away even when run throws.
 */
#pragma once

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

// Readers of image files that nobody here wrote: ImageMagick's convert and Pillow, as Debian
// ships them. Each decodes a file to 8-bit RGB pixels, top row first.
namespace orvane::oracle {

#ifndef ORVANE_IMAGEMAGICK
// Empty when the build sets no path: the header still compiles, and require throws once a tool is
// asked for.
#define ORVANE_IMAGEMAGICK ""
#endif
#ifndef ORVANE_PYTHON3
#define ORVANE_PYTHON3 ""
#endif

struct Pixels {
  int width = 0, height = 0;
  std::vector<std::array<uint8_t, 3>> rgb;
  const std::array<uint8_t, 3>& at(int x, int y) const {
    // Rows lie one after another without padding: in an image 10 wide, at(3, 2) is rgb[23].
    // Coordinates are not checked.
    return rgb[static_cast<size_t>(y) * width + x];
  }
};

// A file of its own for one decode, removed afterwards.
class TempFile {
 public:
  explicit TempFile(const std::vector<uint8_t>& bytes, const char* suffix = ".bmp") {
    // The process id separates test programs running at once, the counter separates files within
    // one of them, also across threads.
    static std::atomic<int> counter{0};
    path_ = (std::filesystem::temp_directory_path() /
             ("orvane-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + suffix))
                .string();
    // The stream is local, so the file is flushed and closed before the constructor returns and a
    // command can read all of it.
    std::ofstream out(path_, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  ~TempFile() { std::filesystem::remove(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline std::string run(const std::string& command) {
  FILE* p = popen(command.c_str(), "r");
  if (!p) throw std::runtime_error("cannot run " + command);
  std::string out;
  char buf[65536];
  // Reads to the end of the output before pclose waits for the command, which could otherwise
  // block on a full pipe.
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  if (pclose(p) != 0) throw std::runtime_error(command + " failed");
  return out;
}

inline void require(const char* tool, const char* what) {
  if (std::string(tool).empty() || !std::filesystem::exists(tool))
    throw std::runtime_error(std::string(what) + " is not installed: run scripts/setup.sh");
}

// ImageMagick's `convert FILE txt:-`: one line per pixel, "x,y: (r,g,b) ...".
inline Pixels imageMagick(const std::vector<uint8_t>& file, const char* suffix = ".bmp") {
  require(ORVANE_IMAGEMAGICK, "ImageMagick");
  TempFile f(file, suffix);
  const std::string text =
      run(std::string(ORVANE_IMAGEMAGICK) + " '" + f.path() + "' -alpha off -depth 8 txt:-");
  Pixels px;
  size_t at = text.find('\n');
  if (text.rfind("# ImageMagick pixel enumeration: ", 0) != 0 ||
      std::sscanf(text.c_str(), "# ImageMagick pixel enumeration: %d,%d", &px.width, &px.height) !=
          2)
    throw std::runtime_error("ImageMagick said: " + text.substr(0, 200));
  px.rgb.resize(static_cast<size_t>(px.width) * px.height);
  // `at` is the newline before the line to parse, so the header is skipped and the final newline
  // ends the loop. With a width of 10, "3,1: (255,0,16)" goes to rgb[13]. A line that does not
  // match leaves its pixel black.
  while (at != std::string::npos && at + 1 < text.size()) {
    int x, y, r, g, b;
    if (std::sscanf(text.c_str() + at + 1, "%d,%d: (%d,%d,%d", &x, &y, &r, &g, &b) == 5)
      px.rgb[static_cast<size_t>(y) * px.width + x] = {
          static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
    at = text.find('\n', at + 1);
  }
  return px;
}

// Pillow: the file converted to RGB, as width, height and hexadecimal bytes.
inline Pixels pillow(const std::vector<uint8_t>& file, const char* suffix = ".bmp") {
  require(ORVANE_PYTHON3, "Python 3 with Pillow");
  TempFile f(file, suffix);
  const std::string text =
      run(std::string(ORVANE_PYTHON3) +
          " -c 'import sys; from PIL import Image; im = Image.open(sys.argv[1]).convert(\"RGB\");"
          " print(im.size[0], im.size[1]); print(im.tobytes().hex())' '" +
          f.path() + "'");
  Pixels px;
  if (std::sscanf(text.c_str(), "%d %d", &px.width, &px.height) != 2)
    throw std::runtime_error("Pillow said: " + text.substr(0, 200));
  const std::string hex = text.substr(text.find('\n') + 1);
  px.rgb.resize(static_cast<size_t>(px.width) * px.height);
  // Six digits a pixel, two a channel: green of pixel 2 starts at digit 14.
  for (size_t i = 0; i < px.rgb.size(); ++i)
    for (int c = 0; c < 3; ++c)
      px.rgb[i][c] = static_cast<uint8_t>(std::stoi(hex.substr(6 * i + 2 * c, 2), nullptr, 16));
  return px;
}

// Has Pillow write a file: `script` gets `Image` and the output path as `out`.
inline std::vector<uint8_t> pillowMakes(const std::string& script, const char* suffix = ".bmp") {
  require(ORVANE_PYTHON3, "Python 3 with Pillow");
  TempFile f({}, suffix);
  // The script sits inside a single-quoted shell word, so it must hold no single quote. The
  // newline before it lets it start with a compound statement.
  run(std::string(ORVANE_PYTHON3) + " -c 'import sys; from PIL import Image; out = sys.argv[1]\n" +
      script + "' '" + f.path() + "'");
  std::ifstream in(f.path(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Has ImageMagick convert a file: `options` between the input and the output.
inline std::vector<uint8_t> imageMagickMakes(const std::vector<uint8_t>& input,
                                             const char* inSuffix, const std::string& options,
                                             const std::string& outFormat) {
  require(ORVANE_IMAGEMAGICK, "ImageMagick");
  TempFile in(input, inSuffix);
  TempFile out({}, ".bmp");
  // The format prefix decides what is written, whatever the output's suffix says. `options` goes
  // to the shell unquoted and may hold several arguments.
  run(std::string(ORVANE_IMAGEMAGICK) + " '" + in.path() + "' " + options + " " + outFormat + ":'" +
      out.path() + "'");
  std::ifstream f(out.path(), std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

}  // namespace orvane::oracle
