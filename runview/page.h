// The page of a run: one HTML file that holds the chart library, the page's
// script and the run's data, and opens from disk with no network.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "runview/added_files.h"
#include "runview/json_text.h"
#include "runview/tables.h"

namespace runview {

// The most bytes a page takes when the tables allow it (a run of any size
// fits when its tables are held at less than every step).
inline constexpr std::size_t pageLimit = 16'000'000;

struct RunInfo {
  std::string prefix;
  std::string runCode;
  std::string page; // the page's file name
};

// The page's text in the order it is written: the template before the
// run's data, the data in pieces, the template after it.
struct PageText {
  std::string_view before;
  std::vector<JsonText> data;
  std::string_view after;
  std::size_t size() const;
  std::string joined() const;
};

// What the page shows beside the run's tables: the added files read, and
// a baseline run (null for none).
struct PageAdditions {
  std::vector<AddedFile> files;
  const Baseline* baseline = nullptr;
};

// The page of the run, each table (the baseline's among them) held at the
// most detail that keeps the page within `limit` bytes.
PageText pageText(const RunInfo& run, const std::vector<Table>& tables,
                  const PageAdditions& additions = {}, std::size_t limit = pageLimit);

// The page's template (the library, style and script inlined), with the
// place of the data marked "@DATA@".
std::string_view pageTemplate();

} // namespace runview
