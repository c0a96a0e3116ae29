// The observed and standards files as read: columns in any order, the lines
// that are passed over and why, the faults that refuse a file.
#include <gtest/gtest.h>

#include "runstats/csv_text.h"
#include "runstats/observed.h"
#include "runstats/standards.h"

namespace runstats {
namespace {

// Feeds small in-memory tables to the readers and checks the values kept, the line numbers and the
// exact messages. The observed reader takes its header first and then one line at a time, and a
// bad line is skipped with a reason while reading goes on. The standards reader takes all lines at
// once and reports a bad one as a fault with its line number. The last test covers the number,
// date and cell helpers.
TEST(ObservedFile, ColumnsInAnyOrderAndTheLinesPassedOver) {
  ObservedReader r;
  ASSERT_TRUE(r.header("site,value,variable,time,reach"));
  const char* lines[] = {
      "A,7.5,DO,152.5,3",
      "B,  8 ,\"DO\", 2026-06-01T14:00 ,2",
      ",3.1,AIRTEMP,153.25,", // temp.met: no reach
      "",                     // blank: passed over silently
      "C,abc,DO,152.5,3",
      "D,7,DO,2024-02-29,3",
      "E,7,DO,152.5,three",
      "F,7,DO,noon,3",
      "G,7,DO",
      "H,7,,152.5,1",
  };
  long long number = 1;
  for (const char* line : lines)
    r.line(line, ++number);
  ASSERT_EQ(r.observations().size(), 3u);
  const Observation& o = r.observations()[1];
  EXPECT_EQ(o.line, 3);
  EXPECT_EQ(o.reach, 2);
  // 1 June is day 152 of a 365-day year, and 14:00 is 840 minutes into it.
  EXPECT_EQ(o.minute, 152 * 1440 + 840);
  EXPECT_EQ(o.value, 8);
  EXPECT_EQ(o.variable, "DO");
  // An empty reach cell is kept as reach 0, while the word "three" gets its line skipped.
  EXPECT_EQ(r.observations()[2].reach, 0);

  struct Skipped {
    long long line;
    bool leapDay;
    const char* why;
  } expected[] = {
      {6, false, "the value \"abc\" is not a number"},
      {7, true, "29 February (2024-02-29) is not a day of the model's year"},
      {8, false, "the reach \"three\" is not a whole number"},
      {9, false,
       "the time \"noon\" is neither a day of the year (152.5) nor a date "
       "(2026-06-01T12:00)"},
      {10, false, "the line has 3 cells, where the header names 5"},
      {11, false, "the variable is empty"},
  };
  ASSERT_EQ(r.skipped().size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(r.skipped()[i].line, expected[i].line);
    EXPECT_EQ(r.skipped()[i].leapDay, expected[i].leapDay);
    EXPECT_EQ(r.skipped()[i].why, expected[i].why);
  }
}

TEST(ObservedFile, AHeaderWithoutAColumnIsRefused) {
  ObservedReader r;
  EXPECT_FALSE(r.header("reach,time,parameter,value"));
  EXPECT_EQ(r.fault(), "the header line names no column \"variable\" (it needs reach, time, "
                       "variable and value)");
}

TEST(StandardsFile, ReachOptionalAndTheFaults) {
  const StandardsRead read =
      readStandards({"limit,variable,op,reach", "5,DO,<,", "22,Temp,>=,3", "", "0.1,TP,>,"});
  ASSERT_EQ(read.fault, "");
  ASSERT_EQ(read.standards.size(), 3u);
  EXPECT_EQ(read.standards[0].violation, Comparison::below);
  // An empty reach cell leaves the reach unset here, unlike the 0 of an observed line.
  EXPECT_FALSE(read.standards[0].reach);
  EXPECT_EQ(read.standards[1].reach, 3);
  EXPECT_EQ(read.standards[1].violation, Comparison::atLeast);
  EXPECT_EQ(read.standards[2].line, 5);
  EXPECT_EQ(readStandards({"variable,op,limit", "DO,<,5"}).standards.size(), 1u);

  struct Case {
    std::vector<std::string_view> lines;
    long long line;
    const char* fault;
  } faults[] = {
      {{"variable,limit"},
       1,
       "the header line names no column \"op\" (it needs variable, op and limit, and may name "
       "reach)"},
      {{"variable,op,limit", "DO,=<,5"}, 2, "the op \"=<\" is none of <, <=, >, >="},
      {{"variable,op,limit", "DO,<,five"}, 2, "the limit \"five\" is not a number"},
      {{"variable,op,limit,reach", "DO,<,5,x"}, 2, "the reach \"x\" is not a whole number"},
      {{"variable,op,limit", "DO,<"}, 2, "the line has 2 cells, where the header names 3"},
  };
  for (const Case& c : faults) {
    const StandardsRead bad = readStandards(c.lines);
    EXPECT_EQ(bad.faultLine, c.line);
    EXPECT_EQ(bad.fault, c.fault);
  }
}

TEST(CsvText, NumbersAndCells) {
  EXPECT_EQ(numberText(0.1), "0.1");
  EXPECT_EQ(numberText(-0.0), "0");
  EXPECT_EQ(numberText(2.0 / 3), "0.6666666666666666");
  EXPECT_EQ(numberText(1e21), "1e+21");
  EXPECT_EQ(numberOf("+4"), 4);
  EXPECT_EQ(numberOf("1e3"), 1000);
  // The whole cell must be a number; a leading number followed by a unit does not count.
  EXPECT_FALSE(numberOf("12 mg/L"));
  EXPECT_FALSE(numberOf("nan"));
  EXPECT_FALSE(numberOf("inf"));
  EXPECT_FALSE(numberOf("++4"));
  // The fraction is the part of the day gone by, to three decimals: 120 / 1440 = 0.0833 gives
  // .083, and 600 / 1440 = 0.4167 gives .417.
  EXPECT_EQ(dateText(152 * 1440 + 120), "152.083");
  EXPECT_EQ(dateText(153 * 1440), "153.000");
  EXPECT_EQ(dateText(152 * 1440 + 600), "152.417");
  EXPECT_EQ(cellText("a,b"), "\"a,b\"");
  std::vector<std::string> cells;
  // Blanks around a cell are dropped, a comma inside quotes does not split, a doubled quote stands
  // for one, and the trailing comma adds an empty third cell.
  ASSERT_TRUE(splitCells(" a , \"b, \"\"c\"\"\" ,", cells));
  EXPECT_EQ(cells, (std::vector<std::string>{"a", "b, \"c\"", ""}));
  EXPECT_FALSE(splitCells("\"open", cells));
}

} // namespace
} // namespace runstats
