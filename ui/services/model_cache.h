// The library's one-entry model cache: the model of the printer asked about
// last, kept loaded between calls and counted while callers use it.
#pragma once

#include "modeldesc/model_block.h"
#include "pxwin/types.h"

// The printer's model, or none (no driver information, no data file, or a
// model that does not load). With `reuse`, the cached block is answered when
// it was loaded from the printer's data file (compared ignoring case);
// otherwise, and for another file, the model is loaded anew under the library
// lock, replacing the cached block when no caller holds it. A block loaded
// while the cached one is in use, or while its use count is at its limit, is
// answered without being cached. Give it back with ReleaseModel.
ModelData* AcquireModel(HANDLE printer, bool reuse);
// The model of `dataFile`, as AcquireModel finds it for a printer.
ModelData* AcquireModelFile(LPCWSTR dataFile, bool reuse);
// Gives back a block of AcquireModel: the cached block is counted down and
// stays cached; any other is freed. None is ignored.
void ReleaseModel(ModelData* model);

// Frees the cached block and empties the cache (library attach and detach).
void ClearModelCache();
// The cached block and its use count, for tests of the cache.
struct ModelCacheView {
  const ModelData* model;
  WORD useCount;
};
ModelCacheView InspectModelCache();
