// What the packing, loading and query tests share beside the test models:
// relocated blocks and compiled file names.
#pragma once

#include <filesystem>
#include <string>

#include "modeldesc/model_block.h"
#include "support/model_description.h"
#include "support/state.h"
#include "support/test_model.h"

// A model text parsed, packed (see PackModelText) and relocated; none when
// relocation refuses the block.
ModelPtr PackAndRelocate(const std::string& text, const std::string& fileName = "model.ppd");

// The compiled model file of a model file, by the name rule.
std::filesystem::path CompiledPath(const std::filesystem::path& modelFile);
