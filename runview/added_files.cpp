// The added files read whole, the baseline's name and tables.
#include "runview/added_files.h"

#include <string_view>

#include "recio/text_file.h"

namespace runview {

// The state starts out absent, so a missing file returns without setting one; the later exits set
// unreadable with a fault, or read.
AddedFile readAddedFile(std::string role, std::string file, bool given) {
  AddedFile added;
  added.role = std::move(role);
  added.file = std::move(file);
  added.given = given;
  recio::LineFile lines(added.file);
  switch (lines.state()) {
  case recio::LineFile::State::missing:
    return added;
  case recio::LineFile::State::folder:
    added.state = AddedFile::State::unreadable;
    added.fault = "a folder stands at its name";
    return added;
  case recio::LineFile::State::refused:
    added.state = AddedFile::State::unreadable;
    added.fault = "the system refused to open it: " + lines.failure();
    return added;
  case recio::LineFile::State::open:
    break;
  }
  if (lines.bytes() > 0) added.text.reserve(static_cast<std::size_t>(lines.bytes()));
  std::string_view line;
  while (lines.next(line)) {
    // Windows line endings come out as "\n" alone, and a last line without an ending gains one:
    // "a\r\nb" becomes "a\nb\n".
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    added.text += line;
    added.text += '\n';
  }
  // The loop ends alike at the end of the file and on a failure, so the failure is asked for
  // afterwards and a partial text dropped.
  if (!lines.failure().empty()) {
    added.state = AddedFile::State::unreadable;
    added.fault = "reading stopped: " + lines.failure();
    added.text.clear();
    return added;
  }
  added.state = AddedFile::State::read;
  return added;
}

std::vector<TableSpec> baselineSpecs(const std::string& folder) {
  std::vector<TableSpec> specs;
  for (TableSpec spec : tableSpecs()) {
    // The loop works on its own copy of each spec; those without wholeName keep their suffix as it
    // is.
    if (spec.wholeName) spec.suffix = inFolder(folder, spec.suffix);
    specs.push_back(std::move(spec));
  }
  return specs;
}

} // namespace runview
