// The meteorology merger: asks how many .prn files there are and for their
// names, then joins the files side by side into "temp.met": one merged header
// line, then 1465 merged data lines of 100 values each.
#include "met/met.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "model/vesk_model.h"
#include "recio/error_report.h"
#include "recio/io_item.h"
#include "recio/record_format.h"
#include "recio/text_unit.h"

namespace met {
namespace {

using recio::EndPrompt;
using recio::RecordFormat;
using recio::Text;
using recio::TextUnit;
using recio::WriteItem;

// Console dialogue.
constexpr std::string_view banner = "WxMerge Program";
constexpr std::string_view purpose =
    "Takes multiple .prn files and makes a single VESK    .met file";
constexpr std::string_view reachNote =
    "NOTE: VESK is currently set up for a maximum of 100    reaches";
constexpr std::string_view countQuestion = "How many .prn files are there (up to 5)?";
constexpr std::string_view nameQuestion =
    "Enter the file names (first file must contain       Julian day and solar radiation):";

// Files and units: input file k is read on unit k.
constexpr int maxFiles = vesk::meteorology::maxFiles;
constexpr int outputUnit = 20;
constexpr std::string_view outputName = "temp.met";
constexpr int mergedLineCount = vesk::meteorology::dataLines;
// Values per merged line; the first file gives 23 of them, every other 24.
constexpr std::size_t rowSize = vesk::merged_met::values;
constexpr std::size_t firstFileValues = vesk::meteorology::firstFileValues;
constexpr std::size_t otherFileValues = vesk::meteorology::otherFileValues;

// Line layouts.
const RecordFormat headerText(vesk::meteorology::header);
const RecordFormat firstFileLine(vesk::meteorology::firstFileLine);
const RecordFormat otherFileLine(vesk::meteorology::otherFileLine);
const RecordFormat mergedLine(vesk::merged_met::line);

// One merged data line: the first file's three leading integers, then the
// values of every file side by side. Never cleared: a position that no file
// fills stays 0.
struct MetRow {
  std::array<std::int32_t, 3> leading{};
  std::array<float, rowSize> values{};
};

// One run's fixed storage, held by run(); beyondRow takes values past the row.
struct MetRun {
  std::int32_t fileCount = 0;
  std::array<Text<12>, maxFiles> names;
  std::array<Text<255>, maxFiles> headers;
  MetRow row;
  std::array<float, otherFileValues> beyondRow{};
};

void say(std::string_view line) {
  TextUnit::console().writeFree(WriteItem::text(line));
}

void blankLine() {
  TextUnit::console().writeFree();
}

std::span<std::int32_t> leadingIntegers(MetRow& row) {
  return row.leading;
}

// Values first to first + count - 1 of the row (0-based).
std::span<float> rowValues(MetRow& row, std::size_t first, std::size_t count) {
  return std::span<float>(row.values).subspan(first, count);
}
} // namespace

void run() {
  MetRun m;
  say(banner);
  say(purpose);
  blankLine();
  say(reachNote);
  blankLine();
  say(countQuestion);
  TextUnit::console().readFree(m.fileCount);
  if (m.fileCount < 1 || m.fileCount > maxFiles) {
    recio::reportRefusal("The number of .prn files (" + std::to_string(m.fileCount) +
                         ") is not in the range 1 to " + std::to_string(maxFiles) + ".");
    recio::stopRun(EndPrompt::pressEnter);
  }
  blankLine();

  for (int k = 0; k < m.fileCount; ++k) {
    say(nameQuestion);
    TextUnit::console().readFree(m.names[k]);
  }

  for (int k = 0; k < m.fileCount; ++k)
    TextUnit::open(k + 1, m.names[k].view(), "old");
  TextUnit output = TextUnit::open(outputUnit, outputName, "new");

  // The merged header: each file's first line in 240 columns, one open line.
  for (int k = 0; k < m.fileCount; ++k) {
    TextUnit::unit(k + 1).readFormatted(headerText, m.headers[k]);
    output.writeFormatted({headerText, recio::Advance::no}, m.headers[k]);
  }
  output.writeFree();

  // A fixed count of merged lines; file k (from the second on) fills the 24
  // values after those of the files before it, as far as the row reaches.
  for (int line = 0; line < mergedLineCount; ++line) {
    TextUnit::unit(1).readFormatted(firstFileLine, leadingIntegers(m.row),
                                    rowValues(m.row, 0, firstFileValues));
    for (int k = 1; k < m.fileCount; ++k) {
      std::size_t first = firstFileValues + (k - 1) * otherFileValues;
      std::size_t inRow = std::min(otherFileValues, rowSize - first);
      TextUnit::unit(k + 1).readFormatted(
          otherFileLine, rowValues(m.row, first, inRow),
          std::span<float>(m.beyondRow).first(otherFileValues - inRow));
    }
    output.writeFormatted(mergedLine, leadingIntegers(m.row), rowValues(m.row, 0, rowSize));
  }

  for (int k = 0; k < m.fileCount; ++k)
    TextUnit::close(k + 1);
  TextUnit::close(outputUnit);
  recio::stopRun(EndPrompt::pressEnter);
}

} // namespace met
