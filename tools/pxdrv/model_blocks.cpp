/*
 * Turns a file on disk into a packed model, or into a CommandError that says why there is none. A
 * description file is first read as bytes, to report an unreadable or empty one, then parsed from
 * its absolute path and packed. A compiled file is read whole, copied into a block, checked for
 * its format version and only then relocated. The two results differ: the packed one still holds
 * offsets, the compiled one is ready for use. The caller owns either.
 */
#include "model_blocks.h"

#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "modeldesc/compiled_file.h"
#include "modeldesc/pack.h"
#include "modeldesc/parse_model.h"
#include "modeldesc/relocate.h"
#include "output.h"

std::u16string ModelPath(const std::filesystem::path& file) { return std::filesystem::absolute(file).u16string(); }

std::vector<std::uint8_t> ReadModelText(const std::filesystem::path& file) {
  std::vector<std::uint8_t> bytes = ReadInputFile(file);
  if (bytes.empty()) throw CommandError("cannot read " + file.string() + ": the file is empty");
  return bytes;
}

ModelBlock PackModelFile(const std::filesystem::path& file) {
  // Checked first so that an unreadable file is reported as such, not as a failed parse.
  ReadModelText(file);
  ParseContext* context = ParseModelFile(ModelPath(file).c_str());
  if (context == nullptr) {
    throw CommandError(file.string() + ": not a usable model description (a keyword, option keyword "
                       "or translation longer than 40 characters, or out of memory)", 1);
  }
  ModelBlock model(PackModelData(context));
  if (model == nullptr) {
    throw CommandError(file.string() + ": the model cannot be packed (more than 65534 features or 65535 "
                       "order dependencies or constraints, larger than 4 GiB, or out of memory)", 1);
  }
  return model;
}

ModelBlock ReadCompiledModelFile(const std::filesystem::path& file) {
  std::vector<std::uint8_t> bytes = ReadInputFile(file);
  const std::string invalid = file.string() + ": not a valid compiled model file: ";
  // A file of exactly the minimum size is refused too; hence the wording "at most" in the message.
  if (bytes.size() <= COMPILED_MODEL_MIN_SIZE) {
    throw CommandError(invalid + std::to_string(bytes.size()) + " bytes, at most " +
                       std::to_string(COMPILED_MODEL_MIN_SIZE), 1);
  }
  ModelBlock model(CopyCompiledModel(bytes.data(), bytes.size()));
  if (model == nullptr) {
    DWORD sizeWord = 0;
    std::memcpy(&sizeWord, bytes.data(), sizeof sizeWord);
    throw CommandError(invalid + "its size word says " + std::to_string(sizeWord) + " bytes, the file has " +
                       std::to_string(bytes.size()), 1);
  }
  // Checked before relocation, which reads offsets and counts by this version's layout and would
  // misread those of another.
  if (model->header.formatVersion != MODEL_FORMAT_VERSION) {
    throw CommandError(invalid + "format version " + std::to_string(model->header.formatVersion) +
                       ", this driver reads version " + std::to_string(MODEL_FORMAT_VERSION), 1);
  }
  // Works on the block in place; if it fails, the block is freed as the exception leaves.
  if (!RelocateModelData(model.get())) {
    throw CommandError(invalid + "an offset, count or text does not fit the layout (damaged, or written by "
                       "something else)", 1);
  }
  return model;
}
