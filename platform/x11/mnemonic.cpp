/*
 * Removes "&" markers and records where the first marked character lands; a lone "&" at the end is
 * shown as written.
 */
#include "platform/x11/mnemonic.h"

namespace vel::x11 {

MnemonicLabel parseMnemonic(const Text& text) {
  MnemonicLabel label;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != u'&' && label.underline < 0)
        label.underline = static_cast<std::ptrdiff_t>(label.shown.size());
    }
    label.shown += text[i];
  }
  return label;
}

}  // namespace vel::x11
