// The page's data: series as compact text, strings that cannot end the
// script element they stand in, each table at the level of detail the page
// can hold (the picked reaches at every step, the others as each day's
// lowest and highest value), and the maxima as qualcsv finds them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "model/vesk_model.h"
#include "runview/json_text.h"
#include "runview/page.h"
#include "runview/page_data.h"
#include "runview/tables.h"

using namespace runview;

namespace {

// A series' text; its size told beforehand too.
std::string series(std::vector<std::int32_t> keys) {
  JsonText out;
  appendSeries(out, keys);
  EXPECT_EQ(seriesSize(keys), out.size());
  return std::string(out);
}

std::string json(std::string_view text) {
  JsonText out;
  appendJsonString(out, text);
  return std::string(out);
}

// A table read whole: `reaches` reaches over the season, its rows in the
// order the programs write them (per step, reach by reach); value v of
// reach r at step s is value(r, v, s).
template <class Value> Table seasonTable(std::size_t spec, int reaches, Value value) {
  Table t;
  t.spec = &tableSpecs()[spec];
  t.file = "t.csv";
  t.state = TableState::read;
  for (int s = 0; s < vesk::seasonSteps; ++s)
    for (int r = 1; r <= reaches; ++r) {
      t.reach.push_back(r);
      t.when.push_back(vesk::seasonFirstDay * 1000 + ((s + 1) * 1000 + 6) / 12); // 3 decimals
      for (std::size_t v = 0; v < t.valueCount(); ++v)
        t.values.push_back(value(r, static_cast<int>(v), s));
    }
  // Grouped as readTable groups them.
  for (int r = 1; r <= reaches; ++r) {
    t.reaches.push_back(r);
    t.first.push_back(t.byReach.size());
    t.count.push_back(static_cast<std::size_t>(vesk::seasonSteps));
    for (int s = 0; s < vesk::seasonSteps; ++s)
      t.byReach.push_back(static_cast<std::uint32_t>(s * reaches + r - 1));
  }
  return t;
}

// The text of the series of `reach` in a table's JSON: its "v" array.
std::string reachSeries(const JsonText& table, int reach) {
  const std::string mark = "{\"reach\":" + std::to_string(reach) + ",";
  const std::size_t at = table.find(mark);
  if (at == std::string::npos) return "";
  const std::size_t begin = table.find("\"v\":[", at) + 5;
  return std::string(table.substr(begin, table.find(']', begin) - begin));
}

} // namespace

TEST(PageData, SeriesAreCompact) {
  EXPECT_EQ(series({}), "");
  EXPECT_EQ(series({1, -2, 30}), "1,-2,30");
  EXPECT_EQ(series({5, 5, 5, 5, 5, 5}), "5,~5"); // a marker where it is shorter
  EXPECT_EQ(series({5, 5, 7}), "5,5,7");         // and the value where not
  EXPECT_EQ(series({12345, 12345, 1}), "12345,~1,1");
  EXPECT_EQ(series({noValue, 3, noValue, noValue}), "*,3,*,*");
  EXPECT_EQ(series({-2147483647, 0}), "-2147483647,0");
}

TEST(PageData, EveryKeyIsWrittenInDecimal) {
  std::vector<std::int32_t> keys = {2147483647, -2147483647, 1000000000, 999999999, 100000000,
                                    99999999,   -100,        -99,        -10,       -9};
  for (std::int32_t k = -1000; k <= 200000; k += 7)
    keys.push_back(k);
  for (std::int32_t p = 1; p <= 100000000; p *= 10)
    for (const std::int32_t k : {p - 1, p, p + 1, 10 * p - 1, -p})
      keys.push_back(k);
  std::uint32_t x = 12345;
  for (int i = 0; i < 20000; ++i) {
    x = x * 1664525u + 1013904223u;
    keys.push_back(static_cast<std::int32_t>(x >> 1) - (i % 2 == 0 ? 0 : 1073741824));
  }
  std::string expected;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i > 0) expected += ',';
    expected += keys[i] == noValue ? "*" : std::to_string(keys[i]);
  }
  // Neighbours never equal: nothing is written as a repeat.
  EXPECT_EQ(series(keys), expected);
}

TEST(PageData, NoStringEndsTheScriptItStandsIn) {
  EXPECT_EQ(json("Flow"), "\"Flow\"");
  EXPECT_EQ(json("</script><b>&"), "\"\\u003c/script\\u003e\\u003cb\\u003e\\u0026\"");
  EXPECT_EQ(json("a\"b\\c\r\n\x01"), "\"a\\\"b\\\\c\\u000d\\u000a\\u0001\"");
  EXPECT_EQ(json("m\xc2\xb3/s"), "\"m\\u00b3/s\"");             // UTF-8: its character
  EXPECT_EQ(json("\xb3\xff"), "\"\\u00b3\\u00ff\"");            // another byte: Latin-1
  EXPECT_EQ(json("\xf0\x9f\x8c\x8a"), "\"\\ud83c\\udf0a\"");    // beyond the first plane
  EXPECT_EQ(json("\xed\xa0\x80"), "\"\\u00ed\\u00a0\\u0080\""); // a surrogate is no character
}

