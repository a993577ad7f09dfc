// Selection filters: the two parallel arrays (group codes, values) the host's selection calls take,
// parsed once into a tree and evaluated against what an entity shows of itself.
//
// Codes: 0 entity type, 1 text, 2 name (block of an INSERT or DIMENSION, tag of an ATTDEF,
// pattern of a HATCH), 6 linetype, 7 text style, 8 layer, 410 layout name: wildcard patterns.
// 62 colour number, 66 attributes follow, 67 paper space: numbers. -4 groups conditions:
// "<and" ... "and>", "<or" ... "or>", "<not" one condition "not>", "<xor" two conditions "xor>".
#pragma once

#include <memory>
#include <vector>

#include "vel/automation.h"

namespace vel::host {

// What a filter can ask of an entity, filled by the caller from the drawing.
struct FilterSubject {
  Text type;  // DXF type name, "INSERT"
  Text text;
  Text name;
  Text linetype;
  Text style;
  Text layer;
  Text layout;  // "Model" or the paper layout's name
  int color = 256;
  bool attributesFollow = false;
  bool paperSpace = false;
};

class SelectionFilter {
 public:
  struct Node;

  SelectionFilter();
  ~SelectionFilter();
  SelectionFilter(SelectionFilter&&) noexcept;
  SelectionFilter& operator=(SelectionFilter&&) noexcept;

  // Both values empty: no filter. Otherwise both arrays (or both single values) of one length;
  // anything else, an unknown code or operator, a wrongly typed value or unbalanced brackets
  // fails with herr::kInvalidInput.
  static SelectionFilter parse(const Variant& codes, const Variant& values);

  bool empty() const;
  bool matches(const FilterSubject& subject) const;
  // Whether some condition tests group code `code`: a subject needs only those fields filled.
  bool asksFor(int code) const;

 private:
  std::unique_ptr<Node> root_;
  std::vector<int> codesAsked_;
};

}  // namespace vel::host
