// Setup's command line: what each form asks for, and a wrong one refused with the reason and the
// usage (status 2) instead of ending the program on an exception.
#include "Setup/arguments.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace vel::setup {
namespace {

// result holds either the parsed arguments or the exit status; out and err capture what was
// printed.
struct Parsed {
  std::variant<SetupArguments, int> result;
  std::string out, err;
};

Parsed parse(std::vector<const char*> args) {
  // Puts the program name in front as argv[0], matching the "Setup: " prefix that errors start
  // with.
  args.insert(args.begin(), "Setup");
  std::ostringstream out, err;
  auto result = parseSetupArguments(static_cast<int>(args.size()), args.data(), out, err);
  return {result, out.str(), err.str()};
}

TEST(SetupArguments, ReadsTheWizardAndTheUnattendedInstall) {
  Parsed wizard = parse({});
  ASSERT_TRUE(std::holds_alternative<SetupArguments>(wizard.result));
  EXPECT_FALSE(std::get<SetupArguments>(wizard.result).unattended);
  EXPECT_FALSE(std::get<SetupArguments>(wizard.result).testPace);

  // The folder with a space stays a single argument; the pace is read as milliseconds.
  Parsed install = parse({"--unattended", "--folder", "/opt/x y", "--test-pace-ms", "5"});
  ASSERT_TRUE(std::holds_alternative<SetupArguments>(install.result)) << install.err;
  const SetupArguments& a = std::get<SetupArguments>(install.result);
  EXPECT_TRUE(a.unattended);
  EXPECT_EQ(a.folder, "/opt/x y");
  EXPECT_EQ(a.testPace, std::chrono::milliseconds(5));

  // Both spellings print usage to out and return status 0 instead of arguments.
  for (const char* help : {"--help", "-h"}) {
    Parsed asked = parse({help});
    EXPECT_EQ(std::get<int>(asked.result), 0);
    EXPECT_NE(asked.out.find("Setup --unattended --folder DIR"), std::string::npos);
  }
}

TEST(SetupArguments, RefusesWhatCannotBeRightWithTheReason) {
  struct Case {
    std::vector<const char*> args;
    const char* reason;
  } cases[] = {
      {{"--test-pace-ms", "fast"}, "--test-pace-ms"},
      {{"--test-pace-ms", "-3"}, "--test-pace-ms"},
      {{"--test-pace-ms"}, "--test-pace-ms"},
      {{"--unattended"}, "--unattended needs --folder DIR"},
      {{"--folder", "/opt"}, "--folder needs --unattended"},
      {{"--colour"}, "--colour"},
      {{"extra"}, "extra"},
  };
  for (const Case& c : cases) {
    Parsed refused = parse(c.args);
    // Names the failing case by its first argument.
    SCOPED_TRACE(c.args.front());
    // Every refusal returns 2, writes the prefixed reason and the usage to err, and prints nothing
    // to out.
    ASSERT_TRUE(std::holds_alternative<int>(refused.result));
    EXPECT_EQ(std::get<int>(refused.result), 2);
    EXPECT_TRUE(refused.err.starts_with("Setup: ")) << refused.err;
    EXPECT_NE(refused.err.find(c.reason), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("usage: Setup"), std::string::npos);
    EXPECT_TRUE(refused.out.empty());
  }
}

}  // namespace
}  // namespace vel::setup
