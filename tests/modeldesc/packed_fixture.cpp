/*
 * Turns model texts into packed, relocated or loaded blocks for the tests, and finds the files
 * they work on. A text is first written to the state directory, because the parser reads from a
 * path; the parse result goes straight into the packing, and the owning pointer takes the block. A
 * failure at any step comes out as a null pointer, which the caller has to check.
 */
#include "packed_fixture.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "modeldesc/compiled_file.h"
#include "modeldesc/pack.h"
#include "modeldesc/parse_model.h"
#include "modeldesc/relocate.h"
#include "support/state.h"

std::filesystem::path WriteStateFile(const std::string& fileName, const std::string& bytes) {
  std::filesystem::path path = TemporaryStateEnvironment::Directory() / fileName;
  // The temporary stream closes at the end of the statement, so the file is complete before anyone
  // parses it. Binary mode keeps the line ends as given.
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ModelBlock PackModelText(const std::string& text, const std::string& fileName) {
  std::filesystem::path path = WriteStateFile(fileName, text);
  // No check between the steps: packing passes a failed parse on as null, and it releases the
  // context itself.
  return ModelBlock(PackModelData(ParseModelFile(path.u16string().c_str())));
}

ModelBlock PackAndRelocate(const std::string& text, const std::string& fileName) {
  ModelBlock model = PackModelText(text, fileName);
  // A refused block is freed here, so callers never see one that is not relocated.
  if (model != nullptr && !RelocateModelData(model.get())) model.reset();
  return model;
}

ModelBlock Load(const std::filesystem::path& modelFile, ModelLoadForm form) {
  return ModelBlock(LoadModelData(modelFile.u16string().c_str(), form));
}

std::filesystem::path CompiledPath(const std::filesystem::path& modelFile) {
  WCHAR compiled[COMPILED_MODEL_NAME_SIZE];
  if (!CompiledModelFileName(modelFile.u16string().c_str(), compiled)) return {};
  return std::filesystem::path(std::u16string(compiled));
}

std::vector<std::filesystem::path> ShippedModelFiles() {
  std::vector<std::filesystem::path> models;
  for (const auto& entry : std::filesystem::directory_iterator(SourcePath("models"))) {
    // The comparison is case-sensitive: a file ending in ".ppd" is not listed.
    if (entry.path().extension() == ".PPD") models.push_back(entry.path());
  }
  // Directory iteration has no fixed order, so sorting keeps the list the same on each run.
  std::sort(models.begin(), models.end());
  return models;
}
