// The added files read whole, the baseline's name and tables.
#include "runview/added_files.h"

#include <string_view>

#include "recio/text_file.h"

namespace runview {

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
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    added.text += line;
    added.text += '\n';
  }
  if (!lines.failure().empty()) {
    added.state = AddedFile::State::unreadable;
    added.fault = "reading stopped: " + lines.failure();
    added.text.clear();
    return added;
  }
  added.state = AddedFile::State::read;
  return added;
}

std::string inFolder(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  const char last = folder.back();
  return folder + (last == '/' || last == '\\' ? "" : "/") + name;
}

BaselineName readBaselineName(const std::string& folder) {
  BaselineName name;
  const std::string file = inFolder(folder, "Filename.dat");
  recio::LineFile lines(file);
  std::string_view line;
  if (lines.state() != recio::LineFile::State::open) {
    name.fault = lines.state() == recio::LineFile::State::missing ? "there is no " + file
                 : lines.state() == recio::LineFile::State::folder
                     ? file + " is a folder"
                     : file + " cannot be read: " + lines.failure();
    return name;
  }
  if (!lines.next(line)) {
    name.fault = file + " is empty";
    return name;
  }
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::string padded(line.substr(0, 7));
  padded.resize(7, ' ');
  name.prefix = padded.substr(0, 4);
  name.runCode = padded.substr(5, 2);
  if (name.prefix.find_first_not_of(' ') == std::string::npos)
    name.fault = "line 1 of " + file + " gives no prefix (columns 1-4)";
  return name;
}

std::vector<TableSpec> baselineSpecs(const std::string& folder) {
  std::vector<TableSpec> specs;
  for (TableSpec spec : tableSpecs()) {
    if (spec.wholeName) spec.suffix = inFolder(folder, spec.suffix);
    specs.push_back(std::move(spec));
  }
  return specs;
}

} // namespace runview
