// The words of a PDF page where a reader sees them: poppler's word boxes in the page as it is
// shown, its rotation applied, so a test can tell which way up a sheet reads.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "pdf_tools.h"

namespace vel::testing {

// Points from the shown page's upper left corner, y growing downwards.
struct WordBox {
  std::string text;
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;

  double width() const { return xMax - xMin; }
  double height() const { return yMax - yMin; }
  double xCentre() const { return (xMin + xMax) / 2; }
  double yCentre() const { return (yMin + yMax) / 2; }
};

struct ShownPage {
  double width = 0, height = 0;  // as shown: a page turned by 90° or 270° swaps its sides
  std::vector<WordBox> words;

  // The first word that matches the whole pattern.
  std::optional<WordBox> find(const std::string& pattern) const {
    std::regex re(pattern);
    for (const WordBox& w : words)
      if (std::regex_match(w.text, re)) return w;
    return std::nullopt;
  }
};

// Page `page` (from 1) of the PDF.
inline ShownPage shownPage(const std::filesystem::path& pdf, int page) {
  std::string range = " -f " + std::to_string(page) + " -l " + std::to_string(page) + " ";
  ShownPage shown;
  std::string info = runCommand("pdfinfo" + range + quoted(pdf) + " 2>/dev/null");
  std::smatch m;
  if (std::regex_search(info, m, std::regex("size: +([0-9.]+) x ([0-9.]+)"))) {
    shown.width = std::atof(m[1].str().c_str());
    shown.height = std::atof(m[2].str().c_str());
  }
  if (std::regex_search(info, m, std::regex("rot: +([0-9]+)")) &&
      std::atoi(m[1].str().c_str()) % 180)
    std::swap(shown.width, shown.height);
  // pdftotext gives the page's own size, but its words where they are shown.
  std::string xml = runCommand("pdftotext -bbox" + range + quoted(pdf) + " - 2>/dev/null");
  std::regex word(
      "<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">"
      "([^<]*)</word>");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), word); it != std::sregex_iterator();
       ++it) {
    const std::smatch& w = *it;
    shown.words.push_back({w[5], std::atof(w[1].str().c_str()), std::atof(w[2].str().c_str()),
                           std::atof(w[3].str().c_str()), std::atof(w[4].str().c_str())});
  }
  return shown;
}

}  // namespace vel::testing
