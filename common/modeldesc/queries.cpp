/*
 * Answers questions about a loaded model by walking its linked lists and comparing names. Most
 * queries fetch a feature from its predefined slot in the header, then reach an option either by
 * the packed default position or by name, and read a field of it. The slots and links must already
 * be usable pointers, so the block has to be relocated before the first call. Lookups are linear
 * and keep no state between calls.
 */
#include "modeldesc/queries.h"

#include <cstring>

namespace {

constexpr DWORD FALLBACK_RESOLUTION = 300;
constexpr LONG MISSING_TT_MODE = -1;
constexpr DWORD AUTOMATIC_BIN = 7;
constexpr DWORD UNLISTED_BIN = 1;

struct SlotBin {
  const char* name;
  DWORD bin;
};

// Several names share a bin (Upper, Cassette, Tray and Tray1 all give 1), so a bin cannot be
// turned back into one name.
constexpr SlotBin SLOT_BINS[] = {
    {"AutoSelect", 7}, {"Upper", 1},     {"Lower", 2},     {"Cassette", 1},   {"Tray", 1},
    {"Tray1", 1},      {"Tray2", 2},     {"Tray3", 256},   {"Tray4", 257},    {"Dual", 7},
    {"MPTray", 258},   {"ManualFeed", 4}, {"Tower1", 263},  {"Tower2", 264},   {"Tower3", 265},
    {"Tower4", 266},   {"Tower5", 267},  {"Tower6", 268},  {"Tower7", 269},   {"TrayID1", 259},
    {"TrayID2", 260},  {"TrayID3", 261}, {"TrayID4", 262},
};

// Only `a`, the text from the model or caller's keyword, may be null and then matches nothing; `b`
// must be a real string.
bool Equal(const char* a, const char* b) { return a != nullptr && std::strcmp(a, b) == 0; }

// The option at the feature's packed default position, or none past the end.
const OptionRecord* DefaultOption(const FeatureRecord* feature) {
  // Not for the Resolution feature, whose packedDefault is dots per inch: 600 would be walked as a
  // list position.
  return feature != nullptr ? OptionAt(feature, feature->packedDefault) : nullptr;
}

// The invocation of option True or False of a predefined Boolean feature.
const char* BooleanCode(const ModelData& model, WORD featureIndex, bool on) {
  const FeatureRecord* feature = PredefinedFeature(model, featureIndex);
  if (feature == nullptr) return nullptr;
  const OptionRecord* option = FindFeature(feature->options, on ? "True" : "False");
  return option != nullptr ? option->invocation : nullptr;
}

}  // namespace

const FeatureRecord* FeatureAt(const ModelData& model, DWORD position) {
  const FeatureRecord* feature = model.header.features;
  // The walk stops at whichever ends first, the list or the count: position 2 in a list of two
  // features takes two steps and ends at null.
  for (; feature != nullptr && position > 0; --position) feature = feature->next;
  return feature;
}

const OptionRecord* OptionAt(const FeatureRecord* feature, DWORD position) {
  if (feature == nullptr) return nullptr;
  const OptionRecord* option = feature->options;
  for (; option != nullptr && position > 0; --position) option = option->next;
  return option;
}

DWORD OptionCount(const FeatureRecord* feature) {
  DWORD count = 0;
  if (feature == nullptr) return count;
  for (const OptionRecord* option = feature->options; option != nullptr; option = option->next) ++count;
  return count;
}

const FeatureRecord* PredefinedFeature(const ModelData& model, WORD featureIndex) {
  // The bound check comes before the array access, so an index past the slots answers null like an
  // empty slot.
  return featureIndex < PREDEFINED_FEATURE_COUNT ? model.header.predefinedFeatures[featureIndex] : nullptr;
}

DWORD DefaultResolution(const ModelData& model) {
  const FeatureRecord* resolution = PredefinedFeature(model, FEATURE_RESOLUTION);
  // For this feature packedDefault is the resolution itself, not an option position, so it is
  // returned without looking at the options.
  return resolution != nullptr ? resolution->packedDefault : FALLBACK_RESOLUTION;
}

