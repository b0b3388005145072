#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "platform/system/machine.h"

namespace orvane::tools {

// The build and the machine it runs on, as every subcommand takes them. addTo registers the
// options (--build --firmware --memory --cpu --mode --rows), each checked as it is parsed;
// config() is the machine they describe.
struct MachineOptions {
  std::string build = "drv1024";
  int firmwareColors = 256;
  std::string memory = "1m";
  int cpu = 386;
  std::string mode = "protected";
  int rows = 25;
  // The adversarial board the tests run, which proves every wait; otherwise the timed board
  // (board::timedSettings). render and view choose it with --strict (addStrictTo).
  bool strict = true;

  void addTo(CLI::App& command);
  // --strict, for the commands whose board is the timed one unless asked.
  void addStrictTo(CLI::App& command);
  // Every build, in the order the documents list them.
  static const std::vector<std::string>& builds();
  system::MachineConfig config() const;
};

}  // namespace orvane::tools
