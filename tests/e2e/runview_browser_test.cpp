// runview's page in a real browser: Debian's chromium, headless, opens a
// page from disk with no network, and the document it leaves (--dump-dom)
// is read. The page marks itself when every chart is drawn (data-view,
// data-charts, each chart's data-series and data-reaches) and counts its
// script errors (data-script-errors).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "browser_session.h"
#include "process_runner.h"

namespace {

using e2e::RunResult;
using e2e::ScratchDir;
using e2e::Stdin;

const std::string browser = CHROMIUM_EXE;

// The demo's run (as tools/demo.sh makes it) and its tables, then its page.
void demoRun(const ScratchDir& dir, const std::vector<std::string>& extra = {}) {
  std::vector<std::string> options = {"--dir", ".",           "--seed", "1",        "--reaches",
                                      "5",     "--first-day", "152",    "--months", "4"};
  options.insert(options.end(), extra.begin(), extra.end());
  ASSERT_EQ(e2e::runProgram(RUNGEN_EXE, dir.path(), "", Stdin::text, options).status, 0);
  const std::string answers = dir.read("met_answers.txt");
  for (const char* p : {FLOWCSV_EXE, QUALCSV_EXE, ECOCSV_EXE, MET_EXE})
    ASSERT_EQ(e2e::runProgram(p, dir.path(), answers).status, 0) << p;
}

// A path between single quotes, for the shell.
std::string quotedPath(const std::filesystem::path& path) {
  std::string quoted = "'";
  quoted += path.string();
  quoted += '\'';
  return quoted;
}

// The document the browser leaves of `page` (its name as it stands in the
// page's address, `fragment` after it), with its own profile in the folder;
// the browser's messages in browser.log there.
std::string documentOf(const ScratchDir& dir, const std::string& page,
                       const std::string& fragment = "") {
  const std::string command =
      quotedPath(browser) +
      " --headless --no-sandbox --disable-gpu --disable-quic --no-first-run"
      " --disable-background-networking --disable-component-update --disable-sync"
      " --user-data-dir=" +
      quotedPath(dir / "profile") + " --dump-dom " +
      quotedPath("file://" + dir.path().string() + "/" + page + fragment) + " > " +
      quotedPath(dir / "document.html") + " 2> " + quotedPath(dir / "browser.log");
  const RunResult r = e2e::runProgram("/bin/sh", dir.path(), "", Stdin::text, {"-c", command});
  EXPECT_EQ(r.status, 0) << r.shown() << dir.read("browser.log");
  return dir.read("document.html");
}

// The value of `attribute` on the element whose opening tag matches `tag`.
std::string attribute(const std::string& document, const std::string& tag,
                      const std::string& name) {
  std::smatch m;
  if (!std::regex_search(document, m, std::regex("<" + tag + "[^>]*>"))) return "(no element)";
  const std::string element = m.str();
  if (!std::regex_search(element, m, std::regex(" " + name + "=\"([^\"]*)\"")))
    return "(no attribute)";
  return m[1];
}

// Every chart's name, series count and reaches.
struct Chart {
  std::string name, series, reaches;
};
std::vector<Chart> charts(const std::string& document) {
  std::vector<Chart> all;
  const std::regex chart(
      "data-chart=\"([^\"]*)\" data-series=\"([^\"]*)\" data-reaches=\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(document.begin(), document.end(), chart);
       it != std::sregex_iterator(); ++it)
    all.push_back({(*it)[1], (*it)[2], (*it)[3]});
  return all;
}

class RunviewPage : public ::testing::Test {
protected:
  void SetUp() override {
    if (browser.empty())
      GTEST_SKIP() << "no browser: chromium was not found when the tests were configured "
                      "(tools/setup.sh installs it)";
    if (e2e::runsUnderLauncher())
      GTEST_SKIP() << "the page of the Windows runview is the same bytes (the cross-check)";
  }
  // The page is drawn whole and no script failed.
  static void expectDrawn(const std::string& document) {
    EXPECT_EQ(attribute(document, "html", "data-view"), "drawn");
    EXPECT_EQ(attribute(document, "html", "data-script-errors"), "0");
  }
};

} // namespace

