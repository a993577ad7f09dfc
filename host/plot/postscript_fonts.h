// cairo's PostScript output splits one font into several subsets (Latin glyphs in one, CJK in
// another) that all carry the same /FontName. A distiller then takes them for one font and turns
// the glyphs of the clashing subset into bitmaps, which drop out of the PDF's text layer. Giving
// every subset its own name keeps all glyphs vector and searchable.
#pragma once

#include <string>

#include "vel/automation.h"

namespace vel::host {

// The PostScript text with each "/FontName /X def" line renamed to "/FontName /X_N def", N
// counting from 1 through the file.
std::string uniquePostScriptFontNames(std::string postscript);

// cairo asks for the page size in whole points, rounded up ("596 842 cairo_set_page_size" for
// A4's 595.28 points), and a distiller makes that the PDF's page: an A4 sheet would come out a
// point wider than A4, which readers of the page size (a merge that turns pages wider than A4)
// take for a landscape sheet. The text with every such request made the exact size.
std::string exactPostScriptPageSize(std::string postscript, double widthPt, double heightPt);

// Both of the above: the plot file's text as cairo wrote it, made ready for a distiller.
std::string finishPostScriptPlot(std::string postscript, double widthPt, double heightPt);

}  // namespace vel::host
