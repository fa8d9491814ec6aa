// Options of the predefined features: invocations and the per-feature fields
// of input slots, resolutions and memory sizes.
#include <cstring>
#include <limits>

#include "modeldesc/features.h"
#include "modeldesc/handlers.h"
#include "modeldesc/list_element.h"

namespace {

// The closing row has no word and carries WORD_UNKNOWN, the value HandleRequiresPageRegion tests
// for to refuse a word other than True or False.
constexpr WordEntry STRICT_TRUTH_WORDS[] = {{"True", 1}, {"False", 0}, {nullptr, WORD_UNKNOWN}};

// The option of the statement in feature `featureIndex`, as the record type of
// that feature.
template <typename Record>
ParseStatus FindOption(ParseContext& context, const Statement& statement, WORD featureIndex,
                       Record** record) {
  // The cast holds only if the options of feature `featureIndex` really are of type Record and
  // begin with the common OptionRecord part, so the index and the pointer type must be changed
  // together. `*record` is written even on failure; callers test the status before they use it.
  OptionRecord* option = nullptr;
  ParseStatus status = FindOrAddOption(context, statement, featureIndex, &option);
  *record = reinterpret_cast<Record*>(option);
  return status;
}

// The first invocation given to an option wins.
ParseStatus SetFirstInvocation(ParseContext& context, OptionRecord* option, const char* value) {
  // A repeated statement is not an error: it answers PARSE_OK and its text is dropped without
  // being copied.
  if (option->invocation != nullptr) return PARSE_OK;
  option->invocation = CopyModelText(context, value);
  return option->invocation != nullptr ? PARSE_OK : PARSE_NO_ROOM;
}

ParseStatus FindResolution(ParseContext& context, const Statement& statement, WORD style,
                           ResolutionOptionRecord** resolution) {
  // The style is set before the option is looked up, so the latest of the three resolution
  // keywords decides it, even if the lookup then fails: 0 for Resolution, 1 for JCLResolution, 2
  // for SetResolution.
  context.header.resolutionStyle = style;
  return FindOption(context, statement, FEATURE_RESOLUTION, resolution);
}

// Kilobytes to bytes, kept within the field.
DWORD KilobytesToBytes(LONG kilobytes) {
  if (kilobytes <= 0) return 0;
  // The product is formed in a wider type so that it cannot wrap before the comparison: 4194303
  // gives 4294966272, which fits a 32-bit field, while 4194304 gives 4294967296 and is cut to
  // 4294967295.
  unsigned long long bytes = static_cast<unsigned long long>(kilobytes) * 1024u;
  return bytes > std::numeric_limits<DWORD>::max() ? std::numeric_limits<DWORD>::max()
                                                    : static_cast<DWORD>(bytes);
}

}  // namespace

ParseStatus HandleInvocation(ParseContext& context, Statement& statement, const KeywordEntry& row) {
  OptionRecord* option = nullptr;
  // The feature comes from the table row, not from the statement, which lets one handler serve
  // many keywords.
  ParseStatus status = FindOrAddOption(context, statement, row.featureIndex, &option);
  return status != PARSE_OK ? status : SetFirstInvocation(context, option, statement.value);
}

ParseStatus HandleInputSlot(ParseContext& context, Statement& statement, const KeywordEntry&) {
  InputSlotOptionRecord* slot = nullptr;
  ParseStatus status = FindOption(context, statement, FEATURE_INPUT_SLOT, &slot);
  if (status != PARSE_OK) return status;
  // Each InputSlot statement sets this again, so a RequiresPageRegion statement for the same slot
  // takes effect only when it comes after it.
  slot->requiresPageRegion = 1;
  return SetFirstInvocation(context, &slot->common, statement.value);
}

ParseStatus HandleRequiresPageRegion(ParseContext& context, Statement& statement,
                                     const KeywordEntry&) {
  // "All" is not the name of a slot: the answer goes into the flags of the feature itself, and the
  // requiresPageRegion fields of the single slots stay as they are.
  if (std::strcmp(statement.optionKeyword, "All") == 0) {
    LONG truth = MatchWord(statement.value, STRICT_TRUTH_WORDS);
    // An unknown word is refused before the feature is looked up, so a bad statement adds no
    // feature record.
    if (truth == WORD_UNKNOWN) return PARSE_SYNTAX_ERROR;
    FeatureRecord* slots = FindOrAddFeature(context, FEATURE_INPUT_SLOT, nullptr);
    if (slots == nullptr) return PARSE_NO_ROOM;
    slots->flags |= truth != 0 ? FEATURE_FLAG_ALL_REQUIRE_PAGE_REGION
                               : FEATURE_FLAG_NONE_REQUIRE_PAGE_REGION;
    return PARSE_OK;
  }
  InputSlotOptionRecord* slot = nullptr;
  ParseStatus status = FindOption(context, statement, FEATURE_INPUT_SLOT, &slot);
  if (status == PARSE_OK) slot->requiresPageRegion = Truth(statement.value);
  return status;
}

