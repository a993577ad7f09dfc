#include "vel/platform/event_pump.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

TEST(EventPump, YieldsThroughTheRegisteredPumpOnly) {
  doEvents();  // none registered: nothing happens
  int pumped = 0;
  setEventPump([&] {
    ++pumped;
    setEventPump(nullptr);  // a pump may change the pump while it runs
  });
  doEvents();
  doEvents();
  EXPECT_EQ(pumped, 1);
}

}  // namespace
}  // namespace vel
