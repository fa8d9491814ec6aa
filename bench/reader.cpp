// Reading statements from a model file, next to a memcpy of the same bytes:
// the default shipped model (open and map included) and a large synthetic one.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/temporary_state.h"
#include "modeldesc/statement.h"
#include "pxwin/kernel.h"

namespace {
// The reader opens the file by path itself, while the bytes in memory serve as the memcpy source
// and give both benchmarks the same size to count.
struct ModelFile {
  std::filesystem::path path;
  std::string bytes;
};

// A temporary folder, also the platform's state directory, removed at exit.
const std::filesystem::path& WorkspaceDirectory() {
  static const TemporaryState state;
  return state.Directory();
}

ModelFile Load(const std::filesystem::path& path) {
  // Binary mode keeps the byte count equal to the file's size. A file that cannot be opened yields
  // empty bytes, not an error.
  std::ifstream in(path, std::ios::binary);
  return {path, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
}

// About 4 MB of typical statements: options with translations, multi-line
// invocations, numbers.
const ModelFile& SyntheticModel() {
  static const ModelFile model = [] {
    std::string text = "*PPD-Adobe: \"4.3\"\n*% synthetic model for the reader benchmark\n";
    // The size is tested before each group of six statements, so the text ends at or just past
    // 4,194,304 bytes, always after a whole group.
    for (int i = 0; text.size() < (4u << 20); ++i) {
      std::string n = std::to_string(i);
      text += "*OpenUI *Option" + n + "/Option " + n + ": PickOne\n";
      text += "*DefaultOption" + n + ": Value1\n";
      text += "*Option" + n + " Value1/First value: \"<1B>&l" + n + "A\"\n";
      // The line break inside the quotes makes this one statement span two lines.
      text += "*Option" + n + " Value2/Second value: \"@PJL SET OPTION=" + n + "\n<1B>&l0A\"\n";
      text += "*ImageableArea Size" + n + "/Size " + n + ": \"12.5 12 582.96 829.88\"\n";
      text += "*CloseUI: *Option" + n + "\n";
    }
    std::filesystem::path path = WorkspaceDirectory() / "synthetic.ppd";
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // benchmark opens it. The write must also come before the text is moved from below.
    std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    return ModelFile{path, std::move(text)};
  }();
  return model;
}

// The default shipped model, else the synthetic one.
const ModelFile& ShippedModel() {
  static const ModelFile model = [] {
    std::filesystem::path path = std::filesystem::path(PXDRV_SOURCE_DIR) / "models" / "BITTERN.PPD";
    std::error_code ignored;
    // With the fallback, the shipped benchmarks run on the synthetic file, and the label then
    // shows its name.
    return std::filesystem::is_regular_file(path, ignored) ? Load(path) : SyntheticModel();
  }();
  return model;
}

// The context is the counter of BM_ReadStatements, which runs on over all iterations.
ParseStatus Count(void* context, Statement&) {
  ++*static_cast<std::size_t*>(context);
  return PARSE_OK;
}

void BM_ReadStatements(benchmark::State& state, const ModelFile& (*model)()) {
  // Fetched ahead of the loop, so that building or loading the model is not timed.
  const ModelFile& file = model();
  std::u16string name = file.path.u16string();
  std::size_t statements = 0;
  for (auto _ : state) {
    std::uint16_t checksum = 0;
    if (!ParseModelStatements(&statements, Count, &checksum, name.c_str())) {
      state.SkipWithError("the model file could not be read");
      break;
    }
    benchmark::DoNotOptimize(checksum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.bytes.size()));
  state.SetLabel(file.path.filename().string() + ", " + std::to_string(file.bytes.size()) + " bytes");
}

void BM_Memcpy(benchmark::State& state, const ModelFile& (*model)()) {
  const std::string& bytes = model().bytes;
  // Allocated and zeroed before the loop, so the timing covers the copy alone.
  std::vector<char> copy(bytes.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// The model is passed as a function, so it is loaded or generated only once a benchmark using it
// runs.
BENCHMARK_CAPTURE(BM_ReadStatements, shipped, ShippedModel);
BENCHMARK_CAPTURE(BM_Memcpy, shipped, ShippedModel);
BENCHMARK_CAPTURE(BM_ReadStatements, synthetic, SyntheticModel);
BENCHMARK_CAPTURE(BM_Memcpy, synthetic, SyntheticModel);
}  // namespace
