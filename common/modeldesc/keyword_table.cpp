/*
 * Ties each keyword of a model description to its handler, the form its statement must have and
 * the feature it belongs to. FindKeyword turns a keyword into a row number through a hash table
 * that is built from the rows at the first lookup. MatchesSyntaxClass then compares a parsed
 * statement with the syntax class of that row, before the row's handler stores the value. The row
 * table is constant, and the slots hold only hashes and row numbers, so the keywords themselves
 * stay in one place.
 */
#include "modeldesc/keyword_table.h"

#include <array>
#include <cstring>

#include "modeldesc/features.h"
#include "modeldesc/fonts.h"
#include "modeldesc/handlers.h"

namespace {

using H = ModelHeader;

// Syntax classes of the table.
constexpr WORD kQuoted = SYNTAX_QUOTED;                                  // 0x0001
constexpr WORD kText = SYNTAX_QUOTED_OR_STRING;                          // 0x0002
// A bare word only: a quoted value does not match, so ColorDevice accepts True but not "True" in
// quotes.
constexpr WORD kWord = SYNTAX_STRING;                                    // 0x0004
// The option bit makes an option name compulsory; the classes without it refuse a statement that
// has one.
constexpr WORD kOptionQuoted = SYNTAX_OPTION | SYNTAX_QUOTED;            // 0x0009
constexpr WORD kOptionText = SYNTAX_OPTION | SYNTAX_QUOTED_OR_STRING;    // 0x000A
constexpr WORD kOptionWord = SYNTAX_OPTION | SYNTAX_STRING;              // 0x000C
// No value bit is set, so the row asks for no particular form of value.
constexpr WORD kRepeatAny = SYNTAX_REPEAT;                               // 0x0010
constexpr WORD kRepeatText = SYNTAX_REPEAT | SYNTAX_QUOTED_OR_STRING;    // 0x0012
constexpr WORD kRepeatWord = SYNTAX_REPEAT | SYNTAX_STRING;              // 0x0014

// For rows outside the predefined features, and for those whose handler does not need the column.
// HandleInvocation does pass it on, for Collate, Duplex and ManualFeed.
constexpr WORD kNone = FEATURE_OTHER;

}  // namespace

