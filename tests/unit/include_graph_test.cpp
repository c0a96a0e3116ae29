// The library's files include each other in one direction: each layer under
// src (report, units, transfers, run) includes only itself and the layers
// below, and a public header ranks with the layer that implements it (one
// of plain data or inline code alone ranks below them all), so that no
// layer includes a public header whose code lies above it. A room is a
// header and the source of the same name in the same folder; no chain of
// includes leads from a room back to itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Folders in layer order: a file may include files of its own rank or lower.
// The first holds the public headers of plain data or inline code alone.
const std::vector<std::string> layers = {"include/recio", "src/report", "src/units",
                                         "src/transfers", "src/run"};

// The layer that implements each public header ("include/recio": none, the
// header is all there is). record_format.h is the codec's layout; the run
// adds to it the constructor that reports a malformed layout, in a source of
// its own that only programs reach.
const std::map<std::string, std::string> publicHeaderLayers = {
    {"arithmetic", "include/recio"},    {"error_number", "include/recio"},
    {"format_error", "include/recio"},  {"io_item", "include/recio"},
    {"source_place", "include/recio"},  {"record_codec", "src/transfers"},
    {"record_format", "src/transfers"}, {"command_line", "src/run"},
    {"error_report", "src/run"},        {"program_info", "src/run"},
    {"run_control", "src/run"},         {"stop_run", "src/run"},
    {"text_file", "src/run"},           {"text_unit", "src/run"},
    {"whole_output", "src/units"}};
// Sources that add to a public header of a lower layer.
const std::set<std::string> additions = {"src/run/record_format_report"};

struct IncludeGraph {
  std::map<std::string, std::set<std::string>> edges; // room -> rooms it includes
  std::map<std::string, std::string> implements;      // source room -> its first include
  std::vector<std::string> faults;                    // upward or unknown includes
};

int layerRank(const std::string& layer) {
  const auto it = std::find(layers.begin(), layers.end(), layer);
  return it == layers.end() ? -1 : static_cast<int>(it - layers.begin());
}

int rankOf(const std::string& room) {
  for (std::size_t i = 0; i < layers.size(); ++i)
    if (room.rfind(layers[i] + "/", 0) == 0 &&
        room.find('/', layers[i].size() + 1) == std::string::npos) {
      if (i != 0) return static_cast<int>(i);
      const auto it = publicHeaderLayers.find(room.substr(layers[0].size() + 1));
      return it == publicHeaderLayers.end() ? 0 : layerRank(it->second);
    }
  return -1;
}

// The room of a file: its path under the library's root without extension.
std::string roomOf(const fs::path& root, const fs::path& file) {
  return fs::relative(file, root).replace_extension().generic_string();
}

IncludeGraph readGraph(const fs::path& root) {
  IncludeGraph g;
  const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const fs::path& file = entry.path();
    if (file.extension() != ".h" && file.extension() != ".cpp") continue;
    const std::string room = roomOf(root, file);
    const int rank = rankOf(room);
    if (rank < 0) {
      g.faults.push_back(room + " lies outside the layers");
      continue;
    }
    g.edges[room];
    std::ifstream in(file);
    std::string line;
    std::smatch m;
    bool first = file.extension() == ".cpp";
    while (std::getline(in, line)) {
      if (!std::regex_search(line, m, include)) continue;
      const std::string spelled = m[1];
      fs::path target;
      for (const fs::path& dir : {root / "include", root / "src"})
        if (fs::exists(dir / spelled)) target = dir / spelled;
      if (target.empty()) {
        g.faults.push_back(room + " includes " + spelled + ", which is no file of the library");
        continue;
      }
      const std::string to = roomOf(root, target);
      if (first) g.implements[room] = to; // a source begins with the header it implements
      first = false;
      if (to == room) continue;
      g.edges[room].insert(to);
      if (rankOf(to) > rank) g.faults.push_back(room + " includes " + to + " of a higher layer");
    }
  }
  std::sort(g.faults.begin(), g.faults.end());
  return g;
}

