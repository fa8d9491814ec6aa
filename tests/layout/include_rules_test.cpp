// The rooms of the source tree and the one way their includes run: the base
// of each library never reaches up into what is built on it, the driver
// libraries never include the host or the tools, and nothing outside the
// graphics library (and its own tests) sees the graphics library's internals.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path ROOT = PXDRV_SOURCE_DIR;

struct Include {
  std::string file;  // relative to the source root
  std::string target;
  int line;
};

// Every quoted include of the C++ files below `folder`.
std::vector<Include> IncludesBelow(const std::string& folder) {
  std::vector<Include> found;
  const fs::path start = ROOT / folder;
  if (!fs::exists(start)) return found;
  const std::string prefix = "#include \"";
  for (const auto& entry : fs::recursive_directory_iterator(start)) {
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
    std::ifstream in(entry.path());
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
      if (text.rfind(prefix, 0) != 0) continue;
      const std::size_t end = text.find('"', prefix.size());
      if (end == std::string::npos) continue;
      found.push_back({fs::relative(entry.path(), ROOT).generic_string(), text.substr(prefix.size(), end - prefix.size()),
                       number});
    }
  }
  return found;
}

struct Rule {
  const char* folder;                    // the room, relative to the source root
  std::vector<const char*> forbidden;    // include prefixes it may not use
};

// The folders of the graphics library, as its files and tests include them.
const std::vector<const char*> GRAPHICS_INTERNALS = {"core/", "job/", "raster/", "vector/", "text/"};

std::vector<Rule> Rules() {
  std::vector<Rule> rules = {
      {"common/base", {"settings/", "printer/", "modeldesc/"}},
      {"common/modeldesc", {"settings/", "printer/"}},
      {"common/settings", {"printer/"}},
      {"graphics/core", {"job/", "raster/", "vector/", "text/"}},
      {"graphics/raster", {"job/", "vector/", "text/"}},
      {"graphics/vector", {"job/", "raster/", "text/"}},
      {"graphics/text", {"job/", "raster/", "vector/"}},
  };
  for (const char* folder : {"common", "graphics", "ui"}) {
    rules.push_back({folder, {"host/", "tools/", "pxdrv/", "stream/", "support/"}});
  }
  rules.push_back({"graphics", {"ui/"}});
  // The user-interface library's rooms, as its files include them.
  for (const char* folder : {"common", "graphics"}) rules.push_back({folder, {"services/", "sheets/"}});
  rules.push_back({"ui", {"graphics/"}});
  rules.push_back({"ui", GRAPHICS_INTERNALS});
  for (const char* folder : {"host", "tools", "tests/host", "tests/tools", "tests/endtoend", "tests/stream",
                             "tests/concurrency", "tests/support"}) {
    rules.push_back({folder, GRAPHICS_INTERNALS});
  }
  return rules;
}

TEST(IncludeRules, EachRoomIncludesOnlyWhatItStandsOn) {
  for (const Rule& rule : Rules()) {
    for (const Include& include : IncludesBelow(rule.folder)) {
      for (const char* prefix : rule.forbidden) {
        EXPECT_NE(include.target.rfind(prefix, 0), 0u)
            << include.file << ":" << include.line << " includes \"" << include.target << "\"";
      }
    }
  }
}

// Headers that include each other, directly or around a longer loop, within
// the folders that resolve includes against one root.
TEST(IncludeRules, NoHeadersIncludeEachOther) {
  const std::map<std::string, std::string> roots = {{"common", "common/"}, {"graphics", "graphics/"}, {"host", ""},
                                                    {"tools", "tools/"}, {"ui", "ui/"}};
  for (const auto& [folder, root] : roots) {
    std::map<std::string, std::set<std::string>> edges;
    for (const Include& include : IncludesBelow(folder)) {
      if (include.file.size() < 2 || include.file.substr(include.file.size() - 2) != ".h") continue;
      const std::string from = include.file.substr(root.size());
      edges[from].insert(include.target);
    }
    // Depth-first search for a back edge.
    std::map<std::string, int> state;  // 1 on the path, 2 done
    std::vector<std::string> path;
    std::function<void(const std::string&)> visit = [&](const std::string& header) {
      state[header] = 1;
      path.push_back(header);
      for (const std::string& next : edges[header]) {
        if (state[next] == 1) {
          std::string loop;
          for (auto it = std::find(path.begin(), path.end(), next); it != path.end(); ++it) loop += *it + " -> ";
          ADD_FAILURE() << "include loop: " << loop << next;
        } else if (state[next] == 0 && edges.count(next)) {
          visit(next);
        }
      }
      path.pop_back();
      state[header] = 2;
    };
    for (const auto& [header, targets] : edges) {
      if (state[header] == 0) visit(header);
    }
  }
}

}  // namespace
