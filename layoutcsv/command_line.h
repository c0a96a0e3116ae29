// The command line layoutcsv and csvlayout both read: long options with
// their value as the next argument or after "=", -o for --output, "--"
// before file names that begin with "-"; the layout (--layout), the lines
// to skip (--skip), the input files and the output taken alike by both.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace layoutcsv {

// What both programs take: one record's layout, the lines to skip, the
// inputs and the output.
struct LayoutFiles {
  std::string layout;              // --layout: one record
  long long skip = 0;              // --skip: lines passed over first in each input
  std::vector<std::string> inputs; // in order; none or "-": standard input
  std::string output = "-";        // -o, --output; "-": standard output
};

// A program's options from its arguments, or the message that refuses them.
template <class Options> struct Parsed {
  Options options;
  std::string refusal; // empty when the arguments were accepted
};

// The arguments one at a time: the inputs, --layout, --skip and --output go
// into a LayoutFiles as they come, each other option is handed out.
class CommandLine {
public:
  // `flags`: the program's options without a value; `valued`: its options
  // with one, besides --layout, --skip and --output.
  CommandLine(int argc, const char* const* argv, std::initializer_list<std::string_view> flags,
              std::initializer_list<std::string_view> valued);

  // The next option of the program's own: its name (--output for -o) and
  // its value ("" for a flag). False at the end of the arguments, and on an
  // argument that is refused (then refusal() says why).
  bool next(LayoutFiles& files, std::string_view& name, std::string_view& value);
  // After the last argument: standard input when no input was given. False
  // when no layout was.
  bool finish(LayoutFiles& files);

  const std::string& refusal() const { return refusal_; }

private:
  bool refuse(std::string message);
  bool take(LayoutFiles& files, std::string_view name, std::string_view value);

  int argc_;
  const char* const* argv_;
  std::vector<std::string_view> flags_, valued_;
  int next_ = 1;
  bool optionsEnd_ = false, haveLayout_ = false, haveSkip_ = false, haveOutput_ = false;
  std::string refusal_;
};

// The value of a count option: decimal digits only, at most 10^18.
bool parseCount(std::string_view text, long long& value);

// A name or a layout as the messages quote it: between double quotes.
std::string quoted(std::string_view s);

} // namespace layoutcsv
