/*
 * Checks the options panel's choices and turns them into the kernel's plot options, converting
 * each UTF-8 text to the system code page.
 */
#include "VelMain/gui/plot_choices.h"

#include "VelMain/sheet_order.h"
#include "vel/platform/text.h"

namespace vel::app::gui {

std::string problemWith(const PlotChoices& c) {
  if (c.outputFolder.empty()) return "请选择输出目录";
  if (c.pdfMode < 0 || c.pdfMode > 2) return "PDF 方式只能是 0、1 或 2";
  // Merging PDFs by attribute value (mode 2) needs an <Att:...> name rule, except when plotting to
  // plot files.
  if (c.route != PlotRoute::kPlotFile && c.pdfMode == 2 &&
      c.nameRule.find("<Att:") == std::string::npos)
    return "按属性值合并 PDF 时，命名规则须为 <Att:属性名>";
  if (!parseSheetOrder(c.arrange)) return "排序参数输入错误！（格式 X;Y;方式，方式为 1 到 4）";
  return {};
}

PlotOptions plotOptionsOf(const PlotChoices& c, const std::string& outputFolder) {
  PlotOptions o;
  o.ArrangeText = toAnsi(fromUtf8(c.arrange));
  o.AutoRotate = c.autoRotate ? 1 : 0;
  o.Rotate180 = c.rotate180 ? 1 : 0;
  o.ToFile = c.route == PlotRoute::kPlotFile ? 1 : 0;
  o.PdfMode = static_cast<Integer>(c.pdfMode);
  o.NameRule = toAnsi(fromUtf8(c.nameRule));
  o.OutputFolder = toAnsi(fromUtf8(outputFolder));
  o.Overwrite = c.overwrite ? kTrue : kFalse;
  return o;
}

std::string pdfPrinterOf(const PlotChoices& c) {
  // The PDF route gives an empty name, which the kernel reads as sending every device to PDF.
  return c.route == PlotRoute::kPdf ? std::string() : toAnsi(fromUtf8(c.pdfPrinter));
}

}  // namespace vel::app::gui
