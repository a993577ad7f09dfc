// Checks that a call refuses a drawing with the host's number and a message naming file and line.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "vel/host.h"
#include "vel/platform/text.h"

namespace vel::dxf::test {

template <class F>
std::string refusal(F&& f) {
  try {
    f();
  } catch (const Failure& e) {
    EXPECT_EQ(e.number(), acad::herr::kNotADrawing) << e.what();
    return toUtf8(e.description());
  }
  ADD_FAILURE() << "no failure";
  return {};
}

}  // namespace vel::dxf::test
