// Small real PDFs written and read back with qpdf, and the poppler tools run on them: the
// ground for tests of merging, where what counts is which pages end up where, how large and
// turned how far.
#pragma once

#include "pdf_tools.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace vel::testing {

// A4 as PDF writers give it, not rounded.
inline constexpr double kA4Short = 595.276;
inline constexpr double kA4Long = 841.89;
inline constexpr double kA3Long = 1190.55;

struct SamplePage {
  double width;
  double height;
  std::string text;  // Latin letters and digits only: written into the page in Helvetica
};

inline void writeSamplePdf(const std::filesystem::path& path,
                           const std::vector<SamplePage>& pages) {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle font = pdf.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
  QPDFPageDocumentHelper helper(pdf);
  for (const SamplePage& p : pages) {
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
    fonts.replaceKey("/F1", font);
    resources.replaceKey("/Font", fonts);
    QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
    page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    page.replaceKey("/MediaBox", QPDFObjectHandle::newArray(
                                     QPDFObjectHandle::Rectangle(0, 0, p.width, p.height)));
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(
                                     &pdf, "BT /F1 24 Tf 72 72 Td (" + p.text + ") Tj ET"));
    helper.addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
  }
  QPDFWriter writer(pdf, path.c_str());
  writer.write();
}

struct PageFacts {
  long width;  // whole points
  long height;
  long rotate;
  friend bool operator==(const PageFacts&, const PageFacts&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const PageFacts& p) {
  return out << p.width << "x" << p.height << "@" << p.rotate;
}

// Sizes (as drawn, before the rotation) and rotations of every page, inherited values included.
inline std::vector<PageFacts> pagesOf(const std::filesystem::path& path) {
  QPDF pdf;
  pdf.processFile(path.c_str());
  std::vector<PageFacts> facts;
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
    QPDFObjectHandle::Rectangle box = page.getMediaBox().getArrayAsRectangle();
    QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
    facts.push_back({std::lround(box.urx - box.llx), std::lround(box.ury - box.lly),
                     rotate.isInteger() ? static_cast<long>(rotate.getIntValue()) : 0});
  }
  return facts;
}

// The page texts as pdftotext reads them, one line a page.
inline std::vector<std::string> pageTextsOf(const std::filesystem::path& path) {
  std::string all = runCommand("pdftotext " + quoted(path) + " -");
  std::vector<std::string> pages;
  std::string current;
  for (char c : all) {
    if (c == '\f') {
      pages.push_back(current);
      current.clear();
    } else if (c != '\n') {
      current += c;
    }
  }
  return pages;
}

// qpdf's own verdict on the file's structure.
inline bool qpdfChecks(const std::filesystem::path& path) {
  return runCommand("qpdf --check " + quoted(path) + " >/dev/null 2>&1; echo $?") == "0\n";
}

}  // namespace vel::testing
