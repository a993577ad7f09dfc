// `velora schemes set` as users run it on scheme files kept in other encodings and holding more
// than the schemes: the real program on a file in a folder of the test's own, the result read
// back byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scheme_values.h"
#include "scratch_folder.h"
#include "vel/platform/atomic_file.h"
#include "velora_process.h"

namespace vel::testing {
namespace {

namespace fs = std::filesystem;

// A scheme file in the layout the program writes, with the children given after the fields.
std::string schemeFile(const std::string& declaration, const std::string& name,
                       const std::string& blocks, const std::string& copies,
                       const std::string& extra) {
  return declaration + "<Root>\r\n    " + schemeValues(name, blocks, copies, extra) + "</Root>\r\n";
}

// UTF-16 LE of ASCII-only text, as the fixture below needs nothing more.
std::string utf16le(const std::string& ascii) {
  std::string out;
  for (char c : ascii) out += std::string{c, '\0'};
  return out;
}

TEST(SchemeEncodings, SetKeepsTheFilesEncodingAndEverythingItHolds) {
  // 竖向A4图框 and 图框 in GBK.
  const std::string gbkName =
      "\xCA\xFA\xCF\xF2"
      "A4\xCD\xBC\xBF\xF2";
  const std::string gbkFrame = "\xCD\xBC\xBF\xF2";
  const std::string gb2312 = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n";
  const std::string utf16 = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n";
  const std::string kept =
      "        <!-- 横向另设 -->\r\n        <Margin unit=\"mm\">5</Margin>\r\n";
  struct Case {
    const char* note;
    std::vector<std::string> set;  // velora schemes set NAME FIELDS...
    std::string before, after;
  };
  const Case cases[] = {
      {"GBK bytes declared GB2312",
       {"竖向A4图框", "NumberOfCopies=2", "BlockName=图框;A4a"},
       schemeFile(gb2312, gbkName, "A4b;A4a", "1", ""),
       schemeFile(gb2312, gbkName, gbkFrame + ";A4a", "2", "")},
      {"UTF-16 LE with its byte-order mark",
       {"A4", "NumberOfCopies=2"},
       "\xFF\xFE" + utf16le(schemeFile(utf16, "A4", "A4b;A4a", "1", "")),
       "\xFF\xFE" + utf16le(schemeFile(utf16, "A4", "A4b;A4a", "2", ""))},
      {"UTF-8 with a comment and an unknown element",
       {"竖向A4图框", "IsUse=False"},
       schemeFile("", "竖向A4图框", "A4b;A4a", "1", kept),
       [&] {
         std::string s = schemeFile("", "竖向A4图框", "A4b;A4a", "1", kept);
         return s.replace(s.find("<IsUse>True"), 11, "<IsUse>False");
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    ScratchFolder folder("velora-scheme-encodings");
    const fs::path file = folder / "PlotSet.xml";
    writeFileAtomically(file, c.before);
    std::vector<std::string> args{"schemes", "--schemes", file.string(), "set"};
    args.insert(args.end(), c.set.begin(), c.set.end());
    VeloraRun run = velora(folder.path(), args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readWholeFile(file), c.after);
  }
}

TEST(SchemeEncodings, ACharacterTheEncodingCannotHoldIsRefusedByName) {
  ScratchFolder folder("velora-scheme-encodings");
  const fs::path file = folder / "PlotSet.xml";
  const std::string before = schemeFile("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n",
                                        "\xCA\xFA\xCF\xF2"
                                        "A4\xCD\xBC\xBF\xF2",
                                        "A4b", "1", "");
  writeFileAtomically(file, before);
  VeloraRun run = velora(folder.path(), {"schemes", "--schemes", file.string(), "set", "竖向A4图框",
                                         "BlockName=A4b;😀"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(
      run.err.find("方案“竖向A4图框”的 BlockName 含有 GB2312 编码无法保存的字符“😀”（U+1F600）"),
      std::string::npos)
      << run.err;
  EXPECT_EQ(readWholeFile(file), before);
}

}  // namespace
}  // namespace vel::testing
