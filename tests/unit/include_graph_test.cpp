// The library's files include each other in one direction: the public
// headers only each other, and each layer under src (report, units,
// transfers, run) only itself, the layers below and the public headers. A
// room is a header and the source of the same name in the same folder; no
// chain of includes leads from a room back to itself.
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
const std::vector<std::string> layers = {"include/recio", "src/report", "src/units",
                                         "src/transfers", "src/run"};

struct IncludeGraph {
  std::map<std::string, std::set<std::string>> edges; // room -> rooms it includes
  std::vector<std::string> faults;                    // upward or unknown includes
};

int rankOf(const std::string& room) {
  for (std::size_t i = 0; i < layers.size(); ++i)
    if (room.rfind(layers[i] + "/", 0) == 0 &&
        room.find('/', layers[i].size() + 1) == std::string::npos)
      return static_cast<int>(i);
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

  writeFile(root / "src/units/b.cpp", "#include \"run/r.h\"\n");
  writeFile(root / "include/recio/p.h", "#pragma once\n#include \"units/b.h\"\n");
  g = readGraph(root);
  EXPECT_EQ(g.faults,
            (std::vector<std::string>{"include/recio/p includes src/units/b of a higher layer",
                                      "src/units/b includes src/run/r of a higher layer"}));
  fs::remove_all(root);
}
