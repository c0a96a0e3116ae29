// The page's text: the template split where the data goes, the run's facts,
// the maxima and the tables, each table at the most detail the limit leaves.
#include "runview/page.h"

#include <algorithm>

#include "runview/json_text.h"
#include "runview/page_data.h"

#ifndef RUNVIEW_VERSION
#define RUNVIEW_VERSION "unknown"
#endif

namespace runview {
namespace {

constexpr std::string_view dataMark = "@DATA@";

// The run's facts and the maxima: everything of the data but the tables.
JsonText runJson(const RunInfo& run, const std::vector<Table>& tables) {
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

PageText pageText(const RunInfo& run, const std::vector<Table>& tables, std::size_t limit) {
  const std::string_view page = pageTemplate();
  const std::size_t mark = page.find(dataMark);
  PageText text{page.substr(0, mark), {runJson(run, tables)}, page.substr(mark + dataMark.size())};

  std::vector<TableSeries> series;
  series.reserve(tables.size());
  for (const Table& t : tables)
    series.emplace_back(t);
  const std::size_t fixed = text.size() + 2 + tables.size();
  const std::size_t budget = limit > fixed ? limit - fixed : 0;

  // The planned levels, then a table a level down at a time while the page
  // as written is over the limit (the plan only estimates).
  std::vector<std::size_t> sizes;
  std::vector<int> levels = planLevels(series, budget, sizes);
  std::vector<JsonText> json(series.size());
  std::size_t total = 0;
  for (std::size_t i = 0; i < series.size(); ++i) {
    json[i].reserve(sizes[i] + sizes[i] / 8);
    appendTable(json[i], series[i], levels[i]);
    total += json[i].size();
  }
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
    if (i > 0) json[i].insert(json[i].begin(), ',');
    text.data.push_back(std::move(json[i]));
  }
  text.data.push_back("]}");
  return text;
}

} // namespace runview