TEST_F(RunviewPage, TheDemoRunsPageDrawsEveryChart) {
  ScratchDir dir("runview-browser-demo");
  demoRun(dir);
  ASSERT_EQ(e2e::runProgram(RUNVIEW_EXE, dir.path()).status, 0);
  const std::string document = documentOf(dir, "DEMO_01_view.html");
  expectDrawn(document);
  // 3 hydraulics charts, 8 of water quality, 10 of biology, 32 of ecology,
  // and temp.met's 9 weather columns and its SHADE columns.
  const std::vector<Chart> all = charts(document);
  EXPECT_EQ(attribute(document, "html", "data-charts"), "63");
  ASSERT_EQ(all.size(), 63u);
  EXPECT_EQ(all[0].name, "hydraulics:Flow");
  for (std::size_t i = 0; i < 53; ++i) { // the first, a middle and the last reach
    EXPECT_EQ(all[i].series, "3") << all[i].name;
    EXPECT_EQ(all[i].reaches, "1,3,5") << all[i].name;
  }
  EXPECT_EQ(all[53].name, "meteorology:SOLAR");
  EXPECT_EQ(all[62].reaches, "SHADE1,SHADE46,SHADE91");
  for (const char* state : {"data-file=\"DEMO_01_hyd.csv\" data-state=\"read\"",
                            "data-file=\"temp.met\" data-state=\"read\""})
    EXPECT_NE(document.find(state), std::string::npos) << state;
  EXPECT_NE(attribute(document, "div class=\"maxima\"", "data-maxima"), "(no element)");

  // Other reaches, picked in the page's address: the same charts, their series.
  const std::string picked = documentOf(dir, "DEMO_01_view.html", "#reaches=2,4");
  expectDrawn(picked);
  const std::vector<Chart> again = charts(picked);
  ASSERT_EQ(again.size(), 63u);
  for (std::size_t i = 0; i < 53; ++i) {
    EXPECT_EQ(again[i].series, "2") << again[i].name;
    EXPECT_EQ(again[i].reaches, "2,4") << again[i].name;
  }
}

TEST_F(RunviewPage, AMissingTableAndABadLineAreOnThePage) {
  ScratchDir dir("runview-browser-faults");
  demoRun(dir);
  std::filesystem::remove(dir / "DEMO_01e.csv");
  std::string quality = dir.read("DEMO_01w.csv");
  std::size_t line5 = 0;
  for (int line = 1; line < 5; ++line)
    line5 = quality.find('\n', line5) + 1;
  quality[line5 + 34] = 'x';
  dir.write("DEMO_01w.csv", quality);
  ASSERT_EQ(e2e::runProgram(RUNVIEW_EXE, dir.path()).status, 8);

  const std::string document = documentOf(dir, "DEMO_01_view.html");
  expectDrawn(document);
  EXPECT_NE(document.find("data-file=\"DEMO_01w.csv\" data-state=\"faulty\""), std::string::npos);
  EXPECT_NE(document.find("data-file=\"DEMO_01e.csv\" data-state=\"missing\""), std::string::npos);
  EXPECT_NE(document.find("DEMO_01w.csv could not be read from line 5: the BOD field"),
            std::string::npos);
  EXPECT_NE(document.find("DEMO_01e.csv was not found in the run's folder"), std::string::npos);
  // The three rows before the bad line are drawn; the ecology has no charts.
  EXPECT_EQ(attribute(document, "html", "data-charts"), "31");
}

TEST_F(RunviewPage, TextFromTheFilesIsNeverMarkup) {
  // A prefix and a header of temp.met that would be markup, and a script.
  ScratchDir dir("runview-browser-text");
  demoRun(dir, {"--prefix", "<b>&"});
  std::string met = dir.read("temp.met");
  const std::string hostile = "</script><img src=x onerror=\"document.title='owned'\">";
  met.replace(20, hostile.size(), hostile);
  dir.write("temp.met", met);
  ASSERT_EQ(e2e::runProgram(RUNVIEW_EXE, dir.path()).status, 0);

  EXPECT_TRUE(dir.exists("<b>&_01_view.html"));
  const std::string document = documentOf(dir, "%3Cb%3E%26_01_view.html");
  expectDrawn(document);
  EXPECT_EQ(document.find("<img"), std::string::npos);
  EXPECT_EQ(document.find("<b>&_01"), std::string::npos);
  EXPECT_EQ(document.find("<b>& 01"), std::string::npos);
  EXPECT_NE(document.find("VESK run &lt;b&gt;&amp; 01"), std::string::npos);
  EXPECT_EQ(document.find("<title>owned"), std::string::npos);
}

