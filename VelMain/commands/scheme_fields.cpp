/*
 * Maps scheme field names to members of PlotScheme through a table of pointers to members, so a
 * field named on the command line can be read or written without a branch per name. findField
 * looks a name up in that table, ignoring case. The kind stored with each entry picks which
 * pointer is used, both when a field is set from a UTF-8 text and when it is rendered as text.
 * schemeFieldNames gives the names in table order.
 */
#include "VelMain/commands/scheme_fields.h"

#include <cstdio>

#include "vel/platform/text.h"

namespace vel::app {
namespace {

enum class Kind { Text, Number, Bool, Copies };

// Only the pointer that matches kind is set. Copies entries carry none, because the switches name
// NumberOfCopies directly.
struct FieldRef {
  const char* name;
  Kind kind;
  Text PlotScheme::*text = nullptr;
  double PlotScheme::*number = nullptr;
  VBool PlotScheme::*flag = nullptr;
};

const FieldRef kFields[] = {
    {"ProjectName", Kind::Text, &PlotScheme::ProjectName},
    {"PrinterName", Kind::Text, &PlotScheme::PrinterName},
    {"PaperLocaleName", Kind::Text, &PlotScheme::PaperLocaleName},
    {"PaperCanonicalName", Kind::Text, &PlotScheme::PaperCanonicalName},
    {"PaperWidth", Kind::Number, nullptr, &PlotScheme::PaperWidth},
    {"PaperHeight", Kind::Number, nullptr, &PlotScheme::PaperHeight},
    {"PrintStyle", Kind::Text, &PlotScheme::PrintStyle},
    {"IsCovered", Kind::Bool, nullptr, nullptr, &PlotScheme::IsCovered},
    {"NumberOfCopies", Kind::Copies},
    {"BlockName", Kind::Text, &PlotScheme::BlockName},
    {"IsUse", Kind::Bool, nullptr, nullptr, &PlotScheme::IsUse},
};

// Linear search in which the first entry whose name matches, ignoring case, wins. An unknown name
// throws instead of returning, so callers never get a missing entry.
const FieldRef& findField(const std::string& field) {
  for (const FieldRef& f : kFields)
    if (equalsIgnoreCase(fromUtf8(f.name), fromUtf8(field))) return f;
  throw Failure(err::kInvalidCall, u"未知的字段：" + fromUtf8(field));
}

}  // namespace

const std::vector<std::string>& schemeFieldNames() {
  // Built once, on the first call, in kFields order.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const FieldRef& f : kFields) n.push_back(f.name);
    return n;
  }();
  return names;
}

void setSchemeField(PlotScheme& scheme, const std::string& field, const std::string& value) {
  const FieldRef& f = findField(field);
  // Only Number, Bool and Copies read the Variant. Text takes the converted text as it is, and a
  // value that does not convert is left to the Variant's conversion to report.
  Variant v(fromUtf8(value));
  switch (f.kind) {
    case Kind::Text:
      scheme.*f.text = fromUtf8(value);
      break;
    case Kind::Number:
      scheme.*f.number = v.toDouble();
      break;
    case Kind::Bool:
      scheme.*f.flag = v.toBool();
      break;
    case Kind::Copies:
      scheme.NumberOfCopies = v.toInteger();
      break;
  }
}

std::string schemeFieldText(const PlotScheme& scheme, const std::string& field) {
  const FieldRef& f = findField(field);
  switch (f.kind) {
    case Kind::Text:
      return toUtf8(scheme.*f.text);
    case Kind::Number: {
      char buf[32];
      // %.15G keeps up to 15 significant digits and drops trailing zeros, so 210.0 prints as 210
      // and 297.5 as 297.5.
      std::snprintf(buf, sizeof buf, "%.15G", scheme.*f.number);
      return buf;
    }
    case Kind::Bool:
      // Any value other than kFalse is shown as True.
      return scheme.*f.flag != kFalse ? "True" : "False";
    case Kind::Copies:
      return std::to_string(scheme.NumberOfCopies);
  }
  // Reached only if kind holds a value outside the enum.
  return {};
}

}  // namespace vel::app
