// The caller's user-interface controls that the kernel reaches by member: list boxes for the
// drawing list and the attribute list. Items are Unicode, as the controls hold them.
#pragma once

#include <vector>

#include "vel/automation.h"

namespace vel {

class VEL_API ListBox : public Object {
 public:
  virtual Long ListCount() = 0;
  virtual Text List(Long index) = 0;  // 0-based; runtime error 5 outside 0 .. ListCount-1
  virtual void AddItem(const Text& item) = 0;
  virtual void Clear() = 0;
};

// A list box without a window, for the command line and for tests.
class MemoryListBox : public ListBox {
 public:
  Long ListCount() override { return static_cast<Long>(items_.size()); }
  Text List(Long index) override {
    if (index < 0 || index >= ListCount()) throw Failure(err::kInvalidCall);
    return items_[static_cast<std::size_t>(index)];
  }
  void AddItem(const Text& item) override { items_.push_back(item); }
  void Clear() override { items_.clear(); }
  const std::vector<Text>& items() const { return items_; }

 private:
  std::vector<Text> items_;
};

}  // namespace vel
