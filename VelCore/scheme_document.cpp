#include "VelCore/scheme_document.h"

#include <algorithm>
#include <sstream>

#include "VelCore/scheme_encoding.h"
#include "VelCore/scheme_file.h"
#include "VelCore/scheme_xml.h"
#include "vel/platform/text.h"

namespace vel::core {
namespace {

// Everything the document holds, as it is written: comments, processing instructions, the
// declaration and the document type, white space (top-level included, hence a fragment), line
// breaks and character references untouched. What is not unescaped is written without escaping.
constexpr unsigned kKeepEverything =
    (pugi::parse_full | pugi::parse_ws_pcdata | pugi::parse_fragment) &
    ~(pugi::parse_eol | pugi::parse_escapes | pugi::parse_wconv_attribute);
constexpr unsigned kWriteAsParsed =
    pugi::format_raw | pugi::format_no_declaration | pugi::format_no_escapes;

// The four spaces a scheme is written after, on the line where the one before it ends.
constexpr const char* kSchemeIndent = "    ";
constexpr const char* kFieldIndent = "        ";

bool isBlankText(pugi::xml_node node) {
  if (!node || node.type() != pugi::node_pcdata) return false;
  return std::string_view(node.value()).find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// Text as the unescaping reader gives it back. A carriage return is written as a reference: the
// reader turns a written one into a line feed.
std::string escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '\r':
        out += "&#13;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Repairs what the writer would change in the nodes it writes back unescaped: an element the file
// wrote as a start and an end tag stays so (the writer gives a childless element one empty tag),
// and an attribute the file quoted with apostrophes may hold a quotation mark, which the writer's
// quotation marks would end.
class AsParsed : public pugi::xml_tree_walker {
 public:
  explicit AsParsed(std::string_view source) : source_(source) {}
  bool for_each(pugi::xml_node& node) override {
    for (pugi::xml_attribute attribute : node.attributes()) {
      std::string_view value = attribute.value();
      if (value.find('"') == std::string_view::npos) continue;
      std::string quoted;
      for (char c : value) quoted += c == '"' ? std::string("&quot;") : std::string(1, c);
      attribute.set_value(quoted.c_str());
    }
    if (node.type() == pugi::node_element && !node.first_child() && !selfClosing(node))
      node.append_child(pugi::node_pcdata);
    return true;
  }

 private:
  // Whether the start tag, which begins at the node's name, ends in "/>".
  bool selfClosing(pugi::xml_node node) const {
    std::ptrdiff_t offset = node.offset_debug();
    if (offset < 0) return true;
    char quote = 0;
    for (std::size_t at = static_cast<std::size_t>(offset); at < source_.size(); ++at) {
      char c = source_[at];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        return at > 0 && source_[at - 1] == '/';
      }
    }
    return true;
  }
  std::string_view source_;
};

// Removes a node's indentation with it: the spaces before it on its line and, when a line break
// follows it, the line break that began its line, so that no empty line is left.
void dropIndentation(pugi::xml_node node) {
  pugi::xml_node before = node.previous_sibling();
  if (!isBlankText(before)) return;
  std::string text = before.value();
  text.erase(text.find_last_not_of(" \t") + 1);
  pugi::xml_node after = node.next_sibling();
  bool lineFollows = isBlankText(after) && (after.value()[0] == '\r' || after.value()[0] == '\n');
  if (lineFollows && !text.empty() && text.back() == '\n') {
    text.pop_back();
    if (!text.empty() && text.back() == '\r') text.pop_back();
  }
  if (text.empty())
    node.parent().remove_child(before);
  else
    before.set_value(text.c_str());
}

void setText(pugi::xml_node element, const std::string& text) {
  while (pugi::xml_node child = element.first_child()) element.remove_child(child);
  element.append_child(pugi::node_pcdata).set_value(escaped(text).c_str());
}

std::u16string fieldPlace(const std::string& scheme, std::size_t field) {
  return u"方案“" + fromUtf8(scheme) + u"”的 " + fromUtf8(kSchemeFieldNames[field]) + u" ";
}

// The declaration as the file wrote it, apostrophes and spacing included, rather than as the
// writer would rebuild it: a processing instruction is written back as its text stands.
void keepDeclarationAsWritten(pugi::xml_document& document, std::string_view text) {
  pugi::xml_node declaration = document.first_child();
  std::size_t end = text.find("?>");
  if (declaration.type() != pugi::node_declaration || !text.starts_with("<?xml") ||
      end == std::string_view::npos)
    return;
  std::string_view inside = text.substr(5, end - 5);
  inside.remove_prefix(std::min(inside.find_first_not_of(" \t\r\n"), inside.size()));
  pugi::xml_node kept = document.insert_child_before(pugi::node_pi, declaration);
  kept.set_name("xml");
  kept.set_value(std::string(inside).c_str());
  document.remove_child(declaration);
}

// Rewrites the fields whose text changed, at the positions reading takes them from; fields past
// the node's last child are appended after it, indented as it is.
void updateScheme(pugi::xml_node scheme, const std::vector<std::string>& was,
                  const std::vector<std::string>& texts) {
  std::vector<pugi::xml_node> children = positionalChildren(scheme);
  std::size_t end = 0;  // one past the last field that changed
  for (std::size_t f = 0; f < kSchemeFieldCount; ++f)
    if (was[f] != texts[f]) end = f + 1;
  for (std::size_t f = 0; f < std::min(end, children.size()); ++f) {
    if (was[f] == texts[f]) continue;
    pugi::xml_node child = children[f];
    if (child.type() != pugi::node_element) {
      // A text in a field's place becomes an element: a text written there could merge with its
      // neighbours or vanish as white space, and move every later field.
      pugi::xml_node element = scheme.insert_child_before(kSchemeFieldNames[f], child);
      scheme.remove_child(child);
      child = element;
    }
    setText(child, texts[f]);
  }
  pugi::xml_node last = children.back();
  std::string indent = isBlankText(last.previous_sibling()) ? last.previous_sibling().value() : "";
  for (std::size_t f = children.size(); f < end; ++f) {
    if (!indent.empty()) {
      last = scheme.insert_child_after(pugi::node_pcdata, last);
      last.set_value(indent.c_str());
    }
    last = scheme.insert_child_after(kSchemeFieldNames[f], last);
    setText(last, texts[f]);
  }
}

void fillNewScheme(pugi::xml_node scheme, const std::vector<std::string>& texts,
                   const std::string& lineBreak) {
  scheme.append_child(pugi::node_pcdata).set_value(lineBreak.c_str());
  for (std::size_t f = 0; f < kSchemeFieldCount; ++f) {
    scheme.append_child(pugi::node_pcdata).set_value(kFieldIndent);
    setText(scheme.append_child(kSchemeFieldNames[f]), texts[f]);
    scheme.append_child(pugi::node_pcdata).set_value(lineBreak.c_str());
  }
}

bool follows(pugi::xml_node node, pugi::xml_node anchor) {
  for (pugi::xml_node n = anchor.next_sibling(); n; n = n.next_sibling())
    if (n == node) return true;
  return false;
}

// Puts a scheme after the one saved before it, unless it stands after it already; the first
// scheme of the list stays where it is, or, when new, goes before the file's first scheme or at
// the end of the root.
void place(pugi::xml_node root, pugi::xml_node scheme, pugi::xml_node previous,
           pugi::xml_node firstInFile, bool isNew) {
  if (previous) {
    if (!isNew && follows(scheme, previous)) return;
    dropIndentation(scheme);
    root.insert_move_after(scheme, previous);
    root.insert_child_after(pugi::node_pcdata, previous).set_value(kSchemeIndent);
  } else if (isNew && firstInFile) {
    root.insert_move_before(scheme, firstInFile);
    root.insert_child_before(pugi::node_pcdata, firstInFile).set_value(kSchemeIndent);
  } else if (isNew) {
    root.insert_child_before(pugi::node_pcdata, scheme).set_value(kSchemeIndent);
  }
}

}  // namespace

std::vector<int> matchSchemes(const std::vector<PlotScheme>& inFile,
                              const std::vector<PlotScheme>& list) {
  std::vector<int> match(list.size(), -1);
  std::vector<bool> claimed(inFile.size(), false);
  for (std::size_t i = 0; i < list.size(); ++i)
    for (std::size_t j = 0; j < inFile.size(); ++j)
      if (!claimed[j] && inFile[j].ProjectName == list[i].ProjectName) {
        match[i] = static_cast<int>(j);
        claimed[j] = true;
        break;
      }
  for (std::size_t i = 0; i < list.size() && i < inFile.size(); ++i)
    if (match[i] < 0 && !claimed[i]) {
      match[i] = static_cast<int>(i);
      claimed[i] = true;
    }
  return match;
}

std::optional<std::string> rewriteSchemeFile(std::string_view existing,
                                             const std::vector<PlotScheme>& schemes) {
  // A file in an encoding that cannot be read may be sound: it is refused, never replaced. One
  // that is no document at all is replaced; one that is, but holds bytes its encoding does not
  // allow, would have them replaced, and is refused.
  SchemeEncoding encoding = detectSchemeEncoding(existing);
  std::optional<std::vector<SchemeNode>> nodes = readSchemeNodes(existing);
  if (!nodes) return std::nullopt;
  std::string text = schemeTextAsUtf8Exactly(existing, encoding);
  pugi::xml_document document;
  if (!document.load_buffer(text.data(), text.size(), kKeepEverything, pugi::encoding_utf8))
    return std::nullopt;
  pugi::xml_node root = document.document_element();
  keepDeclarationAsWritten(document, text);
  AsParsed asParsed(text);
  document.traverse(asParsed);

  std::vector<pugi::xml_node> inDocument;
  for (pugi::xml_node child : root.children())
    if (isSchemeNode(positionalChildren(child))) inDocument.push_back(child);
  if (inDocument.size() != nodes->size()) throw Failure(err::kInvalidCall, u"方案文件无法原样改写");
  std::vector<PlotScheme> inFile(nodes->size());
  for (std::size_t j = 0; j < inFile.size(); ++j) fillScheme(inFile[j], (*nodes)[j]);

  std::vector<int> match = matchSchemes(inFile, schemes);
  std::vector<bool> kept(inFile.size(), false);
  for (int j : match)
    if (j >= 0) kept[static_cast<std::size_t>(j)] = true;
  for (std::size_t j = 0; j < inDocument.size(); ++j) {
    if (kept[j]) continue;
    dropIndentation(inDocument[j]);
    root.remove_child(inDocument[j]);
  }
  pugi::xml_node firstInFile;
  for (std::size_t j = 0; j < inDocument.size() && !firstInFile; ++j)
    if (kept[j]) firstInFile = inDocument[j];

  const std::string lineBreak =
      text.find("\r\n") != std::string::npos || text.find('\n') == std::string::npos ? "\r\n"
                                                                                     : "\n";
  pugi::xml_node previous;
  for (std::size_t i = 0; i < schemes.size(); ++i) {
    std::vector<std::string> texts = schemeFieldTexts(schemes[i]);
    const int j = match[i];
    const bool isNew = j < 0;
    std::vector<std::string> was;
    if (!isNew) was = schemeFieldTexts(inFile[static_cast<std::size_t>(j)]);
    for (std::size_t f = 0; f < kSchemeFieldCount; ++f)
      if (isNew || was[f] != texts[f])
        requireEncodable(fromUtf8(texts[f]), encoding, fieldPlace(texts[0], f));
    pugi::xml_node scheme;
    if (!isNew) {
      scheme = inDocument[static_cast<std::size_t>(j)];
      updateScheme(scheme, was, texts);
    } else {
      scheme = root.append_child("Values");
      fillNewScheme(scheme, texts, lineBreak);
    }
    place(root, scheme, previous, firstInFile, isNew);
    previous = scheme;
  }

  std::ostringstream out;
  document.save(out, "", kWriteAsParsed, pugi::encoding_utf8);
  return schemeBytesFromUtf8(out.str(), encoding);
}

}  // namespace vel::core
