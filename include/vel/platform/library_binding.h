// Binding a shared library and its functions by name at first use, as the kernel binds its
// auxiliary library: nothing is looked up until the first call, so a program runs without the
// library as long as it never calls into it, and a missing library or function is a failure of
// that call rather than of the program's start.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <utility>

#include "vel/automation.h"

namespace vel {

// "lib<name>.so", looked for beside the library that binds it first (so that libraries installed
// together find each other wherever they are), then along the loader's search path. The library
// stays loaded to the end of the process: functions bound from it may be called at any time.
class VEL_API BoundLibrary {
 public:
  // `name` without "lib" and ".so" ("VelAid"); `neighbour` the address of one of the binding
  // library's own functions.
  BoundLibrary(std::string name, const void* neighbour);
  BoundLibrary(const BoundLibrary&) = delete;
  BoundLibrary& operator=(const BoundLibrary&) = delete;

  const std::string& fileName() const { return fileName_; }

  // The address of the exported function `function`, loading the library at the first call.
  // Failure 53 "文件未找到" naming the library when it cannot be loaded (the next call tries
  // again), 453 "找不到 DLL 入口点" naming the function and the library when it has no such
  // export.
  void* function(const std::string& function);

 private:
  void* handle();

  std::string fileName_;
  const void* neighbour_;
  std::mutex mutex_;
  void* handle_ = nullptr;
};

template <class Signature>
class BoundFunction;

// One function of a bound library, called like the function itself and looked up at its first
// call (the library object must outlive it; both usually live for the whole process):
//   BoundLibrary aid("VelAid", reinterpret_cast<const void*>(&someOwnFunction));
//   BoundFunction<int(const char*)> readIni(aid, "RWini");
//   int n = readIni("Plot.ini");
template <class R, class... Args>
class BoundFunction<R(Args...)> {
 public:
  using Pointer = R (*)(Args...);

  BoundFunction(BoundLibrary& library, std::string name)
      : library_(library), name_(std::move(name)) {}

  R operator()(Args... args) const { return pointer()(std::forward<Args>(args)...); }

  Pointer pointer() const {
    Pointer p = bound_.load(std::memory_order_acquire);
    if (!p) {
      p = reinterpret_cast<Pointer>(library_.function(name_));
      bound_.store(p, std::memory_order_release);
    }
    return p;
  }

 private:
  BoundLibrary& library_;
  std::string name_;
  mutable std::atomic<Pointer> bound_{nullptr};
};

}  // namespace vel
