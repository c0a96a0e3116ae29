// runview's page in a real browser: Debian's chromium, headless, opens a
// page from disk with no network, and the document it leaves (--dump-dom)
// is read. The page marks itself when every chart is drawn (data-view,
// data-charts, each chart's data-series and data-reaches) and counts its
// script errors (data-script-errors).
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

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
