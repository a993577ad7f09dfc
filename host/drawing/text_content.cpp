/*
 * Reduces drawing text strings to the characters they show. plainSingleLine decodes %% codes and
 * \U+ escapes in a single pass. MTextParser walks a multi-line string one character at a time and
 * collects plain characters in a buffer. It turns that buffer into a span whenever the look
 * changes, a stack starts or a paragraph ends, while {…} saves and restores looks. Once the walk
 * ends, run passes every span's text and both stack halves through plainSingleLine, so escapes and
 * %% codes are decoded last. plainMTextLines flattens the paragraphs into plain lines.
 */
#include "host/drawing/text_content.h"

#include <cstdlib>
#include <string>

namespace vel::host {
namespace {

int hexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Encodes as UTF-16, e.g. 0x1F600: 0x1F600-0x10000 = 0xF600, high unit 0xD800+0x3D = 0xD83D, low
// unit 0xDC00+0x200 = 0xDE00.
void appendCodePoint(Text& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

// \U+XXXX at s[i] (the backslash): the character and the length of the code, or 0.
size_t unicodeEscape(std::u16string_view s, size_t i, char32_t& cp) {
  // At least seven characters must remain from the backslash, and the loop below takes at most
  // five hex digits. Fewer than four digits is no escape: "\U+00B0" gives 0xB0 and length 7, while
  // "\U+0B;" gives 0.
  if (i + 6 >= s.size() || s[i] != u'\\' || (s[i + 1] != u'U' && s[i + 1] != u'u') ||
      s[i + 2] != u'+')
    return 0;
  cp = 0;
  size_t j = i + 3;
  for (; j < s.size() && j < i + 8 && hexDigit(s[j]) >= 0; ++j) cp = cp * 16 + hexDigit(s[j]);
  return j - i >= 7 ? j - i : 0;
}

}  // namespace

Text plainSingleLine(std::u16string_view s) {
  Text out;
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t cp = 0;
    if (size_t n = unicodeEscape(s, i, cp)) {
      appendCodePoint(out, cp);
      // Minus one because the loop's ++i steps past the last character of the escape.
      i += n - 1;
      continue;
    }
    // A lone '%', or a "%%" with nothing after it, is copied as it stands.
    if (s[i] != u'%' || i + 2 >= s.size() || s[i + 1] != u'%') {
      out += s[i];
      continue;
    }
    char16_t c = s[i + 2];
    switch (c) {
      case u'c':
      case u'C':
        out += u'\u2300';
        i += 2;
        break;
      case u'd':
      case u'D':
        out += u'\u00B0';
        i += 2;
        break;
      case u'p':
      case u'P':
        out += u'\u00B1';
        i += 2;
        break;
      case u'%':
        out += u'%';
        i += 2;
        break;
      // The underline and overline toggles are consumed and add nothing.
      case u'u':
      case u'U':
      case u'o':
      case u'O':
        i += 2;
        break;
      default:
        // Up to three decimal digits: "%%176" gives code 176, and j stops before a fourth digit.
        if (c >= u'0' && c <= u'9') {
          int code = 0;
          size_t j = i + 2;
          for (; j < s.size() && j < i + 5 && s[j] >= u'0' && s[j] <= u'9'; ++j)
            code = code * 10 + (s[j] - u'0');
          out += static_cast<char16_t>(code);
          // Leaves i on the last digit so that ++i resumes after it.
          i = j - 1;
        } else {
          // Only the first '%' is copied and i stays put, so "%%x" comes out unchanged as "%%x".
          out += s[i];
        }
    }
  }
  return out;
}

// A closed-range test over the listed blocks; only the last range lies above the 16-bit range.
bool isWideCharacter(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
         (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

namespace {

class MTextParser {
 public:
  MTextParser(std::u16string_view s, double textHeight) : s_(s), textHeight_(textHeight) {
    // Starts with one empty paragraph so paragraphs_.back() is always valid; an empty string
    // yields one paragraph with no spans.
    paragraphs_.emplace_back();
  }

  // The order matters: a final flush for trailing text, then settleAlignment for the last
  // paragraph, then decoding.
  std::vector<MTextParagraph> run() {
    while (i_ < s_.size()) step();
    flush();
    settleAlignment();
    for (auto& p : paragraphs_)
      for (auto& span : p.spans) {
        // Decoding waits until now because code() keeps \U+ escapes raw and %% codes pass through
        // step as ordinary text.
        span.text = plainSingleLine(span.text);
        if (span.stack) {
          span.stack->upper = plainSingleLine(span.stack->upper);
          span.stack->lower = plainSingleLine(span.stack->lower);
        }
      }
    return std::move(paragraphs_);
  }

 private:
  // Paragraph alignment is scoped by {…} like the character looks, and carries on to the
  // following paragraphs; a paragraph takes the one in force at its first character.
  struct Look {
    double height = 1, widthFactor = 1, oblique = 0;
    MTextParagraph::Align align = MTextParagraph::Align::ByAttachment;
  };

  void step() {
    char16_t c = s_[i_++];
    switch (c) {
      case u'{':
        // Nothing is flushed here because the look does not change until a later code.
        looks_.push_back(look_);
        return;
      case u'}':
        // An unmatched '}' is ignored. Otherwise, text written under the inner look is flushed
        // before the saved look returns.
        if (!looks_.empty()) {
          changeLook(looks_.back());
          looks_.pop_back();
        }
        return;
      case u'\n':
        newParagraph();
        return;
      case u'\r':
        // A carriage return is dropped, so CR LF ends only one paragraph.
        return;
      case u'^':
        caret();
        return;
      case u'\\':
        code();
        return;
      default:
        text_ += c;
    }
  }

  // ^I tab, ^J line feed, ^M return, "^ " a caret.
  void caret() {
    // A '^' at the very end is dropped.
    if (i_ >= s_.size()) return;
    char16_t c = s_[i_++];
    if (c == u'J')
      newParagraph();
    else if (c == u'I')
      text_ += u' ';
    else if (c == u' ')
      text_ += u'^';
    else if (c != u'M')
      text_ += {u'^', c};
  }

  void code() {
    if (i_ >= s_.size()) return;
    char32_t cp = 0;
    // i_ already points past the backslash, so i_ - 1 is the escape's start.
    if (size_t n = unicodeEscape(s_, i_ - 1, cp)) {
      text_ += s_.substr(i_ - 1, n);  // decoded with the %% codes
      i_ += n - 1;
      return;
    }
    char16_t code = s_[i_++];
    switch (code) {
      case u'P':
      case u'N':
      case u'X':
        newParagraph();
        return;
      case u'~':
        text_ += u'\u00A0';
        return;
      case u'\\':
      case u'{':
      case u'}':
        text_ += code;
        return;
      case u'L':
      case u'l':
      case u'O':
      case u'o':
      case u'K':
      case u'k':
        return;
      case u'S':
        stack();
        return;
      case u'H':
      case u'W': {
        std::u16string_view arg = argument();
        bool relative = !arg.empty() && (arg.back() == u'x' || arg.back() == u'X');
        double v = number(relative ? arg.substr(0, arg.size() - 1) : arg);
        // A value that does not parse reads as 0 and, like a negative one, leaves the look
        // unchanged.
        if (v <= 0) return;
        Look next = look_;
        // \H0.5x; on a height of 2 gives 1. \H5; with textHeight 2.5 gives a factor of 2. With
        // textHeight 0 the height stays, yet the text before the code still gets flushed.
        double& field = code == u'H' ? next.height : next.widthFactor;
        if (relative)
          field *= v;
        else if (code == u'W')
          field = v;
        else if (textHeight_ > 0)
          field = v / textHeight_;  // an absolute height is in drawing units
        changeLook(next);
        return;
      }
      case u'Q': {
        Look next = look_;
        next.oblique = number(argument());
        changeLook(next);
        return;
      }
      case u'p':
        paragraphCode(argument());
        return;
      case u'M':
        // \M+cXXXX: a double-byte character in a code page; the files that carry it predate
        // UTF-8 and are decoded on reading, so what is left here is dropped whole.
        if (i_ < s_.size() && s_[i_] == u'+') i_ = std::min(s_.size(), i_ + 6);
        return;
      case u'f':
      case u'F':
      case u'A':
      case u'C':
      case u'c':
      case u'T':
        argument();
        return;
      default:
        // An unknown code drops its backslash and keeps the letter.
        text_ += code;
    }
  }

  // Up to the terminating ';' (or the end), which is consumed.
  std::u16string_view argument() {
    // The view points into s_, and a missing ';' takes the rest of the string.
    size_t end = s_.find(u';', i_);
    if (end == std::u16string_view::npos) end = s_.size();
    std::u16string_view arg = s_.substr(i_, end - i_);
    i_ = std::min(s_.size(), end + 1);
    return arg;
  }

  // Non-ASCII characters are dropped, and atof gives 0 when no number leads the string.
  static double number(std::u16string_view v) {
    std::string ascii;
    for (char16_t c : v)
      if (c < 0x80) ascii += static_cast<char>(c);
    return std::atof(ascii.c_str());
  }

  // \S1/2; gives upper "1", lower "2" and kind '/'. Only the first separator splits, and a
  // backslash makes the next character literal in either half.
  void stack() {
    std::u16string_view arg = argument();
    MTextStack st;
    bool lower = false;
    for (size_t k = 0; k < arg.size(); ++k) {
      char16_t c = arg[k];
      if (c == u'\\' && k + 1 < arg.size()) {
        (lower ? st.lower : st.upper) += arg[++k];
      } else if (!lower && (c == u'/' || c == u'#' || c == u'^')) {
        st.kind = c;
        lower = true;
      } else {
        (lower ? st.lower : st.upper) += c;
      }
    }
    // Flushing first keeps any earlier text ahead of the stack in the span order.
    flush();
    if (!aligned_) {
      paragraphs_.back().align = look_.align;
      aligned_ = true;
    }
    MTextSpan span = spanOf(look_);
    span.stack = std::move(st);
    paragraphs_.back().spans.push_back(std::move(span));
  }

  // \pxqc; \pi-5,l5,t10; \pxi0,qr; ...: only the alignment changes where text goes.
  void paragraphCode(std::u16string_view arg) {
    // A 'q' counts at the start or after ',' or 'x': "xqc" gives Centre and "xi0,qr" gives Right.
    // An unknown letter after 'q' keeps the current alignment.
    for (size_t k = 0; k + 1 < arg.size(); ++k) {
      if (arg[k] != u'q' || (k > 0 && arg[k - 1] != u',' && arg[k - 1] != u'x')) continue;
      using A = MTextParagraph::Align;
      switch (arg[k + 1]) {
        case u'l':
        case u'j':
        case u'd':
          look_.align = A::Left;
          break;
        case u'c':
          look_.align = A::Centre;
          break;
        case u'r':
          look_.align = A::Right;
          break;
        default:
          break;
      }
    }
    paragraphs_.back().align = look_.align;  // the code is about the paragraph it is in
    aligned_ = true;
  }

  MTextSpan spanOf(const Look& l) const {
    MTextSpan s;
    s.height = l.height;
    s.widthFactor = l.widthFactor;
    s.oblique = l.oblique;
    return s;
  }

  void changeLook(const Look& next) {
    flush();
    look_ = next;
  }

  // A paragraph with no spans still takes the alignment in force at its end; the flag then resets
  // for the next paragraph.
  void settleAlignment() {
    if (!aligned_) paragraphs_.back().align = look_.align;
    aligned_ = false;
  }

  void flush() {
    // An empty buffer makes no span, so it does not fix the paragraph's alignment.
    if (text_.empty()) return;
    if (!aligned_) {
      paragraphs_.back().align = look_.align;
      aligned_ = true;
    }
    MTextSpan span = spanOf(look_);
    span.text = std::move(text_);
    // Cleared after the move, so the buffer is empty before new characters arrive.
    text_.clear();
    paragraphs_.back().spans.push_back(std::move(span));
  }

  void newParagraph() {
    flush();
    settleAlignment();
    paragraphs_.emplace_back();
  }

  std::u16string_view s_;
  double textHeight_;
  size_t i_ = 0;
  Text text_;
  Look look_;
  bool aligned_ = false;  // the current paragraph has taken its alignment
  std::vector<Look> looks_;
  std::vector<MTextParagraph> paragraphs_;
};

}  // namespace

std::vector<MTextParagraph> parseMText(std::u16string_view text, double textHeight) {
  return MTextParser(text, textHeight).run();
}

std::vector<Text> plainMTextLines(std::u16string_view text) {
  std::vector<Text> lines;
  for (const auto& p : parseMText(text, 0)) {
    Text line;
    for (const auto& span : p.spans) {
      if (span.stack)
        line += span.stack->upper + u'/' + span.stack->lower;
      else
        line += span.text;
    }
    for (char16_t& c : line)
      if (c == u'\u00A0') c = u' ';
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace vel::host
