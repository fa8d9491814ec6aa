/*
 * Gets a model ready for use by trying the compiled file first and falling back to the text. The
 * fallback parses, packs, writes the compiled file for the user-interface form, and relocates
 * last. Each path hands back a relocated block or frees it.
 */
#include "modeldesc/load.h"

#include "modeldesc/compiled_file.h"
#include "modeldesc/pack.h"
#include "modeldesc/parse_model.h"
#include "modeldesc/relocate.h"

namespace {

// Whether the compiled block may stand for `modelFile`; relocates it on the way.
bool AcceptCompiledModel(ModelData* model, LPCWSTR modelFile, ModelLoadForm form) {
  if (form == MODEL_LOAD_USER_INTERFACE) {
    Fixed textVersion = ModelTextFileVersion(modelFile);
    if (textVersion == 0 || model->header.fileVersion != textVersion) return false;
  }
  // The order matters: modelFileName is an offset until RelocateModelData succeeds, so the names
  // can only be compared after it.
  return model->header.formatVersion == MODEL_FORMAT_VERSION && RelocateModelData(model) &&
         EqualIgnoringCase(FileNamePart(model->header.modelFileName), FileNamePart(modelFile));
}

}  // namespace

ModelData* LoadModelData(LPCWSTR modelFile, ModelLoadForm form) {
  WCHAR compiled[COMPILED_MODEL_NAME_SIZE];
  bool hasCompiledFile = CompiledModelFileName(modelFile, compiled);
  if (hasCompiledFile) {
    ModelData* model = ReadCompiledModel(compiled);
    if (model != nullptr && AcceptCompiledModel(model, modelFile, form)) return model;
    FreeModelData(model);
  }
  ModelData* model = PackModelData(ParseModelFile(modelFile));
  if (model == nullptr) return nullptr;
  // Must come before relocation, because the file holds offsets, not addresses. The outcome of the
  // write does not affect the load.
  if (form == MODEL_LOAD_USER_INTERFACE && hasCompiledFile) WriteCompiledModel(modelFile, model);
  if (!RelocateModelData(model)) {
    FreeModelData(model);
    return nullptr;
  }
  return model;
}
