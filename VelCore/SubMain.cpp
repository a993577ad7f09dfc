// The library's start-up routine. Loading the kernel does no work: everything it works on lives
// in the caller's objects, so there is nothing to prepare.
namespace vel::core {
void SubMain() {}
}  // namespace vel::core
