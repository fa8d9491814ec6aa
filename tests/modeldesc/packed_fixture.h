// Packed and loaded models for the packing, loading and query tests.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "modeldesc/load.h"
#include "modeldesc/model_block.h"
#include "support/model_description.h"

struct ModelDataDeleter {
  void operator()(ModelData* model) const { FreeModelData(model); }
};
using ModelBlock = std::unique_ptr<ModelData, ModelDataDeleter>;

// Writes `bytes` to a file of the test's state directory; answers its path.
std::filesystem::path WriteStateFile(const std::string& fileName, const std::string& bytes);
std::string ReadWholeFile(const std::filesystem::path& path);

// Parses and packs a model text (written to `fileName`), still in offset form;
// none when the parse or the packing fails.
ModelBlock PackModelText(const std::string& text, const std::string& fileName = "model.ppd");
// The same, relocated; none when relocation refuses the block.
ModelBlock PackAndRelocate(const std::string& text, const std::string& fileName = "model.ppd");

ModelBlock Load(const std::filesystem::path& modelFile, ModelLoadForm form);

// The compiled model file of a model file, by the name rule.
std::filesystem::path CompiledPath(const std::filesystem::path& modelFile);

// The model description files we ship (models/*.PPD), sorted.
std::vector<std::filesystem::path> ShippedModelFiles();