namespace {

// The cells of each line of CSV text without quotes.
std::vector<std::vector<std::string>> csvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::vector<std::string> cells;
    std::string cell;
    bool quoted = false;
    for (const char c : line) {
      if (c == '"')
        quoted = !quoted;
      else if (c == ',' && !quoted)
        cells.push_back(std::exchange(cell, ""));
      else
        cell += c;
    }
    cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::size_t columnOf(const std::vector<std::string>& header, const std::string& name) {
  return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
}

// A table's value by reach and date ("152.083"): column `name`.
std::map<std::pair<int, std::string>, double> tableValues(const std::string& text,
                                                          const std::string& name) {
  std::map<std::pair<int, std::string>, double> values;
  const auto rows = csvRows(text);
  std::vector<std::string> header;
  for (const std::string& h : rows[0])
    header.push_back(trimmed(h));
  const std::size_t date = columnOf(header, "Date"), reach = columnOf(header, "Reach"),
                    column = columnOf(header, name);
  for (std::size_t i = 1; i < rows.size(); ++i)
    values[{std::stoi(rows[i][reach]), trimmed(rows[i][date])}] = std::stod(rows[i][column]);
  return values;
}

// A page's time as the tables' Date column writes it.
std::string dateText(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", x);
  return text;
}

// A run for a modeller's page: the demo's run beside a baseline of another
// seed (its flow 40 % higher), a small observed file, standards, units, and
// runstats' outputs of them.
const char* const observedFile = "reach,time,variable,value,site\r\n"
                                 "1,152.5,Flow,30.5,gauge\r\n"
                                 "1,2026-06-03T12:00,Flow,31.25,gauge\r\n"
                                 "3,2026-06-02 08:00,Flow,29,\"<b>bridge</b>\"\r\n"
                                 "3,153.75,DO,7.5,\r\n"
                                 "1,160.5,<img src=x onerror=alert(1)>,1,\r\n"
                                 "3,153.5,Flow,n/a,\r\n"
                                 "2,153.5,DO,7 mg/L,\r\n";

class ModellersPage : public RunviewPage {
protected:
  static void SetUpTestSuite() {
    if (browser.empty() || e2e::runsUnderLauncher()) return;
    dir_ = std::make_unique<ScratchDir>("runview-browser-modellers");
    std::filesystem::create_directories(*dir_ / "run");
    std::filesystem::create_directories(*dir_ / "base");
    ScratchDir& d = *dir_;
    for (const char* name : {"run", "base"}) {
      const std::vector<std::string> options = {
          "--dir",     ".", "--seed",      std::string(name) == "run" ? "1" : "2",
          "--reaches", "5", "--first-day", "152",
          "--months",  "4"};
      ASSERT_EQ(e2e::runProgram(RUNGEN_EXE, d / name, "", Stdin::text, options).status, 0);
      const std::string answers = e2e::readFile(d / name / "met_answers.txt");
      for (const char* p : {FLOWCSV_EXE, QUALCSV_EXE, ECOCSV_EXE, MET_EXE})
        ASSERT_EQ(e2e::runProgram(p, d / name, answers).status, 0) << p;
    }
    e2e::writeFile(d / "run" / "obs <i>.csv", observedFile);
    e2e::writeFile(d / "run" / "limits.csv", "variable,op,limit,reach\nDO,<,8.5,\nFlow,>,45,1\n");
    e2e::writeFile(d / "run" / "units.csv",
                   "variable,unit\nDO,<img src=x onerror=\"document.title='owned'\">\nTemp,\xc2\xb0"
                   "C\n");
    const RunResult stats = e2e::runProgram(
        RUNSTATS_EXE, d / "run", "", Stdin::text,
        {"--observed", "obs <i>.csv", "--standards", "limits.csv", "--baseline", "../base"});
    ASSERT_LE(stats.status, 4) << stats.shown();
    const RunResult view = e2e::runProgram(RUNVIEW_EXE, d / "run", "", Stdin::text,
                                           {"--observed", "obs <i>.csv", "--baseline", "../base"});
    ASSERT_EQ(view.status, 0) << view.shown();
    viewOutput_ = view.output;
  }
  static void TearDownTestSuite() { dir_.reset(); }

