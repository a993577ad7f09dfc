#include "VelAid/pattern_match.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace vel::aid {
namespace {

struct Token {
  enum class Kind { Literal, AnyOne, Digit, Star, List };
  Kind kind = Kind::Literal;
  char16_t ch = 0;
  bool negated = false;
  std::vector<std::pair<char16_t, char16_t>> ranges;

  bool accepts(char16_t c) const {
    switch (kind) {
      case Kind::Literal:
        return c == ch;
      case Kind::AnyOne:
        return true;
      case Kind::Digit:
        return c >= u'0' && c <= u'9';
      case Kind::Star:
        return false;
      case Kind::List: {
        bool inList = false;
        for (auto [lo, hi] : ranges) inList = inList || (c >= lo && c <= hi);
        return inList != negated;
      }
    }
    return false;
  }
};

// Reads the list that starts after "[" at index i; gives the index after its "]", or nothing
// when the list is malformed.
std::optional<std::size_t> parseList(std::u16string_view p, std::size_t i, Token& t) {
  t.kind = Token::Kind::List;
  if (i < p.size() && p[i] == u'!') {
    t.negated = true;
    ++i;
  }
  while (i < p.size() && p[i] != u']') {
    char16_t lo = p[i], hi = lo;
    // "x-y" is a range unless the "-" is the last thing in the list.
    if (i + 2 < p.size() && p[i + 1] == u'-' && p[i + 2] != u']') {
      hi = p[i + 2];
      if (hi < lo) return std::nullopt;
      i += 2;
    }
    t.ranges.emplace_back(lo, hi);
    ++i;
  }
  if (i >= p.size()) return std::nullopt;
  return i + 1;
}

std::optional<std::vector<Token>> tokenize(std::u16string_view p) {
  std::vector<Token> tokens;
  for (std::size_t i = 0; i < p.size();) {
    Token t;
    switch (p[i]) {
      case u'?':
        t.kind = Token::Kind::AnyOne;
        break;
      case u'#':
        t.kind = Token::Kind::Digit;
        break;
      case u'*':
        t.kind = Token::Kind::Star;
        break;
      case u'[': {
        std::optional<std::size_t> next = parseList(p, i + 1, t);
        if (!next) return std::nullopt;
        i = *next;
        tokens.push_back(std::move(t));
        continue;
      }
      default:
        t.ch = p[i];
    }
    // Runs of stars match the same as one star.
    if (!(t.kind == Token::Kind::Star && !tokens.empty() &&
          tokens.back().kind == Token::Kind::Star))
      tokens.push_back(std::move(t));
    ++i;
  }
  return tokens;
}

// Adds the states reachable without reading a character: a star may match nothing.
void closeOverStars(const std::vector<Token>& tokens, std::vector<char>& states) {
  for (std::size_t i = 0; i < tokens.size(); ++i)
    if (states[i] && tokens[i].kind == Token::Kind::Star) states[i + 1] = 1;
}

}  // namespace

// Runs the pattern as a set of live positions, one step per character of the name: time is the
// product of the two lengths whatever the stars, with no backtracking.
bool matchesPattern(std::u16string_view name, std::u16string_view pattern) {
  std::optional<std::vector<Token>> tokens = tokenize(pattern);
  if (!tokens) return false;
  const std::vector<Token>& ts = *tokens;
  std::vector<char> states(ts.size() + 1, 0), next(ts.size() + 1, 0);
  states[0] = 1;
  closeOverStars(ts, states);
  for (char16_t c : name) {
    std::fill(next.begin(), next.end(), 0);
    bool alive = false;
    for (std::size_t i = 0; i < ts.size(); ++i) {
      if (!states[i]) continue;
      if (ts[i].kind == Token::Kind::Star) {
        next[i] = 1;
        alive = true;
      } else if (ts[i].accepts(c)) {
        next[i + 1] = 1;
        alive = true;
      }
    }
    if (!alive) return false;
    closeOverStars(ts, next);
    states.swap(next);
  }
  return states[ts.size()] != 0;
}

}  // namespace vel::aid
