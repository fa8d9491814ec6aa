// Packed models for the model commands: from a model description file or
// read straight from a compiled model file, with the reason when there is none.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "modeldesc/model_block.h"

struct ModelDataDeleter {
  void operator()(ModelData* model) const { FreeModelData(model); }
};
using ModelBlock = std::unique_ptr<ModelData, ModelDataDeleter>;

// The model file's path as the driver is given it (absolute, wide).
std::u16string ModelPath(const std::filesystem::path& file);

// The bytes of a model description file. Throws CommandError (exit code 2)
// when it cannot be read or is empty, as the driver cannot read it then.
std::vector<std::uint8_t> ReadModelText(const std::filesystem::path& file);

// The model description file parsed and packed, still in offset form. Throws
// CommandError: exit code 2 when the file cannot be read or is empty, 1 when
// it cannot be parsed or packed.
ModelBlock PackModelFile(const std::filesystem::path& file);

// A compiled model file read and relocated, as the driver would take it but
// for the model file name. Throws CommandError: exit code 2 when it cannot be
// read, 1 when it is not a valid compiled model file (saying why).
ModelBlock ReadCompiledModelFile(const std::filesystem::path& file);