TEST(PageData, PickedReachesAtEveryStepTheOthersByTheirDays) {
  // Value v of reach r rises through each day: its lowest is the day's
  // first step, its highest its last; value 1 of reach 2 is never printed.
  const Table t = seasonTable(1, 5, [](int r, int v, int s) {
    return r == 2 && v == 1 ? noValue : r * 100000 + v * 10000 + s;
  });
  const TableSeries s(t);
  EXPECT_EQ(s.picks(), (std::vector<std::int32_t>{1, 3, 5}));
  JsonText full, days, weeks;
  appendTable(full, s, 0);
  appendTable(days, s, 1);
  appendTable(weeks, s, 4); // 8 days a bucket
  // Every step of a picked reach at every level.
  EXPECT_EQ(reachSeries(full, 3), reachSeries(days, 3));
  EXPECT_EQ(reachSeries(full, 3).substr(0, 20), "\"300000,300001,30000");
  // Another reach: each day's lowest, then highest, value by value.
  const std::string four = reachSeries(days, 4);
  EXPECT_EQ(four.substr(0, 28), "\"400000,400012,400024,400036");
  EXPECT_NE(four.find("\",\"400011,400023,"), std::string::npos) << four.substr(0, 200);
  EXPECT_EQ(reachSeries(weeks, 4).substr(0, 15), "\"400000,400096,");
  EXPECT_NE(reachSeries(days, 2).find("\"*,~121\",\"*,~121\""), std::string::npos);
  EXPECT_NE(days.find("\"days\":1,\"picksReduced\":false"), std::string::npos);
  // Smaller at each level; the picks too at the last stage.
  JsonText coarsest;
  appendTable(coarsest, s, coarsestDetail);
  EXPECT_GT(full.size(), days.size());
  EXPECT_GT(days.size(), weeks.size());
  EXPECT_NE(reachSeries(coarsest, 3), reachSeries(full, 3));
}

TEST(PageData, TheLargestTableIsTakenDownFirstAndTheMeteorologyNever) {
  const auto ramp = [](int r, int v, int s) { return r * 1000003 + v * 7919 + s * 31; };
  const Table small = seasonTable(1, 2, ramp), large = seasonTable(3, 6, ramp);
  Table met;
  met.spec = &tableSpecs()[4];
  met.state = TableState::read;
  for (int line = 0; line < 100; ++line) {
    met.reach.push_back(0);
    met.when.push_back(152 * 1440 + line * 120);
    met.values.insert(met.values.end(), met.valueCount(), line);
  }
  met.reaches = {0};
  met.first = {0};
  met.count = {100};
  for (std::uint32_t line = 0; line < 100; ++line)
    met.byReach.push_back(line);
  std::vector<TableSeries> tables;
  for (const Table* t : std::initializer_list<const Table*>{&small, &large, &met})
    tables.emplace_back(*t);
  std::vector<std::size_t> sizes;
  EXPECT_EQ(planLevels(tables, 1u << 30, sizes), (std::vector<int>{0, 0, 0}));
  const std::size_t all = sizes[0] + sizes[1] + sizes[2];
  const std::vector<int> levels = planLevels(tables, all / 2, sizes);
  EXPECT_EQ(levels[0], 0);
  EXPECT_GT(levels[1], 0);
  EXPECT_EQ(levels[2], 0);
  EXPECT_LE(sizes[0] + sizes[1] + sizes[2], all / 2);
  EXPECT_EQ(planLevels(tables, 0, sizes)[2], 0); // nothing to take it down to
}

TEST(PageData, MaximaAsQualcsvFindsThem) {
  // CLAD, POT and MIL are the biology table's first three values.
  const Table t = seasonTable(2, 3, [](int r, int v, int s) {
    if (v == 0) return r == 2 && (s == 40 || s == 900) ? 275552 : 1000; // the first of two
    if (v == 1) return -5;                                              // none above 0
    if (v == 2) return s == 7 && r == 3 ? noValue : 12;
    return 0;
  });
  const std::string maxima(maximaJson(t));
  EXPECT_NE(maxima.find("\"label\":\"Max. CLAD\",\"name\":\"CLAD\",\"value\":275552,\"dec\":3,"
                        "\"notDrawn\":0,\"reach\":2,\"date\":155417,\"line\":" +
                        std::to_string(40 * 3 + 1 + 2)),
            std::string::npos)
      << maxima;
  EXPECT_NE(maxima.find("\"name\":\"POT\",\"value\":0,\"dec\":3,\"notDrawn\":0}"),
            std::string::npos)
      << maxima;
  EXPECT_NE(maxima.find("\"label\":\"Max. EPI\",\"name\":\"MIL\",\"value\":12,\"dec\":3,"
                        "\"notDrawn\":1,\"reach\":1,"),
            std::string::npos)
      << maxima;
}

TEST(PageData, ThePageHoldsItsDataWithinItsScript) {
  const Table t = seasonTable(1, 2, [](int, int, int s) { return s; });
  std::vector<Table> tables;
  tables.push_back(t);
  const PageText page = pageText({"<b>", "01", "p.html"}, tables);
  const std::string text = page.joined();
  EXPECT_EQ(text.size(), page.size());
  const std::size_t data = text.find("<script type=\"application/json\" id=\"run-data\">");
  ASSERT_NE(data, std::string::npos);
  const std::size_t end = text.find("</script>", data);
  // The data's one script element holds it all, with no "<" of its own.
  EXPECT_EQ(text.find('<', data + 46), end);
  EXPECT_NE(text.find("\"prefix\":\"\\u003cb\\u003e\""), std::string::npos);
  EXPECT_EQ(text.find("@DATA@"), std::string::npos);
  EXPECT_LE(text.size(), pageLimit);
}
