// The stored user-defined paper sizes ("CstPaper") as any bytes: every
// record read can be stored again, and what is written reads back the same.
#include <cstdint>
#include <span>
#include <vector>

#include "sheets/basic_custom_paper.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<CustomPaper> papers = ParseCustomPapers(std::span<const BYTE>(data, size));
  Check(papers.size() <= CUSTOM_PAPER_LIMIT);
  std::vector<CustomPaper> stored;
  for (const CustomPaper& paper : papers) {
    Check(paper.name.size() <= CUSTOM_PAPER_NAME_ROOM && paper.unit <= UNIT_INCH);
    // An older driver's name with a comma reads, but is not written again as it is.
    if (IsStorableName(paper.name)) StoreCustomPaper(stored, paper);
  }
  const std::vector<CustomPaper> again = ParseCustomPapers(FormatCustomPapers(stored));
  Check(again.size() == stored.size());
  for (std::size_t i = 0; i < again.size(); ++i) {
    Check(again[i].name == stored[i].name && again[i].unit == stored[i].unit && again[i].width == stored[i].width &&
          again[i].height == stored[i].height);
  }
  return 0;
}
