#include "VelCore/scheme_file.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "VelCore/scheme_encoding.h"
#include "VelCore/scheme_xml.h"
#include "vel/platform/text.h"

namespace vel::core {
namespace {

constexpr const char* kCrLf = "\r\n";

// Children in file order; reading fills fields by these positions.
enum Field {
  kProjectName,
  kPrinterName,
  kPaperLocaleName,
  kPaperCanonicalName,
  kBlockName,
  kIsCovered,
  kPrintStyle,
  kIsUse,
  kPaperWidth,
  kPaperHeight,
  kNumberOfCopies,
  kFieldCount
};
static_assert(kFieldCount == kSchemeFieldCount);

std::string boolText(VBool value) {
  return value != kFalse ? "True" : "False";
}

void appendText(pugi::xml_node parent, const char* text) {
  parent.append_child(pugi::node_pcdata).set_value(text);
}

void appendField(int indent, pugi::xml_node parent, const char* name, const std::string& text) {
  appendText(parent, std::string(static_cast<std::size_t>(indent), ' ').c_str());
  parent.append_child(name).text().set(text.c_str());
  appendText(parent, kCrLf);
}

// The text content of an element: all its character data, in order.
std::string textContent(pugi::xml_node node) {
  std::string text;
  for (pugi::xml_node n = node.first_child(); n; n = n.next_sibling()) {
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
      text += n.value();
    else if (n.type() == pugi::node_element)
      text += textContent(n);
  }
  return text;
}

// Each conversion leaves the field alone when the text does not convert.
template <class Assign>
void convertField(const std::string& text, Assign&& assign) {
  try {
    assign(Variant(fromUtf8(text)));
  } catch (const Failure&) {
  }
}

void fillField(PlotScheme& s, int field, const std::string& text) {
  switch (field) {
    case kProjectName:
      s.ProjectName = fromUtf8(text);
      break;
    case kPrinterName:
      s.PrinterName = fromUtf8(text);
      break;
    case kPaperLocaleName:
      s.PaperLocaleName = fromUtf8(text);
      break;
    case kPaperCanonicalName:
      s.PaperCanonicalName = fromUtf8(text);
      break;
    case kBlockName:
      s.BlockName = fromUtf8(text);
      break;
    case kPrintStyle:
      s.PrintStyle = fromUtf8(text);
      break;
    case kIsCovered:
      convertField(text, [&](const Variant& v) { s.IsCovered = v.toBool(); });
      break;
    case kIsUse:
      convertField(text, [&](const Variant& v) { s.IsUse = v.toBool(); });
      break;
    case kPaperWidth:
      convertField(text, [&](const Variant& v) { s.PaperWidth = v.toDouble(); });
      break;
    case kPaperHeight:
      convertField(text, [&](const Variant& v) { s.PaperHeight = v.toDouble(); });
      break;
    case kNumberOfCopies:
      convertField(text, [&](const Variant& v) { s.NumberOfCopies = v.toInteger(); });
      break;
  }
}

bool isElementNamed(pugi::xml_node node, const char* name) {
  return node && node.type() == pugi::node_element && std::string_view(node.name()) == name;
}

bool isBlank(const char* text) {
  for (; *text; ++text)
    if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n') return false;
  return true;
}

}  // namespace

const char* const kSchemeFieldNames[kSchemeFieldCount] = {
    "ProjectName", "PrinterName", "PaperLocaleName", "PaperCanonicalName",
    "BlockName",   "IsCovered",   "PrintStyle",      "IsUse",
    "PaperWidth",  "PaperHeight", "NumberOfCopies"};

std::vector<std::string> schemeFieldTexts(const PlotScheme& s) {
  std::vector<std::string> texts(kFieldCount);
  texts[kProjectName] = toUtf8(s.ProjectName);
  texts[kPrinterName] = toUtf8(s.PrinterName);
  texts[kPaperLocaleName] = toUtf8(s.PaperLocaleName);
  texts[kPaperCanonicalName] = toUtf8(s.PaperCanonicalName);
  texts[kBlockName] = toUtf8(s.BlockName);
  texts[kIsCovered] = boolText(s.IsCovered);
  texts[kPrintStyle] = toUtf8(s.PrintStyle);
  texts[kIsUse] = boolText(s.IsUse);
  texts[kPaperWidth] = formatSchemeNumber(s.PaperWidth);
  texts[kPaperHeight] = formatSchemeNumber(s.PaperHeight);
  texts[kNumberOfCopies] = std::to_string(s.NumberOfCopies);
  return texts;
}

std::vector<pugi::xml_node> positionalChildren(pugi::xml_node node) {
  std::vector<pugi::xml_node> children;
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    pugi::xml_node_type type = child.type();
    if (type == pugi::node_element || type == pugi::node_cdata ||
        (type == pugi::node_pcdata && !isBlank(child.value())))
      children.push_back(child);
  }
  return children;
}

