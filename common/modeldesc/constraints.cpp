// The queries about choices: defaults as choice bytes, off options, the
// constraint array, and resolving and explaining conflicts between choices.
#include "modeldesc/queries.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr BYTE NO_CHOICE = 255;

// A position as a choice byte; one that does not fit is no choice.
BYTE ChoiceByte(DWORD position) { return position < NO_CHOICE ? static_cast<BYTE>(position) : NO_CHOICE; }

// The options of a feature that a choice byte can name.
DWORD ChoosableOptions(const ModelData& model, DWORD featurePosition) {
  return std::min<DWORD>(OptionCount(FeatureAt(model, featurePosition)), NO_CHOICE);
}

// Whether an entry's option names `option`: exactly, or as any option when
// `option` is not an off option.
bool MatchesOption(const ModelData& model, WORD entryOption, WORD feature, WORD option) {
  if (entryOption == ANY_OPTION) return !IsOffOption(model, feature, option);
  return entryOption == option;
}

DWORD ConflictCode(DWORD kind, DWORD featurePosition, BYTE option) {
  return kind | (featurePosition & 0xFF) << 8 | option;
}

}  // namespace

WORD DocumentDefaults(const ModelData& model, std::span<BYTE> buffer) {
  WORD count = model.header.documentFeatureCount;
  if (buffer.size() < count) return count;
  const FeatureRecord* feature = model.header.features;
  for (WORD i = 0; i < count && feature != nullptr; ++i, feature = feature->next) {
    buffer[i] = feature->featureIndex == FEATURE_RESOLUTION ? NO_CHOICE : ChoiceByte(feature->packedDefault);
  }
  return count;
}

bool IsOffOption(const ModelData& model, WORD featurePosition, WORD optionPosition) {
  if (featurePosition == VOID_POSITION || optionPosition == ANY_OPTION) return false;
  const OptionRecord* option = OptionAt(FeatureAt(model, featurePosition), optionPosition);
  return option != nullptr && (std::strcmp(option->name, "None") == 0 || std::strcmp(option->name, "False") == 0);
}

bool IsConstrained(const ModelData& model, WORD featureA, WORD optionA, WORD featureB, WORD optionB) {
  for (const ConstraintEntry& entry : ConstraintEntries(model)) {
    if (entry.firstFeature == VOID_POSITION || entry.firstFeature != featureA) continue;
    if (!MatchesOption(model, entry.firstOption, featureA, optionA)) continue;
    if (entry.secondFeature == featureB && MatchesOption(model, entry.secondOption, featureB, optionB)) {
      return true;
    }
  }
  return false;
}

WORD ResolveInstalledOptions(const ModelData& model, std::span<BYTE> choices) {
  const DWORD first = model.header.documentFeatureCount;
  const WORD count = model.header.installableFeatureCount;
  if (choices.size() < count) return count;
  for (WORD k = 0; k < count; ++k) choices[k] = ChoiceByte(FeatureAt(model, first + k)->packedDefault);
  // Whether another installed choice than that of feature `j` excludes option `option` of `j`.
  auto excludedByOthers = [&](WORD j, WORD option) {
    for (WORD m = 0; m < count; ++m) {
      if (m != j && IsConstrained(model, first + m, choices[m], first + j, option)) return true;
    }
    return false;
  };
  for (WORD j = 0; j < count; ++j) {
    WORD k = 0;
    while (k < count && (k == j || !IsConstrained(model, first + k, choices[k], first + j, choices[j]))) ++k;
    if (k == count) continue;
    // First try another option of j that nothing installed excludes ...
    bool resolved = false;
    for (DWORD l = 0, options = ChoosableOptions(model, first + j); l < options && !resolved; ++l) {
      if (!excludedByOthers(j, static_cast<WORD>(l))) {
        choices[j] = static_cast<BYTE>(l);
        resolved = true;
      }
    }
    // ... else change the excluding feature k to an option that lets j's choice be.
    for (DWORD l = 0, options = ChoosableOptions(model, first + k); l < options && !resolved; ++l) {
      if (!IsConstrained(model, first + k, static_cast<WORD>(l), first + j, choices[j])) {
        choices[k] = static_cast<BYTE>(l);
        resolved = true;
      }
    }
  }
  return count;
}

DWORD FindConflict(const ModelData& model, std::span<const BYTE> installed,
                   std::optional<std::span<const BYTE>> documentChoices, WORD feature, WORD option) {
  const DWORD first = model.header.documentFeatureCount;
  const DWORD installedCount = std::min<DWORD>(model.header.installableFeatureCount,
                                               static_cast<DWORD>(installed.size()));
  if (!documentChoices.has_value()) {
    for (DWORD i = 0; i < installedCount; ++i) {
      if (i != feature && IsConstrained(model, first + i, installed[i], first + feature, option)) {
        return ConflictCode(CONFLICT_INSTALLED, first + i, installed[i]);
      }
    }
    return 0;
  }
  if (option == NO_CHOICE) return 0;
  const DWORD documentCount = std::min<DWORD>(first, static_cast<DWORD>(documentChoices->size()));
  for (DWORD i = 0; i < documentCount; ++i) {
    BYTE choice = (*documentChoices)[i];
    if (i != feature && choice != NO_CHOICE && IsConstrained(model, i, choice, feature, option)) {
      return ConflictCode(CONFLICT_DOCUMENT, i, choice);
    }
  }
  for (DWORD i = 0; i < installedCount; ++i) {
    if (IsConstrained(model, first + i, installed[i], feature, option)) {
      return ConflictCode(CONFLICT_INSTALLED, first + i, installed[i]);
    }
  }
  return 0;
}
