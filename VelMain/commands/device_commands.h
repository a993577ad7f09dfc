// `velora devices`, `velora styles`, `velora papers DEVICE`, `velora paper-size DEVICE PAPER`:
// what the scheme editor offers, asked through the kernel's device queries.
#pragma once

#include <iosfwd>
#include <string>

#include "VelMain/command_registry.h"
#include "VelMain/session.h"

namespace vel::app {

enum class DeviceQuery { Devices, Styles, Papers, PaperSize };

// Names as given on the command line, in the terminal's (the ANSI) code page.
struct DeviceJob {
  DeviceQuery query = DeviceQuery::Devices;
  std::string device;
  std::string paper;
};

// Returns 0 on success, 1 when the host could not answer or the device or paper is unknown.
int runDeviceQuery(Session& session, const DeviceJob& job, std::ostream& out, std::ostream& err);

CommandRegistration devicesCommand();
CommandRegistration stylesCommand();
CommandRegistration papersCommand();
CommandRegistration paperSizeCommand();

}  // namespace vel::app