// A row holds the keyword, its handler, its syntax class and its feature. Include, End and JCLRes
// have no handler, so the pointer must be tested before a call. Not every keyword that begins with
// Default names a default option: DefaultLanguage and DefaultFontSetting fill header fields, and
// DefaultUseReprint sets a model flag. The number of rows must agree with KEYWORD_COUNT, which
// bounds the loop that builds the slots. The table is initialised at compile time, so a lookup
// during static initialisation already finds it complete.
constinit const KeywordEntry kKeywordTable[] = {
    {"Include", nullptr, kRepeatText, kNone},
    {"ColorDevice", HandleHeaderTruth<&H::colorDevice>, kWord, kNone},
    {"Protocols", HandleProtocols, kRepeatWord, kNone},
    {"NickName", HandleHeaderText<&H::nickName, true>, kText, kNone},
    {"LanguageLevel", HandleHeaderNumber<&H::languageLevel, ParseInteger>, kText, kNone},
    {"LanguageEncoding", HandleHeaderWord<&H::languageEncoding, kEncodingWords>, kWord, kNone},
    {"LanguageVersion", HandleLanguageVersion, kWord, kNone},
    {"TTRasterizer", HandleHeaderWord<&H::ttRasterizer, kRasterizerWords>, kWord, kNone},
    {"ExitServer", HandleHeaderText<&H::exitServer, false>, kQuoted, kNone},
    {"Password", HandleHeaderText<&H::password, false>, kQuoted, kNone},
    {"SuggestedJobTimeout", HandleHeaderNumber<&H::suggestedJobTimeout, ParseInteger>, kText, kNone},
    {"SuggestedWaitTimeout", HandleHeaderNumber<&H::suggestedWaitTimeout, ParseInteger>, kText, kNone},
    {"PrintPSError", HandleHeaderTruth<&H::printPSError>, kWord, kNone},
    {"JCLBegin", HandleHeaderText<&H::jclBegin, true>, kText, kNone},
    {"JCLToPSInterpreter", HandleHeaderText<&H::jclToPSInterpreter, true>, kText, kNone},
    {"JCLEnd", HandleHeaderText<&H::jclEnd, true>, kText, kNone},
    {"LandscapeOrientation", HandleHeaderWord<&H::landscapeOrientation, kOrientationWords>, kWord, kNone},
    {"Font", HandleFont, kOptionText, kNone},
    {"CustomPageSize", HandleCustomPageSize, kOptionQuoted, kNone},
    {"ParamCustomPageSize", HandleParamCustomPageSize, kOptionWord, kNone},
    {"MaxMediaWidth", HandleHeaderNumber<&H::maxMediaWidth, ParseFixed>, kText, kNone},
    {"MaxMediaHeight", HandleHeaderNumber<&H::maxMediaHeight, ParseFixed>, kText, kNone},
    {"HWMargins", HandleHWMargins, kWord, kNone},
    {"PageSize", HandleInvocation, kOptionQuoted, FEATURE_PAGE_SIZE},
    {"DefaultPageSize", HandleDefault, kWord, kNone},
    {"PageRegion", HandlePageRegion, kOptionQuoted, FEATURE_PAGE_SIZE},
    {"ImageableArea", HandleImageableArea, kOptionQuoted, FEATURE_PAGE_SIZE},
    {"PaperDimension", HandlePaperDimension, kOptionQuoted, FEATURE_PAGE_SIZE},
    {"InputSlot", HandleInputSlot, kOptionQuoted, FEATURE_INPUT_SLOT},
    {"DefaultInputSlot", HandleDefault, kWord, kNone},
    {"RequiresPageRegion", HandleRequiresPageRegion, kOptionWord, FEATURE_INPUT_SLOT},
    {"Collate", HandleInvocation, kOptionQuoted, kNone},
    {"DefaultCollate", HandleDefault, kWord, kNone},
    {"Duplex", HandleInvocation, kOptionQuoted, kNone},
    {"DefaultDuplex", HandleDefault, kWord, kNone},
    {"ManualFeed", HandleInvocation, kOptionQuoted, kNone},
    {"DefaultManualFeed", HandleDefault, kWord, kNone},
    {"Resolution", HandleResolution, kOptionQuoted, FEATURE_RESOLUTION},
    {"JCLResolution", HandleJCLResolution, kOptionText, FEATURE_RESOLUTION},
    {"DefaultResolution", HandleDefault, kWord, kNone},
    {"DefaultJCLResolution", HandleDefault, kWord, kNone},
    {"SetResolution", HandleSetResolution, kOptionQuoted, FEATURE_RESOLUTION},
    {"ScreenAngle", HandleHeaderNumber<&H::screenAngle, ParseFixed>, kText, kNone},
    {"ScreenFreq", HandleHeaderNumber<&H::screenFreq, ParseFixed>, kText, kNone},
    {"ResScreenAngle", HandleResScreenAngle, kOptionText, kNone},
    {"ResScreenFreq", HandleResScreenFreq, kOptionText, kNone},
    {"FreeVM", HandleHeaderNumber<&H::freeVM, ParseInteger>, kText, kNone},
    {"InstalledMemory", HandleInstalledMemory, kOptionQuoted, FEATURE_VM_OPTION},
    {"DefaultInstalledMemory", HandleDefault, kWord, kNone},
    {"VMOption", HandleVMOption, kOptionText, FEATURE_VM_OPTION},
    {"OpenGroup", HandleOpenGroup, kRepeatWord, kNone},
    {"CloseGroup", HandleCloseGroup, kRepeatWord, kNone},
    {"OpenUI", HandleOpenUI, kOptionWord, kNone},
    {"CloseUI", HandleCloseUI, kRepeatWord, kNone},
    {"JCLOpenUI", HandleOpenUI, kOptionWord, kNone},
    {"JCLCloseUI", HandleCloseUI, kRepeatWord, kNone},
    {"OrderDependency", HandleOrderDependency, kRepeatWord, kNone},
    {"UIConstraints", HandleUIConstraints, kRepeatWord, kNone},
    {"Extensions", HandleExtensions, kRepeatWord, kNone},
    {"End", nullptr, kRepeatAny, kNone},
    {"JCLRes", nullptr, kOptionText, kNone},
    {"PrinterCaps", HandleHeaderNumber<&H::printerCaps, ParseInteger>, kText, kNone},
    {"SleepMode", HandleHeaderText<&H::sleepModeList, false>, kOptionText, kNone},
    {"MediaType", HandleInvocation, kOptionQuoted, FEATURE_MEDIA_TYPE},
    {"MultiplePage", HandleInvocation, kOptionQuoted, FEATURE_MULTIPLE_PAGE},
    {"TonerSaveMode", HandleInvocation, kOptionQuoted, FEATURE_TONER_SAVE_MODE},
    {"PageProtect", HandleInvocation, kOptionQuoted, FEATURE_PAGE_PROTECT},
    {"HRC", HandleInvocation, kOptionQuoted, FEATURE_HRC},
    {"DefaultMediaType", HandleDefault, kWord, kNone},
    {"DefaultMultiplePage", HandleDefault, kWord, kNone},
    {"DefaultTonerSaveMode", HandleDefault, kWord, kNone},
    {"DefaultPageProtect", HandleDefault, kWord, kNone},
    {"DefaultHRC", HandleDefault, kWord, kNone},
    {"PageSizeL", HandlePageSizeL, kOptionQuoted, FEATURE_PAGE_SIZE},
    {"DefaultPageSizeL", HandleDefault, kWord, kNone},
    {"ImageableAreaL", HandleImageableAreaL, kOptionQuoted, FEATURE_PAGE_SIZE},
    {"FileVersion", HandleHeaderNumber<&H::fileVersion, ParseFixed>, kText, kNone},
    {"GraphicsMode", HandleInvocation, kOptionQuoted, FEATURE_GRAPHICS_MODE},
    {"DefaultGraphicsMode", HandleDefault, kWord, kNone},
    {"MacroSetting", HandleHeaderTruth<&H::macroSetting>, kWord, kNone},
    {"DefaultFontSetting", HandleHeaderTruth<&H::defaultFontSetting>, kWord, kNone},
    {"Paper", HandleInvocation, kOptionQuoted, FEATURE_PAPER},
    {"TTMODE", HandleInvocation, kOptionQuoted, FEATURE_TTMODE},
    {"DefaultTTMODE", HandleDefault, kWord, kNone},
    {"CompMode1028", HandleHeaderTruth<&H::compMode1028>, kWord, kNone},
    {"SaveMacro", HandleInvocation, kOptionQuoted, FEATURE_SAVE_MACRO},
    {"ShowBiasVolt", HandleHeaderTruth<&H::showBiasVolt>, kWord, kNone},
    {"DefaultBiasVolt", HandleDefault, kWord, kNone},
    {"BiasVolt", HandleInvocation, kOptionQuoted, FEATURE_BIAS_VOLT},
    {"AddUMPD", HandleHeaderTruth<&H::addUMPD>, kWord, kNone},
    {"DefaultQuickPrintSetup", HandleModelFlag<MODEL_FLAG_QUICK_PRINT_SETUP>, kWord, kNone},
    {"DefaultLanguage", HandleHeaderText<&H::defaultLanguage, false>, kWord, kNone},
    {"GrayText", HandleModelFlag<MODEL_FLAG_GRAY_TEXT>, kWord, kNone},
    {"DefaultMQMonitor", HandleModelFlag<MODEL_FLAG_MQ_MONITOR>, kWord, kNone},
    {"DefaultStatusMonitor", HandleModelFlag<MODEL_FLAG_STATUS_MONITOR>, kWord, kNone},
    {"DefaultUseReprint", HandleModelFlag<MODEL_FLAG_USE_REPRINT>, kWord, kNone},
    {"DefaultUsePrinterFonts", HandleModelFlag<MODEL_FLAG_USE_PRINTER_FONTS>, kWord, kNone},
    {"NoBanding", HandleModelFlag<MODEL_FLAG_NO_BANDING>, kWord, kNone},
    {"PrintRateA4", HandlePrintRateA4, kText, kNone},
    {"PrintRateLetter", HandlePrintRateLetter, kText, kNone},
};

