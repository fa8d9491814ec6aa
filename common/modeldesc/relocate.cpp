#include "modeldesc/relocate.h"

#include <cstdint>
#include <cstring>

#include "modeldesc/features.h"

namespace {

// Walks the block item by item in layout order. Each pointer field must hold
// the offset of the place where the walk stands; taking the item moves the
// walk past it and gives its address. Because the walk only moves forward, no
// list can loop and no two fields can share an item.
//
// Fields are handed over by value and their new values written back by the
// caller (record.field = ...), since records may lie on 4-byte boundaries.
class BlockWalk {
 public:
  BlockWalk(BYTE* block, DWORD size) : block_(block), size_(size), cursor_(sizeof(ModelHeader)) {}

  // The record of `bytes` bytes that the offset in `field` names, into `address`.
  template <typename Record>
  bool TakeRecord(const void* field, DWORD bytes, Record*& address) {
    if (field == nullptr || !AtCursor(field) || bytes > Remaining()) return false;
    address = reinterpret_cast<Record*>(block_ + cursor_);
    cursor_ += static_cast<DWORD>(PackedRoom(bytes));
    return true;
  }

  // A NUL-terminated string: `text` holds its offset and gets its address;
  // none is allowed unless `required`.
  bool TakeString(const char*& text, bool required = false) {
    if (text == nullptr) return !required;
    if (!AtCursor(text)) return false;
    const void* end = std::memchr(block_ + cursor_, 0, Remaining());
    if (end == nullptr) return false;
    auto length = static_cast<std::size_t>(static_cast<const BYTE*>(end) - (block_ + cursor_));
    text = reinterpret_cast<const char*>(block_ + cursor_);
    cursor_ += static_cast<DWORD>(PackedRoom(length + 1));
    return true;
  }

  // A record's name: present, and equal to its hash.
  bool TakeName(const char*& name, DWORD hash) { return TakeString(name, true) && NameHash(name) == hash; }

  // A wide string with its terminator; required.
  bool TakeWideString(const WCHAR*& text) {
    if (text == nullptr || !AtCursor(text)) return false;
    const auto* characters = reinterpret_cast<const WCHAR*>(block_ + cursor_);
    std::size_t limit = Remaining() / sizeof(WCHAR);
    std::size_t length = 0;
    while (length < limit && characters[length] != 0) ++length;
    if (length == limit) return false;
    text = characters;
    cursor_ += static_cast<DWORD>(PackedRoom((length + 1) * sizeof(WCHAR)));
    return true;
  }

  // An array head whose entries have `entrySize` bytes and take `roomPerEntry`.
  bool TakeArray(const void* field, WORD entrySize, DWORD roomPerEntry, PackedArray*& address) {
    if (field == nullptr || !AtCursor(field) || Remaining() < sizeof(PackedArray)) return false;
    const auto* head = reinterpret_cast<const PackedArray*>(block_ + cursor_);
    if (head->entrySize != entrySize) return false;
    return TakeRecord(field, static_cast<DWORD>(sizeof(PackedArray) + roomPerEntry * head->count), address);
  }

  bool AtEnd() const { return cursor_ == size_; }

 private:
  bool AtCursor(const void* field) const { return reinterpret_cast<std::uintptr_t>(field) == cursor_; }
  DWORD Remaining() const { return size_ - cursor_; }

