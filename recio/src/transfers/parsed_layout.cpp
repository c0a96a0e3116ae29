// Parser of the layout notation into a flat program of FormatOps.
#include "transfers/parsed_layout.h"

#include <cstdint>
#include <string>

namespace recio {
namespace {

constexpr std::uint32_t maxFieldWidth = 255; // w of Iw, Fw.d, Ew.d
constexpr std::uint32_t maxDecimals = 255;   // d
constexpr std::uint32_t maxCount = 65535;    // repeat counts, skips, text widths
constexpr int maxNesting = 30;               // levels, the outer parentheses included
// Ops a layout may have with its groups repeated out; a longer one keeps them.
constexpr std::size_t maxUnrolledOps = 4096;
// Work one pass of a group without data items may cost (columns and items):
// such a group runs all its repeats whatever the values, so a bound keeps
// every statement finite.
constexpr std::uint64_t maxIdleWork = 1u << 20;

class Parser {
public:
  Parser(std::string_view text, std::vector<FormatOp>& ops, std::string& literals,
         FormatError& error)
      : s_(text), ops_(ops), literals_(literals), error_(error) {}

  bool run(std::uint32_t& reversion, bool& hasData, bool& hasLiteral) {
    skipBlanks();
    if (!accept('(')) return fail("a layout begins with \"(\"");
    Level top;
    if (!list(1, top)) return false;
    skipBlanks();
    if (pos_ != s_.size()) return fail("text after the closing parenthesis");
    ops_.push_back({OpKind::formatEnd});
    reversion = lastTopGroup_;
    hasData = hasData_;
    hasLiteral = hasLiteral_;
    return true;
  }

private:
  struct Level {
    std::uint64_t work = 0;
    bool hasData = false;
    void add(std::uint64_t w) { work = work + w > maxIdleWork ? maxIdleWork + 1 : work + w; }
  };

  // Items up to and including the closing parenthesis of this level.
  bool list(int depth, Level& level) {
    skipBlanks();
    if (accept(')')) return true; // empty group
    for (;;) {
      if (!item(depth, level)) return false;
      skipBlanks();
      if (accept(')')) return true;
      if (accept(',')) continue;
      // "/" and "$" need no comma on either side.
      if (peek() == '/' || peek() == '$') continue;
      if (!ops_.empty() &&
          (ops_.back().kind == OpKind::recordEnd || ops_.back().kind == OpKind::noLineEnd))
        continue;
      if (pos_ >= s_.size()) return fail("missing \")\"");
      return fail("expected \",\" or \")\"");
    }
  }

  bool item(int depth, Level& level) {
    level.add(1);
    skipBlanks();
    if (pos_ >= s_.size()) return fail("missing \")\"");
    std::size_t start = pos_;
    std::uint32_t count = 0;
    bool hasCount = false;
    if (isDigit(peek())) {
      if (!number(count)) return false;
      hasCount = true;
      if (count == 0) return failAt(start, "a count must be at least 1");
      skipBlanks();
    }
    char c = upper(peek());
    switch (c) {
    case '(': {
      ++pos_;
      if (depth + 1 > maxNesting) return failAt(start, "groups nest deeper than 30 levels");
      if (count > maxCount) return failAt(start, "repeat count above 65535");
      std::size_t begin = ops_.size();
      FormatOp op{OpKind::groupBegin};
      op.repeat = static_cast<std::uint16_t>(hasCount ? count : 1);
      ops_.push_back(op);
      if (depth == 1) lastTopGroup_ = static_cast<std::uint32_t>(begin);
      Level inner;
      if (!list(depth + 1, inner)) return false;
      if (inner.hasData) {
        level.hasData = true;
      } else {
        std::uint64_t total = inner.work * op.repeat;
        if (total > maxIdleWork) return failAt(start, "group without data items repeats too much");
        level.add(total);
      }
      FormatOp end{OpKind::groupEnd};
      end.jump = static_cast<std::uint32_t>(begin);
      ops_[begin].jump = static_cast<std::uint32_t>(ops_.size());
      ops_.push_back(end);
      return true;
    }
    case 'I':
    case 'F':
    case 'E':
      level.hasData = true;
      return numericItem(c, hasCount ? count : 1, start);
    case 'A': {
      ++pos_;
      if (count > maxCount) return failAt(start, "repeat count above 65535");
      FormatOp op{OpKind::text};
      op.repeat = static_cast<std::uint16_t>(hasCount ? count : 1);
      if (isDigit(peek())) {
        std::size_t at = pos_;
        std::uint32_t w = 0;
        if (!number(w)) return false;
        if (w == 0 || w > maxCount) return failAt(at, "text width must be 1 to 65535");
        op.width = w;
      }
      ops_.push_back(op);
      hasData_ = level.hasData = true;
      return true;
    }
    case 'X': {
      ++pos_;
      if (!hasCount) return failAt(start, "a skip is written nX");
      if (count > maxCount) return failAt(start, "skip above 65535");
      FormatOp op{OpKind::skip};
      op.width = count;
      ops_.push_back(op);
      level.add(count);
      return true;
    }
    case '\'':
    case '"':
      if (hasCount) return failAt(start, "a literal takes no repeat count");
      if (!literal(c)) return false;
      level.add(ops_.back().width);
      return true;
    case '/':
    case '$':
      if (hasCount) return failAt(start, "no repeat count before \"/\" or \"$\"");
      ++pos_;
      ops_.push_back({c == '/' ? OpKind::recordEnd : OpKind::noLineEnd});
      return true;
    default:
      if (pos_ >= s_.size()) return fail("missing \")\"");
      return fail("unknown item");
    }
  }

