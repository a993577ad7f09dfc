// Plot scheme fields by name, for editing schemes from the command line.
#pragma once

#include <string>
#include <vector>

#include "vel/plot_types.h"

namespace vel::app {

// The field names in the record's order.
const std::vector<std::string>& schemeFieldNames();

// Sets the field (name compared ignoring case) from a UTF-8 text. Failure 5 with a message for an
// unknown field, 13 when the value does not convert to the field's type.
void setSchemeField(PlotScheme& scheme, const std::string& field, const std::string& value);

// The field's value as the scheme file writes it.
std::string schemeFieldText(const PlotScheme& scheme, const std::string& field);

}  // namespace vel::app
