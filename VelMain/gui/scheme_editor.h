// The dialog that adds or edits one plot scheme: the device, paper and plot style table chosen
// from the host's lists (the paper shown by its localized name), copies, fit, in use and the
// frame block names. The paper's size comes from the host when the dialog is answered.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "VelMain/session.h"
#include "vel/plot_types.h"

namespace vel::app::gui {

// The scheme as the user left it, or nothing on cancel. `refusal` is asked before the dialog
// closes (empty: taken), so that a name already used can be changed in place.
std::optional<PlotScheme> editScheme(Session& session, const PlotScheme& start,
                                     const std::string& title,
                                     const std::function<std::string(const PlotScheme&)>& refusal);

}  // namespace vel::app::gui
