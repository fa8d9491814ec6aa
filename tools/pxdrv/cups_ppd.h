// The CUPS side of a model: the PPD that CUPS shows users and hands the
// filter, made from the model description, and the names both sides share.
#pragma once

#include <filesystem>
#include <string>

#include "modeldesc/model_block.h"

// The filter CUPS runs for our printers.
constexpr const char* CUPS_FILTER_NAME = "pxdrv-cups";
// The PPD keyword naming the model description file the printer uses.
constexpr const char* CUPS_MODEL_KEYWORD = "pxdrvModelFile";
// The driver's own choices, beside the model's features.
constexpr const char* CUPS_HOLD_KEYWORD = "pxdrvHold";
constexpr const char* CUPS_PIN_KEYWORD = "pxdrvPin";
constexpr const char* CUPS_JOB_NAME_KEYWORD = "pxdrvJobName";

// The names the PPD has of the model's file: the manufacturer and model.
struct ModelNames {
  std::string manufacturer;
  std::string modelName;
  std::string nickName;
};

// The manufacturer and model names as the model description file states
// them (the nickname standing in for a missing model name, "Generic" for a
// missing manufacturer). Throws CommandError when the file cannot be read.
ModelNames ReadModelNames(const std::filesystem::path& file);

// The PPD of a relocated model, whose description file is named `modelFileName`.
std::string CupsPpd(const ModelData& model, const ModelNames& names, const std::string& modelFileName);

// The PPD of a model description file, parsed and packed as the driver does.
// Throws CommandError when it cannot be read or parsed.
std::string CupsPpdOfFile(const std::filesystem::path& file);

// The PPD name of a feature of the model: the model's own keyword, but
// Resolution for the resolution however the model sends it.
std::string CupsFeatureName(const FeatureRecord& feature);
