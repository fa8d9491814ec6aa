// The questions both libraries ask of a loaded model. Every query only reads
// the relocated block (which RelocateModelData proved sound), allocates
// nothing, and answers none, 0, -1 or its stated fallback when what it needs is
// missing. Answers point into the block and live as long as it does.
//
// A feature position is a place in the packed feature list (document features
// first, then installable ones); an option position a place in a feature's
// option list; both count from 0. Names compare exactly, case-sensitively.
#pragma once

#include <optional>
#include <span>

#include "modeldesc/list_element.h"
#include "modeldesc/model_block.h"

// ---- list primitives -----------------------------------------------------------

// The feature at a feature position, or none past the end.
const FeatureRecord* FeatureAt(const ModelData& model, DWORD position);
// The option at an option position of the feature, or none (also for no feature).
const OptionRecord* OptionAt(const FeatureRecord* feature, DWORD position);
// The number of options of the feature; 0 for none.
DWORD OptionCount(const FeatureRecord* feature);
// The predefined feature of index 0-16 from its header slot, or none.
const FeatureRecord* PredefinedFeature(const ModelData& model, WORD featureIndex);

// The first record of a feature, option or font list with that name, or none;
// `position` gets its place in the list, or VOID_POSITION when there is none
// (or it is too far down the list to be told apart from none).
template <typename Record>
const Record* FindFeature(const Record* head, const char* name, WORD& position) {
  DWORD place = 0;
  const Record* found = FindNamedRecord(head, name, place);
  position = found != nullptr && place < VOID_POSITION ? static_cast<WORD>(place) : VOID_POSITION;
  return found;
}

template <typename Record>
const Record* FindFeature(const Record* head, const char* name) {
  WORD position;
  return FindFeature(head, name, position);
}

// ---- model queries ---------------------------------------------------------------

// The default resolution in dots per inch; 300 when the model has no Resolution feature.
DWORD DefaultResolution(const ModelData& model);
// The first Resolution option whose name begins with the number `dpi` (read as
// atol reads it: "600dpi" is 600); none when there is none.
const ResolutionOptionRecord* ResolutionOption(const ModelData& model, DWORD dpi);

// The first font whose value text, or else whose name, equals `text`, trying
// each font in turn for both; `position` gets its place, -1 when none matches.
const FontRecord* FindFont(const ModelData& model, const char* text, LONG& position);

// The invocation of the option True (on) or False (off) of ManualFeed or
// Collate; none when the feature, the option or its invocation is missing.
const char* ManualFeedCode(const ModelData& model, bool on);
const char* CollateCode(const ModelData& model, bool on);

// Whether the model has a Duplex feature with at least one option.
bool HasDuplex(const ModelData& model);

// Each document feature's default, in packed order, into `buffer` (255 for
// the Resolution feature, whose default is a resolution, and for a position
// that does not fit a byte). Answers the number of document features; writes
// nothing when the buffer is shorter than that.
WORD DocumentDefaults(const ModelData& model, std::span<BYTE> buffer);

// Whether the option is named exactly None or False; false for feature
// position VOID_POSITION, option position ANY_OPTION or a position past the end.
bool IsOffOption(const ModelData& model, WORD featurePosition, WORD optionPosition);

// Whether choice `optionA` of feature A excludes choice `optionB` of feature
// B by a constraint of the model (one-way, as written; void entries skipped).
// An entry for any option (ANY_OPTION) does not apply to an off option.
bool IsConstrained(const ModelData& model, WORD featureA, WORD optionA, WORD featureB, WORD optionB);

// Each installable feature's default option position into `buffer`, changed
// where needed so that the installed choices do not exclude each other.
// Answers the number of installable features; writes nothing when the buffer
// is shorter than that.
WORD ResolveInstalledOptions(const ModelData& model, std::span<BYTE> buffer);

// The number at the start of the invocation of the default option of feature
// `featureIndex` (MediaType, MultiplePage, TonerSaveMode, PageProtect, HRC,
// GraphicsMode, TTMODE, BiasVolt keep codes there); 0 when the default
// position is past the end; 0 when the model lacks the feature, -1 for TTMODE.
LONG DefaultOptionNumber(const ModelData& model, WORD featureIndex);

// The bin code of the default input slot by its name (Tray3 256, MPTray 258
// ...); 1 for a name the table lacks; 7 (automatic) when the model has no
// InputSlot feature, no slots or a default past the end.
DWORD DefaultInputBin(const ModelData& model);
// The bin code of an input slot keyword by the same table; 1 for a keyword
// the table lacks (or none).
DWORD InputSlotBin(const char* keyword);

// The first input slot whose translation, or else whose name, equals `text`,
// trying each slot in turn for both; none when none matches.
const InputSlotOptionRecord* FindInputSlot(const ModelData& model, const char* text);

// ListElement of the model's sleep-mode list.
LONG SleepListElement(const ModelData& model, DWORD n);

// The Duplex option name of a duplex type: 3 DuplexTumble, 2 DuplexNoTumble,
// anything else None.
const char* DuplexOptionName(DWORD type);

// FindConflict answers: the conflicting feature position in bits 8-15, its
// option position in bits 0-7, and the kind.
constexpr DWORD CONFLICT_INSTALLED = 0x10000;  // with an installed choice
constexpr DWORD CONFLICT_DOCUMENT = 0x20000;   // with a document choice

// Why choice `option` of `feature` is not allowed: the first installed or
// document choice that excludes it, or 0. Without document choices `feature`
// is an installable feature counted among the installable features, and only
// the other installed choices are asked; with them, `feature` is a feature
// position, the document choices (255 for none) are asked first and then every
// installed choice, and option 255 never conflicts. Choices beyond the end of
// a span count as none.
DWORD FindConflict(const ModelData& model, std::span<const BYTE> installed,
                   std::optional<std::span<const BYTE>> documentChoices, WORD feature, WORD option);