  bool numericItem(char c, std::uint32_t repeat, std::size_t start) {
    ++pos_;
    if (repeat > maxCount) return failAt(start, "repeat count above 65535");
    FormatOp op{c == 'I' ? OpKind::integer : c == 'F' ? OpKind::fixed : OpKind::exponent};
    op.repeat = static_cast<std::uint16_t>(repeat);
    std::size_t at = pos_;
    std::uint32_t w = 0;
    if (!isDigit(peek())) return fail("a field width must follow");
    if (!number(w)) return false;
    if (w == 0 || w > maxFieldWidth) return failAt(at, "field width must be 1 to 255");
    op.width = w;
    if (c != 'I') {
      if (!accept('.')) return fail("decimals must follow as \".d\"");
      at = pos_;
      std::uint32_t d = 0;
      if (!isDigit(peek())) return fail("decimals must follow as \".d\"");
      if (!number(d)) return false;
      if (d > maxDecimals) return failAt(at, "decimals must be 0 to 255");
      op.decimals = static_cast<std::uint8_t>(d);
    }
    ops_.push_back(op);
    hasData_ = true;
    return true;
  }

  bool literal(char quote) {
    std::size_t start = pos_++;
    std::size_t offset = literals_.size();
    for (;;) {
      if (pos_ >= s_.size()) return failAt(start, "literal without its closing quote");
      char c = s_[pos_++];
      if (c == quote) {
        if (pos_ < s_.size() && s_[pos_] == quote) {
          literals_.push_back(quote); // a doubled quote stands for itself
          ++pos_;
          continue;
        }
        break;
      }
      literals_.push_back(c);
    }
    FormatOp op{OpKind::literal};
    op.jump = static_cast<std::uint32_t>(offset);
    op.width = static_cast<std::uint32_t>(literals_.size() - offset);
    ops_.push_back(op);
    hasLiteral_ = true;
    return true;
  }

  // Digits into `value`; anything above the largest count is refused here so
  // that no arithmetic overflows.
  bool number(std::uint32_t& value) {
    std::size_t start = pos_;
    value = 0;
    while (isDigit(peek())) {
      value = value * 10 + static_cast<std::uint32_t>(peek() - '0');
      ++pos_;
      if (value > 10 * maxCount) return failAt(start, "number too large");
    }
    return true;
  }

