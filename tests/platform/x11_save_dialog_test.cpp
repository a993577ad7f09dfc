// The save dialog as real X windows, answered by another process through the desktop's window
// calls, as the PDF helper answers the PDF printer's dialog.
#include "vel/platform/x11/x11_save_dialog.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dialog_answerer.h"
#include "vel/platform/text.h"
#include "xvfb_server.h"

namespace vel {
namespace {

using namespace std::chrono_literals;
using Outcome = SaveDialogAnswer::Outcome;
using testing::DialogAnswerer;
using testing::DialogScript;

class X11SaveDialog : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server = std::make_unique<testing::XvfbServer>(); }
  static void TearDownTestSuite() { server.reset(); }

  void SetUp() override {
    if (server->displayName().empty()) GTEST_SKIP() << "Xvfb could not be started";
    dialog = makeX11SaveDialog(server->displayName().c_str());
  }

  SaveDialogRequest request(std::chrono::milliseconds timeout = 20s) {
    return {u"另存 PDF 文件为", u"planModel (1).pdf", u"/home/user/Velora", timeout};
  }

  static std::unique_ptr<testing::XvfbServer> server;
  std::shared_ptr<SaveDialog> dialog;
};

std::unique_ptr<testing::XvfbServer> X11SaveDialog::server;

// What the helper finds and what it gets: the windows by class and text, the proposed name, and
// the name it wrote as the answer.
TEST_F(X11SaveDialog, AnotherProgramWritesTheNameAndPressesSave) {
  const Text chosen = u"/tmp/出图/plan-001.pdf";
  DialogAnswerer helper(server->displayName(), {.title = u"另存 PDF 文件为",
                                                .name = chosen,
                                                .button = u"保存(&S)",
                                                .screenshot = "pdf-save-dialog"});
  SaveDialogRequest asked = request();
  asked.sheet = 17;
  SaveDialogAnswer answer = dialog->ask(asked);
  testing::DialogSeen seen = helper.finish();

  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.windows,
            (std::vector<std::string>{"Static|保存在(&I):", "Static|/home/user/Velora",
                                      "Static|文件名(&N):", "ComboBoxEx32|planModel (1).pdf",
                                      "Button|保存(&S)", "Button|取消", "VeloraSheet|17"}));
  EXPECT_EQ(seen.proposedName, "planModel (1).pdf");
  EXPECT_EQ(answer.outcome, Outcome::kSaved);
  EXPECT_EQ(answer.name, chosen);
}

TEST_F(X11SaveDialog, CancelAnswersCancelled) {
  DialogAnswerer helper(server->displayName(),
                        {.title = u"另存 PDF 文件为", .name = u"/tmp/x.pdf", .button = u"取消"});
  EXPECT_EQ(dialog->ask(request()).outcome, Outcome::kCancelled);
  EXPECT_TRUE(helper.finish().found);
}

// A user at the keyboard: typing edits the field, Return saves, Escape cancels.
TEST_F(X11SaveDialog, KeysEditTheNameAndAnswer) {
  struct Case {
    const char* typed;
    Outcome outcome;
    Text name;
  } cases[] = {
      {"\b\b\b\b-2.pdf\r", Outcome::kSaved, u"planModel (1)-2.pdf"},
      {"x\x1b", Outcome::kCancelled, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    DialogAnswerer helper(server->displayName(), {.title = u"另存 PDF 文件为", .typed = c.typed});
    SaveDialogAnswer answer = dialog->ask(request(10s));
    EXPECT_TRUE(helper.finish().found);
    EXPECT_EQ(answer.outcome, c.outcome);
    EXPECT_EQ(answer.name, c.name);
  }
}

// Save on a field left empty is no answer: the dialog stays until its time is up.
TEST_F(X11SaveDialog, UnansweredOrEmptyNameTimesOutInItsTime) {
  DialogAnswerer helper(server->displayName(),
                        {.title = u"另存 PDF 文件为", .name = u"  ", .button = u"保存(&S)"});
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(dialog->ask(request(1500ms)).outcome, Outcome::kTimedOut);
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, 1500ms);
  EXPECT_LT(took, 5s);
  EXPECT_TRUE(helper.finish().found);
}

