#include "VelCore/output_naming.h"

#include "vel/platform/text.h"

namespace vel::core {

Text drawingStem(const Text& documentName) {
  std::size_t dot = documentName.rfind(u'.');
  return dot == Text::npos ? documentName : documentName.substr(0, dot);
}

Text threeDigitNumber(Long i) {
  Text digits = fromUtf8(std::to_string(i));
  if (i < 10) return u"00" + digits;
  if (i < 100) return u"0" + digits;
  return digits;
}

namespace {
Text tmpBase(const std::optional<Text>& tmp) {
  if (!tmp || tmp->empty()) return u"/tmp";
  Text base = *tmp;
  while (base.size() > 1 && base.back() == u'/') base.pop_back();
  return base;
}
}  // namespace

Text temporaryFolderPattern(const std::optional<Text>& tmp, Long drawingIndex) {
  return tmpBase(tmp) + u"/bpTmp" + fromUtf8(std::to_string(drawingIndex)) + u"-XXXXXX";
}

Text outputFolder(const Text& option, const Text& drawingFolder) {
  Text folder = option.find(u"<FilePath>") != Text::npos ? drawingFolder : option;
  if (folder.empty() || folder.back() != u'/') folder += u'/';
  return folder;
}

Text nameRuleTag(const Text& nameRule) {
  if (nameRule.size() < 6) return {};
  return nameRule.substr(5, nameRule.size() - 6);
}

Text safeFileName(const Text& value) {
  if (value == u"." || value == u"..") return u"_";
  Text safe = value;
  for (char16_t& c : safe) {
    if (c < 0x20 || c == 0x7F || c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' ||
        c == u'"' || c == u'<' || c == u'>' || c == u'|')
      c = u'_';
  }
  return safe;
}

}  // namespace vel::core
