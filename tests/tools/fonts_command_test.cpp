/*
 * Checks the font listing along two routes: calling runFonts with a string stream, where a bad
 * file surfaces as a FontError, and running the built command in a shell, where it surfaces as an
 * exit status. The expected listings are compared whole, so a change of wording or spacing in the
 * output fails here too.
 */
#include "tools/orvane/fonts_command.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "gdi/fonts.h"
#include "tests/support/scratch.h"

namespace orvane::tools {
namespace {

TEST(FontsCommandTest, ListsEveryFontOfAFile) {
  std::ostringstream out;
  runFonts("sserife.fon", out);
  EXPECT_EQ(out.str(),
            "#0: MS Sans Serif, 8 pt, 13 rows, codes 32-255, variable, version 3.0\n"
            "#1: MS Sans Serif, 10 pt, 16 rows, codes 32-255, variable, version 3.0\n"
            "#2: MS Sans Serif, 12 pt, 20 rows, codes 32-255, variable, version 3.0\n");
  std::ostringstream fixed;
  runFonts("coure.fon", fixed);
  EXPECT_EQ(fixed.str(), "#0: Courier, 10 pt, 13 rows, codes 32-255, fixed 8, version 3.0\n");
}

TEST(FontsCommandTest, ADamagedFileIsRefusedWithWhatIsWrongAndStatusOne) {
  const std::string path = testsupport::scratch("damaged.fnt");
  auto image = gdi::layoutFont(gdi::readFontFile(gdi::findFontFile("smalle.fon"))[0], 3);
  // The first word of the image is its version, low byte first, so 00h 01h reads as the 100h
  // quoted below.
  image[0] = 0x00;
  image[1] = 0x01;
  // The stream is a temporary, closed at the semicolon, so the file is complete before runFonts
  // opens it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                              static_cast<std::streamsize>(image.size()));
  std::ostringstream out;
  try {
    runFonts(path, out);
    FAIL() << "accepted";
  } catch (const gdi::FontError& e) {
    EXPECT_EQ(std::string(e.what()), path + ": font 0: version 100h is neither 200h nor 300h");
  }
  const std::string command = std::string(ORVANE_COMMAND) + " fonts " + path + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
}

}  // namespace
}  // namespace orvane::tools