TEST_F(X11SaveDialog, NoDisplayIsToldNotWaitedFor) {
  std::shared_ptr<SaveDialog> nowhere = makeX11SaveDialog(":987");
  std::optional<Text> why = nowhere->unavailable();
  ASSERT_TRUE(why);
  EXPECT_NE(toUtf8(*why).find(":987"), std::string::npos) << toUtf8(*why);
  SaveDialogAnswer answer = nowhere->ask(request());
  EXPECT_EQ(answer.outcome, Outcome::kNoDisplay);
  EXPECT_EQ(answer.why, *why);
  EXPECT_FALSE(dialog->unavailable());
}

// Made ready before the first dialog, a server that then stops answering leaves the dialog
// unshown: the answer says so in the time allowed for showing it, well before the dialog's own
// time, and blames nobody for not answering. The server answering again, the connection is made
// anew for the next dialog, which is shown and answered.
TEST(X11SaveDialogServer, ADialogTheServerDoesNotShowFailsSayingWhyNotAsUnanswered) {
  testing::XvfbServer stalling;
  if (stalling.displayName().empty()) GTEST_SKIP() << "Xvfb could not be started";
  auto dialog = makeX11SaveDialog(stalling.displayName().c_str());
  ASSERT_FALSE(dialog->unavailable());
  kill(stalling.pid(), SIGSTOP);
  auto start = std::chrono::steady_clock::now();
  SaveDialogAnswer answer =
      dialog->ask({u"另存 PDF 文件为", u"plan.pdf", u"/home/user/Velora", 120s});
  auto took = std::chrono::steady_clock::now() - start;
  kill(stalling.pid(), SIGCONT);
  EXPECT_EQ(answer.outcome, Outcome::kNotShown);
  EXPECT_NE(toUtf8(answer.why).find("X server"), std::string::npos) << toUtf8(answer.why);
  EXPECT_LT(took, 60s);

  DialogAnswerer helper(
      stalling.displayName(),
      {.title = u"另存 PDF 文件为", .name = u"/tmp/x.pdf", .button = u"保存(&S)"});
  EXPECT_EQ(dialog->ask({u"另存 PDF 文件为", u"plan.pdf", u"/home/user/Velora", 20s}).outcome,
            Outcome::kSaved);
  EXPECT_TRUE(helper.finish().found);
}

// A server that stops answering while the dialog is up (its reply to a request never comes)
// holds the plot no longer than the dialog's time and the time to take it down, and the
// program goes on.
TEST(X11SaveDialogServer, AServerThatStopsAnsweringHoldsTheDialogNoLongerThanItsTime) {
  testing::XvfbServer stalling;
  if (stalling.displayName().empty()) GTEST_SKIP() << "Xvfb could not be started";
  auto dialog = makeX11SaveDialog(stalling.displayName().c_str());
  std::thread stop([&] {
    std::this_thread::sleep_for(300ms);
    kill(stalling.pid(), SIGSTOP);
  });
  auto start = std::chrono::steady_clock::now();
  SaveDialogAnswer answer =
      dialog->ask({u"另存 PDF 文件为", u"plan.pdf", u"/home/user/Velora", 1000ms});
  auto took = std::chrono::steady_clock::now() - start;
  stop.join();
  kill(stalling.pid(), SIGCONT);
  EXPECT_EQ(answer.outcome, Outcome::kTimedOut);
  EXPECT_LT(took, 10s);
  // The server answering again, the next dialog is shown and ends in its time as usual.
  EXPECT_EQ(dialog->ask({u"另存 PDF 文件为", u"plan.pdf", u"/home/user/Velora", 500ms}).outcome,
            Outcome::kTimedOut);
}

}  // namespace
}  // namespace vel
