#include "host/plot/plot_style_table_text.h"

#include "vel/host.h"
#include "vel/platform/text.h"

namespace vel::host {
namespace {

// Tables nest three levels (plot_style{ 0{ ... } }); anything far deeper is not a table.
constexpr std::size_t kMaxDepth = 16;

std::string_view trim(std::string_view s) noexcept {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

Text quoted(std::string_view s) {
  return u"“" + fromUtf8(s.substr(0, 60)) + (s.size() > 60 ? u"…”" : u"”");
}

}  // namespace

void failPlotStyleTable(std::string_view fileName, std::uint32_t line, std::u16string_view what) {
  Text d = u"打印样式表 “" + fromUtf8(fileName) + u"”";
  if (line != 0) d += u" 第 " + fromUtf8(std::to_string(line)) + u" 行";
  d += u": ";
  d += what;
  throw Failure(acad::herr::kInvalidInput, std::move(d));
}

std::vector<PlotStyleTextNode> parsePlotStyleText(std::string_view text,
                                                  std::string_view fileName) {
  std::vector<PlotStyleTextNode> top;
  // The open blocks, innermost last; items go into the innermost one.
  std::vector<PlotStyleTextNode> open;
  auto items = [&]() -> std::vector<PlotStyleTextNode>& {
    return open.empty() ? top : open.back().children;
  };

  std::uint32_t lineNo = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;

    // Values keep their own spaces after '='; only indentation and the line end go.
    std::string_view line = trim(raw);
    if (line.empty()) continue;
    if (std::size_t eq = line.find('='); eq != std::string_view::npos) {
      PlotStyleTextNode node;
      node.key = std::string(trim(line.substr(0, eq)));
      if (node.key.empty()) failPlotStyleTable(fileName, lineNo, u"缺少键名: " + quoted(line));
      std::string_view value = raw.substr(raw.find('=') + 1);
      while (!value.empty() && value.back() == '\r') value.remove_suffix(1);
      node.value = std::string(value);
      node.line = lineNo;
      items().push_back(std::move(node));
    } else if (line.back() == '{') {
      if (open.size() >= kMaxDepth) failPlotStyleTable(fileName, lineNo, u"块嵌套过深");
      PlotStyleTextNode node;
      node.key = std::string(trim(line.substr(0, line.size() - 1)));
      if (node.key.empty()) failPlotStyleTable(fileName, lineNo, u"块缺少名称");
      node.isBlock = true;
      node.line = lineNo;
      open.push_back(std::move(node));
    } else if (line == "}") {
      if (open.empty()) failPlotStyleTable(fileName, lineNo, u"多余的 “}”");
      PlotStyleTextNode done = std::move(open.back());
      open.pop_back();
      items().push_back(std::move(done));
    } else {
      failPlotStyleTable(fileName, lineNo, u"无法识别的一行: " + quoted(line));
    }
  }
  if (!open.empty())
    failPlotStyleTable(fileName, open.back().line,
                       u"块 “" + fromUtf8(open.back().key) + u"” 缺少结尾的 “}”");
  return top;
}

void writePlotStyleText(std::string& out, const std::vector<PlotStyleTextNode>& nodes, int depth) {
  const std::string indent(static_cast<std::size_t>(depth), ' ');
  for (const auto& n : nodes) {
    out += indent;
    out += n.key;
    if (n.isBlock) {
      out += "{\n";
      writePlotStyleText(out, n.children, depth + 1);
      out += indent;
      out += "}\n";
    } else {
      out += '=';
      out += n.value;
      out += '\n';
    }
  }
}

std::string_view stringValue(std::string_view value) noexcept {
  if (!value.empty() && value.front() == '"') value.remove_prefix(1);
  return value;
}

}  // namespace vel::host
