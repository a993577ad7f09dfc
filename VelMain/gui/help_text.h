// The help window's short guide and the About text, in the product's words.
#pragma once

#include <string>

namespace vel::app::gui {

// HTML for FLTK's help view.
std::string helpGuideHtml();

std::string aboutText(const std::string& version);

}  // namespace vel::app::gui
