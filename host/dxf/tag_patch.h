// Changing the interpreted values of a preserved tag list in place, so that a modified object
// keeps every tag the model does not understand, in its order. Values are compared as what they
// mean (a real by its number, a text by its decoded characters), so a field that did not change
// keeps its exact bytes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "host/drawing/drawing.h"

namespace vel::dxf {

class TagPatch {
 public:
  // Works on tags [begin, end): a subclass, or up to extended data.
  TagPatch(host::Tags& tags, std::size_t begin, std::size_t end)
      : t_(tags), begin_(begin), end_(end) {}
  // The range of a subclass ("AcDbText" the second time with occurrence 2), or of the tags
  // before extended data when the list has no such subclass.
  static TagPatch subclass(host::Tags& tags, std::string_view name, int occurrence = 1);

  // A tag that is absent is appended at the end of the range unless it holds the default.
  void real(int code, double v, std::optional<double> dflt = std::nullopt);
  void integer(int code, std::int64_t v, std::optional<std::int64_t> dflt = std::nullopt);
  void text(int code, const std::string& utf8, std::optional<std::string_view> dflt = {});
  void point(int code, const host::Vec3& p, bool withZ = true);
  void remove(std::initializer_list<int> codes);
  // Removes every tag with one of `codes` and returns where the first of them stood (the end
  // of the range when none), for a run to be written anew there.
  std::size_t cut(std::initializer_list<int> codes);
  void insert(std::size_t at, const host::Tags& run);
  // Inserted tags go here instead of the end of the range.
  void insertAt(std::size_t at) { insertAt_ = at; }

 private:
  std::optional<std::size_t> find(int code) const;
  void put(int code, std::string value);

  host::Tags& t_;
  std::size_t begin_, end_;
  std::optional<std::size_t> insertAt_;
};

}  // namespace vel::dxf
