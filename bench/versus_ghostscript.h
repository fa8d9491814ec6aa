// The whole print path as two processes on the same document and the same
// run: `pxdrv print` against Ghostscript's PCL devices (ljet4 at 600 and
// 1200 dpi, pxlmono at 600 dpi), each timed from start to exit. Ghostscript
// is a yardstick only; without it the benchmark says so and is skipped.
#pragma once

#include <benchmark/benchmark.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench_versus {

// One of our devices and the Ghostscript device it is held against.
struct Pairing {
  const char* ourOptions;     // pxdrv print's options beyond the input and output
  const char* theirOptions;   // gs's device and resolution
};

inline constexpr Pairing AT_600_LJET4 = {"", "-sDEVICE=ljet4 -r600"};
inline constexpr Pairing AT_1200_LJET4 = {"--model '" PXDRV_SOURCE_DIR "/models/GANNET.PPD' --set dmPrintQuality=1200",
                                          "-sDEVICE=ljet4 -r1200"};
inline constexpr Pairing AT_600_PXLMONO = {"", "-sDEVICE=pxlmono -r600"};

inline bool Run(const std::string& command) {
  const int status = std::system((command + " >/dev/null 2>&1").c_str());
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline double Seconds(const std::string& command, bool& ok) {
  const auto start = std::chrono::steady_clock::now();
  ok = Run(command);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Prints `document` both ways once an iteration into `scratch`; the counters
// are each side's seconds a page and "gs time / ours" (above 1: ours is
// faster; the goal is 2 at 600 dpi and 1 at 1200 dpi).
inline void Versus(benchmark::State& state, const std::filesystem::path& document, std::size_t pages,
                   const Pairing& pairing, const std::filesystem::path& scratch) {
  if (!Run("command -v gs")) {
    state.SkipWithError("Ghostscript (gs) is not installed; it is needed for this comparison only");
    return;
  }
  const std::string ours = std::string("'") + PXDRV_TOOL + "' print --quiet " + pairing.ourOptions + " '" +
                           document.string() + "' -o '" + (scratch / "ours.prn").string() + "'";
  const std::string theirs = std::string("gs -q -dSAFER -dNOPAUSE -dBATCH ") + pairing.theirOptions +
                             " -sOutputFile='" + (scratch / "gs.prn").string() + "' '" + document.string() + "'";
  double ourTime = 0, theirTime = 0;
  for (auto _ : state) {
    bool ok = false;
    ourTime += Seconds(ours, ok);
    if (!ok) {
      state.SkipWithError("pxdrv print failed on the document");
      return;
    }
    theirTime += Seconds(theirs, ok);
    if (!ok) {
      state.SkipWithError("Ghostscript failed on the document");
      return;
    }
  }
  const double runs = static_cast<double>(state.iterations()) * static_cast<double>(pages);
  state.counters["ours s/page"] = ourTime / runs;
  state.counters["gs s/page"] = theirTime / runs;
  state.counters["gs time / ours"] = theirTime / ourTime;
}

}  // namespace bench_versus
