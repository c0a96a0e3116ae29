// A run of records cut from one input at line boundaries, as the readers
// hand them to be decoded: the records' lines one after another, where each
// line begins (and where the last one ends), and for each record its first
// line here, its count of lines and its line in the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace layoutcsv {

struct RecordLines {
  struct Record {
    std::uint32_t firstLine;
    std::uint32_t lineCount;
    long long inputLine;
  };
  std::string text;
  std::vector<std::size_t> lineStarts{0};
  std::vector<Record> records;

  std::size_t lineCount() const { return lineStarts.size() - 1; }
  void addLine(std::string_view line) {
    text += line;
    lineStarts.push_back(text.size());
  }
  // No lines and no records; the room is kept.
  void clearLines() {
    text.clear();
    lineStarts.assign(1, 0);
    records.clear();
  }
};

} // namespace layoutcsv
