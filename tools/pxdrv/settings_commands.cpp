// pxdrv settings show|set|defaults: settings records by field name.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands.h"
#include "host/text_convert.h"
#include "modeldesc/load.h"
#include "output.h"
#include "settings/defaults.h"
#include "settings/private_settings.h"
#include "settings/record_check.h"
#include "settings_values.h"

namespace {

using json = nlohmann::ordered_json;

// "name = value" lines; structures are opened into "name.member" lines.
void AppendLines(const std::string& name, const json& value, std::string* out) {
  // Each level of nesting adds a part to the name: a stampFont object with the member lfFaceName
  // gives a line starting stampFont.lfFaceName. Arrays are not opened, so they stay on one line as
  // JSON, together with objects inside them, and an empty object gives no line.
  if (value.is_object()) {
    for (const auto& [key, member] : value.items()) AppendLines(name + "." + key, member, out);
    return;
  }
  *out += name + " = " + value.dump() + "\n";
}

// Works on damaged records too: the bytes are not refused for their size, fields that do not fit
// in them are left out, and each problem is listed beside the fields. Only after that does the
// command fail.
void ShowSettings(const std::filesystem::path& file, bool asJson) {
  const std::vector<BYTE> bytes = ReadInputFile(file);
  const std::vector<SettingsProblem> problems = FindSettingsProblems(bytes);
  json problemTexts = json::array();
  for (const SettingsProblem& problem : problems)
    problemTexts.push_back(DescribeProblem(problem, bytes));
  const json fields = SettingsFieldsJson(bytes);
  if (asJson) {
    const json shown = {{"fields", fields}, {"problems", problemTexts}};
    WriteStdout(shown.dump(2) + "\n");
  } else {
    std::string text;
    for (const auto& [name, value] : fields.items()) AppendLines(name, value, &text);
    for (const auto& problem : problemTexts)
      text += "problem: " + problem.get<std::string>() + "\n";
    WriteStdout(text);
  }
  // Thrown last, so that the listing is already on standard output when the message and exit code
  // 1 report that the record is not valid.
  if (!problems.empty()) {
    throw CommandError(file.string() + " is not a valid settings record (" +
                           std::to_string(problems.size()) + " problem" +
                           (problems.size() == 1 ? "" : "s") + " listed)",
                       1);
  }
}

// Changes one buffer in memory and writes it once at the end, so a failing assignment leaves OUT
// unwritten even when earlier ones succeeded. Assignments run in the order given; for a field
// named twice the last one wins.
void SetSettings(const std::filesystem::path& file, const std::vector<std::string>& assignments,
                 const std::filesystem::path& output) {
  std::vector<BYTE> bytes = ReadInputFile(file);
  // Only the length is checked, not the contents, so a record for which show lists problems, such
  // as a wrong dmSize, can be changed here too.
  if (bytes.size() != SETTINGS_RECORD_SIZE) {
    throw CommandError(file.string() + " is " + std::to_string(bytes.size()) +
                       " bytes; a settings record is " + std::to_string(SETTINGS_RECORD_SIZE));
  }
  for (const std::string& assignment : assignments) ApplySetting(bytes, assignment);
  WriteOutputFile(output, bytes);
}

// A model from LoadModelData has to go back through FreeModelData, not delete; with this type the
// unique_ptr does so on every way out of WriteDefaults, exceptions included.
struct ModelDataDeleter {
  void operator()(ModelData* model) const { FreeModelData(model); }
};

void WriteDefaults(const std::filesystem::path& modelFile, bool metric,
                   const std::optional<std::string>& deviceName, bool ui,
                   const std::filesystem::path& output) {
  std::optional<std::u16string> name;
  if (deviceName) {
    name = WideFromUtf8(*deviceName);
    if (!name) throw CommandError("--device-name: the name is not valid UTF-8");
    // The limit counts the closing NUL, and size() counts UTF-16 units: 31 units pass, 32 are
    // refused, and a character outside the basic plane takes two.
    if (name->size() >= CCHDEVICENAME) {
      throw CommandError("--device-name: the name has " + std::to_string(name->size()) +
                         " characters; a device name holds at most " +
                         std::to_string(CCHDEVICENAME - 1));
    }
  }
  ReadInputFile(modelFile);  // an unreadable file is reported as such, not as a bad model
  // The graphics form: it never writes a compiled model file beside the user's file.
  const std::u16string path = std::filesystem::absolute(modelFile).u16string();
  std::unique_ptr<ModelData, ModelDataDeleter> model(
      LoadModelData(path.c_str(), MODEL_LOAD_GRAPHICS));
  if (model == nullptr) {
    throw CommandError(modelFile.string() + ": not a usable model description", 1);
  }
  SettingsRecord record;
  // Null says that no name was given, while an empty --device-name passes an empty string. The
  // pointer looks into name, which therefore has to outlive the calls below.
  const LPCWSTR printerName = name ? name->c_str() : nullptr;
  // Without a printer and a string module the interface's own strings fall back to their defaults.
  const bool made =
      ui ? MakeDefaultSettings(&record, printerName, model.get(), metric, nullptr, nullptr)
         : MakeDefaultSettings(&record, printerName, model.get(), metric);
  if (!made) throw CommandError("cannot make the default settings", 1);
  WriteOutputFile(output, std::string_view(reinterpret_cast<const char*>(&record), sizeof record));
}

}  // namespace