bool isSchemeNode(const std::vector<pugi::xml_node>& children) {
  return children.size() >= 2 && isElementNamed(children[0], "ProjectName") &&
         isElementNamed(children[1], "PrinterName");
}

std::string formatSchemeNumber(double value) {
  if (value == 0 || !std::isfinite(value)) return value == 0 ? "0" : std::to_string(value);
  // The exact decimal expansion, rounded to 15 significant digits with halves away from zero,
  // as the runtime prints a Double (printf would round the tie 420.1583251953125 to even).
  char buf[800];
  std::snprintf(buf, sizeof buf, "%.760e", std::fabs(value));
  std::string digits;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  int exponent = std::atoi(p + 1);
  bool up = digits.size() > 15 && digits[15] >= '5';
  digits.resize(15);
  if (up) {
    int i = 14;
    while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9')
      digits[static_cast<std::size_t>(i--)] = '0';
    if (i < 0) {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++exponent;
    } else {
      ++digits[static_cast<std::size_t>(i)];
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = value < 0 ? "-" : "";
  if (exponent < -5 || exponent >= 15) {
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    char e[16];
    std::snprintf(e, sizeof e, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return out + e;
  }
  if (exponent < 0)
    return out + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  std::size_t intDigits = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() <= intDigits) return out + digits + std::string(intDigits - digits.size(), '0');
  return out + digits.substr(0, intDigits) + "." + digits.substr(intDigits);
}

std::string formatSchemeFile(const std::vector<PlotScheme>& schemes) {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("Root");
  appendText(root, kCrLf);
  for (const PlotScheme& scheme : schemes) {
    appendText(root, "    ");
    pugi::xml_node values = root.append_child("Values");
    appendText(values, kCrLf);
    std::vector<std::string> texts = schemeFieldTexts(scheme);
    for (int f = 0; f < kFieldCount; ++f) appendField(8, values, kSchemeFieldNames[f], texts[f]);
  }
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str() + kCrLf;
}

std::optional<std::vector<SchemeNode>> readSchemeNodes(std::string_view bytes) {
  std::string text;
  try {
    text = schemeTextAsUtf8(bytes, detectSchemeEncoding(bytes));
  } catch (const Failure&) {
    return std::nullopt;  // an encoding that cannot be read is a file that cannot be read
  }
  pugi::xml_document doc;
  // Whitespace-only text between elements is not kept, as the file's reader never kept it.
  pugi::xml_parse_result parsed =
      doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  pugi::xml_node root = doc.document_element();
  if (!parsed || !root) return std::nullopt;

  std::vector<SchemeNode> nodes;
  for (pugi::xml_node node = root.first_child(); node; node = node.next_sibling()) {
    std::vector<pugi::xml_node> children = positionalChildren(node);
    if (!isSchemeNode(children)) continue;
    SchemeNode texts;
    for (std::size_t i = 0; i < children.size() && i < kSchemeFieldCount; ++i)
      texts.push_back(textContent(children[i]));
    nodes.push_back(std::move(texts));
  }
  return nodes;
}

void fillScheme(PlotScheme& scheme, const SchemeNode& node) {
  for (std::size_t i = 0; i < node.size() && i < kFieldCount; ++i)
    fillField(scheme, static_cast<int>(i), node[i]);
}

}  // namespace vel::core
