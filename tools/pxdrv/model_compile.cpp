// pxdrv model compile: the compiled model file of a model description file.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "commands.h"
#include "model_blocks.h"
#include "modeldesc/compiled_file.h"
#include "output.h"

namespace {

// With an explicit output path the model is always packed and written. With an empty one the
// target name is derived from the model's path and a fresh file there ends the command early.
void Compile(const std::filesystem::path& file, const std::string& out) {
  std::filesystem::path target = out;
  if (out.empty()) {
    // Beside the model, where the driver looks; left alone while it is fresh.
    std::u16string model = ModelPath(file);
    // The size includes the terminator, which is why the message below gives one character less as
    // the longest name.
    WCHAR compiled[COMPILED_MODEL_NAME_SIZE];
    if (!CompiledModelFileName(model.c_str(), compiled)) {
      throw CommandError(file.string() + ": the model has no compiled file beside it (its extension is "
                         "already BPD, or the name would be longer than " +
                         std::to_string(COMPILED_MODEL_NAME_SIZE - 1) + " characters); give -o OUT");
    }
    target = std::filesystem::path(std::u16string(compiled));
    // Asked before packing, so an up-to-date file costs no parse. Returning here is a success, not
    // an error.
    if (IsCompiledModelFresh(model.c_str(), compiled)) {
      WriteStdout(target.string() + " is up to date (same FileVersion); nothing written\n");
      return;
    }
  }
  // Packing comes before the output is opened, so the target is not touched until a complete block
  // exists.
  ModelBlock model = PackModelFile(file);
  // The block is written byte for byte as it lies in memory, with its length taken from its own
  // header. The view only borrows the memory, so model must live until the write is done.
  WriteOutputFile(target, std::string_view(reinterpret_cast<const char*>(model.get()), model->header.totalSize));
  WriteStdout("wrote " + target.string() + " (" + std::to_string(model->header.totalSize) + " bytes)\n");
}

}  // namespace

static RegisterCommands reg([](CLI::App& app) {
  auto& group = CommandGroup(app, "model", "Read, check and compile model description files");
  // Shared for the same reason as in the other model commands: parsing fills these strings after
  // the lambda has returned. When -o is not given, out stays empty, which Compile takes as the
  // request for the default place.
  auto file = std::make_shared<std::string>();
  auto out = std::make_shared<std::string>();
  auto* compile = group.add_subcommand(
      "compile",
      "Write the compiled model file of a model description file: the packed model that the\n"
      "driver reads instead of parsing the text. By default it goes beside FILE under the\n"
      "same name with the extension BPD, where the driver looks for it, and, as the printing\n"
      "preferences do, it is left alone when its FileVersion equals the text's (a text without\n"
      "FileVersion is compiled every time). With -o it is written to OUT in any case.\n"
      "Exit code 2 when a file cannot be read or written, 1 when the model cannot be parsed.");
  compile->add_option("FILE", *file, "model description file (.PPD)")->required();
  compile->add_option("-o,--output", *out, "where to write the compiled model file");
  compile->callback([file, out] { Compile(*file, *out); });
});
