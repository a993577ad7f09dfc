// One scheme as the scheme file writes it, for fixtures that test how files are kept.
#pragma once

#include <string>

namespace vel::testing {

// A Values element in the layout the product writes (eight spaces, CR LF after each field), with
// the A4 scheme's device, paper and style, and `extra` after its eleven fields.
inline std::string schemeValues(const std::string& name, const std::string& blocks = "A4b;A4a",
                                const std::string& copies = "1", const std::string& extra = "") {
  std::string s = "<Values>\r\n";
  auto field = [&](const char* tag, const std::string& v) {
    s += std::string("        <") + tag + ">" + v + "</" + tag + ">\r\n";
  };
  field("ProjectName", name);
  field("PrinterName", "Adobe PDF");
  field("PaperLocaleName", "A4");
  field("PaperCanonicalName", "A4");
  field("BlockName", blocks);
  field("IsCovered", "True");
  field("PrintStyle", "acad.ctb");
  field("IsUse", "True");
  field("PaperWidth", "209.973327636719");
  field("PaperHeight", "297.031829833984");
  field("NumberOfCopies", copies);
  return s + extra + "</Values>";
}

}  // namespace vel::testing