ParseStatus HandleResolution(ParseContext& context, Statement& statement, const KeywordEntry&) {
  ResolutionOptionRecord* resolution = nullptr;
  ParseStatus status = FindResolution(context, statement, 0, &resolution);
  return status != PARSE_OK ? status : SetFirstInvocation(context, &resolution->common, statement.value);
}

ParseStatus HandleJCLResolution(ParseContext& context, Statement& statement, const KeywordEntry&) {
  ResolutionOptionRecord* resolution = nullptr;
  ParseStatus status = FindResolution(context, statement, 1, &resolution);
  // When a text is already stored the status is PARSE_OK here, so a repeat is accepted and
  // ignored.
  if (status != PARSE_OK || resolution->jclResolution != nullptr) return status;
  const char* decoded = nullptr;
  status = DecodeModelText(context, statement.value, &decoded);
  // Stored only after decoding succeeds; after a failure the field stays null and a later
  // statement can still fill it.
  if (status == PARSE_OK) resolution->jclResolution = decoded;
  return status;
}

ParseStatus HandleSetResolution(ParseContext& context, Statement& statement, const KeywordEntry&) {
  ResolutionOptionRecord* resolution = nullptr;
  ParseStatus status = FindResolution(context, statement, 2, &resolution);
  if (status != PARSE_OK || resolution->setResolution != nullptr) return status;
  resolution->setResolution = CopyModelText(context, statement.value);
  return resolution->setResolution != nullptr ? PARSE_OK : PARSE_NO_ROOM;
}

ParseStatus HandleResScreenAngle(ParseContext& context, Statement& statement, const KeywordEntry&) {
  ResolutionOptionRecord* resolution = nullptr;
  // This goes to FindOption rather than FindResolution because a screen value must not change
  // resolutionStyle. The feature is named here since the table row carries none.
  ParseStatus status = FindOption(context, statement, FEATURE_RESOLUTION, &resolution);
  if (status != PARSE_OK) return status;
  return ParseFixed(statement.value, resolution->screenAngle);
}

ParseStatus HandleResScreenFreq(ParseContext& context, Statement& statement, const KeywordEntry&) {
  ResolutionOptionRecord* resolution = nullptr;
  ParseStatus status = FindOption(context, statement, FEATURE_RESOLUTION, &resolution);
  if (status != PARSE_OK) return status;
  return ParseFixed(statement.value, resolution->screenFreq);
}

ParseStatus HandleInstalledMemory(ParseContext& context, Statement& statement, const KeywordEntry&) {
  MemoryOptionRecord* memory = nullptr;
  ParseStatus status = FindOption(context, statement, FEATURE_VM_OPTION, &memory);
  // The invocation must be stored first: the size below is read from the stored text, which is not
  // null once this succeeds.
  if (status == PARSE_OK) status = SetFirstInvocation(context, &memory->common, statement.value);
  if (status != PARSE_OK) return status;
  // A list invocation carries the size in kilobytes as its third element.
  const char* invocation = memory->common.invocation;
  if (std::strpbrk(invocation, ", \t") != nullptr) {
    // Index 2 is the third element: an invocation "a,b,2048" gives 2048 kilobytes, stored as
    // 2097152 bytes.
    memory->memoryValue = KilobytesToBytes(ListElement(invocation, 2));
    return PARSE_OK;
  }
  return ParseInteger(statement.value, memory->memoryValue);
}

ParseStatus HandleVMOption(ParseContext& context, Statement& statement, const KeywordEntry&) {
  MemoryOptionRecord* memory = nullptr;
  ParseStatus status = FindOption(context, statement, FEATURE_VM_OPTION, &memory);
  if (status != PARSE_OK) return status;
  // The number goes into the same field that InstalledMemory fills, but without the kilobyte
  // conversion and without touching the invocation.
  return ParseInteger(statement.value, memory->memoryValue);
}
