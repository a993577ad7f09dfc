// Shared ground for tests that drive the kernel's exports against the real host: the host's
// automation class registered, message boxes recorded, prompts answered by a script, and no host
// left running between tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "scratch_folder.h"
#include "vel/platform/message_box.h"
#include "vel/platform/object_registry.h"
#include "vel/platform/text.h"
#include "vel/velcore.h"
#include "vel/velhost.h"

namespace vel::testing {

class KernelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::registerAutomationClass();
    boxes = std::make_shared<RecordingMessageBox>();
    setMessageBoxBackend(boxes);
    answer("");
    dir = vel::testing::makeScratchFolder("velora-test");
  }
  void TearDown() override {
    quitRunningHost();
    std::filesystem::remove_all(dir);
  }

  static void quitRunningHost() {
    try {
      auto app =
          std::dynamic_pointer_cast<acad::AcadApplication>(getObject(u"AutoCAD.Application"));
      if (app) app->Quit();
    } catch (const Failure&) {
    }
  }

  // Answers for the host's prompts, in the script syntax of vel/host_input.h.
  void answer(const std::string& script) { host::setInputSource(host::makeScriptInput(script)); }

  // Writes a file below the test's folder; `name` is UTF-8.
  std::string write(const std::string& name, const std::string& content) {
    std::filesystem::path path = dir / std::filesystem::path(name);
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }

  std::shared_ptr<RecordingMessageBox> boxes;
  std::filesystem::path dir;
};

// A small R12 drawing in code page 936: a line (handle 10), a block TB with the attribute
// definitions NO and TITLE, and a reference to it (handle 20) whose attributes hold NO=12 and
// TITLE=总图.
inline std::string titleBlockDxf() {
  std::string dxf = R"DXF(0
SECTION
2
HEADER
9
$ACADVER
1
AC1009
9
$DWGCODEPAGE
3
ANSI_936
9
$HANDSEED
5
100
0
ENDSEC
0
SECTION
2
BLOCKS
0
BLOCK
8
0
2
TB
70
2
10
0.0
20
0.0
30
0.0
3
TB
0
LINE
8
0
10
0.0
20
0.0
30
0.0
11
100.0
21
0.0
31
0.0
0
ATTDEF
8
0
10
5.0
20
5.0
30
0.0
40
2.5
1
0
3
NO
2
NO
70
0
0
ATTDEF
8
0
10
5.0
20
10.0
30
0.0
40
2.5
1

3
TITLE
2
TITLE
70
0
0
ENDBLK
8
0
0
ENDSEC
0
SECTION
2
ENTITIES
0
LINE
5
10
8
0
10
0.0
20
0.0
30
0.0
11
50.0
21
50.0
31
0.0
0
INSERT
5
20
8
0
66
1
2
TB
10
200.0
20
0.0
30
0.0
0
ATTRIB
5
21
8
0
10
205.0
20
5.0
30
0.0
40
2.5
1
12
2
NO
70
0
0
ATTRIB
5
22
8
0
10
205.0
20
10.0
30
0.0
40
2.5
1
@TITLE@
2
TITLE
70
0
0
SEQEND
5
23
8
0
0
ENDSEC
0
EOF
)DXF";
  std::string title = toCodePage(u"总图", 936);
  dxf.replace(dxf.find("@TITLE@"), 7, title);
  return dxf;
}

}  // namespace vel::testing
