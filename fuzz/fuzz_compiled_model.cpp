// Compiled model files on arbitrary bytes: the size check, then (with the
// size word set to the input's length, so that every input gets that far) the
// relocation, and on a block it accepts every query, which must then find
// nothing out of place.
#include <cstdint>
#include <cstring>
#include <vector>

#include "modeldesc/compiled_file.h"
#include "modeldesc/queries.h"
#include "modeldesc/relocate.h"

namespace {

// The quadratic queries only on blocks of a size real models have.
constexpr DWORD MOST_FEATURES_FOR_CONFLICTS = 64;
constexpr std::size_t MOST_CONSTRAINTS_FOR_CONFLICTS = 256;

void Query(const ModelData& model) {
  const ModelHeader& header = model.header;
  DWORD sum = DefaultResolution(model) + DefaultInputBin(model) + HasDuplex(model);
  sum += ResolutionOption(model, 600) != nullptr;
  LONG position = 0;
  sum += FindFont(model, "Utah", position) != nullptr;
  sum += ManualFeedCode(model, true) != nullptr && CollateCode(model, false) != nullptr;
  sum += FindInputSlot(model, "Tray1") != nullptr;
  sum += static_cast<DWORD>(SleepListElement(model, 2));
  for (WORD index = 0; index <= FEATURE_OTHER; ++index) sum += static_cast<DWORD>(DefaultOptionNumber(model, index));
  // Every text the block holds is read to its end.
  for (const FeatureRecord* feature = header.features; feature != nullptr; feature = feature->next) {
    sum += static_cast<DWORD>(std::strlen(feature->name));
    for (const OptionRecord* option = feature->options; option != nullptr; option = option->next) {
      sum += static_cast<DWORD>(std::strlen(option->name));
      if (option->invocation != nullptr) sum += static_cast<DWORD>(std::strlen(option->invocation));
    }
  }
  for (const OrderEntry& entry : OrderEntries(model)) sum += entry.featurePosition;
  std::vector<BYTE> documents(header.documentFeatureCount);
  std::vector<BYTE> installed(header.installableFeatureCount);
  DocumentDefaults(model, documents);
  DWORD features = header.documentFeatureCount + header.installableFeatureCount;
  if (features <= MOST_FEATURES_FOR_CONFLICTS && ConstraintEntries(model).size() <= MOST_CONSTRAINTS_FOR_CONFLICTS) {
    ResolveInstalledOptions(model, installed);
    for (WORD feature = 0; feature < features; ++feature) {
      for (DWORD option = 0; option < OptionCount(FeatureAt(model, feature)) && option < 8; ++option) {
        sum += FindConflict(model, installed, documents, feature, static_cast<WORD>(option));
        sum += IsOffOption(model, feature, static_cast<WORD>(option));
      }
    }
  }
  volatile DWORD sink = sum;
  (void)sink;
}

void TryBlock(const std::uint8_t* data, std::size_t size) {
  ModelData* model = CopyCompiledModel(data, size);
  if (model == nullptr) return;
  if (model->header.formatVersion == MODEL_FORMAT_VERSION && RelocateModelData(model)) Query(*model);
  FreeModelData(model);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TryBlock(data, size);
  if (size <= COMPILED_MODEL_MIN_SIZE || size > 0xFFFFFFFFu) return 0;
  std::vector<std::uint8_t> sized(data, data + size);
  auto sizeWord = static_cast<DWORD>(size);
  std::memcpy(sized.data(), &sizeWord, sizeof sizeWord);
  TryBlock(sized.data(), sized.size());
  return 0;
}
