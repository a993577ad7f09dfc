// `velora devices|styles|papers|paper-size` with the real host and the shipped devices.
#include "VelMain/commands/device_commands.h"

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
    const char* out;  // a line the output holds; "": it prints nothing
    const char* err;  // a text the errors hold; "": it says nothing on stderr
  } cases[] = {
      {app::DeviceQuery::Devices, "", "", 0, "Adobe PDF\n", ""},
      {app::DeviceQuery::Styles, "", "", 0, "monochrome.ctb\n", ""},
      {app::DeviceQuery::Papers, "Adobe PDF", "", 0, "Letter", ""},
      {app::DeviceQuery::PaperSize, "Adobe PDF", "A4", 0,
       "209.973327636719 x 297.031829833984 mm\n", ""},
      // The sheets of Chinese drawings: A1 and A0 both ways, the lengthened sizes of GB/T 14689.
      {app::DeviceQuery::Papers, "Adobe PDF", "", 0,
       "ISO_full_bleed_A1_(594.00_x_841.00_MM)       ISO full bleed A1 (594.00 x 841.00 毫米)\n",
       ""},
      {app::DeviceQuery::PaperSize, "Adobe PDF", "ISO_full_bleed_A0_(1189.00_x_841.00_MM)", 0,
       "1189 x 841 mm\n", ""},
      {app::DeviceQuery::PaperSize, "Adobe PDF", "GB_A4x9_(297.00_x_1892.00_MM)", 0,
       "297 x 1892 mm\n", ""},
      {app::DeviceQuery::PaperSize, "Adobe PDF", "GB_A0x3_(2523.00_x_1189.00_MM)", 0,
       "2523 x 1189 mm\n", ""},
      {app::DeviceQuery::PaperSize, "Adobe PDF", "ANSI_full_bleed_D_(34.00_x_22.00_Inches)", 0,
       "863.6 x 558.8 mm\n", ""},
      {app::DeviceQuery::Papers, "Plotter 9", "", 1, "", "no plot device named \"Plotter 9\""},
      {app::DeviceQuery::PaperSize, "Adobe PDF", "B5", 1, "", "has no paper \"B5\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.device) + " " + c.paper);
    std::ostringstream out, err;
    EXPECT_EQ(app::runDeviceQuery(session, {c.query, c.device, c.paper}, out, err), c.status);
    auto holds = [](const std::string& printed, const std::string& expected) {
      return expected.empty() ? printed.empty() : printed.find(expected) != std::string::npos;
    };
    EXPECT_TRUE(holds(out.str(), c.out)) << out.str();
    EXPECT_TRUE(holds(err.str(), c.err)) << err.str();
  }
}

}  // namespace
}  // namespace vel::testing
