// The failure a call raises, for tests that check its number and text; a call that does not fail
// fails the test.
#pragma once

#include <gtest/gtest.h>

#include "vel/automation.h"

namespace vel::testing {

template <class Body>
Failure failureOf(Body&& body) {
  try {
    body();
  } catch (const Failure& f) {
    return f;
  }
  ADD_FAILURE() << "no failure";
  return Failure(0, u"");
}

}  // namespace vel::testing
