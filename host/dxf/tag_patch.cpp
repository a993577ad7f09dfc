#include "host/dxf/tag_patch.h"

#include <algorithm>

#include "host/dxf/encoding.h"
#include "host/dxf/tag_writer.h"
#include "host/dxf/values.h"
#include "vel/platform/text.h"

namespace vel::dxf {

namespace {
std::size_t dataEnd(const host::Tags& t) {
  for (std::size_t i = 0; i < t.size(); ++i)
    if (t[i].code == 1001 || t[i].code == 101) return i;
  return t.size();
}
}  // namespace

TagPatch TagPatch::subclass(host::Tags& tags, std::string_view name, int occurrence) {
  std::size_t end = dataEnd(tags);
  for (std::size_t i = 0; i < end; ++i) {
    if (tags[i].code != 100 || tags[i].value != name || --occurrence > 0) continue;
    std::size_t j = i + 1;
    while (j < end && tags[j].code != 100) ++j;
    return TagPatch(tags, i + 1, j);
  }
  return TagPatch(tags, 0, end);
}

std::optional<std::size_t> TagPatch::find(int code) const {
  for (std::size_t i = begin_; i < end_; ++i)
    if (t_[i].code == code) return i;
  return std::nullopt;
}

void TagPatch::put(int code, std::string value) {
  if (auto i = find(code)) {
    t_[*i].value = std::move(value);
    return;
  }
  std::size_t at = insertAt_.value_or(end_);
  t_.insert(t_.begin() + static_cast<std::ptrdiff_t>(at), host::DxfTag{code, std::move(value)});
  ++end_;
  if (insertAt_) ++*insertAt_;
}

void TagPatch::real(int code, double v, std::optional<double> dflt) {
  if (auto i = find(code)) {
    if (parseReal(t_[*i].value) != v) t_[*i].value = formatReal(v);
  } else if (!dflt || *dflt != v) {
    put(code, formatReal(v));
  }
}

void TagPatch::integer(int code, std::int64_t v, std::optional<std::int64_t> dflt) {
  if (auto i = find(code)) {
    if (parseInteger(t_[*i].value) != v) t_[*i].value = std::to_string(v);
  } else if (!dflt || *dflt != v) {
    put(code, std::to_string(v));
  }
}

void TagPatch::text(int code, const std::string& v, std::optional<std::string_view> dflt) {
  if (auto i = find(code)) {
    if (toUtf8(decodeText(t_[*i].value, TextCodec{65001})) != v) t_[*i].value = v;
  } else if (!dflt || *dflt != v) {
    put(code, v);
  }
}

void TagPatch::point(int code, const host::Vec3& p, bool withZ) {
  real(code, p.x);
  real(code + 10, p.y);
  if (withZ) real(code + 20, p.z, 0.0);
}

void TagPatch::remove(std::initializer_list<int> codes) {
  cut(codes);
}

std::size_t TagPatch::cut(std::initializer_list<int> codes) {
  std::optional<std::size_t> first;
  std::size_t out = begin_;
  for (std::size_t i = begin_; i < end_; ++i) {
    if (std::find(codes.begin(), codes.end(), t_[i].code) != codes.end()) {
      if (!first) first = out;
      continue;
    }
    if (out != i) t_[out] = std::move(t_[i]);
    ++out;
  }
  t_.erase(t_.begin() + static_cast<std::ptrdiff_t>(out),
           t_.begin() + static_cast<std::ptrdiff_t>(end_));
  end_ = out;
  return first.value_or(end_);
}

void TagPatch::insert(std::size_t at, const host::Tags& run) {
  t_.insert(t_.begin() + static_cast<std::ptrdiff_t>(at), run.begin(), run.end());
  end_ += run.size();
}

}  // namespace vel::dxf
