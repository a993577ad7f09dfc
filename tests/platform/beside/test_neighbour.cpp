// A library that lives in the same folder as the test aid library, as the kernel lives beside
// its auxiliary library; the tests bind on its behalf.
extern "C" __attribute__((visibility("default"))) const void* velTestNeighbourAddress() {
  return reinterpret_cast<const void*>(&velTestNeighbourAddress);
}
