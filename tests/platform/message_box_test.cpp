#include "vel/platform/message_box.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace vel {
namespace {

TEST(MessageBox, DefaultAnswerIsTheDefaultButton) {
  struct Case {
    int style;
    int answer;
  };
  const Case cases[] = {
      {mb::kOkOnly | mb::kCritical, mb::kOk},
      {mb::kOkCancel, mb::kOk},
      {mb::kYesNo | mb::kQuestion, mb::kYes},
      {mb::kYesNoCancel, mb::kYes},
      {mb::kRetryCancel, mb::kRetry},
      {mb::kYesNo | mb::kDefaultButton2, mb::kNo},
      {mb::kYesNoCancel | mb::kDefaultButton3, mb::kCancel},
      {mb::kYesNo | mb::kDefaultButton3, mb::kYes},  // no third button: the first
  };
  for (const auto& c : cases) EXPECT_EQ(defaultAnswer(c.style), c.answer) << c.style;
}

// Esc or the close box answers only where a button would answer the same.
TEST(MessageBox, DismissingGivesCancelOrTheOnlyButton) {
  struct Case {
    int style;
    std::optional<int> result;
  };
  const Case cases[] = {
      {mb::kOkOnly | mb::kInformation, mb::kOk},
      {mb::kOkCancel | mb::kDefaultButton2, mb::kCancel},
      {mb::kYesNoCancel, mb::kCancel},
      {mb::kRetryCancel, mb::kCancel},
      {mb::kYesNo, std::nullopt},
      {mb::kAbortRetryIgnore, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(dismissResult(c.style), c.result) << c.style;
}

TEST(MessageBox, RecordingBackendAnswersFromItsScriptThenByDefault) {
  auto recorder = std::make_shared<RecordingMessageBox>();
  setMessageBoxBackend(recorder);
  recorder->scriptAnswers({mb::kNo});

  EXPECT_EQ(messageBox(u"覆盖已有文件？", mb::kYesNo | mb::kQuestion, u"提示信息："), mb::kNo);
  EXPECT_EQ(messageBox(u"再次覆盖？", mb::kYesNo), mb::kYes);
  EXPECT_EQ(messageBox(u"完成"), mb::kOk);

  ASSERT_EQ(recorder->shown().size(), 3u);
  EXPECT_EQ(recorder->shown()[0].prompt, u"覆盖已有文件？");
  EXPECT_EQ(recorder->shown()[0].title, u"提示信息：");
  EXPECT_EQ(recorder->shown()[0].style, mb::kYesNo | mb::kQuestion);
  EXPECT_EQ(recorder->shown()[2].title, u"");
  recorder->clear();
  EXPECT_TRUE(recorder->shown().empty());
  setMessageBoxBackend(nullptr);
}

TEST(MessageBox, TerminalBackendIsTheDefaultAndNeverWaitsWithoutATerminal) {
  setMessageBoxBackend(nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<TerminalMessageBox>(messageBoxBackend()), nullptr);

  ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr);
  ::testing::internal::CaptureStderr();
  int answer = messageBox(u"图纸已打印", mb::kYesNoCancel | mb::kDefaultButton2, u"提示信息：");
  std::string printed = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(answer, mb::kNo);
  EXPECT_EQ(printed.rfind("提示信息：\n图纸已打印\n", 0), 0u) << printed;
}

}  // namespace
}  // namespace vel
