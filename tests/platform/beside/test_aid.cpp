// A library the tests bind by name, standing in for the kernel's auxiliary library.
extern "C" __attribute__((visibility("default"))) int velTestAidAnswer(int question) {
  return question + 22;
}
