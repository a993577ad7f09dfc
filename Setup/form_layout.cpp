/*
 * Holds the wizard window's designer table as one constant array and hands it out as a span.
 * Frame2, Frame4 and Frame5 occupy the same rectangle below the header band, and Form1 shows one
 * of them, or the welcome band Frame1, per page.
 */
#include "Setup/form_layout.h"

namespace vel::setup {

namespace {

constexpr FontSpec kWindowFont{9, false};
constexpr FontSpec kTitleFont{14.25, true};
constexpr FontSpec kSubtitleFont{10.5, false};
constexpr FontSpec kWelcomeTitleFont{15.75, false};
constexpr FontSpec kWelcomeFont{10.5, false};

using K = ControlKind;

// Rows give the name, kind, parent, left, top, width and height in twips, font and text, with an
// optional enabled flag; only Option3 sets it to false. Negative places start a control outside
// its parent's corner, and twipsToPixels rounds them symmetrically: -120 becomes -8. Form1
// overwrites the design texts of Label4, Label5, Label11, Label12 and Option3 page by page.
constexpr ControlLayout kLayout[] = {
    {"Frame3", K::kHeaderBand, "", -120, -120, 7695, 1095, kWindowFont, u""},
    {"Label4", K::kLabel, "Frame3", 600, 240, 1200, 285, kTitleFont, u"许可协议"},
    {"Label5", K::kLabel, "Frame3", 1200, 600, 3150, 210, kSubtitleFont,
     u"请在继续之前阅读以下重要信息！"},
    {"BackCmd", K::kButton, "", 3120, 4800, 1215, 495, kWindowFont, u"< 上一步(&B)"},
    {"NextCmd", K::kButton, "", 4560, 4800, 1215, 495, kWindowFont, u"下一步(&N) >"},
    {"Command3", K::kButton, "", 6000, 4800, 1215, 495, kWindowFont, u"取消"},
    {"Frame1", K::kHeaderBand, "", 0, -240, 7575, 4815, kWindowFont, u""},
    {"Picture1", K::kPicture, "Frame1", 0, 240, 2415, 4575, kWindowFont, u""},
    {"Label2", K::kLabel, "Frame1", 2520, 480, 4935, 855, kWelcomeTitleFont, u""},
    {"Label1", K::kLabel, "Frame1", 2520, 1560, 4935, 3135, kWelcomeFont, u""},
    {"Frame2", K::kFrame, "", -120, 840, 7695, 3735, kWindowFont, u""},
    {"Label3", K::kLabel, "Frame2", 840, 240, 6255, 255, kWindowFont,
     u"请仔细阅读以下许可协议。您必须接受协议中的条款，才可以继续安装。"},
    {"Text1", K::kLicenceBox, "Frame2", 840, 600, 6135, 2655, kWindowFont, u""},
    {"Option1", K::kOption, "Frame2", 960, 3360, 1215, 255, kWindowFont, u"我接收(&A)"},
    {"Option2", K::kOption, "Frame2", 2280, 3360, 1335, 255, kWindowFont, u"我不接受(&D)"},
    {"Frame4", K::kFrame, "", -120, 840, 7695, 3735, kWindowFont, u""},
    {"Label6", K::kLabel, "Frame4", 840, 480, 6255, 255, kWindowFont,
     u"安装程序将把软件安装到以下目录"},
    {"Label7", K::kLabel, "Frame4", 840, 840, 6255, 375, kWindowFont,
     u"若要继续请点击“下一步”。若要更换安装位置，请点击“浏览”。"},
    {"TxtSoftPath", K::kTextBox, "Frame4", 840, 1440, 4935, 325, kWindowFont, u""},
    {"Command4", K::kButton, "Frame4", 5880, 1415, 1095, 375, kWindowFont, u"浏览(&R)..."},
    {"Label8", K::kLabel, "Frame4", 840, 3360, 4935, 255, kWindowFont, u""},
    {"Frame5", K::kFrame, "", -120, 840, 7695, 3735, kWindowFont, u""},
    {"Label10", K::kLabel, "Frame5", 840, 480, 6135, 855, kWindowFont, u""},
    {"Label9", K::kLabel, "Frame5", 840, 1440, 900, 180, kWindowFont, u"安装进度："},
    {"Picture2", K::kPicture, "Frame5", 840, 1680, 6135, 375, kWindowFont, u""},
    {"Label11", K::kLabel, "Frame5", 840, 2280, 6135, 735, kWindowFont, u"正在复制："},
    {"Label12", K::kLabel, "Frame5", 840, 3120, 6135, 495, kWindowFont,
     u"您可以随时点击“取消”按钮终止安装。"},
    // Last, so that it lies above the pages it overlaps.
    {"Option3", K::kOption, "", -240, 4440, 975, 255, kWindowFont, u" Velora", false},
};

}  // namespace

// The span refers to static storage and stays valid for the whole run.
std::span<const ControlLayout> form1Layout() {
  return kLayout;
}

}  // namespace vel::setup
