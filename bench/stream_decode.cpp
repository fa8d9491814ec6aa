// The stream reader on whole 600 dpi Letter pages (5100 x 6600 dots): a page
// of method 2 and 9 rows and a page of 1028 row records, read and listed, and
// read and drawn on the sheet; in pages per second and next to a memcpy of
// the page's dots.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "memcpy_baseline.h"
#include "stream/decoder.h"

namespace {

constexpr int ROWS = 6600;
constexpr int ROW_BYTES = 5100 / 8;

// Rows of short black runs that drift a little from row to row, as text does.
std::vector<std::string> MakeRows() {
  std::mt19937 random(3);
  std::vector<std::string> rows(ROWS, std::string(ROW_BYTES, '\0'));
  for (int y = 600; y < ROWS - 600; ++y) {
    if (y % 120 > 90) continue;  // between lines of text
    for (int b = 75; b < ROW_BYTES - 75; b += 7) rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(b + random() % 3)] = static_cast<char>(0xF0);
  }
  return rows;
}

// One literal delta command for every changed byte: what method 9 and the row records share.
std::string DeltaCommands(const std::string& seed, const std::string& row, int& commands) {
  std::string out;
  std::size_t last = 0;
  commands = 0;
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (row[i] == seed[i]) continue;
    std::size_t offset = i - last;
    const int field = offset >= 15 ? 15 : static_cast<int>(offset);
    out += static_cast<char>(field << 3);
    if (field == 15) {
      offset -= 15;
      for (; offset >= 255; offset -= 255) out += '\xFF';
      out += static_cast<char>(offset);
    }
    out += row[i];
    last = i + 1;
    ++commands;
  }
  return out;
}

std::string StandardPage(const std::vector<std::string>& rows) {
  std::string stream = "\x1b&u600D\x1b*t600R\x1b*p0x0Y\x1b*r1A\x1b*b0m" + std::to_string(ROW_BYTES) + "W" + rows[0];
  for (std::size_t y = 1; y < rows.size(); ++y) {
    int commands = 0;
    const std::string data = DeltaCommands(rows[y - 1], rows[y], commands);
    stream += "\x1b*b9m" + std::to_string(data.size()) + "W" + data;
  }
  return stream + "\x1b*rB\x0c";
}

std::string RecordPage(const std::vector<std::string>& rows) {
  std::string stream = "\x1b&u600D\x1b*t600R\x1b*b1028M";
  std::string seed(ROW_BYTES, '\0');
  for (const std::string& row : rows) {
    int commands = 0;
    const std::string data = DeltaCommands(seed, row, commands);
    const std::string record = commands > 254 ? std::string() : static_cast<char>(commands) + data;
    if (record.empty()) continue;
    stream += "\x1b*b" + std::to_string(record.size()) + "W" + record;
    seed = row;
  }
  return stream + "\x0c";
}

void BM_Read(benchmark::State& state, bool records, bool draw) {
  const std::string stream = records ? RecordPage(MakeRows()) : StandardPage(MakeRows());
  StreamOptions options;
  options.keepRows = false;
  std::size_t drawn = 0;
  if (draw) options.onSheet = [&](const StreamPage&, const Sheet& sheet) { drawn += sheet.CountBlack() > 0; };
  for (auto _ : state) {
    const StreamJob job = DecodeStream(stream, options);
    if (!job.diagnostics.empty() || job.pages.size() != 1) state.SkipWithError(job.Errors().c_str());
    benchmark::DoNotOptimize(job.listing.data());
  }
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK_CAPTURE(BM_Read, standard_list, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Read, standard_draw, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Read, records_list, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Read, records_draw, true, true)->Unit(benchmark::kMillisecond);

void BM_MemcpyPage(benchmark::State& state) { MemcpyPages(state, std::size_t{ROW_BYTES} * ROWS); }
BENCHMARK(BM_MemcpyPage)->Unit(benchmark::kMillisecond);

}  // namespace
