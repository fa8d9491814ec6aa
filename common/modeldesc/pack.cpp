#include "modeldesc/pack.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "modeldesc/features.h"
#include "modeldesc/list_element.h"
#include "modeldesc/parse_model.h"
#include "pxwin/kernel.h"

namespace {

constexpr DWORD LEAST_FREE_VM = 102400;
constexpr DWORD FALLBACK_RESOLUTION = 300;
// Positions must stay below VOID_POSITION, counts fit a WORD.
constexpr std::size_t MOST_FEATURES = VOID_POSITION - 1;
constexpr std::size_t MOST_ENTRIES = 0xFFFF;

template <typename Record>
std::size_t ListLength(const Record* head) {
  std::size_t length = 0;
  for (; head != nullptr; head = head->next) ++length;
  return length;
}

// ---- preparation: the rules that change parse-time records ---------------

// RequiresPageRegion All: True or False overrides every input slot.
void ApplyPageRegionAll(ModelHeader& header) {
  FeatureRecord* slots = header.predefinedFeatures[FEATURE_INPUT_SLOT];
  if (slots == nullptr) return;
  WORD all = slots->flags & (FEATURE_FLAG_ALL_REQUIRE_PAGE_REGION | FEATURE_FLAG_NONE_REQUIRE_PAGE_REGION);
  if (all == 0) return;
  DWORD required = (all & FEATURE_FLAG_ALL_REQUIRE_PAGE_REGION) != 0 ? 1 : 0;
  for (OptionRecord* option = slots->options; option != nullptr; option = option->next) {
    reinterpret_cast<InputSlotOptionRecord*>(option)->requiresPageRegion = required;
  }
}

// Document features first, then installable ones, each group in file order;
// ordinals count within the group. False when there are too many to number.
bool OrderFeatures(ModelHeader& header) {
  if (ListLength(header.features) > MOST_FEATURES) return false;
  FeatureRecord* heads[2] = {nullptr, nullptr};
  FeatureRecord* lasts[2] = {nullptr, nullptr};
  WORD counts[2] = {0, 0};
  for (FeatureRecord* feature = header.features; feature != nullptr;) {
    FeatureRecord* next = feature->next;
    int group = feature->installable != 0 ? 1 : 0;
    feature->next = nullptr;
    feature->ordinal = counts[group]++;
    if (lasts[group] != nullptr) {
      lasts[group]->next = feature;
    } else {
      heads[group] = feature;
    }
    lasts[group] = feature;
    feature = next;
  }
  if (lasts[0] != nullptr) lasts[0]->next = heads[1];
  header.features = heads[0] != nullptr ? heads[0] : heads[1];
  header.documentFeatureCount = counts[0];
  header.installableFeatureCount = counts[1];
  return true;
}

// An imageable area kept inside the paper; an empty one becomes the left strip
// of the whole height.
void NormaliseArea(ImageableArea& area, Fixed width, Fixed height) {
  if (area.upperRightX > width) area.upperRightX = width;
  if (area.upperRightY > height) area.upperRightY = height;
  if (area.lowerLeftX >= area.upperRightX || area.lowerLeftY >= area.upperRightY) {
    area.lowerLeftX = 0;
    area.lowerLeftY = 0;
    area.upperRightY = height;
  }
}

void NormalisePapers(ModelHeader& header) {
  FeatureRecord* pages = header.predefinedFeatures[FEATURE_PAGE_SIZE];
  if (pages == nullptr) return;
  for (OptionRecord* option = pages->options; option != nullptr; option = option->next) {
    auto& page = *reinterpret_cast<PageSizeOptionRecord*>(option);
    if (page.paperWidth == 0 || page.paperHeight == 0) {
      page.paperWidth = 0;
      page.paperHeight = 0;
    }
    NormaliseArea(page.imageableArea, page.paperWidth, page.paperHeight);
    NormaliseArea(page.imageableAreaL, page.paperWidth, page.paperHeight);
  }
}

bool PrepareForPacking(ModelHeader& header) {
  if (ListLength(header.orderDependencies) > MOST_ENTRIES || ListLength(header.constraints) > MOST_ENTRIES) {
    return false;
  }
  ApplyPageRegionAll(header);
  if (!OrderFeatures(header)) return false;
  if (header.freeVM < LEAST_FREE_VM) header.freeVM = LEAST_FREE_VM;
  if (header.customPageSupported != 0 && header.maxMediaWidth == 0 && header.maxMediaHeight == 0) {
    header.customPageSupported = 0;
  }
  NormalisePapers(header);
  return true;
}

// ---- defaults and positions -------------------------------------------------

// Feature 5: the default resolution in dots per inch; others: the position of
// the default option, 0 when it names none.
DWORD PackedDefault(const ParseContext& context, const FeatureRecord& feature) {
  if (feature.featureIndex == FEATURE_RESOLUTION) {
    const char* name = feature.defaultOption;
    if (name == nullptr && feature.options != nullptr) name = feature.options->name;
    LONG dpi = name != nullptr ? LeadingDecimal(name) : 0;
    return dpi > 0 ? static_cast<DWORD>(dpi) : FALLBACK_RESOLUTION;
  }
  if (feature.defaultOption == nullptr) return 0;
  const IndexedOption* option = FindNamedOption(context, &feature, feature.defaultOption);
  return option != nullptr ? option->position : 0;
}

// The positions of a choice named in an order dependency or constraint; an
// absent option name means any option. False when a name matches nothing, or
// the option's position cannot be told apart from "any". The features are in
// their packed order already: document features, then installable ones.
bool ResolveChoice(const ParseContext& context, const char* featureName, const char* optionName,
                   WORD& featurePosition, WORD& optionPosition) {
  const FeatureRecord* record = FindNamedFeature(context, featureName);
  if (record == nullptr) return false;
  featurePosition = record->installable != 0 ? context.header.documentFeatureCount + record->ordinal
                                             : record->ordinal;
  if (optionName == nullptr) {
    optionPosition = ANY_OPTION;
    return true;
  }
  const IndexedOption* option = FindNamedOption(context, record, optionName);
  if (option == nullptr || option->position >= ANY_OPTION) return false;
  optionPosition = static_cast<WORD>(option->position);
  return true;
}

OrderEntry MakeOrderEntry(const ParseContext& context, const OrderRecord& record) {
  OrderEntry entry{VOID_POSITION, VOID_POSITION, record.order, record.section, 0};
  if (!ResolveChoice(context, record.featureName, record.optionName, entry.featurePosition,
                     entry.optionPosition)) {
    entry.featurePosition = VOID_POSITION;
    entry.optionPosition = VOID_POSITION;
  }
  return entry;
}

ConstraintEntry MakeConstraintEntry(const ParseContext& context, const ConstraintRecord& record) {
  ConstraintEntry entry{};
  if (!ResolveChoice(context, record.firstFeature, record.firstOption, entry.firstFeature,
                     entry.firstOption) ||
      !ResolveChoice(context, record.secondFeature, record.secondOption, entry.secondFeature,
                     entry.secondOption)) {
    entry = ConstraintEntry{VOID_POSITION, VOID_POSITION, VOID_POSITION, VOID_POSITION};
  }
  return entry;
}

// ---- the two passes -----------------------------------------------------------

// Lays items out one after the other. In the sizing pass there is no block and
// only the size grows; in the packing pass the same calls copy into the block.
struct Packer {
  BYTE* block = nullptr;
  std::uint64_t size = 0;

