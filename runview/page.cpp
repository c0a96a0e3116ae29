// The page's text: the template split where the data goes, the run's facts,
// the maxima and the tables, each table at the most detail the limit leaves.
#include "runview/page.h"

#include <algorithm>
#include <thread>

#include "runview/json_text.h"
#include "runview/page_data.h"

#ifndef RUNVIEW_VERSION
#define RUNVIEW_VERSION "unknown"
#endif

namespace runview {
namespace {

constexpr std::string_view dataMark = "@DATA@";

// The run's facts and the maxima: everything of the data but the tables.
JsonText runJson(const RunInfo& run, const std::vector<Table>& tables,
                 const PageAdditions& additions) {
  JsonText out = "{\"program\":\"runview\",\"version\":";
  appendJsonString(out, RUNVIEW_VERSION);
  out += ",\"prefix\":";
  appendJsonString(out, run.prefix);
  out += ",\"runCode\":";
  appendJsonString(out, run.runCode);
  out += ",\"page\":";
  appendJsonString(out, run.page);
  const auto biology = std::find_if(tables.begin(), tables.end(),
                                    [](const Table& t) { return t.spec->id == "biology"; });
  out += ",\"biologyFile\":";
  appendJsonString(out, biology != tables.end() ? biology->file : std::string());
  out += ",\"maxima\":";
  out += biology != tables.end() ? maximaJson(*biology) : "[]";
  // The added files that were read, as their text; the others by name.
  out += ",\"added\":[";
  bool first = true;
  for (const AddedFile& f : additions.files) {
    if (f.state == AddedFile::State::absent) continue;
    out += first ? "{\"role\":" : ",{\"role\":";
    first = false;
    appendJsonString(out, f.role);
    out += ",\"file\":";
    appendJsonString(out, f.file);
    if (f.state == AddedFile::State::read) {
      out += ",\"text\":";
      appendJsonString(out, f.text);
      if (!f.notRead.empty()) {
        out += ",\"notRead\":";
        appendJsonString(out, f.notRead);
      }
    } else {
      out += ",\"fault\":";
      appendJsonString(out, f.fault);
    }
    out += '}';
  }
  out += ']';
  if (additions.baseline) {
    out += ",\"baseline\":{\"folder\":";
    appendJsonString(out, additions.baseline->folder);
    out += ",\"prefix\":";
    appendJsonString(out, additions.baseline->prefix);
    out += ",\"runCode\":";
    appendJsonString(out, additions.baseline->runCode);
    out += '}';
  }
  out += ",\"tables\":[";
  return out;
}

} // namespace

std::size_t PageText::size() const {
  std::size_t bytes = before.size() + after.size();
  for (const JsonText& part : data)
    bytes += part.size();
  return bytes;
}

std::string PageText::joined() const {
  std::string text;
  text.reserve(size());
  text += before;
  for (const JsonText& part : data)
    text.append(part.data(), part.size());
  text += after;
  return text;
}

PageText pageText(const RunInfo& run, const std::vector<Table>& tables,
                  const PageAdditions& additions, std::size_t limit) {
  const std::string_view page = pageTemplate();
  const std::size_t mark = page.find(dataMark);
  PageText text{
      page.substr(0, mark), {runJson(run, tables, additions)}, page.substr(mark + dataMark.size())};

  // The run's tables, then the baseline's: all share the page's bytes.
  std::vector<TableSeries> series;
  const std::size_t baselineTables = additions.baseline ? additions.baseline->tables.size() : 0;
  series.reserve(tables.size() + baselineTables);
  for (const Table& t : tables)
    series.emplace_back(t);
  for (std::size_t i = 0; i < baselineTables; ++i)
    series.emplace_back(additions.baseline->tables[i]);
  const std::string_view between = "],\"baselineTables\":[";
  const std::size_t fixed =
      text.size() + 2 + series.size() + (baselineTables > 0 ? between.size() : 0);
  const std::size_t budget = limit > fixed ? limit - fixed : 0;

  // The planned levels, then a table a level down at a time while the page
  // as written is over the limit (the plan only estimates).
  std::vector<std::size_t> sizes;
  std::vector<int> levels = planLevels(series, budget, sizes);
  std::vector<JsonText> json(series.size());
  std::size_t total = 0;
  {
    // Each table's text is its own: written side by side.
    std::vector<std::jthread> writers;
    for (std::size_t i = 0; i < series.size(); ++i)
      writers.emplace_back([&, i] {
        json[i].reserve(sizes[i] + sizes[i] / 8);
        appendTable(json[i], series[i], levels[i]);
      });
  }
  for (const JsonText& part : json)
    total += part.size();
  while (total > budget) {
    std::size_t largest = series.size();
    for (std::size_t i = 0; i < series.size(); ++i)
      if (reducible(series[i]) && levels[i] < coarsestDetail &&
          (largest == series.size() || json[i].size() > json[largest].size()))
        largest = i;
    if (largest == series.size()) break; // nothing left to take down
    total -= json[largest].size();
    json[largest].clear();
    appendTable(json[largest], series[largest], ++levels[largest]);
    total += json[largest].size();
  }
  for (std::size_t i = 0; i < json.size(); ++i) {
    if (i == tables.size())
      text.data.emplace_back(between);
    else if (i > 0)
      json[i].insert(json[i].begin(), ',');
    text.data.push_back(std::move(json[i]));
  }
  text.data.push_back("]}");
  return text;
}

} // namespace runview
