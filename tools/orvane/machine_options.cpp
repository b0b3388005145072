#include "tools/orvane/machine_options.h"

namespace orvane::tools {

void MachineOptions::addTo(CLI::App& command) {
  command.add_option("--build", build, "driver build")
      ->check(CLI::IsMember({"drv1024", "drv1024l", "drv800", "drv640", "drv32k"}))
      ->capture_default_str();
  command.add_option("--firmware", firmwareColors, "colours the board's firmware asks for")
      ->check(CLI::IsMember({16, 256}))
      ->capture_default_str();
  command.add_option("--memory", memory, "video memory")
      ->check(CLI::IsMember({"512k", "1m"}))
      ->capture_default_str();
  command.add_option("--cpu", cpu, "processor")
      ->check(CLI::IsMember({286, 386, 486}))
      ->capture_default_str();
  command.add_option("--mode", mode, "processor mode")
      ->check(CLI::IsMember({"real", "protected"}))
      ->capture_default_str();
  command.add_option("--rows", rows, "text rows at start")
      ->check(CLI::IsMember({25, 43, 50}))
      ->capture_default_str();
}

system::MachineConfig MachineOptions::config() const {
  system::MachineConfig c;
  c.board.want256Colors = firmwareColors == 256;
  c.board.videoMemoryBytes = memory == "512k" ? 512u << 10 : 1u << 20;
  c.cpu = cpu == 286 ? system::Cpu::i286 : cpu == 486 ? system::Cpu::i486 : system::Cpu::i386;
  c.mode = mode == "real" ? system::CpuMode::Real : system::CpuMode::Protected;
  c.textRows = rows;
  return c;
}

}  // namespace orvane::tools
