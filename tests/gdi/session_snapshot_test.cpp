// A session's snapshot: the driver back where it was, with GDI's records of the session, so a
// run from a prepared start can be repeated without preparing it again.
#include <gtest/gtest.h>

#include "gdi/blt.h"
#include "gdi/draw_mode.h"
#include "gdi/objects.h"
#include "gdi/pointer.h"
#include "gdi/session.h"

namespace orvane::gdi {
namespace {

uint32_t fill(Session& s, uint32_t colour, int16_t x) {
  const PhysicalObject brush = realizeBrush(s, {0, colour, 0});
  BltCall call;
  call.dst = s.pdevice();
  call.dstX = x;
  call.dstY = 10;
  call.width = 40;
  call.height = 30;
  call.rop = rop::kPatCopy;
  call.brush = brush.buffer;
  call.drawMode = createDrawMode(s, {});
  return bitBlt(s, call);
}

TEST(SessionSnapshot, ARunFromTheSnapshotDrawsAsTheFirstRunDid) {
  Session s("drv800");
  ASSERT_EQ(fill(s, 0x000000FF, 5), 1u);
  const Session::Snapshot start = s.snapshot();
  const uint64_t calls = s.callCount();

  ASSERT_EQ(fill(s, 0x0000FF00, 30), 1u);
  const std::vector<uint8_t> first = s.frame().bytes;
  s.switchOut();
  ASSERT_TRUE(s.switchedOut());

  s.restore(start);
  EXPECT_FALSE(s.switchedOut());
  EXPECT_EQ(s.callCount(), calls);
  ASSERT_EQ(fill(s, 0x0000FF00, 30), 1u);
  EXPECT_EQ(s.frame().bytes, first);
  EXPECT_TRUE(s.machine().board().violations().empty());
}

TEST(SessionSnapshot, PostedMotionsAreForgotten) {
  Session s("drv1024");
  const Session::Snapshot start = s.snapshot();
  s.postMouseMove(200, 100);
  s.restore(start);
  EXPECT_EQ(s.pump(), 0u);
  // A new motion is posted again, not taken for the one forgotten.
  s.postMouseMove(300, 50);
  EXPECT_EQ(s.pump(), 1u);
}

}  // namespace
}  // namespace orvane::gdi
