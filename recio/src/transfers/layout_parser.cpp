// The layout notation read into its syntax tree. Never reads outside the
// text, whatever bytes it holds; nesting is bounded here, so that the
// recursion is.
#include <cstdint>
#include <string>

#include "transfers/field_steps.h"
#include "transfers/layout_syntax.h"

namespace recio {
namespace {

// Reads a layout text by recursive descent into a tree of items. The item list, the single item
// and the group call one another, one level of recursion per open parenthesis, and share one
// position that only moves forward. The first fault is stored with its 1-based column, and a false
// return then carries it straight out to the caller. Apart from nesting and the size of a number
// as read, ranges are left to the check pass, so a zero count or width still parses.
constexpr int maxNesting = 30; // levels, the outer parentheses included
// Numbers beyond this are refused as they are read, so that no arithmetic
// overflows; the check pass holds each to its own limit.
constexpr std::uint32_t maxNumber = 10 * 65535;

class Parser {
public:
  explicit Parser(std::string_view text) : s_(text) {}

  std::variant<LayoutSyntax, FormatError> run() {
    LayoutSyntax syntax;
    skipBlanks();
    if (!accept('(')) return fault("a layout begins with \"(\"");
    if (!list(1, syntax.items)) return error_;
    skipBlanks();
    if (pos_ != s_.size()) return fault("text after the closing parenthesis");
    // The last match wins, and only the top level counts: (I5,2(F6.2),(A)) gives 2. This is an
    // index into the items, which lowering turns into an op index.
    for (std::size_t i = 0; i < syntax.items.size(); ++i)
      if (syntax.items[i].kind == OpKind::groupBegin) syntax.reversionGroup = i;
    return syntax;
  }

private:
  // Items up to and including the closing parenthesis of this level.
  bool list(int depth, std::vector<SyntaxItem>& items) {
    skipBlanks();
    if (accept(')')) return true; // an empty group
    for (;;) {
      SyntaxItem item;
      if (!parseItem(depth, item)) return false;
      items.push_back(std::move(item));
      skipBlanks();
      if (accept(')')) return true;
      if (accept(',')) continue;
      // "/" and "$" need no comma on either side.
      const OpKind last = items.back().kind;
      // So (I5/I5) parses but (I5 I5) does not. Only this level's last item counts: after a nested
      // group that ends in "/", a comma is still needed.
      if (peek() == '/' || peek() == '$' || last == OpKind::recordEnd || last == OpKind::noLineEnd)
        continue;
      if (pos_ >= s_.size()) return fail("missing \")\"");
      return fail("expected \",\" or \")\"");
    }
  }

  bool parseItem(int depth, SyntaxItem& item) {
    skipBlanks();
    if (pos_ >= s_.size()) return fail("missing \")\"");
    item.column = pos_ + 1;
    // Kept apart because repeat defaults to 1: 1X is a skip while a bare X is refused, and even a
    // count of 1 is refused before a literal.
    bool hasCount = false;
    if (isDigit(peek())) {
      if (!number(item.repeat)) return false;
      hasCount = true;
      skipBlanks();
    }
    const char c = upper(peek());
    if (c == '(') return group(depth, item);
    for (const EditLetter& edit : editLetters)
      if (c == edit.letter) return dataItem(edit, item);
    if (c == 'X') {
      ++pos_;
      item.kind = OpKind::skip;
      return hasCount || failAt(item.column, "a skip is written nX");
    }
    if (hasCount && (c == '\'' || c == '"'))
      return failAt(item.column, "a literal takes no repeat count");
    if (c == '\'' || c == '"') return literal(c, item);
    if (hasCount && (c == '/' || c == '$'))
      return failAt(item.column, "no repeat count before \"/\" or \"$\"");
    if (c == '/' || c == '$') {
      ++pos_;
      item.kind = c == '/' ? OpKind::recordEnd : OpKind::noLineEnd;
      return true;
    }
    if (pos_ >= s_.size()) return fail("missing \")\"");
    return fail("unknown item");
  }

  bool group(int depth, SyntaxItem& item) {
    ++pos_;
    // `depth` is the level around this group, so one opened at level 29 is still accepted and one
    // opened at level 30 is not.
    if (depth + 1 > maxNesting) return failAt(item.column, "groups nest deeper than 30 levels");
    item.kind = OpKind::groupBegin;
    return list(depth + 1, item.items);
  }

  // A data edit: its letter, the width, the decimals.
  bool dataItem(const EditLetter& edit, SyntaxItem& item) {
    ++pos_;
    item.kind = edit.kind;
    if (isDigit(peek())) {
      // A nonzero column records that a width was written, which lets the check pass refuse A0 yet
      // accept a plain A, though both have width 0.
      item.widthColumn = pos_ + 1;
      if (!number(item.width)) return false;
    } else if (edit.needsWidth) {
      return fail("a field width must follow");
    }
    if (!edit.hasDecimals) return true;
    // accept() skips blanks before the point but none are skipped after it: F8 .2 is read, F8. 2
    // is a fault.
    if (!accept('.') || !isDigit(peek())) return fail("decimals must follow as \".d\"");
    item.decimalsColumn = pos_ + 1;
    return number(item.decimals);
  }

  bool literal(char quote, SyntaxItem& item) {
    ++pos_;
    item.kind = OpKind::literal;
    for (;;) {
      if (pos_ >= s_.size()) return failAt(item.column, "literal without its closing quote");
      const char c = s_[pos_++];
      // Must be tested before the closing quote, or 'it''s' would end after "it". The other kind
      // of quote is an ordinary character here.
      if (c == quote && pos_ < s_.size() && s_[pos_] == quote) {
        item.text.push_back(quote); // a doubled quote stands for itself
        ++pos_;
      } else if (c == quote) {
        return true;
      } else {
        item.text.push_back(c);
      }
    }
  }

  // Callers make sure a digit comes first; without one this would succeed with 0. Testing after
  // each digit keeps the value at 655350 or less before the next, so it peaks at 6553509, well
  // within 32 bits.
  bool number(std::uint32_t& value) {
    const std::size_t start = pos_;
    value = 0;
    while (isDigit(peek())) {
      value = value * 10 + static_cast<std::uint32_t>(peek() - '0');
      ++pos_;
      if (value > maxNumber) return failAt(start + 1, "number too large");
    }
    return true;
  }

  // The '\0' at the end matches no digit or item letter, so loops and comparisons stop there;
  // callers compare pos_ with the size to tell the end from a real zero byte.
  char peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }
  // `c` must be given in upper case, as only the text's character is folded. Blanks stay consumed
  // even when nothing matches.
  bool accept(char c) {
    skipBlanks();
    if (pos_ < s_.size() && upper(s_[pos_]) == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  void skipBlanks() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t'))
      ++pos_;
  }
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }
  static char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
  bool fail(const char* why) { return failAt(pos_ + 1, why); }
  bool failAt(std::size_t column, const char* why) {
    error_ = {column, why};
    return false;
  }
  FormatError fault(const char* why) {
    fail(why);
    return error_;
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  FormatError error_;
};

} // namespace

std::variant<LayoutSyntax, FormatError> parseLayout(std::string_view text) {
  return Parser(text).run();
}

} // namespace recio