namespace {

// Must stay greater than KEYWORD_COUNT. With exactly 127 rows no slot would be free and the search
// for an unknown keyword would never end; with more, building the slots would not end either.
constexpr std::size_t kSlotCount = 127;
// Rows run from 0 to KEYWORD_COUNT - 1, so this value cannot be mistaken for a real row.
constexpr WORD kEmptySlot = KEYWORD_COUNT;

// The full hash is kept beside the row so that a search can pass over most other keywords without
// comparing text.
struct KeywordSlot {
  DWORD hash;
  WORD row;  // kEmptySlot when the slot is free
};

// Open addressing: each keyword goes to hash modulo 127, or the next free
// slot upward, wrapping round.
std::array<KeywordSlot, kSlotCount> BuildKeywordSlots() {
  std::array<KeywordSlot, kSlotCount> slots;
  // Every slot must be marked free first: a plain std::array of this type starts with
  // indeterminate values, and a zero would stand for row 0, Include.
  slots.fill(KeywordSlot{0, kEmptySlot});
  for (WORD row = 0; row < KEYWORD_COUNT; ++row) {
    DWORD hash = NameHash(kKeywordTable[row].keyword);
    // If two keywords both start at slot 126, the first takes it and the second wraps round to
    // slot 0, or to the next free one after that. Rows are entered in table order, so if a keyword
    // were listed twice the earlier row would be found.
    std::size_t slot = hash % kSlotCount;
    while (slots[slot].row != kEmptySlot) slot = (slot + 1) % kSlotCount;
    slots[slot] = KeywordSlot{hash, row};
  }
  return slots;
}

// Built on first use; the initialisation of a function-local static is
// thread-safe, and the slots are only read afterwards.
const std::array<KeywordSlot, kSlotCount>& KeywordSlots() {
  static const std::array<KeywordSlot, kSlotCount> slots = BuildKeywordSlots();
  return slots;
}

}  // namespace