  BYTE* block_;
  DWORD size_;
  DWORD cursor_;  // always a multiple of 4, never past size_
};

// Takes a list whose first record `head` names: each record of `bytes` bytes
// with `takeOne` (which takes what follows the record), chained by address.
// `first` gets the first record's address, none for an empty list.
template <typename Record, typename TakeOne>
bool TakeList(BlockWalk& walk, Record* head, DWORD bytes, Record*& first, TakeOne takeOne) {
  first = nullptr;
  Record* previous = nullptr;
  for (Record* next = head; next != nullptr;) {
    Record* record = nullptr;
    if (!walk.TakeRecord(next, bytes, record)) return false;
    next = record->next;  // the following record's offset
    record->next = nullptr;
    if (previous != nullptr) {
      previous->next = record;
    } else {
      first = record;
    }
    if (!takeOne(*record)) return false;
    previous = record;
  }
  return true;
}

bool TakeOption(BlockWalk& walk, const FeatureRecord& feature, OptionRecord& option) {
  const char* name = option.name;
  const char* translation = option.translation;
  const char* invocation = option.invocation;
  if (!walk.TakeName(name, option.nameHash) || !walk.TakeString(translation) || !walk.TakeString(invocation)) {
    return false;
  }
  option.name = name;
  option.translation = translation;
  option.invocation = invocation;
  if (!HasExtraOptionStrings(feature.featureIndex)) return true;
  ExtraOptionStrings extras = GetExtraOptionStrings(option, feature.featureIndex);
  if (!walk.TakeString(extras.first) || !walk.TakeString(extras.second)) return false;
  SetExtraOptionStrings(option, feature.featureIndex, extras);
  return true;
}

// The features, each with its options: sizes that fit the feature index, each
// predefined feature once, document features (installable 0) before the
// installable ones, as many of each as the header counts, ordinals in order.
bool TakeFeatures(BlockWalk& walk, ModelHeader& header) {
  const DWORD documentCount = header.documentFeatureCount;
  const DWORD featureCount = documentCount + header.installableFeatureCount;
  DWORD position = 0;
  FeatureRecord* features = nullptr;
  bool ok = TakeList(walk, header.features, sizeof(FeatureRecord), features, [&](FeatureRecord& feature) {
    const char* name = feature.name;
    const char* translation = feature.translation;
    if (position == featureCount || !walk.TakeName(name, feature.nameHash) || !walk.TakeString(translation)) {
      return false;
    }
    feature.name = name;
    feature.translation = translation;
    if (feature.featureIndex > FEATURE_OTHER || feature.optionSize != OptionRecordSize(feature.featureIndex)) {
      return false;
    }
    bool installable = position >= documentCount;
    if ((feature.installable != 0) != installable ||
        feature.ordinal != (installable ? position - documentCount : position)) {
      return false;
    }
    if (feature.featureIndex < PREDEFINED_FEATURE_COUNT) {
      if (header.predefinedFeatures[feature.featureIndex] != nullptr) return false;
      header.predefinedFeatures[feature.featureIndex] = &feature;
    }
    ++position;
    OptionRecord* options = nullptr;
    if (!TakeList(walk, feature.options, feature.optionSize, options,
                  [&](OptionRecord& option) { return TakeOption(walk, feature, option); })) {
      return false;
    }
    feature.options = options;
    return true;
  });
  header.features = features;
  return ok && position == featureCount;
}

bool TakeFonts(BlockWalk& walk, ModelHeader& header) {
  FontRecord* fonts = nullptr;
  bool ok = TakeList(walk, header.fonts, sizeof(FontRecord), fonts, [&](FontRecord& font) {
    const char* name = font.name;
    const char* valueText = font.valueText;
    if (!walk.TakeName(name, font.nameHash) || !walk.TakeString(valueText, true)) return false;
    font.name = name;
    font.valueText = valueText;
    return true;
  });
  header.fonts = fonts;
  return ok;
}

}  // namespace

bool RelocateModelData(ModelData* model) {
  ModelHeader& header = model->header;
  DWORD size = header.totalSize;
  if (size < sizeof(ModelHeader) || size % PACK_ALIGNMENT != 0) return false;
  for (std::size_t i = 0; i < PREDEFINED_FEATURE_COUNT; ++i) header.predefinedFeatures[i] = nullptr;
  BlockWalk walk(reinterpret_cast<BYTE*>(model), size);
  const WCHAR* fileName = header.modelFileName;
  if (!walk.TakeWideString(fileName)) return false;
  header.modelFileName = fileName;
  for (const char* ModelHeader::*field : HEADER_STRINGS) {
    const char* text = header.*field;
    if (!walk.TakeString(text)) return false;
    header.*field = text;
  }
  PackedArray* orders = nullptr;
  PackedArray* constraints = nullptr;
  if (!walk.TakeArray(header.orderDependencies, sizeof(OrderEntry), ORDER_ROOM_PER_ENTRY, orders) ||
      !walk.TakeArray(header.constraints, sizeof(ConstraintEntry), CONSTRAINT_ROOM_PER_ENTRY, constraints)) {
    return false;
  }
  header.orderDependencies = reinterpret_cast<OrderRecord*>(orders);
  header.constraints = reinterpret_cast<ConstraintRecord*>(constraints);
  return TakeFeatures(walk, header) && TakeFonts(walk, header) && walk.AtEnd();
}
