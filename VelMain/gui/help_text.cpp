/*
 * Supplies the fixed texts shown by the help window and the About box: an HTML guide in Chinese
 * covering schemes, how frames are found, the PDF modes, the plot routes and the shortcut keys,
 * and a short plain-text About message built around the version passed in.
 */
#include "VelMain/gui/help_text.h"

namespace vel::app::gui {

// A raw string literal, so the HTML needs no escaping except &lt; for the naming-rule example.
std::string helpGuideHtml() {
  return R"(<html><body>
<h2>Velora 批量打图</h2>
<p>把图纸加入列表，选好出图方案和选项，按 <b>F5</b> 开始出图。出图时可随时按 <b>Esc</b> 取消，
当前这一幅出完即停，已出的文件都会保留。</p>

<h3>什么是出图方案</h3>
<p>一个方案说明一种图框怎样出图：打印设备、图纸尺寸、打印样式表、份数、是否布满图纸，
以及这种图框的图块名（多个名称用分号隔开）。只有勾选“使用”的方案参与出图。
方案保存在 PlotSet.xml 中，按 <b>Ctrl+S</b> 保存。</p>

<h3>怎样找到图框</h3>
<p>程序在每张图纸的模型空间里查找图块名与方案相符的图块参照，每个图块参照就是一幅图框，
按方案的设备和图纸出图。图框按“排序”一项（X;Y;方式）排列先后：X、Y 为 0 时表示该方向倒序，
方式 1 到 4 表示先行后列或先列后行等排列方式。</p>

<h3>PDF 方式</h3>
<ul>
<li><b>0</b>：每幅图框一个 PDF，文件名为“图纸名-001.pdf”……</li>
<li><b>1</b>：每张图纸一个 PDF，包含其全部图框。</li>
<li><b>2</b>：按命名规则 &lt;Att:属性名&gt; 取图框属性值，相同属性值的图框合并为一个 PDF，以属性值命名。</li>
</ul>
<p>出图路线：“打印设备”按方案的设备出图，设备名含“PDF 打印机”一项文字的出成 PDF；
“打印文件”每幅出成 .plt 文件；“PDF”所有图框都出成 PDF。</p>

<h3>快捷键</h3>
<table>
<tr><td>Ctrl+O</td><td>添加图纸</td></tr>
<tr><td>Ctrl+Shift+O</td><td>添加文件夹</td></tr>
<tr><td>Delete</td><td>移除选中的图纸</td></tr>
<tr><td>F5</td><td>开始出图</td></tr>
<tr><td>Esc</td><td>取消出图</td></tr>
<tr><td>Ctrl+S</td><td>保存方案</td></tr>
<tr><td>F1</td><td>帮助</td></tr>
</table>
</body></html>)";
}

// The version sits on the second line, after the product name.
std::string aboutText(const std::string& version) {
  return "Velora 批量打图\n版本 " + version +
         "\n\n批量打印 CAD 图纸中的图框：出到打印设备、打印文件或 PDF。";
}

}  // namespace vel::app::gui
