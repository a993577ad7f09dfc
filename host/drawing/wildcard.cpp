/*
 * Splits a pattern into comma-separated alternatives, turns each into tokens and matches them
 * against the whole case-folded text. An alternative starting with '~' counts when its pattern
 * fails. The first alternative that counts makes the result true.
 */
#include "host/drawing/wildcard.h"

#include <unicode/uchar.h>

#include <vector>

#include "vel/platform/text.h"

namespace vel::host {
namespace {

struct Token {
  enum class Kind { Literal, Any, Digit, Letter, Other, Star, Set };
  Kind kind = Kind::Literal;
  char16_t ch = 0;
  bool negated = false;                               // Set
  std::vector<std::pair<char16_t, char16_t>> ranges;  // Set
};

bool isLetter(char16_t c) {
  return u_isalpha(c);
}
bool isDigit(char16_t c) {
  return u_isdigit(c);
}

// A set runs from after '[' to the closing ']'; a ']' first in the set is a member. Returns the
// index after the set, or 0 when the set is never closed (then '[' is an ordinary character).
size_t parseSet(std::u16string_view p, size_t i, Token& t) {
  t.kind = Token::Kind::Set;
  if (i < p.size() && p[i] == u'~') {
    t.negated = true;
    ++i;
  }
  bool first = true;
  while (i < p.size()) {
    char16_t c = p[i];
    // A ']' right after '[' or '[~' is a member, so "[]a]" matches ']' or 'a'.
    if (c == u']' && !first) return i + 1;
    first = false;
    if (c == u'`' && i + 1 < p.size()) c = p[++i];
    char16_t hi = c;
    // "a-]" is no range: '-' then becomes a member in its own right on the next round.
    if (i + 2 < p.size() && p[i + 1] == u'-' && p[i + 2] != u']') {
      hi = p[i + 2];
      if (hi == u'`' && i + 3 < p.size()) hi = p[++i + 2];
      i += 2;
    }
    t.ranges.emplace_back(c, hi);
    ++i;
  }
  return 0;
}

std::vector<Token> tokenize(std::u16string_view p) {
  std::vector<Token> out;
  for (size_t i = 0; i < p.size(); ++i) {
    Token t;
    switch (p[i]) {
      case u'*':
        // Consecutive stars collapse into one token.
        if (!out.empty() && out.back().kind == Token::Kind::Star) continue;
        t.kind = Token::Kind::Star;
        break;
      case u'?':
        t.kind = Token::Kind::Any;
        break;
      case u'#':
        t.kind = Token::Kind::Digit;
        break;
      case u'@':
        t.kind = Token::Kind::Letter;
        break;
      case u'.':
        t.kind = Token::Kind::Other;
        break;
      case u'`':
        // A '`' at the end of the pattern stands for itself.
        t.ch = i + 1 < p.size() ? p[++i] : u'`';
        break;
      case u'[': {
        size_t end = parseSet(p, i + 1, t);
        if (end) {
          i = end - 1;
        } else {
          // An unclosed '[' becomes a literal, and i is left in place so the rest is tokenized
          // normally.
          t = Token{};
          t.ch = u'[';
        }
        break;
      }
      default:
        t.ch = p[i];
    }
    out.push_back(std::move(t));
  }
  return out;
}

bool matchesOne(const Token& t, char16_t c) {
  switch (t.kind) {
    case Token::Kind::Literal:
      return t.ch == c;
    case Token::Kind::Any:
      return true;
    case Token::Kind::Digit:
      return isDigit(c);
    case Token::Kind::Letter:
      return isLetter(c);
    case Token::Kind::Other:
      return !isDigit(c) && !isLetter(c);
    case Token::Kind::Set: {
      bool in = false;
      for (auto [lo, hi] : t.ranges) in = in || (c >= lo && c <= hi);
      // [~a-c] against 'b': in is true and negated is true, so the result is false.
      return in != t.negated;
    }
    case Token::Kind::Star:
      return false;
  }
  return false;
}

// Greedy matching that backtracks only to the last star: linear in practice, never exponential.
bool matchTokens(const std::vector<Token>& tokens, std::u16string_view s) {
  // On a mismatch, matching returns to the token after the last star and lets that star absorb one
  // more character. Only the most recent star is ever revisited.
  size_t ti = 0, si = 0, starT = SIZE_MAX, starS = 0;
  while (si < s.size()) {
    if (ti < tokens.size() && tokens[ti].kind == Token::Kind::Star) {
      starT = ti++;
      starS = si;
    } else if (ti < tokens.size() && matchesOne(tokens[ti], s[si])) {
      ++ti;
      ++si;
    } else if (starT != SIZE_MAX) {
      ti = starT + 1;
      si = ++starS;
    } else {
      return false;
    }
  }
  while (ti < tokens.size() && tokens[ti].kind == Token::Kind::Star) ++ti;
  return ti == tokens.size();
}

// Splits at commas that are neither escaped nor inside a set.
std::vector<std::u16string_view> alternatives(std::u16string_view p) {
  std::vector<std::u16string_view> out;
  size_t start = 0;
  bool inSet = false;
  for (size_t i = 0; i < p.size(); ++i) {
    char16_t c = p[i];
    if (c == u'`') {
      // Skipping the escaped character keeps a "`," or "`[" from counting as a separator or a set.
      ++i;
    } else if (c == u'[' && !inSet) {
      inSet = true;
      // These follow parseSet's rules, so a ']' first in a set does not close it.
      if (i + 1 < p.size() && p[i + 1] == u'~') ++i;
      if (i + 1 < p.size() && p[i + 1] == u']') ++i;
    } else if (c == u']' && inSet) {
      inSet = false;
    } else if (c == u',' && !inSet) {
      out.push_back(p.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(p.substr(start));
  return out;
}

}  // namespace

bool matchWildcard(std::u16string_view pattern, std::u16string_view text) {
  // Folding both strings makes literals and set ranges compare case-insensitively.
  Text p = foldCase(pattern);
  Text s = foldCase(text);
  for (std::u16string_view alt : alternatives(p)) {
    // An empty pattern gives one empty alternative with no tokens, which matches only empty text.
    bool negated = !alt.empty() && alt.front() == u'~';
    if (negated) alt.remove_prefix(1);
    if (matchTokens(tokenize(alt), s) != negated) return true;
  }
  return false;
}

}  // namespace vel::host
