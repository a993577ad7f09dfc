// `velora devices|styles|papers|paper-size` with the real host and the shipped devices.
#include "VelMain/device_commands.h"

#include <gtest/gtest.h>

#include <sstream>

#include "kernel_fixture.h"

namespace vel::testing {
namespace {

class DeviceCommandsTest : public KernelTest {};

TEST_F(DeviceCommandsTest, AnswersAndErrors) {
  app::Session session;
  AnsiText caption;
  ASSERT_EQ(GetAcadApp(session.app, session.doc, caption), kTrue);
  struct Case {
    app::DeviceQuery query;
    const char* device;
    const char* paper;
    int status;
    const char* out;  // a line the output holds
    const char* err;  // a text the errors hold
  } cases[] = {
      {app::DeviceQuery::Devices, "", "", 0, "Adobe PDF\n", ""},
      {app::DeviceQuery::Styles, "", "", 0, "monochrome.ctb\n", ""},
      {app::DeviceQuery::Papers, "Adobe PDF", "", 0, "Letter", ""},
      {app::DeviceQuery::PaperSize, "Adobe PDF", "A4", 0,
       "209.973327636719 x 297.031829833984 mm\n", ""},
      {app::DeviceQuery::Papers, "Plotter 9", "", 1, "", "no plot device named \"Plotter 9\""},
      {app::DeviceQuery::PaperSize, "Adobe PDF", "B5", 1, "", "has no paper \"B5\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.device) + " " + c.paper);
    std::ostringstream out, err;
    EXPECT_EQ(app::runDeviceQuery(session, {c.query, c.device, c.paper}, out, err), c.status);
    EXPECT_NE(out.str().find(c.out), std::string::npos) << out.str();
    EXPECT_NE(err.str().find(c.err), std::string::npos) << err.str();
  }
}

}  // namespace
}  // namespace vel::testing
