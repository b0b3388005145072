// The second way of docs/embedding.md: a driver build hosted on an emulator's own memory and
// ports through platform/api. The document's host code runs here over a guest made of this
// project's machine (its memory, bus, board, KERNEL, USER and GDI stand in for the
// emulator's), and must start the driver as Windows does and draw with it.
#include <gtest/gtest.h>

#include <string>

#include "platform/system/machine.h"

// The document's code, as it stands there.
#include "hosted_driver.inc"

namespace orvane {
namespace {

// An emulator, as the document's Guest sees one.
class MachineGuest : public host::Guest {
 public:
  explicit MachineGuest(system::Machine& m) : m_(m) {}

  uint8_t* translate(uint16_t selector, uint32_t offset, uint32_t length) override {
    const std::optional<uint32_t> limit = m_.memory().segmentLimit(selector);
    if (!limit || length == 0 || offset > *limit || length - 1 > *limit - offset) return nullptr;
    return m_.memory().span(api::FarPtr(selector, static_cast<uint16_t>(offset)), length);
  }
  std::optional<uint32_t> lsl(uint16_t selector) override {
    return m_.memory().segmentLimit(selector);
  }
  uint8_t in8(uint16_t port) override { return m_.ports().in8(port); }
  uint16_t in16(uint16_t port) override { return m_.ports().in16(port); }
  void out8(uint16_t port, uint8_t value) override { m_.ports().out8(port, value); }
  void out16(uint16_t port, uint16_t value) override { m_.ports().out16(port, value); }
  uint16_t ss() override { return m_.stack().ss(); }
  uint16_t sp() override { return m_.stack().sp(); }
  void setSp(uint16_t sp) override { m_.stack().setSp(sp); }
  uint32_t callGuest(api::FarPtr procedure, std::span<const api::CallArg> args) override {
    ++guestCalls;
    return m_.callFar(procedure, args);
  }
  void interrupt(uint8_t vector, api::Regs& regs) override {
    interrupts.push_back(vector);
    m_.interrupt(vector, regs);
  }
  void jumpToHandler(api::FarPtr handler, api::Regs& regs) override {
    m_.chainInterrupt(handler, regs);
  }
  bool interruptFlag() override { return m_.interruptsEnabled(); }
  void setInterruptFlag(bool on) override {
    if (on)
      m_.enableInterrupts();
    else
      m_.disableInterrupts();
  }
  api::Kernel& kernel() override { return m_.kernel(); }
  uint16_t makeTrapSegment(uint32_t bytes) override { return m_.segments().allocate(bytes); }

  int guestCalls = 0;
  std::vector<uint8_t> interrupts;

 private:
  system::Machine& m_;
};

struct HostedCase {
  const char* build;
  int width, height, bitsPerPixel;
};

class HostedDriverTest : public ::testing::TestWithParam<HostedCase> {};

TEST_P(HostedDriverTest, TheDocumentsHostStartsTheDriverAndDrawsWithIt) {
  const HostedCase& c = GetParam();
  system::Machine machine;  // a strict board
  MachineGuest guest(machine);
  const std::string module = std::string(ORVANE_BUILT_DRIVER_DIR) + "/" + c.build + ".so";

  std::optional<host::Display> display = host::startDisplay(guest, module);
  ASSERT_TRUE(display);
  EXPECT_EQ(display->info.dpHorzRes, c.width);
  EXPECT_EQ(display->info.dpVertRes, c.height);
  const board::S3Board& board = machine.board();
  ASSERT_EQ(board.modeInfo().width, c.width);
  // The banner went to DOS, the modes to the video BIOS, the hook through DOS's vectors.
  EXPECT_NE(std::find(guest.interrupts.begin(), guest.interrupts.end(), 0x10),
            guest.interrupts.end());
  EXPECT_NE(std::find(guest.interrupts.begin(), guest.interrupts.end(), 0x21),
            guest.interrupts.end());

  ASSERT_TRUE(host::whiteRectangle(*display, 10, 20, 30, 4));
  // White is the last palette entry at 8 bits, the last of the 16 at 4, 7FFFh at 15.
  const board::Frame frame = board.frame();
  for (int y = 18; y < 26; ++y)
    for (int x = 8; x < 42; ++x) {
      const bool inside = x >= 10 && x < 40 && y >= 20 && y < 24;
      const board::Rgb p = frame.at(x, y);
      EXPECT_EQ(p == (board::Rgb{255, 255, 255}), inside) << x << ", " << y;
    }

  host::stopDisplay(*display);
  EXPECT_EQ(board.mode(), 3);
  EXPECT_TRUE(board.violations().empty());
}

INSTANTIATE_TEST_SUITE_P(Builds, HostedDriverTest,
                         ::testing::Values(HostedCase{"drv1024", 1024, 768, 8},
                                           HostedCase{"drv32k", 640, 480, 16}),
                         [](const auto& info) { return std::string(info.param.build); });

}  // namespace
}  // namespace orvane
