#include "runview/run_name.h"

#include "recio/text_file.h"

namespace runview {

std::string inFolder(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  const char last = folder.back();
  return folder + (last == '/' || last == '\\' ? "" : "/") + std::string(name);
}

std::string withoutBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ')
    text.remove_suffix(1);
  return std::string(text);
}

std::string folderName(std::string_view name) {
  while (name.size() >= 2 && name[0] == '.' && (name[1] == '/' || name[1] == '\\'))
    name.remove_prefix(2);
  std::string lower(name);
  // Only A to Z are lowered, whatever the locale: "./Ab.DAT" gives "ab.dat".
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

RunNameLine readRunNameLine(const std::string& folder) {
  RunNameLine name;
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
  // Columns 1-4 and 6-7, blank where the line is shorter.
  std::string padded(line.substr(0, 7));
  // Without the padding, substr(5, 2) would throw on a line shorter than five columns. "AB" gives
  // the prefix "AB" with two blanks and a blank run code, which is no fault.
  padded.resize(7, ' ');
  name.prefix = padded.substr(0, 4);
  name.runCode = padded.substr(5, 2);
  if (name.prefix.find_first_not_of(' ') == std::string::npos)
    name.fault = "line 1 of " + file + " gives no prefix (columns 1-4)";
  return name;
}

} // namespace runview
