// A printer installed once per fuzz target in its workspace, open with full
// access, with its model loaded.
#pragma once

#include <cstdlib>
#include <filesystem>

#include "fuzz_workspace.h"
#include "modeldesc/load.h"
#include "pxwin/spooler.h"

struct FuzzPrinter {
  HANDLE printer = nullptr;
  ModelData* model = nullptr;
  explicit FuzzPrinter(const std::filesystem::path& modelFile) {
    FuzzWorkspace();
    const std::u16string file = modelFile.u16string();
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!PxAddPrinter(u"Fuzz", u"Fuzz Driver", file.c_str(), nullptr, nullptr, nullptr) ||
        !OpenPrinterW(const_cast<LPWSTR>(u"Fuzz"), &printer, &access)) {
      std::abort();
    }
    model = LoadModelData(file.c_str(), MODEL_LOAD_GRAPHICS);
    if (model == nullptr) std::abort();
  }
};
