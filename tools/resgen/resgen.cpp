// pxresgen: compiles a module's resource sources (ui/resources/*.txt) into the
// C++ source of its PxModuleResources table.
//
//   pxresgen [--header IDS.h] [--pictures DIR]... SOURCE... OUTPUT.cpp
//
// The source format is described in docs/ui-library.md. --header also writes
// the ids named in the sources as a C++ header; --pictures adds a folder in
// which PNG files of [bitmap] sections are looked for.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "resgen.h"

namespace {

void Write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::trunc | std::ios::binary);
  out << text;
  if (!out.flush()) throw std::runtime_error(path + ": cannot write");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> sources;
  std::string header;
  resgen::Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--header" || arg == "--pictures") && i + 1 < argc) {
      if (arg == "--header") header = argv[++i];
      else options.pictureFolders.emplace_back(argv[++i]);
    } else {
      sources.emplace_back(arg);
    }
  }
  if (sources.size() < 2) {
    std::cerr << "usage: pxresgen [--header IDS.h] [--pictures DIR]... SOURCE... OUTPUT.cpp\n";
    return 2;
  }
  const std::string output = sources.back().string();
  sources.pop_back();
  try {
    const resgen::Output out = resgen::Compile(sources, options);
    Write(output, resgen::TableSource(out.resources));
    if (!header.empty()) Write(header, resgen::HeaderSource(out.names));
  } catch (const std::exception& e) {
    std::cerr << "pxresgen: " << e.what() << "\n";
    std::remove(output.c_str());
    if (!header.empty()) std::remove(header.c_str());
    return 1;
  }
  return 0;
}