  std::uint64_t Reserve(std::size_t bytes) {
    std::uint64_t offset = size;
    size += PackedRoom(bytes);
    return offset;
  }

  std::uint64_t Copy(const void* source, std::size_t bytes) {
    std::uint64_t offset = Reserve(bytes);
    if (block != nullptr) std::memcpy(block + offset, source, bytes);
    return offset;
  }

  // The string with its terminator; 0 (none) for none.
  std::uint64_t String(const char* text) {
    return text != nullptr ? Copy(text, std::strlen(text) + 1) : 0;
  }

  template <typename Item>
  Item* At(std::uint64_t offset) const {
    return block != nullptr ? reinterpret_cast<Item*>(block + offset) : nullptr;
  }
};

// An offset as the value of a pointer field, which the block holds until
// relocation: `record.field = OffsetValue{offset};`.
struct OffsetValue {
  std::uint64_t offset;
  template <typename Target>
  operator Target*() const {
    return reinterpret_cast<Target*>(static_cast<std::uintptr_t>(offset));
  }
};

// Packs each record of a list with `packOne` (which answers the record's
// offset) and chains the copies by offset; answers the first one's offset.
template <typename Record, typename PackOne>
std::uint64_t PackList(Packer& packer, Record* head, PackOne packOne) {
  std::uint64_t first = 0;
  Record* previous = nullptr;
  for (Record* record = head; record != nullptr; record = record->next) {
    std::uint64_t offset = packOne(*record);
    Record* copy = packer.At<Record>(offset);
    if (copy != nullptr) copy->next = nullptr;
    if (previous != nullptr) previous->next = OffsetValue{offset};
    if (first == 0) first = offset;
    previous = copy;
  }
  return first;
}

std::uint64_t PackOption(Packer& packer, const FeatureRecord& feature, OptionRecord& option) {
  std::uint64_t offset = packer.Copy(&option, feature.optionSize);
  std::uint64_t name = packer.String(option.name);
  std::uint64_t translation = packer.String(option.translation);
  std::uint64_t invocation = packer.String(option.invocation);
  ExtraOptionStrings extras = GetExtraOptionStrings(option, feature.featureIndex);
  std::uint64_t first = packer.String(extras.first);
  std::uint64_t second = packer.String(extras.second);
  if (auto* copy = packer.At<OptionRecord>(offset)) {
    copy->name = OffsetValue{name};
    copy->translation = OffsetValue{translation};
    copy->invocation = OffsetValue{invocation};
    SetExtraOptionStrings(*copy, feature.featureIndex, {OffsetValue{first}, OffsetValue{second}});
  }
  return offset;
}

std::uint64_t PackFeature(Packer& packer, const ParseContext& context, FeatureRecord& feature) {
  std::uint64_t offset = packer.Copy(&feature, sizeof(FeatureRecord));
  std::uint64_t name = packer.String(feature.name);
  std::uint64_t translation = packer.String(feature.translation);
  std::uint64_t options = PackList(packer, feature.options, [&](OptionRecord& option) {
    return PackOption(packer, feature, option);
  });
  if (auto* copy = packer.At<FeatureRecord>(offset)) {
    copy->name = OffsetValue{name};
    copy->translation = OffsetValue{translation};
    copy->options = OffsetValue{options};
    copy->defaultOption = nullptr;  // clears the upper half of the field as well
    copy->packedDefault = PackedDefault(context, feature);
  }
  return offset;
}

std::uint64_t PackFont(Packer& packer, FontRecord& font) {
  std::uint64_t offset = packer.Copy(&font, sizeof(FontRecord));
  std::uint64_t name = packer.String(font.name);
  std::uint64_t valueText = packer.String(font.valueText);
  if (auto* copy = packer.At<FontRecord>(offset)) {
    copy->name = OffsetValue{name};
    copy->valueText = OffsetValue{valueText};
  }
  return offset;
}

// An array head followed by one entry per record, in list order.
template <typename Record, typename Entry, typename MakeEntry>
std::uint64_t PackArray(Packer& packer, const Record* head, DWORD roomPerEntry, MakeEntry makeEntry) {
  std::size_t count = ListLength(head);
  std::uint64_t offset = packer.Reserve(sizeof(PackedArray) + roomPerEntry * count);
  if (auto* array = packer.At<PackedArray>(offset)) {
    *array = PackedArray{static_cast<WORD>(count), static_cast<WORD>(sizeof(Entry))};
    auto* entries = reinterpret_cast<Entry*>(array + 1);
    for (const Record* record = head; record != nullptr; record = record->next) {
      *entries++ = makeEntry(*record);
    }
  }
  return offset;
}

// Both passes: every item of the block in its order.
void LayOut(Packer& packer, ParseContext& context) {
  ModelHeader& source = context.header;
  packer.Copy(&source, sizeof(ModelHeader));
  std::size_t nameLength = std::char_traits<WCHAR>::length(source.modelFileName);
  std::uint64_t fileName = packer.Copy(source.modelFileName, (nameLength + 1) * sizeof(WCHAR));
  std::uint64_t strings[HEADER_STRING_COUNT];
  for (std::size_t i = 0; i < HEADER_STRING_COUNT; ++i) strings[i] = packer.String(source.*HEADER_STRINGS[i]);
  std::uint64_t orders = PackArray<OrderRecord, OrderEntry>(
      packer, source.orderDependencies, ORDER_ROOM_PER_ENTRY,
      [&](const OrderRecord& record) { return MakeOrderEntry(context, record); });
  std::uint64_t constraints = PackArray<ConstraintRecord, ConstraintEntry>(
      packer, source.constraints, CONSTRAINT_ROOM_PER_ENTRY,
      [&](const ConstraintRecord& record) { return MakeConstraintEntry(context, record); });
  std::uint64_t features =
      PackList(packer, source.features, [&](FeatureRecord& feature) { return PackFeature(packer, context, feature); });
  std::uint64_t fonts = PackList(packer, source.fonts, [&](FontRecord& font) { return PackFont(packer, font); });
  ModelHeader* header = packer.At<ModelHeader>(0);
  if (header == nullptr) return;
  header->totalSize = static_cast<DWORD>(packer.size);
  header->formatVersion = MODEL_FORMAT_VERSION;
  header->modelFileName = OffsetValue{fileName};
  for (std::size_t i = 0; i < HEADER_STRING_COUNT; ++i) header->*HEADER_STRINGS[i] = OffsetValue{strings[i]};
  header->orderDependencies = OffsetValue{orders};
  header->constraints = OffsetValue{constraints};
  header->features = OffsetValue{features};
  header->fonts = OffsetValue{fonts};
  for (std::size_t i = 0; i < PREDEFINED_FEATURE_COUNT; ++i) header->predefinedFeatures[i] = nullptr;  // rebuilt on load
}

ModelData* Pack(ParseContext& context) {
  if (!PrepareForPacking(context.header)) return nullptr;
  Packer sizing;
  LayOut(sizing, context);
  if (sizing.size > 0xFFFFFFFFu) return nullptr;  // the size word is 32 bits
  auto* block = static_cast<BYTE*>(LocalAlloc(LPTR, static_cast<SIZE_T>(sizing.size)));
  if (block == nullptr) return nullptr;
  Packer packing{block, 0};
  LayOut(packing, context);
  return reinterpret_cast<ModelData*>(block);
}

}  // namespace

ModelData* PackModelData(ParseContext* context) {
  if (context == nullptr) return nullptr;
  ModelData* model = Pack(*context);
  FreeParseContext(context);
  return model;
}
