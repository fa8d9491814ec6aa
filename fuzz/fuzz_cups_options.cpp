// The CUPS filter's reading of a job: the PPD choices libcups marked, the
// user, title, PIN and job name, all outside input, turned into settings
// assignments. Lines of the input are keyword=choice pairs, except the first
// four: user, title, PIN and job name. Every assignment made must be one the
// settings record takes, and the record texts must stay within their limits.
#include <cstdint>
#include <string>
#include <vector>

#include "commands.h"
#include "cups_options.h"
#include "fuzz_model.h"
#include "settings/private_settings.h"
#include "settings_values.h"

namespace {

constexpr const char* MODEL =
    FUZZ_MODEL_HEAD
    "*OpenUI *InputSlot: PickOne\n*DefaultInputSlot: Tray1\n*InputSlot Tray1: \"&l1H\"\n*CloseUI: *InputSlot\n"
    "*OpenUI *Duplex: PickOne\n*DefaultDuplex: None\n*Duplex None: \"\"\n*Duplex DuplexTumble: \"\"\n"
    "*CloseUI: *Duplex\n"
    "*OpenUI *MultiplePage: PickOne\n*DefaultMultiplePage: Normal\n*MultiplePage Normal: \"1\"\n"
    "*MultiplePage Poster2x2: \"-4\"\n*CloseUI: *MultiplePage\n"
    "*Paper Letter: \"1\"\n*Paper A4: \"9\"\n";

std::vector<std::string> Lines(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      lines.emplace_back();
    } else {
      lines.back().push_back(static_cast<char>(data[i]));
    }
  }
  lines.resize(std::max<std::size_t>(lines.size(), 4));
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0x4000) return 0;
  static const ModelData& model = LoadFuzzModel("CUPSFUZZ.PPD", MODEL);
  const std::vector<std::string> lines = Lines(data, size);
  CupsJob job;
  job.user = lines[0];
  job.title = RecordText(lines[1], 127);
  job.pin = lines[2];
  job.jobName = RecordText(lines[3], 127);
  job.copies = 1 + static_cast<long>(size % 9999);
  job.orientation = static_cast<int>(size % 7);
  for (std::size_t i = 4; i < lines.size(); ++i) {
    const std::size_t equals = lines[i].find('=');
    if (equals != std::string::npos) job.choices[lines[i].substr(0, equals)] = lines[i].substr(equals + 1);
  }
  if (job.choices.count("PageSize") != 0) {
    job.customWidth = static_cast<double>(size);
    job.customHeight = static_cast<double>(size) * 1.5;
  }
  std::vector<std::string> assignments;
  try {
    assignments = CupsAssignments(model, job);
  } catch (const CommandError&) {
    return 0;
  }
  SettingsRecord record{};
  for (const std::string& assignment : assignments) {
    try {
      ApplySetting(std::span<BYTE>(reinterpret_cast<BYTE*>(&record), sizeof record), assignment);
    } catch (const CommandError& e) {
      std::fprintf(stderr, "refused: %s: %s\n", assignment.c_str(), e.what());
      Require(false);
    }
  }
  return 0;
}
