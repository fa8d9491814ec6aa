// Loading a model from its compiled file against parsing its text, next to a
// memcpy of the compiled file's bytes. CompiledAgainstText reports the ratio:
// how many compiled loads take the time of one parse.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/temporary_state.h"
#include "modeldesc/load.h"
#include "modeldesc/pack.h"
#include "modeldesc/parse_model.h"
#include "modeldesc/relocate.h"
#include "pxwin/kernel.h"

namespace {

namespace fs = std::filesystem;

// The default shipped model, copied into a temporary folder (removed at exit)
// with its compiled file beside it.
struct Workspace {
  fs::path model;
  std::u16string modelName;
  std::string compiledBytes;
};

const Workspace& Prepared() {
  static const Workspace workspace = [] {
    static const TemporaryState state;
    const fs::path& directory = state.Directory();
    Workspace prepared;
    prepared.model = directory / "BITTERN.PPD";
    fs::copy_file(fs::path(PXDRV_SOURCE_DIR) / "models" / "BITTERN.PPD", prepared.model);
    prepared.modelName = prepared.model.u16string();
    FreeModelData(LoadModelData(prepared.modelName.c_str(), MODEL_LOAD_USER_INTERFACE));  // writes the compiled file
    std::ifstream in(directory / "BITTERN.BPD", std::ios::binary);
    prepared.compiledBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (prepared.compiledBytes.empty()) std::abort();
    return prepared;
  }();
  return workspace;
}

// One load from the compiled file: a read, a copy and a relocation pass.
bool LoadCompiled(const Workspace& workspace) {
  ModelData* model = LoadModelData(workspace.modelName.c_str(), MODEL_LOAD_GRAPHICS);
  benchmark::DoNotOptimize(model);
  FreeModelData(model);
  return model != nullptr;
}

// One load from the text: parse, pack and relocate.
bool ParseText(const Workspace& workspace) {
  ModelData* model = PackModelData(ParseModelFile(workspace.modelName.c_str()));
  bool ok = model != nullptr && RelocateModelData(model);
  benchmark::DoNotOptimize(model);
  FreeModelData(model);
  return ok;
}

void Report(benchmark::State& state, const Workspace& workspace) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * workspace.compiledBytes.size()));
  state.SetLabel("BITTERN, compiled file " + std::to_string(workspace.compiledBytes.size()) + " bytes");
}

void BM_LoadCompiled(benchmark::State& state) {
  const Workspace& workspace = Prepared();
  for (auto _ : state) {
    if (!LoadCompiled(workspace)) state.SkipWithError("the model could not be loaded");
  }
  Report(state, workspace);
}

void BM_ParseText(benchmark::State& state) {
  const Workspace& workspace = Prepared();
  for (auto _ : state) {
    if (!ParseText(workspace)) state.SkipWithError("the model could not be parsed");
  }
  Report(state, workspace);
}

void BM_Memcpy(benchmark::State& state) {
  const Workspace& workspace = Prepared();
  std::vector<char> copy(workspace.compiledBytes.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), workspace.compiledBytes.data(), copy.size());
    benchmark::ClobberMemory();
  }
  Report(state, workspace);
}

// Both loads in each iteration, timed apart: the counter is parse time over
// compiled load time.
void BM_CompiledAgainstText(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const Workspace& workspace = Prepared();
  Clock::duration compiled{}, parsed{};
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    bool ok = LoadCompiled(workspace);
    Clock::time_point middle = Clock::now();
    ok = ParseText(workspace) && ok;
    compiled += middle - start;
    parsed += Clock::now() - middle;
    if (!ok) state.SkipWithError("the model could not be loaded");
  }
  state.counters["textOverCompiled"] =
      compiled.count() > 0 ? static_cast<double>(parsed.count()) / static_cast<double>(compiled.count()) : 0.0;
}

BENCHMARK(BM_LoadCompiled);
BENCHMARK(BM_ParseText);
BENCHMARK(BM_Memcpy);
BENCHMARK(BM_CompiledAgainstText);

}  // namespace
