// The observed file's lines, read and counted.
#include "runview/observed_lines.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "runstats/csv_text.h"
#include "runstats/observed.h"

namespace runview {
namespace {

bool sameInCase(std::string_view a, std::string_view b) {
  // Equal lengths are settled first, so the loop can index b by a's positions.
  if (a.size() != b.size()) return false;
  // The casts matter: a plain char may be negative, and tolower is undefined for negative values
  // other than EOF.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool known(const std::string& name, const std::vector<std::string>& columns) {
  const std::string* alike = nullptr; // the one name of another case
  for (const std::string& c : columns) {
    if (c == name) return true;
    if (c.empty() || !sameInCase(c, name)) continue;
    // The same spelling met again, as when two tables share a column, is still one name. Two
    // spellings leave the choice open: with columns "Do" and "DO", the name "do" is not known.
    if (alike && *alike != c) return false;
    alike = &c;
  }
  return alike != nullptr;
}

// The texts are literals, so the returned view stays valid. Each is worded to follow a count, as
// notReadText joins them.
std::string_view reasonOf(runstats::SkippedLine::Kind kind) {
  using Kind = runstats::SkippedLine::Kind;
  switch (kind) {
  case Kind::openQuote:
    return "with a quoted cell that is not closed";
  case Kind::fewCells:
    return "with fewer cells than the header names";
  case Kind::reach:
    return "with a reach that is not a whole number";
  case Kind::leapDay:
    return "on 29 February, no day of the model's year";
  case Kind::time:
    return "with a time that is neither a day nor a date";
  case Kind::noVariable:
    return "with no variable";
  case Kind::value:
    return "with a value that is not a number";
  }
  return "not read";
}

void count(ObservedLines& out, std::string_view reason) {
  ++out.notRead;
  // A linear search is enough for the few fixed reasons. A new one goes to the end, so the list
  // stands in order of first appearance.
  for (auto& [text, n] : out.reasons)
    if (text == reason) {
      ++n;
      return;
    }
  out.reasons.emplace_back(std::string(reason), 1);
}

} // namespace

// Works in two passes: the reader takes every line first, then its kept and skipped lists are
// merged by line number.
ObservedLines observedLines(const std::string& text, const std::vector<std::string>& columns) {
  ObservedLines out;
  runstats::ObservedReader reader;
  long long number = 0;
  bool header = true;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    // A last line without a line break runs to the end of the text.
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + at, end - at);
    at = end + 1;
    ++number;
    if (header) {
      // Blank lines before the header are passed over but still numbered, so line numbers stay
      // those of the file.
      if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
      header = false;
      if (!reader.header(line)) {
        out.fault = reader.fault();
        return out;
      }
      continue;
    }
    reader.line(line, number);
  }
  // Reached with the header still awaited when the text is empty or holds blank lines only.
  if (header) {
    out.fault = "it holds no header line";
    return out;
  }
  // The lines in their order, each kept or counted.
  const auto& read = reader.observations();
  const auto& skipped = reader.skipped();
  out.text = "reach,time,variable,value\n";
  std::size_t r = 0, s = 0;
  while (r < read.size() || s < skipped.size()) {
    if (s == skipped.size() || (r < read.size() && read[r].line < skipped[s].line)) {
      const runstats::Observation& o = read[r++];
      if (!known(o.variable, columns)) {
        count(out, "of no known variable");
        continue;
      }
      out.text += o.reachText;
      out.text += ',';
      // 1440 minutes make a day, so 2160 stand for 1.5 days.
      runstats::appendNumber(out.text, o.minute / 1440);
      out.text += ',';
      // The name is written as the observed file spells it, even when it matched a column of
      // another case.
      out.text += runstats::cellText(o.variable);
      out.text += ',';
      out.text += o.valueText;
      out.text += '\n';
      ++out.kept;
    } else {
      count(out, reasonOf(skipped[s++].kind));
    }
  }
  // Most frequent reason first; the stable sort leaves equal counts in order of first appearance.
  std::stable_sort(out.reasons.begin(), out.reasons.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  return out;
}

std::string notReadText(const ObservedLines& lines) {
  if (lines.notRead == 0) return {};
  std::string text =
      std::to_string(lines.notRead) + (lines.notRead == 1 ? " line" : " lines") + " not read: ";
  for (std::size_t i = 0; i < lines.reasons.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(lines.reasons[i].second) + " " + lines.reasons[i].first;
  }
  return text;
}

// Meant for a file already read in: an empty text is marked unreadable, for want of a header line.
void keepObservedLines(AddedFile& observed, const std::vector<Table>& tables) {
  std::vector<std::string> columns;
  for (const Table& t : tables) {
    const TableSpec& spec = *t.spec;
    // A table whose spec has no fixed header brings its own value names. Otherwise the spec's
    // names are used from firstValue on: with firstValue 3, value 0 is names[3].
    for (std::size_t v = 0; v < t.valueCount(); ++v)
      columns.push_back(spec.header.empty()
                            ? (v < t.valueNames.size() ? t.valueNames[v] : std::string())
                            : spec.names[v + static_cast<std::size_t>(spec.firstValue)]);
  }
  ObservedLines lines = observedLines(observed.text, columns);
  if (!lines.fault.empty()) {
    // The page then carries the fault in place of the text.
    observed.state = AddedFile::State::unreadable;
    observed.fault = lines.fault;
    observed.text.clear();
    return;
  }
  observed.text = std::move(lines.text);
  // Uses only the counts and reasons, so it may follow the move of the text.
  observed.notRead = notReadText(lines);
}

} // namespace runview