static RegisterCommands reg([](CLI::App& app) {
  auto& group = CommandGroup(app, "settings", "Show, change and make settings records");

  // One object serves the three subcommands, each using its own part: show reads file and json,
  // set reads file, assignments and output, and defaults the rest with output. The callbacks hold
  // it by shared pointer because they run after this lambda has ended.
  struct Options {
    std::string file;
    std::string output;
    bool json = false;
    std::vector<std::string> assignments;
    std::string model;
    bool metric = false;
    std::optional<std::string> deviceName;
    bool ui = false;
  };
  auto options = std::make_shared<Options>();

  auto* show = group.add_subcommand(
      "show",
      "Print every named field of a settings record (the public part, the private section\n"
      "and the processor ticket) as 'name = value' lines, or as JSON with --json. A file\n"
      "that is not a valid 2848-byte record is shown as far as it goes, each problem is\n"
      "listed, and the exit code is 1.");
  show->add_option("FILE", options->file, "settings record")->required();
  show->add_flag("--json", options->json, "print {\"fields\": {...}, \"problems\": [...]}");
  show->callback([options] { ShowSettings(options->file, options->json); });

  auto* set = group.add_subcommand(
      "set",
      "Change fields of a settings record by name and write the result to OUT. NAME is a\n"
      "field (dmCopies, holdMode, ticketPagesPerSheet ...), an element (trayPaper[3],\n"
      "featureOptions[5]) or a member (stampFont.lfFaceName); VALUE is a decimal or 0x\n"
      "number, a text, hexadecimal bytes, or a JSON array or object. An unknown name, a\n"
      "value out of range or a text longer than its field writes nothing.");
  set->add_option("FILE", options->file, "settings record (2848 bytes)")->required();
  // The order of the two positionals matters: the first bare word goes to FILE and the vector
  // takes the following ones, so several fields can be changed in one call.
  set->add_option("ASSIGNMENT", options->assignments, "NAME=VALUE")->required();
  set->add_option("-o,--output", options->output, "the changed record")->required();
  set->callback([options] { SetSettings(options->file, options->assignments, options->output); });

  auto* defaults = group.add_subcommand(
      "defaults",
      "Write the default 2848-byte settings record of a model: Letter paper, or A4 with\n"
      "--metric; --device-name fills dmDeviceName (at most 31 characters); --ui makes the\n"
      "user-interface library's defaults (date stamp font and colours, interface strings)\n"
      "instead of the graphics library's.");
  defaults->add_option("--model", options->model, "model description file (.PPD)")->required();
  defaults->add_flag("--metric", options->metric, "A4 and metric units");
  defaults->add_option("--device-name", options->deviceName, "the printer name");
  defaults->add_flag("--ui", options->ui, "the user-interface library's defaults");
  defaults->add_option("-o,--output", options->output, "the settings record")->required();
  defaults->callback([options] {
    WriteDefaults(options->model, options->metric, options->deviceName, options->ui,
                  options->output);
  });
});