// A cycle of rooms as "a -> b -> a", or "" when there is none.
std::string findCycle(const IncludeGraph& g) {
  enum class Mark { none, onPath, done };
  std::map<std::string, Mark> mark;
  std::vector<std::string> path;
  std::string cycle;
  auto visit = [&](auto& self, const std::string& room) -> bool {
    mark[room] = Mark::onPath;
    path.push_back(room);
    auto it = g.edges.find(room);
    if (it != g.edges.end()) {
      for (const std::string& next : it->second) {
        if (mark[next] == Mark::onPath) {
          auto from = std::find(path.begin(), path.end(), next);
          for (; from != path.end(); ++from)
            cycle += *from + " -> ";
          cycle += next;
          return true;
        }
        if (mark[next] == Mark::none && self(self, next)) return true;
      }
    }
    path.pop_back();
    mark[room] = Mark::done;
    return false;
  };
  for (const auto& [room, _] : g.edges)
    if (mark[room] == Mark::none && visit(visit, room)) return cycle;
  return "";
}

void writeFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

} // namespace

TEST(IncludeGraph, TheLibraryIncludesDownwardsWithoutCycles) {
  const IncludeGraph g = readGraph(RECIO_SOURCE_DIR);
  ASSERT_GT(g.edges.size(), 20u) << "the library's files were not found";
  EXPECT_EQ(g.faults, std::vector<std::string>{});
  EXPECT_EQ(findCycle(g), "");
  // Every public header has its layer, and a source that implements one
  // (begins with it) lies in that layer.
  std::vector<std::string> misplaced;
  for (const auto& [room, _] : g.edges)
    if (room.rfind("include/recio/", 0) == 0 &&
        !publicHeaderLayers.contains(room.substr(std::string("include/recio/").size())))
      misplaced.push_back(room + " has no layer");
  for (const auto& [source, header] : g.implements)
    if (header.rfind("include/recio/", 0) == 0 && rankOf(header) != rankOf(source) &&
        !additions.contains(source))
      misplaced.push_back(source + " implements " + header + " of another layer");
  EXPECT_EQ(misplaced, std::vector<std::string>{});
}

TEST(IncludeGraph, TheCheckSeesCyclesBetweenRoomsAndUpwardIncludes) {
  // A folder of this test's own: copies of the suite may run at once.
  fs::path root;
  std::random_device random;
  do {
    root = fs::temp_directory_path() / ("recio-include-graph-" + std::to_string(random()));
  } while (!fs::create_directory(root));
  // a.cpp -> b.h and b.cpp -> a.h: no file includes itself, but the rooms a
  // and b include each other.
  writeFile(root / "src/units/a.h", "#pragma once\n");
  writeFile(root / "src/units/a.cpp", "#include \"units/a.h\"\n#include \"units/b.h\"\n");
  writeFile(root / "src/units/b.h", "#pragma once\n");
  writeFile(root / "src/units/b.cpp", "#include \"units/a.h\"\n");
  writeFile(root / "src/run/r.h", "#pragma once\n#include \"units/a.h\"\n");
  writeFile(root / "include/recio/p.h", "#pragma once\n");
  IncludeGraph g = readGraph(root);
  EXPECT_EQ(g.faults, std::vector<std::string>{});
  EXPECT_EQ(findCycle(g), "src/units/a -> src/units/b -> src/units/a");

  // A public header the run implements ranks with the run: a lower layer,
  // or a public header of plain data, may not include it.
  writeFile(root / "src/units/b.cpp", "#include \"run/r.h\"\n");
  writeFile(root / "include/recio/p.h", "#pragma once\n#include \"units/b.h\"\n");
  writeFile(root / "include/recio/text_unit.h", "#pragma once\n");
  writeFile(root / "include/recio/io_item.h", "#pragma once\n#include \"recio/text_unit.h\"\n");
  writeFile(root / "src/units/a.h", "#pragma once\n#include \"recio/text_unit.h\"\n");
  g = readGraph(root);
  EXPECT_EQ(g.faults,
            (std::vector<std::string>{
                "include/recio/io_item includes include/recio/text_unit of a higher layer",
                "include/recio/p includes src/units/b of a higher layer",
                "src/units/a includes include/recio/text_unit of a higher layer",
                "src/units/b includes src/run/r of a higher layer"}));
  fs::remove_all(root);
}
