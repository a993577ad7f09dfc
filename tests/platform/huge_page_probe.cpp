// A program that asks for the huge-page heap as velora does, then tells how many times it started
// (counted in an inherited variable), the GLIBC_TUNABLES it runs with, and its arguments.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "vel/platform/huge_page_heap.h"

int main(int argc, char** argv) {
  const char* starts = std::getenv("VEL_PROBE_STARTS");
  int count = (starts ? std::atoi(starts) : 0) + 1;
  setenv("VEL_PROBE_STARTS", std::to_string(count).c_str(), 1);
  vel::restartWithHugePageHeap(argv);
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  std::printf("starts %d\ntunables %s\n", count, tunables ? tunables : "");
  for (int i = 1; i < argc; ++i) std::printf("arg %s\n", argv[i]);
  return 0;
}
