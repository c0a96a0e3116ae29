// A run's name as line 1 of its folder's Filename.dat gives it: the prefix
// of its tables' names (columns 1-4) and its run code (columns 6-7). runview
// reads a baseline's so, runstats its run's and its baseline's.
#pragma once

#include <string>
#include <string_view>

namespace runview {

// The name, or the fault that stops it being read (empty when read): no
// Filename.dat, a folder there, one that cannot be read or is empty, or a
// line 1 without a prefix.
struct RunNameLine {
  std::string prefix, runCode, fault;
};
RunNameLine readRunNameLine(const std::string& folder);

// A file of `folder`: "folder/name", or the name alone when the folder is "".
std::string inFolder(const std::string& folder, std::string_view name);

// A prefix without the blanks that pad it to four columns, as the names of
// the files written for a run spell it.
std::string withoutBlanks(std::string_view text);

// A name as it stands in its folder: without "./" before it, and in small
// letters (a Windows folder does not tell "A" from "a").
std::string folderName(std::string_view name);

} // namespace runview
