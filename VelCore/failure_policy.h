// The kernel's failure policies, written once. "Skip on failure": a host call that fails has no
// effect and the function goes on with its next step. "Leave on failure": the first failure ends
// the function quietly with what it gathered (the export's trap, with the last error cleared).
#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "vel/automation.h"
#include "vel/trap.h"

namespace vel::core {

// A call on a reference that was never set is runtime error 91, as a late-bound call on Nothing.
template <class T>
T& objectOf(const std::shared_ptr<T>& reference) {
  if (!reference) throw Failure(err::kObjectNotSet);
  return *reference;
}

// Runs one step; a failure of it is forgotten. Returns whether the step ran to its end.
template <class Step>
bool skipOnFailure(Step&& step) noexcept {
  try {
    std::forward<Step>(step)();
    return true;
  } catch (...) {
    return false;
  }
}

// Runs one step and hands back its failure, if any, for steps whose number matters.
template <class Step>
std::optional<Failure> tryStep(Step&& step) noexcept {
  try {
    std::forward<Step>(step)();
    return std::nullopt;
  } catch (const Failure& f) {
    return f;
  } catch (...) {
    return Failure(err::kInvalidCall);
  }
}

// The first failure ends the work quietly; whatever the body stored before it stays.
template <class Body>
void leaveOnFailure(Body&& body) noexcept {
  skipOnFailure(std::forward<Body>(body));
}

}  // namespace vel::core
