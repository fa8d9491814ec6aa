// pxdrv settings merge|derive: an application's settings record merged into
// valid settings, and the processor ticket derived, as the driver does.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "application_settings.h"
#include "commands.h"
#include "host/text_convert.h"
#include "model_blocks.h"
#include "modeldesc/load.h"
#include "output.h"
#include "pxwin/user.h"
#include "settings/merge.h"
#include "settings/private_settings.h"
#include "settings/record_check.h"
#include "settings_values.h"

namespace {

// The graphics form: it never writes a compiled model file beside the user's file.
ModelBlock LoadModel(const std::filesystem::path& file) {
  ReadInputFile(file);  // an unreadable file is reported as such, not as a bad model
  ModelBlock model(LoadModelData(ModelPath(file).c_str(), MODEL_LOAD_GRAPHICS));
  if (model == nullptr) throw CommandError(file.string() + ": not a usable model description", 1);
  return model;
}

// Puts the named application in front for the user-interface form.
void UseForeground(const std::optional<std::string>& className) {
  if (!className) return;
  const std::optional<std::u16string> name = WideFromUtf8(*className);
  if (!name) throw CommandError("--foreground-class: the name is not valid UTF-8");
  // The name has to be in place before MergeSettings or DeriveTicket runs, so both commands call
  // this first. A refusal is reported as a name too long; the limit leaves room for the closing
  // NUL.
  if (!PxSetForegroundClassName(name->c_str())) {
    throw CommandError("--foreground-class: a window class name holds at most " +
                       std::to_string(MAX_CLASS_NAME - 1) + " characters");
  }
}

// Both commands end here: the record goes out as its memory image, sizeof record bytes, without
// any conversion.
void WriteRecord(const std::filesystem::path& output, const SettingsRecord& record) {
  WriteOutputFile(output, std::string_view(reinterpret_cast<const char*>(&record), sizeof record));
}

SettingsForm Form(bool ui) { return ui ? SETTINGS_FORM_USER_INTERFACE : SETTINGS_FORM_GRAPHICS; }

// The current record is both the base and the result: the merge changes it in place and takes
// values from the incoming one. The inputs are read and checked before the write, so a failure
// there leaves OUT alone.
void Merge(const std::filesystem::path& modelFile, const std::filesystem::path& currentFile,
           const std::filesystem::path& incomingFile, bool ui,
           const std::optional<std::string>& foreground, const std::filesystem::path& output) {
  SettingsRecord current = ReadSoundRecord(currentFile);
  // Unlike the current record, the incoming one is taken as raw bytes of any length; its size goes
  // to MergeSettings with it, because the sizes in its own header may not match the file.
  const std::vector<BYTE> incoming = ReadInputFile(incomingFile);
  const ModelBlock model = LoadModel(modelFile);
  UseForeground(foreground);
  // An empty vector has no header to point at and its data() may be null, so this has to come
  // before the cast.
  if (incoming.empty()) throw CommandError(incomingFile.string() + " is empty");
  // Without a printer the user-interface form sees no print processor of the driver's.
  if (!MergeSettings(&current, reinterpret_cast<const DEVMODEW*>(incoming.data()), incoming.size(),
                     model.get(), nullptr, Form(ui))) {
    throw CommandError(incomingFile.string() + " (" + std::to_string(incoming.size()) +
                           " bytes) holds no settings this driver can take: its size fields "
                           "are missing or name an unknown version",
                       1);
  }
  WriteRecord(output, current);
}

void Derive(const std::filesystem::path& modelFile, const std::filesystem::path& file, bool ui,
            const std::optional<std::string>& foreground, const std::filesystem::path& output) {
  SettingsRecord record = ReadSoundRecord(file);
  const ModelBlock model = LoadModel(modelFile);
  // The model is loaded only to compare checksums: DeriveTicket is not given it, so this check is
  // what ties the ticket to the model named on the command line.
  if (record.priv.modelFileCrc != model->header.modelChecksum) {
    // 64 bytes are enough: with four-digit checksums the text has 38 characters, and with eight
    // digits each 46, plus the NUL.
    char checksums[64];
    std::snprintf(checksums, sizeof checksums, "checksum 0x%04X, the model's is 0x%04X",
                  record.priv.modelFileCrc, model->header.modelChecksum);
    throw CommandError(file.string() + " was made for another model file (" + checksums +
                       "); merge it into this model's settings first");
  }
  UseForeground(foreground);
  // Changes the ticket inside the record in memory; the file read stays untouched unless OUT names
  // it.
  DeriveTicket(&record, Form(ui));
  WriteRecord(output, record);
}

}  // namespace

static RegisterCommands reg([](CLI::App& app) {
  auto& group = CommandGroup(app, "settings", "Show, change and make settings records");

  // merge uses current and incoming, derive uses file, and the others are shared through
  // addCommon.
  struct Options {
    std::string model;
    std::string current;
    std::string incoming;
    std::string file;
    bool ui = false;
    std::optional<std::string> foreground;
    std::string output;
  };
  auto options = std::make_shared<Options>();
  // Captures by reference, since it is called only while this lambda runs; the callbacks below run
  // later and copy the shared pointer instead, which keeps the options alive.
  const auto addCommon = [&](CLI::App* command) {
    command->add_option("--model", options->model, "model description file (.PPD)")->required();
    // Kept so that --foreground-class can name it in needs(): the parser then refuses that option
    // without --ui.
    CLI::Option* ui = command->add_flag("--ui", options->ui, "the user-interface library's form");
    command
        ->add_option("--foreground-class", options->foreground,
                     "window class of the application in front (OpusApp, FLWApp ...)")
        ->needs(ui);
    command->add_option("-o,--output", options->output, "the resulting settings record")
        ->required();
  };

  auto* merge = group.add_subcommand(
      "merge",
      "Merge a settings record from an application (IN: any size, an older DEVMODE, another\n"
      "driver's record) into a valid 2848-byte record CUR of the model, as the driver does:\n"
      "public values out of range get their defaults, the private section is taken only from\n"
      "this driver's own sound record, and the processor ticket is derived. --ui runs the\n"
      "user-interface library's form (for a printer without the driver's print processor).");
  merge->add_option("--current", options->current, "the valid settings record (2848 bytes)")
      ->required();
  merge->add_option("--incoming", options->incoming, "the application's settings record")
      ->required();
  addCommon(merge);
  merge->callback([options] {
    Merge(options->model, options->current, options->incoming, options->ui, options->foreground,
          options->output);
  });

  auto* derive = group.add_subcommand(
      "derive",
      "Derive the processor ticket of a valid settings record of the model (made for the\n"
      "same model file) and write the record with its new ticket.");
  derive->add_option("FILE", options->file, "settings record (2848 bytes)")->required();
  addCommon(derive);
  derive->callback([options] {
    Derive(options->model, options->file, options->ui, options->foreground, options->output);
  });
});
