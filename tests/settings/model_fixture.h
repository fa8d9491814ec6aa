// Models for the paper and merge tests: a shipped model file, or a small model
// description written into the test's state directory.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "modeldesc/load.h"
#include "support/state.h"

struct FreeModel {
  void operator()(ModelData* model) const { FreeModelData(model); }
};
using ModelPtr = std::unique_ptr<ModelData, FreeModel>;

inline ModelPtr LoadModelFile(const std::filesystem::path& path) {
  const std::u16string name = path.u16string();
  return ModelPtr(LoadModelData(name.c_str(), MODEL_LOAD_GRAPHICS));
}

inline ModelPtr LoadModelText(const std::string& text, const std::string& fileName) {
  const std::filesystem::path path = TemporaryStateEnvironment::Directory() / fileName;
  std::ofstream(path, std::ios::binary) << text;
  return LoadModelFile(path);
}
