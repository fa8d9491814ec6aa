#include "packed_fixture.h"

#include "modeldesc/compiled_file.h"
#include "modeldesc/relocate.h"

ModelPtr PackAndRelocate(const std::string& text, const std::string& fileName) {
  ModelPtr model = PackModelText(text, fileName);
  if (model != nullptr && !RelocateModelData(model.get())) model.reset();
  return model;
}

std::filesystem::path CompiledPath(const std::filesystem::path& modelFile) {
  WCHAR compiled[COMPILED_MODEL_NAME_SIZE];
  if (!CompiledModelFileName(modelFile.u16string().c_str(), compiled)) return {};
  return std::filesystem::path(std::u16string(compiled));
}
