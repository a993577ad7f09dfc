// Reading what a test wrote with the command-line tools of poppler and qpdf.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace vel::testing {

// What the command printed on its standard output.
inline std::string runCommand(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) return out;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
  return out;
}

inline std::string quoted(const std::filesystem::path& p) {
  return "'" + p.string() + "'";
}

// The pages of a PDF as qpdf counts them; -1 when it is no PDF.
inline int pageCount(const std::filesystem::path& pdf) {
  std::string n = runCommand("qpdf --show-npages " + quoted(pdf) + " 2>/dev/null");
  return n.empty() ? -1 : std::atoi(n.c_str());
}

// The text of one page (from 1) as pdftotext reads it.
inline std::string pageText(const std::filesystem::path& pdf, int page) {
  return runCommand("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " " +
                    quoted(pdf) + " - 2>/dev/null");
}

}  // namespace vel::testing
