// The profile exports on real files in a scratch folder, with the ANSI code page of the systems
// the product is made for (936) so that double-byte values cross the boundary.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "scratch_folder.h"
#include "vel/platform/atomic_file.h"
#include "vel/platform/message_box.h"
#include "vel/platform/text.h"
#include "vel/velaid.h"

namespace vel {
namespace {

class RWini : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("VELORA_ACP", "936", 1);
    refreshAnsiCodePage();
    setenv("VELORA_WINDOWS_DIR", folder_.path().c_str(), 1);
    setMessageBoxBackend(boxes_);
  }
  void TearDown() override {
    setenv("VELORA_ACP", "65001", 1);
    refreshAnsiCodePage();
    unsetenv("VELORA_WINDOWS_DIR");
  }

  std::string path(const char* name) const { return (folder_ / name).string(); }
  void write(const char* name, const std::u16string& text) const {
    std::ofstream(folder_ / name, std::ios::binary) << toAnsi(text);
  }
  std::string bytes(const char* name) const { return readWholeFile(folder_ / name); }
  static AnsiText a(const std::u16string& text) { return toAnsi(text); }

  AnsiText read(const std::string& file, const std::u16string& section, const std::u16string& key,
                Long size = 255) {
    return InfReadStr(file, a(section), a(key), size);
  }

  testing::ScratchFolder folder_{"velaid-rwini"};
  std::shared_ptr<RecordingMessageBox> boxes_ = std::make_shared<RecordingMessageBox>();
};

TEST_F(RWini, ReadsWithTheProfileSemantics) {
  write("t.ini",
        u"; comment\r\n"
        u"[ Attribute ]\r\n"
        u"  Marks =  DWGNO,图号;TITLE  \r\n"
        u"quoted=\"  a b  \"\r\n"
        u"single='x'\r\n"
        u"[图号]\r\n"
        u"内容=设计院\r\n"
        u"高度=3.5\r\n");
  std::string file = path("t.ini");
  EXPECT_EQ(read(file, u"attribute", u"MARKS"), a(u"DWGNO,图号;TITLE"));
  EXPECT_EQ(read(file, u"Attribute", u"quoted"), "  a b  ");
  EXPECT_EQ(read(file, u"Attribute", u"single"), "x");
  // Chinese in the 936 code page: two bytes a character, read back whole, nothing behind it.
  AnsiText content = read(file, u"图号", u"内容");
  EXPECT_EQ(content, a(u"设计院"));
  EXPECT_EQ(content.size(), 6u);
  EXPECT_EQ(read(file, u"图号", u"missing"), "");
  EXPECT_EQ(read(file, u"nosection", u"内容"), "");
  EXPECT_EQ(read(path("none.ini"), u"图号", u"内容"), "");
  // A bare name is looked for in the Windows folder.
  EXPECT_EQ(read("t.ini", u"图号", u"高度"), "3.5");
  EXPECT_TRUE(boxes_->shown().empty());
}

TEST_F(RWini, TheBufferSizeCutsTheValue) {
  write("t.ini", u"[s]\nk=abcdef\ncn=设计院\n");
  std::string file = path("t.ini");
  EXPECT_EQ(read(file, u"s", u"k", 1), "");
  EXPECT_EQ(read(file, u"s", u"k", 0), "");
  EXPECT_EQ(read(file, u"s", u"k", 4), "abc");
  EXPECT_EQ(read(file, u"s", u"k", 255), "abcdef");
  // Never half a double-byte character: 3 bytes of room hold "设" and half of "计", left off.
  EXPECT_EQ(read(file, u"s", u"cn", 5), a(u"设计"));
  EXPECT_EQ(read(file, u"s", u"cn", 4), a(u"设"));
}

TEST_F(RWini, ANegativeSizeIsShownAndGivesNothing) {
  write("t.ini", u"[s]\nk=v\n");
  EXPECT_EQ(read(path("t.ini"), u"s", u"k", -1), "");
  ASSERT_EQ(boxes_->shown().size(), 1u);
  EXPECT_EQ(boxes_->shown()[0].prompt, u"无效的过程调用或参数");
  EXPECT_EQ(boxes_->shown()[0].title, u"VelAid");
}

TEST_F(RWini, AnEmptyFileNameIsRefused) {
  EXPECT_EQ(read("", u"s", u"k"), "");
  EXPECT_EQ(InfWriteStr("", "s", "k", "v"), a(u"没有指定 INI 文件"));
  EXPECT_EQ(InfReadInt("", "s", "k"), 0);
  EXPECT_TRUE(boxes_->shown().empty());
}

TEST_F(RWini, WritesKeepEveryOtherLine) {
  write("t.ini", u"; keep me\r\n[Attribute]\r\nmarks = A;B\r\n\r\n[Other]\r\nx=1\r\n");
  std::string file = path("t.ini");
  EXPECT_EQ(InfWriteStr(file, "ATTRIBUTE", "Marks", a(u"图号;PAGE")), "");
  EXPECT_EQ(InfWriteStr(file, "attribute", "new", ""), "");
  EXPECT_EQ(InfWriteStr(file, a(u"图号"), a(u"宽度比例"), "0.8"), "");
  EXPECT_EQ(bytes("t.ini"), a(u"; keep me\r\n[Attribute]\r\nmarks=图号;PAGE\r\nnew=\r\n\r\n"
                              u"[Other]\r\nx=1\r\n[图号]\r\n宽度比例=0.8\r\n"));
  EXPECT_EQ(read(file, u"attribute", u"marks"), a(u"图号;PAGE"));
  // A new file, named bare, goes into the Windows folder.
  EXPECT_EQ(InfWriteStr("fresh.ini", "s", "k", "v"), "");
  EXPECT_EQ(bytes("fresh.ini"), "[s]\r\nk=v\r\n");
}

TEST_F(RWini, AFailedWriteLeavesTheProfileWhole) {
  EXPECT_EQ(InfWriteStr(path("no/such/folder.ini"), "s", "k", "v"), a(u"写入失败"));
  // A folder where the profile should be is neither read nor replaced.
  std::filesystem::create_directory(folder_ / "dir.ini");
  EXPECT_EQ(InfWriteStr(path("dir.ini"), "s", "k", "v"), a(u"写入失败"));
  EXPECT_TRUE(std::filesystem::is_directory(folder_ / "dir.ini"));
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  write("t.ini", u"[s]\nk=old\n");
  ::chmod(folder_.path().c_str(), 0500);
  AnsiText result = InfWriteStr(path("t.ini"), "s", "k", "new");
  ::chmod(folder_.path().c_str(), 0700);
  EXPECT_EQ(result, a(u"写入失败"));
  EXPECT_EQ(bytes("t.ini"), "[s]\nk=old\n");
}

TEST_F(RWini, ReadsIntegers) {
  write("t.ini", u"[s]\nn=42abc\nz=0\nneg= -7\nhex=0x1F\ntext=abc\n");
  std::string file = path("t.ini");
  EXPECT_EQ(InfReadInt(file, "s", "n"), 42);
  EXPECT_EQ(InfReadInt(file, "S", "Z"), 0);
  EXPECT_EQ(InfReadInt(file, "s", "neg"), -7);
  EXPECT_EQ(InfReadInt(file, "s", "hex"), 31);
  EXPECT_EQ(InfReadInt(file, "s", "text"), 0);
  EXPECT_EQ(InfReadInt(file, "s", "missing"), 0);
}

}  // namespace
}  // namespace vel
