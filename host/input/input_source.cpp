#include "vel/host_input.h"

namespace vel::host {

InputSource::~InputSource() = default;

}  // namespace vel::host
