/*
 * Turns the parallel code and value arrays into a tree of Node values and evaluates that tree
 * against a FilterSubject. parse keeps a stack of open -4 groups. Each test joins the innermost
 * open group; a closing operator checks its group's operand count and hands the group to the one
 * below. The bottom entry is the implicit "and" that becomes root_. codesAsked_ records each
 * tested code once, in first-seen order, and matches walks the tree recursively, each test reading
 * the subject field its code selects.
 */
#include "host/drawing/selection_filter.h"

#include <algorithm>
#include <string>

#include "host/drawing/wildcard.h"
#include "vel/host.h"
#include "vel/platform/text.h"

namespace vel::host {

// Group kinds use only children; TextTest uses code and pattern, and NumberTest uses code and
// number.
struct SelectionFilter::Node {
  enum class Kind { And, Or, Not, Xor, TextTest, NumberTest };
  Kind kind = Kind::And;
  int code = 0;
  Text pattern;
  long number = 0;
  std::vector<Node> children;
};

namespace {

using Node = SelectionFilter::Node;

[[noreturn]] void invalid(const std::u16string& why) {
  throw Failure(acad::herr::kInvalidInput, u"无效输入：选择过滤器" + why);
}

std::u16string number(long n) {
  return fromUtf8(std::to_string(n));
}

bool isTextCode(int code) {
  switch (code) {
    case 0:
    case 1:
    case 2:
    case 6:
    case 7:
    case 8:
    case 410:
      return true;
    default:
      return false;
  }
}
bool isNumberCode(int code) {
  return code == 62 || code == 66 || code == 67;
}

std::vector<Variant> asList(const Variant& v) {
  if (v.isArray()) return v.toArray().items();
  return {v};
}

// Only the codes isTextCode accepts reach here, so the default case serves 410, the layout name.
const Text& textField(const FilterSubject& s, int code) {
  switch (code) {
    case 0:
      return s.type;
    case 1:
      return s.text;
    case 2:
      return s.name;
    case 6:
      return s.linetype;
    case 7:
      return s.style;
    case 8:
      return s.layer;
    default:
      return s.layout;
  }
}

// Only 62, 66 and 67 reach here, so the default case is 67; the two flags compare as 1 or 0.
long numberField(const FilterSubject& s, int code) {
  switch (code) {
    case 62:
      return s.color;
    case 66:
      return s.attributesFollow ? 1 : 0;
    default:
      return s.paperSpace ? 1 : 0;
  }
}

// And and Or stop at the first child that settles the result. Not and Xor index their children
// directly, relying on checkOperands having fixed their counts at parse time.
bool evaluate(const Node& n, const FilterSubject& s) {
  switch (n.kind) {
    case Node::Kind::And:
      for (const auto& c : n.children)
        if (!evaluate(c, s)) return false;
      return true;
    case Node::Kind::Or:
      for (const auto& c : n.children)
        if (evaluate(c, s)) return true;
      return false;
    case Node::Kind::Not:
      return !evaluate(n.children.front(), s);
    case Node::Kind::Xor:
      return evaluate(n.children[0], s) != evaluate(n.children[1], s);
    case Node::Kind::TextTest:
      return matchWildcard(n.pattern, textField(s, n.code));
    case Node::Kind::NumberTest:
      return numberField(s, n.code) == n.number;
  }
  return false;
}

struct Bracket {
  const char16_t* open;
  const char16_t* close;
  Node::Kind kind;
};
// Each entry pairs an opening and a closing word with the group kind; parse compares the trimmed,
// case-folded -4 value against both.
constexpr Bracket kBrackets[] = {{u"<and", u"and>", Node::Kind::And},
                                 {u"<or", u"or>", Node::Kind::Or},
                                 {u"<not", u"not>", Node::Kind::Not},
                                 {u"<xor", u"xor>", Node::Kind::Xor}};

// This runs only when a group closes, so a group left open is reported as unclosed brackets, not
// by its count.
void checkOperands(const Node& n) {
  size_t count = n.children.size();
  if (n.kind == Node::Kind::Not && count != 1) invalid(u"的 <not 只能包含一个条件");
  if (n.kind == Node::Kind::Xor && count != 2) invalid(u"的 <xor 必须包含两个条件");
  if ((n.kind == Node::Kind::And || n.kind == Node::Kind::Or) && count == 0)
    invalid(u"含有空的条件组");
}

}  // namespace

SelectionFilter::SelectionFilter() = default;
SelectionFilter::~SelectionFilter() = default;
SelectionFilter::SelectionFilter(SelectionFilter&&) noexcept = default;
SelectionFilter& SelectionFilter::operator=(SelectionFilter&&) noexcept = default;

SelectionFilter SelectionFilter::parse(const Variant& codes, const Variant& values) {
  SelectionFilter f;
  // Both empty gives a filter with no root, and such a filter matches every subject.
  if (codes.isEmpty() && values.isEmpty()) return f;
  if (codes.isEmpty() || values.isEmpty()) invalid(u"的组码与值必须同时给出");
  std::vector<Variant> cs = asList(codes), vs = asList(values);
  if (cs.size() != vs.size()) invalid(u"的组码与值个数不同");
  if (cs.empty()) return f;

  std::vector<Node> stack(1);  // stack[0] is the implicit "and" of the whole list
  for (size_t i = 0; i < cs.size(); ++i) {
    int code;
    try {
      code = cs[i].toInteger();
    } catch (const Failure&) {
      invalid(u"的组码不是整数");
    }
    Node n;
    n.code = code;
    if (code == -4) {
      if (!vs[i].isText()) invalid(u"的 -4 值必须是文字");
      // Surrounding spaces and case are ignored, so " <OR" opens an or group.
      Text op = foldCase(trimSpaces(vs[i].toText()));
      bool known = false;
      for (const auto& b : kBrackets) {
        if (op == b.open) {
          Node group;
          group.kind = b.kind;
          stack.push_back(std::move(group));
          known = true;
        } else if (op == b.close) {
          // A closer must match the innermost open group: with [root, And] on the stack, "or>"
          // fails, and so does any closer when only the root is left.
          if (stack.size() < 2 || stack.back().kind != b.kind) invalid(u"的括号不匹配：" + op);
          Node done = std::move(stack.back());
          stack.pop_back();
          checkOperands(done);
          // Example: codes -4, 8, 8, -4 with values "<or", "A*", "B*", "or>" push an Or group, add
          // two layer tests to it, and on "or>" move it, with its two operands, into the root.
          stack.back().children.push_back(std::move(done));
          known = true;
        }
        if (known) break;
      }
      if (!known) invalid(u"的运算符不受支持：" + op);
      // Operators add nothing to codesAsked_, because they test no field.
      continue;
    }
    if (isTextCode(code)) {
      if (!vs[i].isText()) invalid(u"组码 " + number(code) + u" 的值必须是文字");
      n.kind = Node::Kind::TextTest;
      n.pattern = vs[i].toText();
    } else if (isNumberCode(code)) {
      if (!vs[i].isNumeric()) invalid(u"组码 " + number(code) + u" 的值必须是数字");
      n.kind = Node::Kind::NumberTest;
      n.number = vs[i].toLong();
    } else {
      invalid(u"的组码不受支持：" + number(code));
    }
    // codesAsked_ stays free of duplicates, so two layer tests record 8 only once.
    if (std::find(f.codesAsked_.begin(), f.codesAsked_.end(), code) == f.codesAsked_.end())
      f.codesAsked_.push_back(code);
    stack.back().children.push_back(std::move(n));
  }
  // A group still open at the end of the list fails here.
  if (stack.size() != 1) invalid(u"的括号没有闭合");
  f.root_ = std::make_unique<Node>(std::move(stack.front()));
  return f;
}

bool SelectionFilter::asksFor(int code) const {
  return std::find(codesAsked_.begin(), codesAsked_.end(), code) != codesAsked_.end();
}

bool SelectionFilter::empty() const {
  return !root_ || root_->children.empty();
}

// A filter with no conditions matches every subject.
bool SelectionFilter::matches(const FilterSubject& subject) const {
  return empty() || evaluate(*root_, subject);
}

}  // namespace vel::host