// The row number of a keyword, or -1 when the table does not hold it; test for -1 before using the
// result as an index.
int FindKeyword(const char* keyword) {
  const auto& slots = KeywordSlots();
  // The search has to use the same hash, the same starting slot and the same step as
  // BuildKeywordSlots, or it would miss keywords that were moved on by a collision.
  DWORD hash = NameHash(keyword);
  // With 100 keywords in 127 slots an empty slot always ends the probe.
  for (std::size_t slot = hash % kSlotCount; slots[slot].row != kEmptySlot;
       slot = (slot + 1) % kSlotCount) {
    const KeywordSlot& entry = slots[slot];
    // Equal hashes do not prove equal names, so the text decides. The comparison is exact, upper
    // and lower case included.
    if (entry.hash == hash && std::strcmp(kKeywordTable[entry.row].keyword, keyword) == 0) {
      return entry.row;
    }
  }
  return -1;
}

// Tells whether the statement has the form the class asks for. Under kOptionQuoted, for instance,
// a PageSize statement needs both an option name and a quoted value; if either is missing the
// answer is false.
bool MatchesSyntaxClass(const Statement& statement, WORD syntaxClass) {
  bool hasOption = statement.optionKeyword[0] != '\0';
  // Presence must agree both ways: a missing option fails where one is required, and an unexpected
  // one fails where none is allowed.
  if (hasOption != ((syntaxClass & SYNTAX_OPTION) != 0)) return false;
  switch (syntaxClass & SYNTAX_VALUE_MASK) {
    case 0:
      return true;
    case SYNTAX_QUOTED:
      return statement.valueKind == VALUE_QUOTED;
    case SYNTAX_QUOTED_OR_STRING:
      // Only the kind of value counts here, so an empty text passes and it is left to the handler
      // to judge it.
      return statement.valueKind == VALUE_QUOTED || statement.valueKind == VALUE_STRING;
    default:  // SYNTAX_STRING
      // This is the one form that also refuses an empty value.
      return statement.valueKind == VALUE_STRING && statement.value[0] != '\0';
  }
}
