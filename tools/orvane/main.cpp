// orvane: render and study what the display drivers do.
#include <CLI/CLI.hpp>
#include <iostream>

#include "tools/orvane/builds_command.h"
#include "tools/orvane/color_command.h"
#include "tools/orvane/command_line.h"
#include "tools/orvane/compare_command.h"
#include "tools/orvane/fonts_command.h"
#include "tools/orvane/info_command.h"
#include "tools/orvane/play_command.h"
#include "tools/orvane/palette_command.h"
#include "tools/orvane/realize_command.h"
#include "tools/orvane/render_command.h"
#include "tools/orvane/replay_command.h"
#include "tools/orvane/view/view_command.h"

// Registers every subcommand and then parses the command line, which also runs the chosen command
// through its callback. All outcomes therefore come back to the handlers around the parse, which
// turn them into the exit status: 2 for a bad command line, 1 for other failures, or the status a
// command chose itself.
int main(int argc, char** argv) {
  CLI::App app{"Orvane: Windows 3.x display drivers for the S3 86C911, on an emulated board"};
  app.formatter(orvane::tools::helpFormatter());
  app.require_subcommand(1);
  app.set_version_flag("--version", orvane::tools::versionText());
  orvane::tools::addHelpCommand(app, std::cout);
  orvane::tools::addBuildsCommand(app, std::cout);
  orvane::tools::addInfoCommand(app, std::cout);
  orvane::tools::addColorCommand(app, std::cout);
  orvane::tools::addRealizeCommand(app, std::cout);
  orvane::tools::addFontsCommand(app, std::cout);
  orvane::tools::addRenderCommand(app, std::cout);
  orvane::tools::addPlayCommand(app, std::cout);
  orvane::tools::addViewCommand(app);
  orvane::tools::addReplayCommand(app, std::cout);
  orvane::tools::addPaletteCommand(app, std::cout);
  orvane::tools::addCompareCommand(app, std::cout);
  // Looked at before parsing so that an unknown first word gets its own message instead of the
  // parser's general one.
  if (argc > 1) {
    const std::string unknown = orvane::tools::unknownSubcommand(app, argv[1]);
    if (!unknown.empty()) {
      std::cerr << unknown << "\n";
      return 2;
    }
  }
  // The order of the handlers matters: help, version and RuntimeError are all kinds of ParseError,
  // which is itself a std::exception, so the narrower types must come first.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::RuntimeError& e) {
    return e.get_exit_code();  // the command has reported what went wrong
  } catch (const CLI::ParseError& e) {
    // exit() is called for the message it prints; its own code is dropped in favour of 2.
    app.exit(e);
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "orvane: " << e.what() << "\n";
    return 1;
  }
  // Output that never reached its file (a full disk, a closed pipe) is a failure.
  if (!std::cout.flush()) {
    std::cerr << "orvane: cannot write the output\n";
    return 1;
  }
  return 0;
}
