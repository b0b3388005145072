// The session as Windows's switcher to and from full-screen DOS programs.
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "gdi/session.h"

namespace orvane::gdi {

namespace {

constexpr uint16_t kDacReadIndex = 0x3C7;
constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;
constexpr uint16_t kCrtcIndex = 0x3D4;
constexpr uint16_t kCrtcData = 0x3D5;

// The driver's switch handler answers these, inside the interrupt.
void notify(system::Machine& m, const std::vector<CallObserver*>& observers, uint16_t function) {
  for (CallObserver* o : observers) o->outside("INT2Fh");
  api::Regs r;
  r.ax = function;
  m.interrupt(system::Machine::kMultiplexVector, r);
}

// A DOS program's own use of the hardware cursor, left behind when it gives the screen back:
// the system lock open, and every cursor register changed.
void scribbleCursor(system::Machine& m) {
  api::Ports& ports = m.ports();
  auto write = [&](uint8_t index, uint8_t value) {
    ports.out8(kCrtcIndex, index);
    ports.out8(kCrtcData, value);
  };
  write(0x39, 0xA0);
  const uint8_t values[] = {0x01, 0x02, 0x34, 0x01, 0x56, 0x3C, 0xC3, 0x00, 0x10, 0x2A, 0x15};
  for (uint8_t i = 0; i < sizeof values; ++i) write(static_cast<uint8_t>(0x45 + i), values[i]);
}

}  // namespace

void Session::switchOut(const DosProgram& program) {
  if (switchedOut_) throw std::logic_error("the session is switched out already");
  system::Machine& m = *machine_;
  api::Ports& ports = m.ports();
  for (CallObserver* o : *observers_) o->outside("switcher");
  ports.out8(kDacReadIndex, 0);
  ports.insb(kDacData, switcherDac_.data(), switcherDac_.size());
  notify(m, *observers_, 0x4001);

  for (CallObserver* o : *observers_) o->outside("DOS");
  api::Regs mode;
  mode.ax = 0x0003;
  m.interrupt(system::Machine::kVideoVector, mode);
  if (program.scribbleMemory) {
    // Bytes of its own, a kilobyte's pattern over and over.
    auto vram = m.board().videoMemory();
    constexpr size_t kTile = 1024;
    for (size_t i = 0; i < kTile; ++i) vram[i] = static_cast<uint8_t>(i * 151 + 73);
    for (size_t at = kTile; at < vram.size(); at += kTile)
      std::memcpy(vram.data() + at, vram.data(), std::min(kTile, vram.size() - at));
  }
  if (program.scribbleCursor) scribbleCursor(m);
  switchedOut_ = true;
}

void Session::switchIn() {
  if (!switchedOut_) throw std::logic_error("the session is not switched out");
  system::Machine& m = *machine_;
  api::Ports& ports = m.ports();
  for (CallObserver* o : *observers_) o->outside("switcher");
  ports.out8(kDacWriteIndex, 0);
  ports.outsb(kDacData, switcherDac_.data(), switcherDac_.size());
  switchedOut_ = false;
  notify(m, *observers_, 0x4002);
}

}  // namespace orvane::gdi
