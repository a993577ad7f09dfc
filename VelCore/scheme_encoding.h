// The character encoding of a scheme file, so that a file is read as what it declares and written
// back in it: a byte-order mark decides first (UTF-8, UTF-16 LE or BE), then the XML declaration's
// encoding, and a file that declares none is UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "vel/automation.h"

namespace vel::core {

struct SchemeEncoding {
  int codePage = 65001;  // the Windows code page number the code-page services convert
  std::string bom;       // the byte-order mark the file starts with, written back before the text
  std::string name;      // as the file declares it (or "UTF-8", "UTF-16"), for messages
};

// Failure 5 naming the encoding when the file declares one the code-page services cannot
// convert, or declares a single-byte-compatible encoding while its bytes are UTF-16 or UTF-32.
SchemeEncoding detectSchemeEncoding(std::string_view bytes);

// The file's text as UTF-8, without its byte-order mark. Reading is lenient, as it always was:
// bytes that are not valid in the encoding become U+FFFD (in UTF-8 they stay as they are).
std::string schemeTextAsUtf8(std::string_view bytes, const SchemeEncoding& encoding);

// The same for a file that is to be written back: failure 5 naming the file's encoding and the
// offset when a byte sequence is not valid in it, since rewriting would replace it.
std::string schemeTextAsUtf8Exactly(std::string_view bytes, const SchemeEncoding& encoding);

// Failure 5 when the encoding cannot hold a character of the text, naming the character and,
// through `where` ("方案“A4”的 BlockName"), where it stands: the code-page services would write
// "?" in its place without a word.
void requireEncodable(std::u16string_view text, const SchemeEncoding& encoding,
                      std::u16string_view where);

// UTF-8 text as the file's bytes, byte-order mark first; failure 5 as above.
std::string schemeBytesFromUtf8(std::string_view utf8, const SchemeEncoding& encoding);

}  // namespace vel::core
