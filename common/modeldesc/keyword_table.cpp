/*
 * Ties each keyword of a model description to the function that handles it, the statement form it
 * accepts and the feature it belongs to. FindKeyword turns a name into a row number of the table
 * through a hash index, which is built from the table on the first lookup and shared by later
 * ones. MatchesSyntaxClass then tells whether a parsed statement has the form its row asks for.
 * The index holds row numbers, so the table, KEYWORD_COUNT and the slot count have to stay in
 * step.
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
constexpr WORD ONE_QUOTED = SYNTAX_QUOTED;                                  // 0x0001
// The ONE_ classes lack the option bit, so MatchesSyntaxClass refuses a statement that carries an
// option keyword.
constexpr WORD ONE_TEXT = SYNTAX_QUOTED_OR_STRING;                          // 0x0002
constexpr WORD ONE_WORD = SYNTAX_STRING;                                    // 0x0004
// The OPTION_ classes add 0x0008 to a value class, here 0x0008 | 0x0001, and make an option
// keyword compulsory.
constexpr WORD OPTION_QUOTED = SYNTAX_OPTION | SYNTAX_QUOTED;            // 0x0009
constexpr WORD OPTION_TEXT = SYNTAX_OPTION | SYNTAX_QUOTED_OR_STRING;    // 0x000A
constexpr WORD OPTION_WORD = SYNTAX_OPTION | SYNTAX_STRING;              // 0x000C
// No value bit is set, so a value of whatever kind passes. The repeat bit has no test of its own
// in MatchesSyntaxClass.
constexpr WORD REPEAT_ANY = SYNTAX_REPEAT;                               // 0x0010
constexpr WORD REPEAT_TEXT = SYNTAX_REPEAT | SYNTAX_QUOTED_OR_STRING;    // 0x0012
constexpr WORD REPEAT_WORD = SYNTAX_REPEAT | SYNTAX_STRING;              // 0x0014

// For rows whose handler does not need a feature from the table: HandleResScreenAngle, for one,
// names its feature itself. HandleInvocation does read the index, so with this value it passes
// FEATURE_OTHER to the option lookup, as for Collate and Duplex.
constexpr WORD NO_FEATURE = FEATURE_OTHER;

}  // namespace

// A row's position is the number FindKeyword answers, and KEYWORD_COUNT must equal the number of
// rows. Include, End and JCLRes have a null handler: they are known keywords, but code that
// dispatches on a row has to test the pointer before calling it. The template arguments choose the
// header field and the parser or word list, so a plain header value needs only a row here.
// constinit makes the compiler refuse a table that would need run-time initialisation, so it can
// be read during start-up.
constinit const KeywordEntry KEYWORD_TABLE[] = {
    {"Include", nullptr, REPEAT_TEXT, NO_FEATURE},
    {"ColorDevice", HandleHeaderTruth<&H::colorDevice>, ONE_WORD, NO_FEATURE},
    {"Protocols", HandleProtocols, REPEAT_WORD, NO_FEATURE},
    {"NickName", HandleHeaderText<&H::nickName, true>, ONE_TEXT, NO_FEATURE},
    {"LanguageLevel", HandleHeaderNumber<&H::languageLevel, ParseInteger>, ONE_TEXT, NO_FEATURE},
    {"LanguageEncoding", HandleHeaderWord<&H::languageEncoding, ENCODING_WORDS>, ONE_WORD, NO_FEATURE},
    {"LanguageVersion", HandleLanguageVersion, ONE_WORD, NO_FEATURE},
    {"TTRasterizer", HandleHeaderWord<&H::ttRasterizer, RASTERIZER_WORDS>, ONE_WORD, NO_FEATURE},
    {"ExitServer", HandleHeaderText<&H::exitServer, false>, ONE_QUOTED, NO_FEATURE},
    {"Password", HandleHeaderText<&H::password, false>, ONE_QUOTED, NO_FEATURE},
    {"SuggestedJobTimeout", HandleHeaderNumber<&H::suggestedJobTimeout, ParseInteger>, ONE_TEXT, NO_FEATURE},
    {"SuggestedWaitTimeout", HandleHeaderNumber<&H::suggestedWaitTimeout, ParseInteger>, ONE_TEXT, NO_FEATURE},
    {"PrintPSError", HandleHeaderTruth<&H::printPSError>, ONE_WORD, NO_FEATURE},
    {"JCLBegin", HandleHeaderText<&H::jclBegin, true>, ONE_TEXT, NO_FEATURE},
    {"JCLToPSInterpreter", HandleHeaderText<&H::jclToPSInterpreter, true>, ONE_TEXT, NO_FEATURE},
    {"JCLEnd", HandleHeaderText<&H::jclEnd, true>, ONE_TEXT, NO_FEATURE},
    {"LandscapeOrientation", HandleHeaderWord<&H::landscapeOrientation, ORIENTATION_WORDS>, ONE_WORD, NO_FEATURE},
    {"Font", HandleFont, OPTION_TEXT, NO_FEATURE},
    {"CustomPageSize", HandleCustomPageSize, OPTION_QUOTED, NO_FEATURE},
    {"ParamCustomPageSize", HandleParamCustomPageSize, OPTION_WORD, NO_FEATURE},
    {"MaxMediaWidth", HandleHeaderNumber<&H::maxMediaWidth, ParseFixed>, ONE_TEXT, NO_FEATURE},
    {"MaxMediaHeight", HandleHeaderNumber<&H::maxMediaHeight, ParseFixed>, ONE_TEXT, NO_FEATURE},
    {"HWMargins", HandleHWMargins, ONE_WORD, NO_FEATURE},
    {"PageSize", HandleInvocation, OPTION_QUOTED, FEATURE_PAGE_SIZE},
    {"DefaultPageSize", HandleDefault, ONE_WORD, NO_FEATURE},
    {"PageRegion", HandlePageRegion, OPTION_QUOTED, FEATURE_PAGE_SIZE},
    {"ImageableArea", HandleImageableArea, OPTION_QUOTED, FEATURE_PAGE_SIZE},
    {"PaperDimension", HandlePaperDimension, OPTION_QUOTED, FEATURE_PAGE_SIZE},
    {"InputSlot", HandleInputSlot, OPTION_QUOTED, FEATURE_INPUT_SLOT},
    {"DefaultInputSlot", HandleDefault, ONE_WORD, NO_FEATURE},
    {"RequiresPageRegion", HandleRequiresPageRegion, OPTION_WORD, FEATURE_INPUT_SLOT},
    {"Collate", HandleInvocation, OPTION_QUOTED, NO_FEATURE},
    {"DefaultCollate", HandleDefault, ONE_WORD, NO_FEATURE},
    {"Duplex", HandleInvocation, OPTION_QUOTED, NO_FEATURE},
    {"DefaultDuplex", HandleDefault, ONE_WORD, NO_FEATURE},
    {"ManualFeed", HandleInvocation, OPTION_QUOTED, NO_FEATURE},
    {"DefaultManualFeed", HandleDefault, ONE_WORD, NO_FEATURE},
    {"Resolution", HandleResolution, OPTION_QUOTED, FEATURE_RESOLUTION},
    {"JCLResolution", HandleJCLResolution, OPTION_TEXT, FEATURE_RESOLUTION},
    {"DefaultResolution", HandleDefault, ONE_WORD, NO_FEATURE},
    {"DefaultJCLResolution", HandleDefault, ONE_WORD, NO_FEATURE},
    {"SetResolution", HandleSetResolution, OPTION_QUOTED, FEATURE_RESOLUTION},
    {"ScreenAngle", HandleHeaderNumber<&H::screenAngle, ParseFixed>, ONE_TEXT, NO_FEATURE},
    {"ScreenFreq", HandleHeaderNumber<&H::screenFreq, ParseFixed>, ONE_TEXT, NO_FEATURE},
    {"ResScreenAngle", HandleResScreenAngle, OPTION_TEXT, NO_FEATURE},
    {"ResScreenFreq", HandleResScreenFreq, OPTION_TEXT, NO_FEATURE},
    {"FreeVM", HandleHeaderNumber<&H::freeVM, ParseInteger>, ONE_TEXT, NO_FEATURE},
    {"InstalledMemory", HandleInstalledMemory, OPTION_QUOTED, FEATURE_VM_OPTION},
    {"DefaultInstalledMemory", HandleDefault, ONE_WORD, NO_FEATURE},
    {"VMOption", HandleVMOption, OPTION_TEXT, FEATURE_VM_OPTION},
    {"OpenGroup", HandleOpenGroup, REPEAT_WORD, NO_FEATURE},
    {"CloseGroup", HandleCloseGroup, REPEAT_WORD, NO_FEATURE},
    {"OpenUI", HandleOpenUI, OPTION_WORD, NO_FEATURE},
    {"CloseUI", HandleCloseUI, REPEAT_WORD, NO_FEATURE},
    {"JCLOpenUI", HandleOpenUI, OPTION_WORD, NO_FEATURE},
    {"JCLCloseUI", HandleCloseUI, REPEAT_WORD, NO_FEATURE},
    {"OrderDependency", HandleOrderDependency, REPEAT_WORD, NO_FEATURE},
    {"UIConstraints", HandleUIConstraints, REPEAT_WORD, NO_FEATURE},
    {"Extensions", HandleExtensions, REPEAT_WORD, NO_FEATURE},
    {"End", nullptr, REPEAT_ANY, NO_FEATURE},
    {"JCLRes", nullptr, OPTION_TEXT, NO_FEATURE},
    {"PrinterCaps", HandleHeaderNumber<&H::printerCaps, ParseInteger>, ONE_TEXT, NO_FEATURE},
    {"SleepMode", HandleHeaderText<&H::sleepModeList, false>, OPTION_TEXT, NO_FEATURE},
    {"MediaType", HandleInvocation, OPTION_QUOTED, FEATURE_MEDIA_TYPE},
    {"MultiplePage", HandleInvocation, OPTION_QUOTED, FEATURE_MULTIPLE_PAGE},
    {"TonerSaveMode", HandleInvocation, OPTION_QUOTED, FEATURE_TONER_SAVE_MODE},
    {"PageProtect", HandleInvocation, OPTION_QUOTED, FEATURE_PAGE_PROTECT},
    {"HRC", HandleInvocation, OPTION_QUOTED, FEATURE_HRC},
    {"DefaultMediaType", HandleDefault, ONE_WORD, NO_FEATURE},
    {"DefaultMultiplePage", HandleDefault, ONE_WORD, NO_FEATURE},
    {"DefaultTonerSaveMode", HandleDefault, ONE_WORD, NO_FEATURE},
    {"DefaultPageProtect", HandleDefault, ONE_WORD, NO_FEATURE},
    {"DefaultHRC", HandleDefault, ONE_WORD, NO_FEATURE},
    {"PageSizeL", HandlePageSizeL, OPTION_QUOTED, FEATURE_PAGE_SIZE},
    {"DefaultPageSizeL", HandleDefault, ONE_WORD, NO_FEATURE},
    {"ImageableAreaL", HandleImageableAreaL, OPTION_QUOTED, FEATURE_PAGE_SIZE},
    {"FileVersion", HandleHeaderNumber<&H::fileVersion, ParseFixed>, ONE_TEXT, NO_FEATURE},
    {"GraphicsMode", HandleInvocation, OPTION_QUOTED, FEATURE_GRAPHICS_MODE},
    {"DefaultGraphicsMode", HandleDefault, ONE_WORD, NO_FEATURE},
    {"MacroSetting", HandleHeaderTruth<&H::macroSetting>, ONE_WORD, NO_FEATURE},
    {"DefaultFontSetting", HandleHeaderTruth<&H::defaultFontSetting>, ONE_WORD, NO_FEATURE},
    {"Paper", HandleInvocation, OPTION_QUOTED, FEATURE_PAPER},
    {"TTMODE", HandleInvocation, OPTION_QUOTED, FEATURE_TTMODE},
    {"DefaultTTMODE", HandleDefault, ONE_WORD, NO_FEATURE},
    {"CompMode1028", HandleHeaderTruth<&H::compMode1028>, ONE_WORD, NO_FEATURE},
    {"SaveMacro", HandleInvocation, OPTION_QUOTED, FEATURE_SAVE_MACRO},
    {"ShowBiasVolt", HandleHeaderTruth<&H::showBiasVolt>, ONE_WORD, NO_FEATURE},
    {"DefaultBiasVolt", HandleDefault, ONE_WORD, NO_FEATURE},
    {"BiasVolt", HandleInvocation, OPTION_QUOTED, FEATURE_BIAS_VOLT},
    {"AddUMPD", HandleHeaderTruth<&H::addUMPD>, ONE_WORD, NO_FEATURE},
    {"DefaultQuickPrintSetup", HandleModelFlag<MODEL_FLAG_QUICK_PRINT_SETUP>, ONE_WORD, NO_FEATURE},
    {"DefaultLanguage", HandleHeaderText<&H::defaultLanguage, false>, ONE_WORD, NO_FEATURE},
    {"GrayText", HandleModelFlag<MODEL_FLAG_GRAY_TEXT>, ONE_WORD, NO_FEATURE},
    {"DefaultMQMonitor", HandleModelFlag<MODEL_FLAG_MQ_MONITOR>, ONE_WORD, NO_FEATURE},
    {"DefaultStatusMonitor", HandleModelFlag<MODEL_FLAG_STATUS_MONITOR>, ONE_WORD, NO_FEATURE},
    {"DefaultUseReprint", HandleModelFlag<MODEL_FLAG_USE_REPRINT>, ONE_WORD, NO_FEATURE},
    {"DefaultUsePrinterFonts", HandleModelFlag<MODEL_FLAG_USE_PRINTER_FONTS>, ONE_WORD, NO_FEATURE},
    {"NoBanding", HandleModelFlag<MODEL_FLAG_NO_BANDING>, ONE_WORD, NO_FEATURE},
    {"PrintRateA4", HandlePrintRateA4, ONE_TEXT, NO_FEATURE},
    {"PrintRateLetter", HandlePrintRateLetter, ONE_TEXT, NO_FEATURE},
};

namespace {

// Must stay above the number of keywords. With 127 keywords the search for an unknown name would
// find no empty slot and never end; with 128 the building loop itself would not end.
constexpr std::size_t SLOT_COUNT = 127;
// One past the last row number, so it cannot be mistaken for a row.
constexpr WORD EMPTY_SLOT = KEYWORD_COUNT;

struct KeywordSlot {
  // The full hash is kept, not its remainder, so that most foreign entries met on a probe are
  // passed over without comparing text.
  DWORD hash;
  WORD row;  // EMPTY_SLOT when the slot is free
};

// Open addressing: each keyword goes to hash modulo 127, or the next free
// slot upward, wrapping round.
std::array<KeywordSlot, SLOT_COUNT> BuildKeywordSlots() {
  std::array<KeywordSlot, SLOT_COUNT> slots;
  // The array starts with indeterminate contents, and the loop below relies on the empty mark to
  // find free slots.
  slots.fill(KeywordSlot{0, EMPTY_SLOT});
  for (WORD row = 0; row < KEYWORD_COUNT; ++row) {
    DWORD hash = NameHash(KEYWORD_TABLE[row].keyword);
    // A hash of 253 starts at slot 126; if that is taken, the next one tried is (126 + 1) % 127,
    // which is slot 0.
    std::size_t slot = hash % SLOT_COUNT;
    while (slots[slot].row != EMPTY_SLOT) slot = (slot + 1) % SLOT_COUNT;
    // Rows go in by ascending number, so if a keyword were listed twice the search would meet the
    // earlier row first.
    slots[slot] = KeywordSlot{hash, row};
  }
  return slots;
}

// Built on first use; the initialisation of a function-local static is
// thread-safe, and the slots are only read afterwards.
const std::array<KeywordSlot, SLOT_COUNT>& KeywordSlots() {
  // Building inside the function, rather than in a global object, lets a lookup made during
  // another file's static initialisation still find a finished index.
  static const std::array<KeywordSlot, SLOT_COUNT> slots = BuildKeywordSlots();
  return slots;
}

}  // namespace

// Answers a row number of KEYWORD_TABLE, or -1 for an unknown keyword, so the result must be
// tested before it is used as an index.
int FindKeyword(const char* keyword) {
  const auto& slots = KeywordSlots();
  // This must be the same hash function that placed the keywords; otherwise the probe starts at
  // the wrong slot.
  DWORD hash = NameHash(keyword);
  // With 100 keywords in 127 slots an empty slot always ends the probe.
  for (std::size_t slot = hash % SLOT_COUNT; slots[slot].row != EMPTY_SLOT;
       slot = (slot + 1) % SLOT_COUNT) {
    const KeywordSlot& entry = slots[slot];
    // Equal hashes do not prove equal names, so the text decides. The comparison is exact,
    // including upper and lower case.
    if (entry.hash == hash && std::strcmp(KEYWORD_TABLE[entry.row].keyword, keyword) == 0) {
      return entry.row;
    }
  }
  // An empty slot proves the keyword absent: building puts each one in the first free slot from
  // its starting point, and no entry is removed later.
  return -1;
}

bool MatchesSyntaxClass(const Statement& statement, WORD syntaxClass) {
  // A statement without an option keyword carries an empty text here, not a null pointer, which
  // this line would dereference.
  bool hasOption = statement.optionKeyword[0] != '\0';
  // The test works both ways: an option that is not expected is refused just like a missing one
  // that is required.
  if (hasOption != ((syntaxClass & SYNTAX_OPTION) != 0)) return false;
  // The mask leaves only the bits for the kind of value; the option bit has been dealt with above.
  switch (syntaxClass & SYNTAX_VALUE_MASK) {
    case 0:
      return true;
    case SYNTAX_QUOTED:
      // Only the kind is tested, so an empty quoted text passes.
      return statement.valueKind == VALUE_QUOTED;
    case SYNTAX_QUOTED_OR_STRING:
      return statement.valueKind == VALUE_QUOTED || statement.valueKind == VALUE_STRING;
    default:  // SYNTAX_STRING
      // A quoted value is refused here even if it holds a single word, and an unquoted one must
      // not be empty. Handlers of such rows can therefore count on at least one character.
      return statement.valueKind == VALUE_STRING && statement.value[0] != '\0';
  }
}
