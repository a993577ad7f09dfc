// The file dialog service's pure parts: the system's filter, the name field as typed, and which
// choices the request's flags refuse.
#include "vel/platform/file_dialog.h"

#include <gtest/gtest.h>

#include <fstream>

#include "scratch_folder.h"
#include "vel/platform/text.h"

namespace vel {
namespace {

using namespace std::string_literals;

TEST(FileFilter, PairsOfDescriptionAndPatternsEndAtTheDoubleNul) {
  // The s suffix keeps the embedded NULs, which a plain literal would end at; everything after the
  // double NUL ("ignored", "*") must be dropped.
  auto entries = parseFileFilter(
      u"图形文件 (*.dxf;*.dwg)\0*.dxf; *.dwg\0所有文件 (*.*)\0*.*\0\0ignored\0*\0"s);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].description, u"图形文件 (*.dxf;*.dwg)");
  // Patterns are split at ';' with the blank after it trimmed, so "*.dxf; *.dwg" gives two
  // patterns and neither has a leading space.
  EXPECT_EQ(entries[0].patterns, (std::vector<Text>{u"*.dxf", u"*.dwg"}));
  EXPECT_EQ(entries[1].patterns, std::vector<Text>{u"*.*"});
  // Without its closing NULs, or with a description left alone at the end.
  EXPECT_EQ(parseFileFilter(u"DXF\0*.dxf"s).size(), 1u);
  // A description with no pattern after it is dropped, not kept as an entry with no patterns.
  EXPECT_EQ(parseFileFilter(u"DXF\0*.dxf\0lonely"s).size(), 1u);
  EXPECT_TRUE(parseFileFilter(u"").empty());
}

TEST(FileDialogResult, OneFileIsItsPathSeveralAreFolderAndNames) {
  // One path comes back as itself and one NUL; several in one folder come back as the folder, each
  // bare name, and a closing double NUL.
  EXPECT_EQ(fileDialogResult({u"/srv/a.dxf"}), u"/srv/a.dxf\0"s);
  EXPECT_EQ(fileDialogResult({u"/srv/a.dxf", u"/srv/b.dxf"}), u"/srv\0a.dxf\0b.dxf\0\0"s);
  // The root folder stays "/" rather than turning into an empty folder part.
  EXPECT_EQ(fileDialogResult({u"/a.dxf", u"/b.dxf"}), u"/\0a.dxf\0b.dxf\0\0"s);
  // Paths in different folders, or no path at all, cannot be put in that form.
  EXPECT_EQ(fileDialogResult({u"/srv/a.dxf", u"/tmp/b.dxf"}), std::nullopt);
  EXPECT_EQ(fileDialogResult({}), std::nullopt);
}

TEST(NameField, OneNameOrSeveralInQuotes) {
  struct Case {
    Text field;
    std::vector<Text> names;
  };
  // An unquoted field is one name trimmed at both ends; quoted names need no blank between them,
  // an unclosed quote still gives its name, and empty quotes give nothing.
  const Case cases[] = {
      {u"  a b.dxf ", {u"a b.dxf"}},
      {u"\"a.dxf\" \"b c.dxf\"", {u"a.dxf", u"b c.dxf"}},
      {u"\"a.dxf\"\"b.dxf\"", {u"a.dxf", u"b.dxf"}},
      {u"\"a.dxf", {u"a.dxf"}},
      {u"\"\" \"a.dxf\"", {u"a.dxf"}},
      {u"   ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(splitNameField(c.field), c.names) << toUtf8(c.field);
  EXPECT_EQ(resolveChosenName(u"a.dxf", u"/srv/dwg"), u"/srv/dwg/a.dxf");
  // A relative name is joined to the folder and normalized: "../x/a.dxf" from /srv/dwg lands in
  // /srv/x; an absolute name ignores the folder.
  EXPECT_EQ(resolveChosenName(u"../x/a.dxf", u"/srv/dwg"), u"/srv/x/a.dxf");
  EXPECT_EQ(resolveChosenName(u"/tmp/a.dxf", u"/srv/dwg"), u"/tmp/a.dxf");
}

TEST(RefuseChoice, MissingFilesAndSeveralWhereOneIsAsked) {
  testing::ScratchFolder scratch("vel-file-dialog");
  // Only a.dxf is written, so b.dxf is a file that does not exist.
  std::ofstream(scratch / "a.dxf") << "x";
  Text folder = fromUtf8(scratch.path().string());
  Text present = folder + u"/a.dxf", missing = folder + u"/b.dxf";

  FileDialogRequest open;
  open.flags = ofn::kExplorer | ofn::kFileMustExist;
  EXPECT_EQ(refuseChoice(open, {present}), u"");
  EXPECT_NE(refuseChoice(open, {missing}).find(u"文件不存在"), Text::npos);
  // Without kAllowMultiSelect two files are refused even when both exist.
  EXPECT_NE(refuseChoice(open, {present, present}), u"");
  open.flags |= ofn::kAllowMultiSelect;
  EXPECT_EQ(refuseChoice(open, {present, present}), u"");
  // With it, one missing file among several still refuses the whole choice.
  EXPECT_NE(refuseChoice(open, {present, missing}), u"");

  FileDialogRequest save;
  save.kind = FileDialogKind::kSave;
  save.flags = ofn::kPathMustExist;
  // Under kPathMustExist a missing file is fine for saving; only a missing folder on the way to it
  // is refused.
  EXPECT_EQ(refuseChoice(save, {missing}), u"");
  EXPECT_NE(refuseChoice(save, {folder + u"/nowhere/b.dxf"}).find(u"路径不存在"), Text::npos);
}

}  // namespace
}  // namespace vel
