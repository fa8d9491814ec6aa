// Parsing and packing a model whose one feature has tens of thousands of
// options with names that all share one NameHash, next to a memcpy of the
// file's bytes. The time per option should not grow with the option count.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "host/temporary_state.h"
#include "memcpy_baseline.h"
#include "modeldesc/pack.h"
#include "modeldesc/parse_model.h"
#include "pxwin/kernel.h"

namespace {

namespace fs = std::filesystem;

struct GeneratedModel {
  std::u16string name;
  std::size_t bytes = 0;
};

// Option `n`: five two-letter pieces, each a pair (c, d) with
// c << 1 ^ d the same value, chosen by the base-12 digits of n.
std::string OptionName(std::size_t n) {
  constexpr char LETTERS[] = "ABCDEFGHIJKM";
  constexpr int PIECE_HASH = 'A' << 1 ^ 'a';
  std::string name;
  for (int piece = 0; piece < 5; ++piece, n /= 12) {
    char letter = LETTERS[n % 12];
    name += letter;
    name += static_cast<char>(PIECE_HASH ^ (letter << 1));
  }
  return name;
}

// The shipped BITTERN model with a feature of `options` options appended, a
// default and a constraint on its last ones; written once per count.
const GeneratedModel& Generated(std::size_t options) {
  static const TemporaryState state;
  static std::map<std::size_t, GeneratedModel> models;
  auto found = models.find(options);
  if (found != models.end()) return found->second;
  std::ifstream base(fs::path(PXDRV_SOURCE_DIR) / "models" / "BITTERN.PPD", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(base)), std::istreambuf_iterator<char>());
  text += "*OpenUI *Finish/Finish: PickOne\n*DefaultFinish: " + OptionName(options - 1) + "\n";
  for (std::size_t n = 0; n < options; ++n) {
    std::string name = OptionName(n);
    text += "*Finish " + name + "/" + name + ": \"" + name + "\"\n";
  }
  text += "*CloseUI: *Finish\n*UIConstraints: *Finish " + OptionName(options - 2) + " *Duplex DuplexTumble\n";
  fs::path file = state.Directory() / ("FINISH" + std::to_string(options) + ".PPD");
  std::ofstream(file, std::ios::binary) << text;
  return models[options] = GeneratedModel{file.u16string(), text.size()};
}

void BM_ParseAndPack(benchmark::State& state) {
  const GeneratedModel& model = Generated(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    ModelData* packed = PackModelData(ParseModelFile(model.name.c_str()));
    if (packed == nullptr) state.SkipWithError("the model could not be parsed");
    benchmark::DoNotOptimize(packed);
    FreeModelData(packed);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * model.bytes));
  state.counters["options/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}

void BM_Memcpy(benchmark::State& state) {
  MemcpyPages(state, Generated(static_cast<std::size_t>(state.range(0))).bytes);
}

BENCHMARK(BM_ParseAndPack)->Arg(1000)->Arg(10000)->Arg(60000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Arg(60000);

}  // namespace
