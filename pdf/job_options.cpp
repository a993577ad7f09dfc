#include "pdf/job_options.h"

#include <array>
#include <utility>

#include "vel/platform/text.h"

namespace vel::pdf {

std::optional<std::string> pdfSettingsFor(const Text& jobOptions) {
  if (jobOptions.empty()) return std::string();
  static const std::array<std::pair<std::u16string_view, const char*>, 4> kPresets = {{
      {u"Smallest File Size", "/screen"},
      {u"Standard", "/default"},
      {u"High Quality Print", "/printer"},
      {u"Press Quality", "/prepress"},
  }};
  constexpr std::u16string_view kEnding = u".joboptions";
  std::u16string_view name = jobOptions;
  if (name.size() > kEnding.size() &&
      equalsIgnoreCase(name.substr(name.size() - kEnding.size()), kEnding))
    name.remove_suffix(kEnding.size());
  for (const auto& [known, preset] : kPresets)
    if (equalsIgnoreCase(name, known)) return std::string(preset);
  return std::nullopt;
}

std::filesystem::path logPathFor(const std::filesystem::path& pdf) {
  std::string name = pdf.filename().string();
  if (name.size() >= 4 && equalsIgnoreCase(fromUtf8(name.substr(name.size() - 4)), u".pdf"))
    return pdf.parent_path() / (name.substr(0, name.size() - 4) + ".log");
  std::filesystem::path log = pdf;
  return log.replace_extension(".log");
}

}  // namespace vel::pdf