const ResolutionOptionRecord* ResolutionOption(const ModelData& model, DWORD dpi) {
  const FeatureRecord* resolution = PredefinedFeature(model, FEATURE_RESOLUTION);
  if (resolution == nullptr) return nullptr;
  for (const OptionRecord* option = resolution->options; option != nullptr; option = option->next) {
    // Both sides are widened to a signed 64-bit type; compared as 32-bit values, a name that reads
    // as -1 would equal a `dpi` of 4294967295.
    if (static_cast<long long>(LeadingDecimal(option->name)) == static_cast<long long>(dpi)) {
      return reinterpret_cast<const ResolutionOptionRecord*>(option);
    }
  }
  return nullptr;
}

const FontRecord* FindFont(const ModelData& model, const char* text, LONG& position) {
  position = 0;
  // `position` advances together with `font`, so on a match it already holds that font's place. An
  // earlier font matching by name wins over a later one matching by value text.
  for (const FontRecord* font = model.header.fonts; font != nullptr; font = font->next, ++position) {
    if (Equal(font->valueText, text) || Equal(font->name, text)) return font;
  }
  position = -1;
  return nullptr;
}

const char* ManualFeedCode(const ModelData& model, bool on) { return BooleanCode(model, FEATURE_MANUAL_FEED, on); }

const char* CollateCode(const ModelData& model, bool on) { return BooleanCode(model, FEATURE_COLLATE, on); }

bool HasDuplex(const ModelData& model) {
  const FeatureRecord* duplex = PredefinedFeature(model, FEATURE_DUPLEX);
  return duplex != nullptr && duplex->options != nullptr;
}

LONG DefaultOptionNumber(const ModelData& model, WORD featureIndex) {
  const FeatureRecord* feature = PredefinedFeature(model, featureIndex);
  // A missing feature is told apart from a missing option: TTMODE gives -1 only when the feature
  // itself is absent, and 0 when its default option or invocation is.
  if (feature == nullptr) return featureIndex == FEATURE_TTMODE ? MISSING_TT_MODE : 0;
  const OptionRecord* option = DefaultOption(feature);
  return option != nullptr && option->invocation != nullptr ? LeadingDecimal(option->invocation) : 0;
}

// With a packed default of 2 and a third slot named Tray3, the walk takes two steps and the table
// gives 256.
DWORD DefaultInputBin(const ModelData& model) {
  const OptionRecord* option = DefaultOption(PredefinedFeature(model, FEATURE_INPUT_SLOT));
  if (option == nullptr) return AUTOMATIC_BIN;
  return InputSlotBin(option->name);
}

DWORD InputSlotBin(const char* keyword) {
  for (const SlotBin& slot : SLOT_BINS) {
    if (Equal(keyword, slot.name)) return slot.bin;
  }
  return UNLISTED_BIN;
}

const InputSlotOptionRecord* FindInputSlot(const ModelData& model, const char* text) {
  const FeatureRecord* slots = PredefinedFeature(model, FEATURE_INPUT_SLOT);
  // A missing feature starts the loop at null, so it falls through to the same answer as no match.
  for (const OptionRecord* option = slots != nullptr ? slots->options : nullptr; option != nullptr;
       option = option->next) {
    if (Equal(option->translation, text) || Equal(option->name, text)) {
      // The cast relies on options under the InputSlot feature being laid out as the larger slot
      // record, with the common option fields at its start.
      return reinterpret_cast<const InputSlotOptionRecord*>(option);
    }
  }
  return nullptr;
}

LONG SleepListElement(const ModelData& model, DWORD n) { return ListElement(model.header.sleepModeList, n); }

// The answers are string literals, so unlike texts taken from the model they stay valid after the
// block is released.
const char* DuplexOptionName(DWORD type) {
  switch (type) {
    case 3:
      return "DuplexTumble";
    case 2:
      return "DuplexNoTumble";
    default:
      return "None";
  }
}
