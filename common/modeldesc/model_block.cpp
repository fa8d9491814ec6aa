#include "modeldesc/model_block.h"

#include "pxwin/kernel.h"

const char* ModelHeader::* const HEADER_STRINGS[HEADER_STRING_COUNT] = {
    &ModelHeader::nickName,   &ModelHeader::password,           &ModelHeader::exitServer,
    &ModelHeader::customPageInvocation, &ModelHeader::jclBegin, &ModelHeader::jclToPSInterpreter,
    &ModelHeader::jclEnd,     &ModelHeader::sleepModeList,      &ModelHeader::defaultLanguage,
};

bool HasExtraOptionStrings(WORD featureIndex) {
  return featureIndex == FEATURE_PAGE_SIZE || featureIndex == FEATURE_RESOLUTION;
}

// The index must be that of the feature owning the option, since it alone decides the cast. The
// pointers are returned by value because their fields may lie on 4-byte boundaries.
ExtraOptionStrings GetExtraOptionStrings(const OptionRecord& option, WORD featureIndex) {
  if (featureIndex == FEATURE_PAGE_SIZE) {
    const auto& page = reinterpret_cast<const PageSizeOptionRecord&>(option);
    return {page.landscapeInvocation, page.pageRegionInvocation};
  }
  if (featureIndex == FEATURE_RESOLUTION) {
    const auto& resolution = reinterpret_cast<const ResolutionOptionRecord&>(option);
    return {resolution.jclResolution, resolution.setResolution};
  }
  return {nullptr, nullptr};
}

void SetExtraOptionStrings(OptionRecord& option, WORD featureIndex, ExtraOptionStrings strings) {
  if (featureIndex == FEATURE_PAGE_SIZE) {
    auto& page = reinterpret_cast<PageSizeOptionRecord&>(option);
    page.landscapeInvocation = strings.first;
    page.pageRegionInvocation = strings.second;
  } else if (featureIndex == FEATURE_RESOLUTION) {
    auto& resolution = reinterpret_cast<ResolutionOptionRecord&>(option);
    resolution.jclResolution = strings.first;
    resolution.setResolution = strings.second;
  }
}

namespace {

// The entries behind an array head; empty when the block has no array.
template <typename Entry>
std::span<const Entry> ArrayEntries(const void* array) {
  if (array == nullptr) return {};
  const auto* head = static_cast<const PackedArray*>(array);
  // Entries begin right after the 4-byte head, so order entry 2 lies 4 + 2 * 12 = 28 bytes from
  // it. The array field must already be an address, not an offset.
  return {reinterpret_cast<const Entry*>(head + 1), head->count};
}

}  // namespace

std::span<const OrderEntry> OrderEntries(const ModelData& model) {
  return ArrayEntries<OrderEntry>(model.header.orderDependencies);
}

std::span<const ConstraintEntry> ConstraintEntries(const ModelData& model) {
  return ArrayEntries<ConstraintEntry>(model.header.constraints);
}

void FreeModelData(ModelData* model) {
  // One call releases the records and strings too, as they all lie inside the block.
  if (model != nullptr) LocalFree(model);
}