  void SetUp() override {
    RunviewPage::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(dir_);
    session_ = std::make_unique<e2e::BrowserSession>(browser, *dir_ / ("profile-" + name()),
                                                     *dir_ / ("browser-" + name() + ".log"));
  }

  static std::string name() {
    return ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  std::string url(const std::string& fragment = "") const {
    return "file://" + (*dir_ / "run" / "DEMO_01_view.html").string() + fragment;
  }
  void open(const std::string& fragment = "") {
    ASSERT_TRUE(session_->open(url(fragment))) << session_->evaluate("window.runviewErrors");
    EXPECT_EQ(session_->evaluate("document.documentElement.getAttribute('data-script-errors')"),
              "0")
        << session_->evaluate("window.runviewErrors");
  }
  // The chart named `chart` ("hydraulics:Flow"), as a script's expression.
  static std::string cell(const std::string& chart) {
    return "document.querySelector('[data-chart=\"" + chart + "\"]')";
  }
  std::string attributeOf(const std::string& chart, const std::string& name) {
    return session_->evaluate(cell(chart) + ".getAttribute('" + name + "')");
  }
  std::vector<std::vector<std::string>> chartCsv(const std::string& chart) {
    return csvRows(session_->evaluate("runview.chartCsv(" + cell(chart) + ")"));
  }
  // The plot area of a chart: left, top, width, height.
  std::vector<double> plotArea(const std::string& chart) {
    const std::string box = session_->evaluate(
        "(function (r) { return [r.left, r.top, r.width, r.height].join(' '); })(" + cell(chart) +
        ".querySelector('.u-over').getBoundingClientRect())");
    std::vector<double> v(4);
    std::sscanf(box.c_str(), "%lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3]);
    return v;
  }
  void scrollTo(const std::string& chart) {
    session_->evaluate(cell(chart) + ".scrollIntoView({block: 'center'})");
  }
  std::pair<double, double> xRange(const std::string& chart) {
    double a = 0, b = 0;
    std::sscanf(attributeOf(chart, "data-x-range").c_str(), "%lf,%lf", &a, &b);
    return {a, b};
  }

  static std::unique_ptr<ScratchDir> dir_;
  static std::string viewOutput_; // runview's standard output
  std::unique_ptr<e2e::BrowserSession> session_;
};
std::unique_ptr<ScratchDir> ModellersPage::dir_;
std::string ModellersPage::viewOutput_;

} // namespace

TEST_F(ModellersPage, ObservationsAreDrawnAtTheirTimesWithTheSkillBesideThem) {
  open();
  // Reach 1's two observations of Flow and reach 3's one, at their times
  // (a day with its fraction, a date and a time) and values; the variable
  // that is markup is no column and draws nothing.
  EXPECT_EQ(attributeOf("hydraulics:Flow", "data-observed"), "3");
  EXPECT_EQ(attributeOf("quality:DO", "data-observed"), "1");
  const auto rows = chartCsv("hydraulics:Flow");
  ASSERT_FALSE(rows.empty());
  const std::size_t one = columnOf(rows[0], "reach 1, observed (m\xc2\xb3/s)"),
                    three = columnOf(rows[0], "reach 3, observed (m\xc2\xb3/s)");
  ASSERT_LT(three, rows[0].size()) << rows[0].size();
  std::map<std::string, std::string> points;
  for (const auto& row : rows)
    for (const std::size_t c : {one, three})
      if (&row != &rows[0] && !row[c].empty()) points[dateText(std::stod(row[0]))] = row[c];
  const std::map<std::string, std::string> expected = {
      {"152.500", "30.5"}, {"154.500", "31.25"}, {"153.333", "29"}};
  EXPECT_EQ(points, expected);

  // The lines left out are counted by reason, on the page (as text) and on
  // the console.
  const std::string notRead = "3 lines of obs <i>.csv not read: 2 with a value that is not a "
                              "number, 1 of no known variable.";
  EXPECT_EQ(session_->evaluate("document.querySelector('.observed-not-read').textContent"),
            notRead);
  EXPECT_NE(viewOutput_.find(" obs <i>.csv: observed, 3 lines not read: 2 with a value that is "
                             "not a number, 1 of no known variable\r\n"),
            std::string::npos)
      << viewOutput_;

  // The skill rows of the shown reaches beside the chart, and the whole
  // table on top, the best rating first.
  EXPECT_EQ(session_->evaluate(cell("hydraulics:Flow") + ".querySelector('table.skill')"
                                                         ".getAttribute('data-skill')"),
            "1,3");
  const auto skill = csvRows(e2e::readFile(*dir_ / "run" / "DEMO_01_skill.csv"));
  const auto shown = csvRows(
      session_->evaluate("runview.tableCsv(document.querySelector('[data-judge=skill] table'))"));
  ASSERT_EQ(shown.size(), skill.size());
  const std::vector<std::string> order = {"very good", "good", "satisfactory", "not satisfactory",
                                          "\xe2\x80\x94"};
  for (std::size_t i = 2; i < shown.size(); ++i)
    EXPECT_LE(std::find(order.begin(), order.end(), shown[i - 1].back()) - order.begin(),
              std::find(order.begin(), order.end(), shown[i].back()) - order.begin())
        << i;

  // Text of the files stays text: the unit that is markup, the observed
  // file's name.
  EXPECT_EQ(session_->evaluate("document.querySelectorAll('img').length"), "0");
  EXPECT_EQ(session_->evaluate(cell("quality:DO") + ".querySelector('.unit').textContent"),
            "<img src=x onerror=\"document.title='owned'\">");
  EXPECT_EQ(attributeOf("quality:Temp", "data-unit"), "\xc2\xb0"
                                                      "C");
  EXPECT_EQ(attributeOf("quality:BOD", "data-unit"), "unit not given");
  EXPECT_EQ(session_->evaluate("document.querySelectorAll('i').length"), "0");
  EXPECT_NE(session_->evaluate("document.querySelector('[data-judge=skill]').textContent")
                .find("obs <i>.csv"),
            std::string::npos);
  EXPECT_EQ(session_->evaluate("document.title"), "DEMO 01 \xe2\x80\x94 VESK run");
}

TEST_F(ModellersPage, AStandardIsShadedWhereTheSeriesCrossesIt) {
  open();
  // The steps shaded on each reach's chart are the steps runstats counts in
  // violation: DO below 8.5 on every reach, Flow above 45 on reach 1 alone.
  std::map<std::string, long> steps; // "DO 3" -> steps in violation
  const auto rows = csvRows(e2e::readFile(*dir_ / "run" / "DEMO_01_standards.csv"));
  for (std::size_t i = 1; i < rows.size(); ++i)
    steps[rows[i][0] + " " + rows[i][3]] += std::stol(rows[i][5]);
  ASSERT_GT(steps["DO 1"] + steps["DO 3"] + steps["DO 5"], 0);
  ASSERT_GT(steps["Flow 1"], 0);
  EXPECT_EQ(attributeOf("quality:DO", "data-violations"),
            "1:" + std::to_string(steps["DO 1"]) + ",3:" + std::to_string(steps["DO 3"]) +
                ",5:" + std::to_string(steps["DO 5"]));
  EXPECT_EQ(attributeOf("hydraulics:Flow", "data-violations"),
            "1:" + std::to_string(steps["Flow 1"]) + ",3:0,5:0");
  EXPECT_EQ(attributeOf("quality:DO", "data-standards"), "DO < 8.5");
  // The table on top: each row with hours, linked to its reach and the
  // longest spell.
  const std::string link =
      session_->evaluate("document.querySelector('[data-judge=standards] a').getAttribute('href')");
  EXPECT_TRUE(std::regex_match(
      link, std::regex("#reaches=\\d&at=(quality|hydraulics)&time=[0-9.]+&until=[0-9.]+")))
      << link;
  session_->evaluate("document.querySelector('[data-judge=standards] a').click()");
  const std::string reach = link.substr(9, 1);
  EXPECT_EQ(attributeOf("hydraulics:Flow", "data-reaches"), reach);
  const std::smatch m = [&] {
    std::smatch found;
    std::regex_search(link, found, std::regex("time=([0-9.]+)&until=([0-9.]+)"));
    return found;
  }();
  const auto range = xRange("quality:DO");
  EXPECT_DOUBLE_EQ(range.first, std::stod(m[1]) - 1);
  EXPECT_DOUBLE_EQ(range.second, std::stod(m[2]) + 1);
}

TEST_F(ModellersPage, TheBaselineIsDrawnUnderTheRunAndItsDifferenceOnASwitch) {
  open();
  EXPECT_EQ(attributeOf("hydraulics:Flow", "data-baseline"), "under");
  const auto under = chartCsv("hydraulics:Flow");
  ASSERT_GT(under.size(), 10u);
  const std::size_t base = columnOf(under[0], "reach 1, baseline (m\xc2\xb3/s)");
  const std::size_t run = columnOf(under[0], "reach 1 (m\xc2\xb3/s)");
  ASSERT_LT(base, under[0].size());
  ASSERT_LT(run, under[0].size());
  const auto runFlow = tableValues(e2e::readFile(*dir_ / "run" / "DEMO_01_hyd.csv"), "Flow");
  const auto baseFlow = tableValues(e2e::readFile(*dir_ / "base" / "DEMO_01_hyd.csv"), "Flow");
  const std::string when = dateText(std::stod(under[5][0]));
  EXPECT_DOUBLE_EQ(std::stod(under[5][base]), baseFlow.at({1, when}));
  EXPECT_DOUBLE_EQ(std::stod(under[5][run]), runFlow.at({1, when}));
  // The comparison of runstats on top.
  EXPECT_NE(session_->evaluate("document.querySelectorAll('[data-judge=compare] tr').length"), "0");

  session_->evaluate("document.querySelector('#hydraulics input.difference').click()");
  EXPECT_EQ(attributeOf("hydraulics:Flow", "data-baseline"), "difference");
  EXPECT_EQ(attributeOf("quality:DO", "data-baseline"), "under"); // another section
  const auto diff = chartCsv("hydraulics:Flow");
  const std::size_t column = columnOf(diff[0], "reach 1, run \xe2\x88\x92 baseline (m\xc2\xb3/s)");
  ASSERT_LT(column, diff[0].size());
  ASSERT_EQ(diff[0].size(), 4u); // the day and three reaches' differences
  for (const std::size_t i : {std::size_t{1}, diff.size() / 2, diff.size() - 1}) {
    const std::string t = dateText(std::stod(diff[i][0]));
    EXPECT_NEAR(std::stod(diff[i][column]), runFlow.at({1, t}) - baseFlow.at({1, t}), 1e-9) << t;
  }

  // The meteorology likewise: the baseline's AIRTEMP under the run's, then
  // the difference on the section's own switch.
  const auto airTemp = [](const std::string& met) { // minute of the year -> AIRTEMP
    std::map<long, double> values;
    std::istringstream in(met);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::istringstream cells(line);
      long day = 0, hour = 0, minute = 0;
      double solar = 0, air = 0;
      if (cells >> day >> hour >> minute >> solar >> air)
        values[day * 1440 + hour * 60 + minute] = air;
    }
    return values;
  };
  const auto runAir = airTemp(e2e::readFile(*dir_ / "run" / "temp.met")),
             baseAir = airTemp(e2e::readFile(*dir_ / "base" / "temp.met"));
  const auto minuteOf = [](const std::string& day) { return std::lround(std::stod(day) * 1440); };
  EXPECT_EQ(attributeOf("meteorology:AIRTEMP", "data-baseline"), "under");
  const auto air = chartCsv("meteorology:AIRTEMP");
  ASSERT_GT(air.size(), 10u);
  ASSERT_EQ(air[0].size(), 3u); // the day, the baseline, the run
  EXPECT_EQ(air[0][1].rfind("AIRTEMP, baseline", 0), 0u) << air[0][1];
  for (const std::size_t i : {std::size_t{1}, air.size() - 1}) {
    const long at = minuteOf(air[i][0]);
    ASSERT_NE(runAir.at(at), baseAir.at(at)) << at;
    EXPECT_DOUBLE_EQ(std::stod(air[i][1]), baseAir.at(at)) << at;
    EXPECT_DOUBLE_EQ(std::stod(air[i][2]), runAir.at(at)) << at;
  }
  session_->evaluate("document.querySelector('#meteorology input.difference').click()");
  EXPECT_EQ(attributeOf("meteorology:AIRTEMP", "data-baseline"), "difference");
  const auto airDiff = chartCsv("meteorology:AIRTEMP");
  ASSERT_EQ(airDiff[0].size(), 2u);
  EXPECT_EQ(airDiff[0][1].rfind("AIRTEMP, run \xe2\x88\x92 baseline", 0), 0u) << airDiff[0][1];
  for (const std::size_t i : {std::size_t{1}, airDiff.size() / 2}) {
    const long at = minuteOf(airDiff[i][0]);
    EXPECT_NEAR(std::stod(airDiff[i][1]), runAir.at(at) - baseAir.at(at), 1e-9) << at;
  }

