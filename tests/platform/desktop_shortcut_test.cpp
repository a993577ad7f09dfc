#include "vel/platform/desktop_shortcut.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>

#include "scratch_folder.h"

namespace vel {
namespace {

TEST(DesktopShortcut, WritesAnExecutableLauncherWithQuotedTarget) {
  vel::testing::ScratchFolder scratch("desktop-shortcut");
  DesktopShortcut s{u"CAD 批量打印 V0.1.0", "/opt/my $apps/Velora",  "/opt/my $apps/Velora",
                    u"ALT+SHIFT+P",         u"批量打印图框\n到 PDF", "Graphics;Engineering;"};
  auto file = createDesktopShortcut(scratch / "Desktop", s);
  EXPECT_EQ(file, scratch / "Desktop/CAD 批量打印 V0.1.0.desktop");
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, desktopEntryText(s));
  EXPECT_NE(text.find("Name=CAD 批量打印 V0.1.0\n"), std::string::npos);
  EXPECT_NE(text.find("Exec=\"/opt/my \\\\$apps/Velora\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("X-Velora-Hotkey=ALT+SHIFT+P\n"), std::string::npos);
  EXPECT_NE(text.find("Comment=批量打印图框\\n到 PDF\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Categories=Graphics;Engineering;\n"), std::string::npos) << text;
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR);

  // A "/" in a name cannot put the launcher elsewhere.
  s.name = u"../escape";
  EXPECT_EQ(createDesktopShortcut(scratch / "Desktop", s).parent_path(), scratch / "Desktop");
}

TEST(DesktopShortcut, DesktopFolderFromTheEnvironmentFirst) {
  ::setenv("XDG_DESKTOP_DIR", "/tmp/some desktop", 1);
  EXPECT_EQ(desktopFolder(), std::filesystem::path("/tmp/some desktop"));
  ::unsetenv("XDG_DESKTOP_DIR");
  EXPECT_TRUE(desktopFolder().is_absolute());
}

}  // namespace
}  // namespace vel