  char peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }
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
  bool fail(const char* why) { return failAt(pos_, why); }
  bool failAt(std::size_t at, const char* why) {
    error_.column = at + 1;
    error_.message = why;
    return false;
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  std::vector<FormatOp>& ops_;
  std::string& literals_;
  FormatError& error_;
  std::uint32_t lastTopGroup_ = 0;
  bool hasData_ = false;
  bool hasLiteral_ = false;
};

// Appends ops [from, to) with every group repeated out; false once the
// result grows past maxUnrolledOps or the walk takes more than `budget` steps
// (empty groups repeat without adding ops). `reversionOp` (a groupBegin)
// gives the index where its first repetition starts.
bool unrollOps(const std::vector<FormatOp>& ops, std::uint32_t from, std::uint32_t to,
               std::uint32_t reversionOp, std::vector<FormatOp>& out, std::uint32_t& reversion,
               std::size_t& budget) {
  for (std::uint32_t i = from; i < to; ++i) {
    if (budget-- == 0) return false;
    const FormatOp& op = ops[i];
    if (op.kind != OpKind::groupBegin) {
      if (out.size() == maxUnrolledOps) return false;
      out.push_back(op);
      continue;
    }
    if (i == reversionOp) reversion = static_cast<std::uint32_t>(out.size());
    for (std::uint32_t r = 0; r < op.repeat; ++r)
      if (budget-- == 0 || !unrollOps(ops, i + 1, op.jump, reversionOp, out, reversion, budget))
        return false;
    i = op.jump; // the groupEnd
  }
  return true;
}

// Merges each run of adjacent literals and skips of `flat` (never across
// `reversion`, an index of `flat`) into at most one literal and one skip: a
// skip between or before literals becomes blanks of the literal (a skip
// written over is blanks), a skip after the last literal stays a skip (it
// writes nothing unless a field follows). New literal texts go to `pool`.
std::vector<FormatOp> mergeLiteralRuns(const std::vector<FormatOp>& flat, std::uint32_t reversion,
                                       std::string& pool, std::uint32_t& mergedReversion) {
  constexpr std::size_t maxText = 65535;
  std::vector<FormatOp> merged;
  mergedReversion = 0;
  for (std::size_t i = 0; i < flat.size();) {
    if (i == reversion) mergedReversion = static_cast<std::uint32_t>(merged.size());
    const FormatOp& first = flat[i];
    if (first.kind != OpKind::skip && first.kind != OpKind::literal) {
      merged.push_back(first);
      ++i;
      continue;
    }
    std::string text;
    std::uint64_t gap = 0;
    bool anyLiteral = false;
    std::size_t j = i;
    for (; j < flat.size() && (j == i || j != reversion); ++j) {
      const FormatOp& op = flat[j];
      if (op.kind == OpKind::skip) {
        gap += op.width;
      } else if (op.kind == OpKind::literal) {
        if (text.size() + gap + op.width > maxText) {
          if (j == i) { // a literal too long to take blanks in front
            merged.push_back(op);
            ++j;
          }
          break;
        }
        text.append(static_cast<std::size_t>(gap), ' ');
        text.append(pool, op.jump, op.width);
        gap = 0;
        anyLiteral = true;
      } else {
        break;
      }
    }
    if (anyLiteral) {
      FormatOp literal{OpKind::literal};
      literal.width = static_cast<std::uint32_t>(text.size());
      literal.jump = static_cast<std::uint32_t>(pool.size());
      pool += text;
      merged.push_back(literal);
    }
    while (gap > 0) { // a skip's width is 32 bits
      FormatOp skip{OpKind::skip};
      skip.width = static_cast<std::uint32_t>(gap < UINT32_MAX ? gap : UINT32_MAX);
      gap -= skip.width;
      merged.push_back(skip);
    }
    i = j;
  }
  return merged;
}

} // namespace

void ParsedLayout::compile() {
  // ops_ ends in formatEnd, which is copied too.
  programReversion_ = 0;
  std::size_t budget = 16 * maxUnrolledOps;
  std::vector<FormatOp> flat;
  std::uint32_t flatReversion = 0;
  if (!unrollOps(ops_, 0, static_cast<std::uint32_t>(ops_.size()), reversion_, flat, flatReversion,
                 budget)) {
    program_ = ops_;
    programReversion_ = reversion_;
    return;
  }
  std::uint32_t mergedReversion = 0;
  const std::vector<FormatOp> merged =
      mergeLiteralRuns(flat, flatReversion, literals_, mergedReversion);
  // A skip in front of a data item, and the literal after it, ride with the
  // item; never one that the reversion point would have to carry out alone.
  program_.clear();
  for (std::uint32_t i = 0; i < merged.size(); ++i) {
    if (i == mergedReversion) programReversion_ = static_cast<std::uint32_t>(program_.size());
    FormatOp op = merged[i];
    if (op.kind == OpKind::skip && op.width <= UINT16_MAX && i + 1 < merged.size() &&
        merged[i + 1].isData() && i + 1 != mergedReversion) {
      const std::uint32_t skipped = op.width;
      op = merged[++i];
      op.lead = static_cast<std::uint16_t>(skipped);
    }
    if (op.isData() && i + 1 < merged.size() && i + 1 != mergedReversion &&
        merged[i + 1].kind == OpKind::literal && merged[i + 1].width <= UINT16_MAX) {
      op.jump = merged[i + 1].jump;
      op.trailerLength = static_cast<std::uint16_t>(merged[i + 1].width);
      ++i;
    }
    program_.push_back(op);
  }
}

bool ParsedLayout::parse(std::string_view text, ParsedLayout& out, FormatError& error) {
  out = ParsedLayout();
  out.text_.assign(text);
  Parser p(text, out.ops_, out.literals_, error);
  if (!p.run(out.reversion_, out.hasData_, out.hasLiteral_)) {
    out.ops_.clear();
    out.ops_.push_back({OpKind::formatEnd});
    out.hasData_ = false;
    out.compile();
    return false;
  }
  out.compile();
  return true;
}

} // namespace recio
