// The model files the settings fuzz targets load: a shared head, and loading
// the model once per process from the fuzz workspace.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "fuzz_workspace.h"
#include "modeldesc/load.h"

// Names the broken promise before stopping, so that a crash file explains itself.
#define Require(condition)                                               \
  do {                                                                   \
    if (!(condition)) {                                                  \
      std::fprintf(stderr, "promise broken: %s\n", #condition);          \
      std::abort();                                                      \
    }                                                                    \
  } while (false)

// A duplex-unit model with two resolutions and Letter and A4 page sizes; the
// targets add their own papers and features after it.
#define FUZZ_MODEL_HEAD                  \
  "*PPD-Adobe: \"4.3\"\n"                \
  "*NickName: \"Corvane Bittern\"\n"     \
  "*PrinterCaps: \"34852\"\n"            \
  "*DefaultResolution: 600dpi\n"         \
  "*Resolution 600dpi: \"\"\n"           \
  "*Resolution 1200dpi: \"\"\n"          \
  "*DefaultPageSize: Letter\n"           \
  "*PageSize Letter/Letter: \"&l2A\"\n"  \
  "*PageSize A4/A4: \"&l26A\"\n"

// The model `text`, written to the workspace as `fileName` and loaded for
// the graphics library; stops the process when it does not load.
inline const ModelData& LoadFuzzModel(const char* fileName, const char* text) {
  const std::filesystem::path file = FuzzWorkspace() / fileName;
  std::ofstream(file, std::ios::binary) << text;
  const ModelData* loaded = LoadModelData(file.u16string().c_str(), MODEL_LOAD_GRAPHICS);
  Require(loaded != nullptr);
  return *loaded;
}
