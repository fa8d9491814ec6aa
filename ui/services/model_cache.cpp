// The model cache, guarded by the library lock.
#include "services/model_cache.h"

#include <limits>

#include "modeldesc/load.h"
#include "services/library.h"
#include "services/spooler_info.h"

namespace {

struct ModelCache {
  ModelData* model = nullptr;
  WORD useCount = 0;
};

ModelCache g_cache;

constexpr WORD USE_COUNT_LIMIT = std::numeric_limits<WORD>::max();

// Whether `model` was loaded from `dataFile`; the caller holds the lock.
bool LoadedFrom(const ModelData* model, LPCWSTR dataFile) {
  const WCHAR* name = model->header.modelFileName;
  return name != nullptr && SameTextIgnoringCase(name, dataFile);
}

}  // namespace

ModelData* AcquireModelFile(LPCWSTR dataFile, bool reuse) {
  if (dataFile == nullptr) return nullptr;
  LibraryLock lock;
  if (reuse && g_cache.model != nullptr && g_cache.useCount < USE_COUNT_LIMIT && LoadedFrom(g_cache.model, dataFile)) {
    ++g_cache.useCount;
    return g_cache.model;
  }
  ModelData* model = LoadModelData(dataFile, MODEL_LOAD_USER_INTERFACE);
  if (model != nullptr && g_cache.useCount == 0) {
    FreeModelData(g_cache.model);
    g_cache.model = model;
    g_cache.useCount = 1;
  }
  return model;
}

ModelData* AcquireModel(HANDLE printer, bool reuse) {
  LocalBlock<DRIVER_INFO_2W> driver = FetchDriverInfo<DRIVER_INFO_2W>(printer, 2);
  return driver ? AcquireModelFile(driver->pDataFile, reuse) : nullptr;
}

void ReleaseModel(ModelData* model) {
  if (model == nullptr) return;
  LibraryLock lock;
  if (model == g_cache.model) {
    if (g_cache.useCount > 0) --g_cache.useCount;
    return;
  }
  FreeModelData(model);
}

void ClearModelCache() {
  LibraryLock lock;
  FreeModelData(g_cache.model);
  g_cache = {};
}

ModelCacheView InspectModelCache() {
  LibraryLock lock;
  return {g_cache.model, g_cache.useCount};
}
