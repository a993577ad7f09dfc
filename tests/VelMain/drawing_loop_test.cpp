// The walk over the drawings every drawing command shares, with the real host and a sample.
#include "VelMain/drawing_loop.h"

#include <gtest/gtest.h>

#include <sstream>

#include "kernel_fixture.h"

namespace vel::testing {
namespace {

namespace fs = std::filesystem;

class DrawingLoopTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    AnsiText caption;
    ASSERT_EQ(GetAcadApp(session.app, session.doc, caption), kTrue);
    openAtStart = session.app->Documents()->Count();
  }

  // A copy of a sample, so that a save cannot touch the shipped drawing.
  std::string sample(const std::string& name) {
    fs::path copy = dir / name;
    fs::copy_file(fs::path(VEL_SOURCE_DIR) / "examples/frames_r2018_utf8.dxf", copy,
                  fs::copy_options::overwrite_existing);
    return copy.string();
  }

  Long entitiesIn(const std::string& path) {
    core::DocRef doc;
    EXPECT_EQ(OpenAcadDoc(session.app, doc, path), kTrue);
    Long n = doc->ModelSpace()->Count();
    doc->Close(kFalse);
    return n;
  }

  app::Session session;
  Long openAtStart = 0;
  std::ostringstream messages;
};

TEST_F(DrawingLoopTest, ADrawingThatDoesNotOpenOrFailsCostsOnlyItself) {
  const std::string first = sample("first.dxf"), last = sample("last.dxf");
  const std::string missing = (dir / "missing.dxf").string();
  std::vector<std::string> worked;
  auto work = [&](app::OpenDrawing& d) -> bool {
    worked.push_back(d.path + "#" + std::to_string(d.index));
    if (d.path == first) throw Failure(err::kInvalidCall, u"首图出错");
    return d.doc->ModelSpace()->Count() > 0;
  };
  app::DrawingTally tally =
      app::forEachDrawing(session, {first, missing, last}, {}, work, messages);

  EXPECT_EQ(worked, (std::vector<std::string>{first + "#0", last + "#2"}));
  EXPECT_EQ(tally.drawings, 3u);
  EXPECT_EQ(tally.done, 1u);
  EXPECT_EQ(tally.exitStatus(), 1);
  // The reason in words, without the runtime's number; the missing file named as such.
  EXPECT_EQ(messages.str(),
            "velora: " + first + ": 首图出错\nvelora: cannot open " + missing + ": no such file\n");
  EXPECT_EQ(session.app->Documents()->Count(), openAtStart);  // each was closed, failed or not

  messages.str("");
  tally = app::forEachDrawing(session, {last}, {}, work, messages);
  EXPECT_EQ(tally.exitStatus(), 0) << messages.str();
}

// Edits are written only when the command saves and its work got through: a work that fails
// halfway must leave the file as it was.
TEST_F(DrawingLoopTest, SavesOnlyWhenAskedAndTheWorkGotThrough) {
  struct Case {
    app::WhenDone whenDone;
    bool workSucceeds;
    Long added;  // entities the file gains
    int status;
  } cases[] = {
      {app::WhenDone::kSaveAndClose, true, 1, 0},
      {app::WhenDone::kSaveAndClose, false, 0, 1},
      {app::WhenDone::kCloseWithoutSaving, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.whenDone) << " " << c.workSucceeds);
    const std::string path = sample("edited.dxf");
    const Long before = entitiesIn(path);
    app::DrawingLoop loop;
    loop.whenDone = c.whenDone;
    auto work = [&](app::OpenDrawing& d) {
      d.doc->ModelSpace()->AddLine({0, 0, 0}, {10, 10, 0});
      return c.workSucceeds;
    };
    EXPECT_EQ(app::forEachDrawing(session, {path}, loop, work, messages).exitStatus(), c.status);
    EXPECT_EQ(session.app->Documents()->Count(), openAtStart);
    EXPECT_EQ(entitiesIn(path), before + c.added);
  }
}

TEST_F(DrawingLoopTest, AStopEndsTheWalkBeforeTheNextDrawingAndTheRestCountAsNotDone) {
  bool stop = false;
  app::DrawingLoop loop;
  loop.stopRequested = [&] { return stop; };
  int worked = 0;
  auto work = [&](app::OpenDrawing&) {
    ++worked;
    stop = true;
    return true;
  };
  app::DrawingTally tally =
      app::forEachDrawing(session, {sample("a.dxf"), sample("b.dxf")}, loop, work, messages);
  EXPECT_EQ(worked, 1);
  EXPECT_EQ(tally.done, 1u);
  EXPECT_EQ(tally.exitStatus(), 1);
  EXPECT_EQ(messages.str(), "");
}

TEST_F(DrawingLoopTest, WhatTheReaderRepairedIsShownAndTheDrawingStillWorks) {
  const std::string stale = (dir / "stale.dxf").string();
  std::ofstream(stale) << "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$HANDSEED\n5\n10\n"
                          "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n2F\n8\n0\n0\nENDSEC\n"
                          "0\nEOF\n";
  app::DrawingTally tally = app::forEachDrawing(
      session, {stale, sample("sound.dxf")}, {}, [](app::OpenDrawing&) { return true; }, messages);
  EXPECT_EQ(tally.exitStatus(), 0);
  EXPECT_EQ(
      messages.str(),
      "velora: " + stale + ": warning: $HANDSEED 10 不大于文件中已用的句柄 2F：新句柄从 30 开始\n");
}

// Kinds no plot can draw (3D solids, regions, bodies) are named once per drawing; the drawing
// is worked on as any other.
TEST_F(DrawingLoopTest, EntitiesThatCannotBeDrawnAreReportedOnceAndTheWorkGoesOn) {
  const std::string zombies = (dir / "zombies.dxf").string();
  fs::copy_file(fs::path(VEL_SOURCE_DIR) / "tests/fixtures/dxf/constructions.dxf", zombies,
                fs::copy_options::overwrite_existing);
  int worked = 0;
  app::DrawingTally tally = app::forEachDrawing(
      session, {zombies}, {}, [&](app::OpenDrawing&) { return ++worked, true; }, messages);
  EXPECT_EQ(worked, 1);
  EXPECT_EQ(tally.exitStatus(), 0);
  EXPECT_EQ(messages.str(), "velora: " + zombies +
                                ": warning: 4 entities not drawn (2 3DSOLID, 1 BODY, 1 REGION)\n");
}

}  // namespace
}  // namespace vel::testing
