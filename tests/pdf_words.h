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

// Pages `first` to `last` (0: to the end) of the PDF, read with one pdfinfo and one pdftotext
// run for the whole range.
inline std::vector<ShownPage> shownPages(const std::filesystem::path& pdf, int first = 1,
                                         int last = 0) {
  // pdfinfo lists no page sizes without a last page; it stops at the document's own last.
  std::string range =
      " -f " + std::to_string(first) + " -l " + std::to_string(last > 0 ? last : 1000000) + " ";
  std::vector<ShownPage> pages;
  // "Page    N size: W x H pts" and "Page    N rot:  R", one pair per page of the range.
  std::string info = runCommand("pdfinfo" + range + quoted(pdf) + " 2>/dev/null");
  std::regex sizeLine("Page +[0-9]+ size: +([0-9.]+) x ([0-9.]+)"),
      rotLine("Page +[0-9]+ rot: +([0-9]+)");
  for (auto it = std::sregex_iterator(info.begin(), info.end(), sizeLine);
       it != std::sregex_iterator(); ++it) {
    ShownPage shown;
    shown.width = std::atof((*it)[1].str().c_str());
    shown.height = std::atof((*it)[2].str().c_str());
    pages.push_back(shown);
  }
  std::size_t n = 0;
  for (auto it = std::sregex_iterator(info.begin(), info.end(), rotLine);
       it != std::sregex_iterator() && n < pages.size(); ++it, ++n)
    if (std::atoi((*it)[1].str().c_str()) % 180) std::swap(pages[n].width, pages[n].height);
  // pdftotext gives the page's own size, but its words where they are shown.
  std::string xml = runCommand("pdftotext -bbox" + range + quoted(pdf) + " - 2>/dev/null");
  std::regex pageOrWord(
      "<page |<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" "
      "yMax=\"([-0-9.]+)\">([^<]*)</word>");
  long page = -1;
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), pageOrWord);
       it != std::sregex_iterator(); ++it) {
    const std::smatch& w = *it;
    if (!w[5].matched) {
      ++page;
      continue;
    }
    if (page < 0 || static_cast<std::size_t>(page) >= pages.size()) continue;
    pages[page].words.push_back({w[5], std::atof(w[1].str().c_str()), std::atof(w[2].str().c_str()),
                                 std::atof(w[3].str().c_str()), std::atof(w[4].str().c_str())});
  }
  return pages;
}

// Page `page` (from 1) of the PDF.
inline ShownPage shownPage(const std::filesystem::path& pdf, int page) {
  std::vector<ShownPage> one = shownPages(pdf, page, page);
  return one.empty() ? ShownPage{} : one.front();
}

}  // namespace vel::testing
