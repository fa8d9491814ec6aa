// Models for tests: a model description we ship or one written into
// the test state directory, parsed, packed or loaded, and released at the end;
// and a small model text with the statements most tests take for granted.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "modeldesc/load.h"
#include "modeldesc/parse_model.h"
#include "settings/private_settings.h"

// Blocks and parse contexts released with the reader's own functions.
template <auto FREE>
struct FreeWith {
  template <typename Record>
  void operator()(Record* record) const {
    FREE(record);
  }
};
using ModelPtr = std::unique_ptr<ModelData, FreeWith<FreeModelData>>;
using ParsedModel = std::unique_ptr<ParseContext, FreeWith<FreeParseContext>>;

// The model description files we ship (models/*.PPD), sorted.
std::vector<std::filesystem::path> ShippedModelFiles();

// The model of `modelFile` in `form`; none when it does not load.
ModelPtr LoadModelFile(const std::filesystem::path& modelFile, ModelLoadForm form = MODEL_LOAD_GRAPHICS);

// Each writes `text` to `fileName` in the test state directory first; none
// when the load, the parse or the packing fails.
ModelPtr LoadModelText(const std::string& text, const std::string& fileName = "model.ppd");
ParsedModel ParseModelText(const std::string& text, const std::string& fileName = "model.ppd");
// Parsed and packed, still in offset form.
ModelPtr PackModelText(const std::string& text, const std::string& fileName = "model.ppd");

// The model's full default settings record (the graphics library's) for a
// printer named `name`.
SettingsRecord ModelDefaults(const std::filesystem::path& modelFile, LPCWSTR name);

// A small model named `nickName` (which decides its model number and file
// names): PJL, Letter (and A4 when asked), 600 dpi, with `afterNickName` right
// after the NickName. The `first` statements come before the NickName: where a
// statement is single-valued the first one counts, so theirs win.
std::string SmallModelText(const std::string& nickName, const std::string& afterNickName = "",
                           const std::string& first = "", bool a4 = false);