  // A baseline without temp.met: the section says so and has no switch.
  const std::filesystem::path noMet = *dir_ / "base without met";
  std::filesystem::copy(*dir_ / "base", noMet);
  std::filesystem::remove(noMet / "temp.met");
  const RunResult view = e2e::runProgram(RUNVIEW_EXE, *dir_ / "run", "", Stdin::text,
                                         {"--baseline", "../base without met", "-o", "nomet.html"});
  ASSERT_EQ(view.status, 0) << view.shown();
  ASSERT_TRUE(session_->open("file://" + (*dir_ / "run" / "nomet.html").string()));
  const std::string met = "document.querySelector('#meteorology')";
  EXPECT_NE(session_->evaluate(met + ".textContent").find("The baseline has no meteorology"),
            std::string::npos);
  EXPECT_EQ(session_->evaluate(met + ".querySelectorAll('input.difference').length"), "0");
  EXPECT_EQ(attributeOf("hydraulics:Flow", "data-baseline"), "under");
}

TEST_F(ModellersPage, TheProfileFollowsTheSliderAndThePointer) {
  open();
  const std::string profile = "document.querySelector('[data-profile=hydraulics]')";
  session_->evaluate("(function (s) { s.value = '100'; s.dispatchEvent(new Event('input')); })(" +
                     profile + ".querySelector('input.slider'))");
  const double t = std::stod(session_->evaluate(profile + ".getAttribute('data-time')"));
  EXPECT_EQ(dateText(t), "160.417"); // step 101 of the run
  const auto flow = tableValues(e2e::readFile(*dir_ / "run" / "DEMO_01_hyd.csv"), "Flow");
  std::string expected;
  for (int reach = 1; reach <= 5; ++reach) {
    char value[48];
    std::snprintf(value, sizeof value, "%s%d:%g", reach > 1 ? "," : "", reach,
                  flow.at({reach, "160.417"}));
    expected += value;
  }
  EXPECT_EQ(session_->evaluate(profile + ".getAttribute('data-values')"), expected);

  // The pointer over a time chart moves it to the time under the pointer.
  scrollTo("hydraulics:Depth");
  const auto area = plotArea("hydraulics:Depth");
  const auto range = xRange("hydraulics:Depth");
  session_->moveMouse(area[0] + area[2] * 0.75, area[1] + area[3] / 2);
  session_->evaluate("new Promise(function (r) { requestAnimationFrame(function () { "
                     "requestAnimationFrame(r); }); })");
  const double pointed = std::stod(session_->evaluate(profile + ".getAttribute('data-time')"));
  EXPECT_NEAR(pointed, range.first + 0.75 * (range.second - range.first),
              (range.second - range.first) / area[2] + 1.0 / 12);
}

TEST_F(ModellersPage, ZoomIsSharedExportsHoldWhatIsShown) {
  open();
  scrollTo("hydraulics:Flow");
  auto area = plotArea("hydraulics:Flow");
  session_->drag(area[0] + area[2] * 0.3, area[0] + area[2] * 0.4, area[1] + area[3] / 2);
  const auto zoomed = xRange("hydraulics:Flow");
  const auto whole =
      xRange("ecology:" +
             session_->evaluate(
                 "document.querySelector('#ecology [data-chart]').getAttribute('data-title')"));
  EXPECT_GT(zoomed.first, 160);
  EXPECT_LT(zoomed.second - zoomed.first, 20);
  // Every time chart of every section follows.
  EXPECT_EQ(xRange("quality:DO"), zoomed);
  EXPECT_EQ(xRange("meteorology:SOLAR"), zoomed);
  EXPECT_EQ(whole, zoomed);

  // The CSV holds exactly the steps of the window, reach 1's as the table has them.
  const auto rows = chartCsv("hydraulics:Flow");
  const auto flow = tableValues(e2e::readFile(*dir_ / "run" / "DEMO_01_hyd.csv"), "Flow");
  std::size_t inWindow = 0;
  for (const auto& [key, value] : flow)
    if (key.first == 1 && std::stod(key.second) >= zoomed.first &&
        std::stod(key.second) <= zoomed.second)
      ++inWindow;
  ASSERT_EQ(rows.size(), inWindow + 1);
  const std::size_t one = columnOf(rows[0], "reach 1 (m\xc2\xb3/s)");
  for (std::size_t i = 1; i < rows.size(); ++i)
    EXPECT_DOUBLE_EQ(std::stod(rows[i][one]), flow.at({1, dateText(std::stod(rows[i][0]))}));

  // The picture: the chart's width, below its title and above its legend,
  // not blank, reach 1's colour in it.
  const std::string picture = session_->evaluate(
      "(function (c) { var u = " + cell("hydraulics:Flow") +
      ".querySelector('.u-over');"
      " var d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data, ink = 0, blue = 0;"
      " for (var i = 0; i < d.length; i += 4) {"
      "   if (d[i] < 240 || d[i + 1] < 240 || d[i + 2] < 240) ink++;"
      "   if (d[i] === 0x1f && d[i + 1] === 0x5f && d[i + 2] === 0xbf) blue++; }"
      " return [c.width, c.height, ink, blue].join(' '); })(runview.chartPicture(" +
      cell("hydraulics:Flow") + "))");
  int width = 0, height = 0;
  long ink = 0, blue = 0;
  std::sscanf(picture.c_str(), "%d %d %ld %ld", &width, &height, &ink, &blue);
  EXPECT_EQ(width, std::stoi(session_->evaluate(cell("hydraulics:Flow") +
                                                ".querySelector('.uplot').offsetWidth")));
  EXPECT_GT(height, 230 + 26);
  EXPECT_GT(ink, width * height / 50);
  EXPECT_GT(blue, 20);

  // A section set apart keeps its own window.
  session_->evaluate("document.querySelector('#ecology input.zoom-apart').click()");
  area = plotArea("hydraulics:Flow");
  session_->drag(area[0] + area[2] * 0.1, area[0] + area[2] * 0.9, area[1] + area[3] / 2);
  EXPECT_NE(xRange("hydraulics:Flow"), zoomed);
  EXPECT_EQ(xRange("quality:DO"), xRange("hydraulics:Flow"));
  EXPECT_EQ(
      xRange("ecology:" +
             session_->evaluate(
                 "document.querySelector('#ecology [data-chart]').getAttribute('data-title')")),
      zoomed);
}

TEST_F(ModellersPage, SectionLinksKeepTheReachesAndColoursFollowTheReach) {
  open("#reaches=2,4");
  EXPECT_EQ(
      session_->evaluate("document.querySelector('#nav a:nth-child(4)').getAttribute('href')"),
      "#reaches=2%2C4&at=ecology");
  session_->evaluate("document.querySelector('#nav a:nth-child(4)').click()");
  EXPECT_EQ(session_->evaluate("location.hash"), "#reaches=2%2C4&at=ecology");
  EXPECT_EQ(attributeOf("hydraulics:Flow", "data-reaches"), "2,4");
  // Reach 4 is drawn in the same colour whether picked alone or with others.
  const std::string colour =
      "(function () { var s = " + cell("hydraulics:Flow") +
      ".querySelectorAll('.u-series'); for (var i = 0; i < s.length; i++)"
      " if (s[i].querySelector('.u-label').textContent === 'reach 4')"
      " return getComputedStyle(s[i].querySelector('.u-marker')).borderColor; return ''; })()";
  const std::string withTwo = session_->evaluate(colour);
  ASSERT_TRUE(session_->open(url("#reaches=4")));
  EXPECT_EQ(session_->evaluate(colour), withTwo);
  EXPECT_NE(withTwo, "");
}
