// `velora frames` on the sample drawings with the real host.
#include "VelMain/commands/frames_command.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "kernel_fixture.h"

namespace vel::testing {
namespace {

// Only KernelTest's setup is used; the dir folder and the write helper that the second test relies
// on come from it.
class FramesCommandTest : public KernelTest {};

TEST_F(FramesCommandTest, SampleFramesComeOutInReadingOrderWithSchemeAndScale) {
  app::Session session;
  AnsiText caption;
  ASSERT_EQ(GetAcadApp(session.app, session.doc, caption), kTrue);
  // Each sample gets a fresh job and fresh streams, so one drawing's JSON never reaches the next
  // drawing's checks.
  for (const char* sample : {"frames_r2000_gbk.dxf", "frames_r2018_utf8.dxf"}) {
    app::FramesJob job;
    job.schemeFile = std::string(VEL_SOURCE_DIR) + "/examples/Date/PlotSet.xml";
    job.json = true;
    job.drawings = {std::string(VEL_SOURCE_DIR) + "/examples/" + sample};
    std::ostringstream out, err;
    ASSERT_EQ(app::runFrames(session, job, out, err), 0) << err.str();
    std::string json = out.str();

    // The sheets were drawn in reading order and numbered so: SHEET must count up 1, 2, 3...
    std::regex sheet("\"SHEET\": \"(\\d+)\"");
    // expected starts at 1 and goes up after each SHEET match. After the loop it is one more than
    // the sheet count, so 20 sheets numbered 1 to 20 leave it at 21 and pass the check below.
    int expected = 1;
    for (auto it = std::sregex_iterator(json.begin(), json.end(), sheet);
         it != std::sregex_iterator(); ++it)
      EXPECT_EQ(std::stoi((*it)[1]), expected++) << sample;
    EXPECT_GT(expected, 20) << sample;
    EXPECT_NE(json.find("\"TITLE\": \"结构平面图\""), std::string::npos) << sample;
    EXPECT_NE(json.find("\"scheme\": \"A3\""), std::string::npos) << sample;
    EXPECT_NE(json.find("\"scale\": 0"), std::string::npos) << sample;  // shipped schemes fit
    // No frame in either sample may be left without a matching scheme.
    EXPECT_EQ(json.find("\"scheme\": null"), std::string::npos) << sample;
  }
}

// The first run has both a broken scheme file and a missing drawing and must report the schemes.
// The second run has good schemes and must report the drawing. Both runs return 1.
TEST_F(FramesCommandTest, MissingDrawingAndBrokenSchemesAreClearErrors) {
  app::Session session;
  AnsiText caption;
  ASSERT_EQ(GetAcadApp(session.app, session.doc, caption), kTrue);
  std::ostringstream out, err;
  app::FramesJob job;
  job.schemeFile = write("broken.xml", "<Root>");
  job.drawings = {(dir / "none.dxf").string()};
  EXPECT_EQ(app::runFrames(session, job, out, err), 1);
  EXPECT_NE(err.str().find("no plot schemes could be read"), std::string::npos);

  job.schemeFile = std::string(VEL_SOURCE_DIR) + "/examples/Date/PlotSet.xml";
  // The error stream is emptied so the next find sees only the second run's words; out is not
  // checked, so it is left as is.
  err.str("");
  EXPECT_EQ(app::runFrames(session, job, out, err), 1);
  EXPECT_NE(err.str().find("cannot open"), std::string::npos);
}

}  // namespace
}  // namespace vel::testing
