// Loading a model: from its compiled model file when there is a good one,
// otherwise by parsing and packing the model description file.
#pragma once

#include "modeldesc/model_block.h"
#include "pxwin/types.h"

// Who loads: the two libraries trust compiled files differently.
enum ModelLoadForm {
  // Takes any valid compiled file of format 3 made from a model file of the
  // same file name; never writes one.
  MODEL_LOAD_GRAPHICS,
  // Takes a compiled file only when it is fresh (its FileVersion equals the
  // text's); writes a new one whenever it had to parse.
  MODEL_LOAD_USER_INTERFACE,
};

// The model of a model description file, relocated and ready for the queries,
// in one block that the caller frees with FreeModelData. A compiled file that
// is missing, stale (user-interface form), of another format version, made
// from a model file of another name, or damaged in any way is passed over and
// the text parsed. None when the text cannot be read or parsed, or memory runs
// out.
ModelData* LoadModelData(LPCWSTR modelFile, ModelLoadForm form);
