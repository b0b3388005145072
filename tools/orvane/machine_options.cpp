/*
 * Turns the shared machine options into a machine configuration. Each option is checked and stored
 * as it is parsed, and config() translates the stored values afterwards without checking them
 * again, so code that fills in the fields directly must keep to the same values.
 */
#include "tools/orvane/machine_options.h"

#include <vector>

#include "tools/orvane/option_values.h"

namespace orvane::tools {

namespace {

// parseWordIn returns a position in the list it is given, so each option must index the same list
// it passes.
const std::vector<std::string> kBuilds = {"drv1024", "drv1024l", "drv800", "drv640", "drv32k"};
const std::vector<std::string> kMemories = {"512k", "1m"};
const std::vector<std::string> kModes = {"real", "protected"};

}  // namespace

const std::vector<std::string>& MachineOptions::builds() {
  return kBuilds;
}

// The parsers hold `this`, so the object must stay where it is until parsing ends. The defaults in
// the help are the field values at the moment of this call.
void MachineOptions::addTo(CLI::App& command) {
  addParsedOption(
      command, "--build",
      [this](const std::string& v) { build = kBuilds[parseWordIn(v, kBuilds, "--build")]; },
      "driver build: drv1024, drv1024l, drv800, drv640 or drv32k", build);
  addParsedOption(
      command, "--firmware",
      [this](const std::string& v) {
        // Hexadecimal works too: 0x100 is stored as 256.
        firmwareColors = static_cast<int>(parseNumberIn(v, {16, 256}, "--firmware"));
      },
      "colours the board's firmware asks for: 16 or 256", std::to_string(firmwareColors));
  addParsedOption(
      command, "--memory",
      [this](const std::string& v) { memory = kMemories[parseWordIn(v, kMemories, "--memory")]; },
      "video memory: 512k or 1m", memory);
  addParsedOption(
      command, "--cpu",
      [this](const std::string& v) {
        cpu = static_cast<int>(parseNumberIn(v, {286, 386, 486}, "--cpu"));
      },
      "processor: 286, 386 or 486", std::to_string(cpu));
  addParsedOption(
      command, "--mode",
      [this](const std::string& v) { mode = kModes[parseWordIn(v, kModes, "--mode")]; },
      "processor mode: real or protected", mode);
  addParsedOption(
      command, "--rows",
      [this](const std::string& v) {
        rows = static_cast<int>(parseNumberIn(v, {25, 43, 50}, "--rows"));
      },
      "text rows at start: 25, 43 or 50", std::to_string(rows));
}

void MachineOptions::addStrictTo(CLI::App& command) {
  // The field is true by default for commands without the flag; it is cleared here so that leaving
  // the flag out gives the timed board.
  strict = false;
  command.add_flag("--strict", strict,
                   "run the adversarial board, whose command queue drains only as the status "
                   "is read (every wait proved), instead of the timed one");
}

system::MachineConfig MachineOptions::config() const {
  system::MachineConfig c;
  c.board.want256Colors = firmwareColors == 256;
  c.board.videoMemoryBytes = memory == "512k" ? 512u << 10 : 1u << 20;
  // Any number other than 286 and 486 falls to the 386.
  c.cpu = cpu == 286 ? system::Cpu::i286 : cpu == 486 ? system::Cpu::i486 : system::Cpu::i386;
  c.mode = mode == "real" ? system::CpuMode::Real : system::CpuMode::Protected;
  c.textRows = rows;
  // Must come after the colours and memory are set, since it derives the new board settings from
  // them.
  if (!strict) c.board = board::timedSettings(c.board);
  return c;
}

}  // namespace orvane::tools
