#include "packed_fixture.h"

#include <algorithm>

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

std::vector<std::filesystem::path> ShippedModelFiles() {
  std::vector<std::filesystem::path> models;
  for (const auto& entry : std::filesystem::directory_iterator(SourcePath("models"))) {
    if (entry.path().extension() == ".PPD") models.push_back(entry.path());
  }
  std::sort(models.begin(), models.end());
  return models;
}
