/*
 * Turns the settings record, the model's paper data and the model settings INI into rows, names
 * and defaults for trays and options, without touching a window. The trayPaper table drives it:
 * column 0 is the paper, where TRAY_ABSENT leaves the entry out of the lists, and column 1 is the
 * tray's ID. Entries 0 to 3 are trays, 4 to 10 tower trays and 11 the last source. Both functions
 * that change the record run ApplyTowerFeeder before the call that works out the dependent
 * settings.
 */
#include "sheets/accessories_rules.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "modeldesc/queries.h"
#include "printer/device_values.h"
#include "printer/printer_values.h"
#include "pxwin/profile.h"
#include "services/decimal_text.h"
#include "services/spooler_info.h"
#include "services/string_tables.h"
#include "settings/model_identity.h"

namespace {

constexpr BYTE MODEL_NUMBER_1 = 1;
constexpr BYTE MODEL_NUMBER_2 = 2;
// Entries 4 to 10 are the seven tower trays, so LAST_ENTRY must stay TOWER_FIRST_ENTRY +
// TOWER_ENTRIES (4 + 7 = 11); the name and source functions split the table at these two bounds.
constexpr int TOWER_FIRST_ENTRY = 4;
constexpr int TOWER_ENTRIES = 7;
constexpr int LAST_ENTRY = 11;
constexpr WORD TOWER_BITS = 0x00F0;
constexpr WORD FIRST_TOWER_SOURCE = 263;

// String ids of the page.
constexpr UINT TRAY_FORMAT = 3047;
constexpr UINT LOWER_TRAY_NAME = 3049;
constexpr UINT MP_TRAY_NAME = 3052;
constexpr UINT TOWER_FORMAT = 3053;
constexpr UINT UNDEFINED_PAPER = 3064;
constexpr UINT UNKNOWN_TRAY_ID = 3066;
constexpr UINT MANUAL_NAME = 1088;
constexpr UINT USER_DEFINED_PAPER = 1108;
constexpr UINT AUTO_SELECT = 65529;

constexpr WORD USER_PAPER = 256;
constexpr WORD MAX_TAB_STOPS = 16;

constexpr WCHAR CONFIG_SECTION[] = u"PXDRV008 config";
constexpr LPCWSTR NAME_SECTIONS[] = {u"INTRAY", u"OUTTRAY", u"DX", u"STORAGE"};
constexpr DWORD KEY_LIST_ROOM = 4096;
constexpr DWORD VALUE_ROOM = 64;

std::u16string LoadText(HMODULE strings, UINT id) {
  WCHAR text[256] = {};
  const INT length = LoadStringW(strings, id, text, 256);
  return std::u16string(text, length > 0 ? static_cast<std::size_t>(length) : 0);
}

std::u16string Ascii(std::string_view text) { return std::u16string(text.begin(), text.end()); }

// A string with its first "%2d" (or "%d") replaced by `number`, two columns
// wide for "%2d". The string is resource text, so it is never used as a
// format of its own.
std::u16string WithNumber(std::u16string text, int number) {
  std::u16string digits = Decimal(static_cast<DWORD>(number));
  // With "Tray%2d", 3 gives "Tray 3" and 12 gives "Tray12". "%2d" is looked for first, and text
  // with neither mark comes back unchanged.
  std::size_t at = text.find(u"%2d");
  std::size_t length = 3;
  if (at != std::u16string::npos) {
    if (digits.size() < 2) digits.insert(0, 1, u' ');
  } else {
    at = text.find(u"%d");
    length = 2;
  }
  if (at == std::u16string::npos) return text;
  return text.replace(at, length, digits);
}

// The text of a fixed-size name field, up to its NUL or its end.
template <std::size_t N>
std::u16string_view FieldText(const WCHAR (&field)[N]) {
  const std::u16string_view all(field, N);
  // With no NUL in the field, find gives npos and substr keeps all N characters, so a completely
  // filled field is read without running past its end.
  return all.substr(0, all.find(u'\0'));
}

// The model settings INI: the file named by the record, from the Windows folder.
std::u16string ModelSettingsIni(const PrivateSettings& priv) { return std::u16string(FieldText(priv.modelDataName)); }

// A paper keyword as the page names it: the keyword-to-string table, with
// the long-edge names on model number 2.
UINT PaperKeywordName(BYTE modelNumber, const char* keyword) {
  if (modelNumber == MODEL_NUMBER_2) {
    struct LongEdge {
      const char* keyword;
      UINT id;
    };
    constexpr LongEdge LONG_EDGE[] = {{"Letter", 568}, {"Executive", 572}, {"A4", 570}, {"B5", 577}};
    for (const LongEdge& row : LONG_EDGE) {
      if (std::strcmp(row.keyword, keyword) == 0) return row.id;
    }
  }
  return PaperKeywordString(keyword);
}

// A paper of the list: its keyword, its code and the string of its row.
struct PaperChoice {
  // Borrowed from the model data or from a literal, so a choice must not outlive the ModelData it
  // was made from.
  const char* keyword;
  LONG code;
  UINT name;
};

// The list offered when the model has no paper list.
constexpr PaperChoice FIXED_PAPERS[] = {
    {"A4", 9, 1097},   {"Letter", 1, 1094}, {"Legal", 5, 1095}, {"Executive", 7, 1096},
    {"A5", 11, 1099},  {"B5", 13, 1098},    {"C5", 28, 1103},   {"Com10", 20, 1101},
    {"DL", 27, 1102},  {"Monarch", 37, 1100}, {"User", 256, 1108},
};

std::vector<PaperChoice> PaperChoices(const ModelData* model) {
  std::vector<PaperChoice> choices;
  const FeatureRecord* papers = model != nullptr ? PredefinedFeature(*model, FEATURE_PAPER) : nullptr;
  for (DWORD i = 0; i < OptionCount(papers); ++i) {
    const OptionRecord& option = *OptionAt(papers, i);
    const char* keyword = option.name != nullptr ? option.name : "";
    const LONG code = option.invocation != nullptr ? std::atol(option.invocation) : 0;
    choices.push_back({keyword, code, PaperKeywordString(keyword)});
  }
  // Any empty result ends up here, so callers never see an empty list.
  if (choices.empty()) choices.assign(std::begin(FIXED_PAPERS), std::end(FIXED_PAPERS));
  return choices;
}

// The first line of a paper's string: the fixed list's strings carry the
// size on a second line.
std::u16string PaperText(HMODULE strings, UINT id) {
  std::u16string text = LoadText(strings, id);
  return text.substr(0, text.find(u'\n'));
}

// The user-defined row: the custom name with the row's text in parentheses
// when one is set.
std::u16string UserPaperText(const PrivateSettings& priv, std::u16string text) {
  const std::u16string_view custom = FieldText(priv.customName);
  return custom.empty() ? text : std::u16string(custom) + u" (" + text + u")";
}

std::u16string TrayPaperName(const SettingsRecord& record, const ModelData* model, LONG paper, HMODULE strings) {
  switch (paper) {
    case TRAY_PAPER_UNKNOWN: return LoadText(strings, UNDEFINED_PAPER);
    case USER_PAPER: return LoadText(strings, USER_DEFINED_PAPER);
    case 2048: return LoadText(strings, 3982);
    case 2049: return LoadText(strings, 3983);
    case 2050: return LoadText(strings, 3984);
    default: break;
  }
  const BYTE modelNumber = ModelNumber(record.priv);
  for (const PaperChoice& choice : PaperChoices(model)) {
    // The first paper with the code wins. Its name is looked up again by keyword, not taken from
    // choice.name, so the model number 2 names apply.
    if (choice.code == paper) return PaperText(strings, PaperKeywordName(modelNumber, choice.keyword));
  }
  return LoadText(strings, UNDEFINED_PAPER);
}

std::u16string TrayIdText(BYTE modelNumber, LONG id, HMODULE strings) {
  // TRAY_ABSENT is tested before the sign, so an absent ID shows as blanks and only other negative
  // values show as unknown.
  if (modelNumber != MODEL_NUMBER_1 || id == TRAY_ABSENT) return u"    ";
  if (id < 0) return LoadText(strings, UNKNOWN_TRAY_ID);
  return Decimal(static_cast<DWORD>(id));
}

bool OneOf(const char* keyword, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (std::strcmp(keyword, name) == 0) return true;
  }
  return false;
}

// The tower feeder rule of model number 1: without support bits 4 to 7 are
// no tower; a first-page or other-pages source naming a tower tray that is
// not there becomes automatic.
void ApplyTowerFeeder(SettingsRecord& record, bool towerFeeder) {
  PrivateSettings& priv = record.priv;
  if (ModelNumber(priv) != MODEL_NUMBER_1) return;
  // The bits are cleared first because the tray count below is taken from the same word, and the
  // source tests then rest on that count.
  if (!towerFeeder) priv.accessoriesLow &= static_cast<WORD>(~TOWER_BITS);
  const int tower = TowerFeederTrays(priv.accessoriesLow);
  const auto missingTower = [tower](WORD source) {
    // With two tower trays, 263 and 264 stand and 265 to 269 are missing. Sources outside 263 to
    // 269 never count as missing.
    return source >= FIRST_TOWER_SOURCE && source < FIRST_TOWER_SOURCE + TOWER_ENTRIES &&
           source - FIRST_TOWER_SOURCE >= tower;
  };
  // The first-page source and dmDefaultSource are reset as a pair when either is missing, while
  // the other-pages source is judged alone.
  if (missingTower(priv.firstPageSource) || missingTower(static_cast<WORD>(record.dm.dmDefaultSource))) {
    priv.firstPageSource = SOURCE_AUTOMATIC;
    record.dm.dmDefaultSource = SOURCE_AUTOMATIC;
  }
  if (missingTower(priv.otherPagesSource)) priv.otherPagesSource = SOURCE_AUTOMATIC;
}

}  // namespace

bool HasLowerTrayOption(BYTE m) {
  const bool without = m == 3 || m == 4 || m == 13 || m == 14 || (m >= 0x48 && m <= 0x52) ||
                       (m >= 0x55 && m <= 0x57) || (m >= 0xC0 && m <= 0xDF) || m == 0xF0;
  return !without;
}

bool HasMpTray(BYTE modelNumber) {
  // Model number 2 shows its last source only when the tray is installed.
  return modelNumber == MODEL_NUMBER_1 || modelNumber == MODEL_NUMBER_2 || HasDuplexUnit(modelNumber);
}

// Starting from 32, models 3, 4, 72, 74, 76 and 82 get 30, model 9 gets 20, model 10 gets 24 and
// model 16 gets 48.
WORD ModelDefaultMemory(BYTE modelNumber) {
  constexpr WORD BASE = 32;
  switch (modelNumber) {
    case 3: case 4: case 72: case 74: case 76: case 82: return BASE - 2;
    case 9: return BASE - 12;
    case 10: return BASE - 8;
    case 16: return BASE + 16;
    default: return BASE;
  }
}

bool TowerFeederSupported(const PrivateSettings& priv) {
  const std::u16string ini = ModelSettingsIni(priv);
  // A missing file, section or key gives the default 0, so support has to be stated by a nonzero
  // number.
  return !ini.empty() && GetPrivateProfileIntW(CONFIG_SECTION, u"TfSupport", 0, ini.c_str()) != 0;
}

std::u16string AccessoryName(const PrivateSettings& priv, int bit, HMODULE strings) {
  const std::u16string ini = ModelSettingsIni(priv);
  char wanted[16];
  // Bit 4 becomes "0x0010". The INI value has to be written with the same four digits, since it is
  // compared as text, though letter case does not matter.
  std::snprintf(wanted, sizeof wanted, "0x%04X", 1u << bit);
  const std::u16string value = Ascii(wanted);
  for (LPCWSTR section : NAME_SECTIONS) {
    if (ini.empty()) break;
    std::u16string keys(KEY_LIST_ROOM, u'\0');
    // A null key name asks for the names of all keys in the section, each ended by a NUL. A list
    // longer than the buffer is cut off, so later keys would not be found.
    const DWORD length = GetPrivateProfileStringW(section, nullptr, u"", keys.data(), KEY_LIST_ROOM, ini.c_str());
    keys.resize(length);
    for (std::size_t at = 0; at < keys.size();) {
      const std::size_t end = std::min(keys.find(u'\0', at), keys.size());
      const std::u16string key = keys.substr(at, end - at);
      at = end + 1;
      if (key.empty()) continue;
      WCHAR found[VALUE_ROOM] = {};
      GetPrivateProfileStringW(section, key.c_str(), u"", found, VALUE_ROOM, ini.c_str());
      if (!SameTextIgnoringCase(std::u16string_view(found), value)) continue;
      // The first match ends the search over all sections. Without a "_" the whole key is the
      // name.
      return key.substr(0, key.find(u'_'));
    }
  }
  return bit == 0 ? LoadText(strings, LOWER_TRAY_NAME) : u"???";
}

void KeepHandledAccessories(SettingsRecord* record, bool towerFeeder) {
  ApplyTowerFeeder(*record, towerFeeder);
  FollowInstalledOptions(record);
}

void RestoreDefaultAccessories(HANDLE printer, SettingsRecord* record, bool towerFeeder) {
  PrivateSettings& priv = record->priv;
  DWORD value = 0;
  if (!GetPrinterDword(printer, DEFAULT_ACCESSORIES_VALUE, &value)) value = 0;
  // The value holds both option words: 0x00010003 gives 3 for accessoriesLow and 1 for
  // accessoriesHigh.
  priv.accessoriesLow = static_cast<WORD>(value);
  priv.accessoriesHigh = static_cast<WORD>(value >> 16);
  // Everything is made absent first, then the built-in trays are put back. The last entry and the
  // lower tray get only a paper here; entry 0 gets an unknown ID as well.
  for (int entry = 0; entry < TRAY_ENTRIES; ++entry) {
    priv.trayPaper[entry][0] = priv.trayPaper[entry][1] = TRAY_ABSENT;
  }
  priv.trayPaper[0][0] = priv.trayPaper[0][1] = TRAY_PAPER_UNKNOWN;
  priv.trayPaper[LAST_ENTRY][0] = TRAY_PAPER_UNKNOWN;
  if (priv.accessoriesLow & ACCESSORY_LOWER_TRAY) priv.trayPaper[1][0] = TRAY_PAPER_UNKNOWN;
  priv.undefinedTrayPaper = SOURCE_AUTOMATIC;
  priv.installedMemoryMB = GetPrinterDword(printer, DEFAULT_MEMORY_VALUE, &value)
                               ? static_cast<WORD>(value)
                               : ModelDefaultMemory(ModelNumber(priv));
  // The tower rule comes after the default options are loaded, which may bring tower bits back,
  // and before ApplyAccessories derives the rest from them.
  ApplyTowerFeeder(*record, towerFeeder);
  ApplyAccessories(record);
}

// The tests narrow step by step. Model number 2 takes everything; other models refuse the three
// large sizes in every tray, even for entry -1; after that only entries 0 and 1 of models other
// than number 1 refuse more. "Com10" is refused by both, "A6" by entry 1 alone.
bool TrayTakesPaper(BYTE modelNumber, int entry, const char* keyword) {
  if (modelNumber == MODEL_NUMBER_2) return true;
  if (OneOf(keyword, {"A3", "Ledger", "JISB4"})) return false;
  if (modelNumber == MODEL_NUMBER_1 || entry < 0 || entry > 1) return true;
  if (OneOf(keyword, {"Com10", "DL", "C5", "Monarch", "OrganizerJ", "OrganizerK", "OrganizerL", "OrganizerM", "3x5",
                      "A4Long", "DLYOKO", "User", "JE4", "JL3"})) {
    return false;
  }
  return entry == 0 || !OneOf(keyword, {"B6", "A6", "Postcard"});
}

std::u16string TrayEntryName(BYTE modelNumber, int entry, HMODULE strings) {
  if (entry < TOWER_FIRST_ENTRY) return WithNumber(LoadText(strings, TRAY_FORMAT), entry + 1);
  if (entry < LAST_ENTRY) return WithNumber(LoadText(strings, TOWER_FORMAT), entry - TOWER_FIRST_ENTRY + 1);
  return LoadText(strings, HasMpTray(modelNumber) ? MP_TRAY_NAME : MANUAL_NAME);
}

std::vector<AccessoryRow> TrayListRows(const SettingsRecord& record, const ModelData* model, HMODULE strings) {
  const BYTE modelNumber = ModelNumber(record.priv);
  std::vector<AccessoryRow> rows;
  for (int entry = 0; entry < TRAY_ENTRIES; ++entry) {
    const LONG paper = record.priv.trayPaper[entry][0];
    // Absent trays leave no gap, so a row's position is not its entry; the entry travels as the
    // row's data.
    if (paper == TRAY_ABSENT) continue;
    rows.push_back({TrayEntryName(modelNumber, entry, strings) + u"\t" +
                        TrayPaperName(record, model, paper, strings) + u"\t" +
                        TrayIdText(modelNumber, record.priv.trayPaper[entry][1], strings),
                    entry});
  }
  return rows;
}

std::vector<AccessoryRow> TrayPaperRows(const SettingsRecord& record, const ModelData* model, int entry,
                                        HMODULE strings) {
  const BYTE modelNumber = ModelNumber(record.priv);
  std::vector<AccessoryRow> rows;
  for (const PaperChoice& choice : PaperChoices(model)) {
    if (!TrayTakesPaper(modelNumber, entry, choice.keyword)) continue;
    std::u16string text = PaperText(strings, choice.name);
    if (choice.code == USER_PAPER) text = UserPaperText(record.priv, text);
    rows.push_back({text, choice.code});
  }
  rows.push_back({LoadText(strings, UNDEFINED_PAPER), TRAY_PAPER_UNKNOWN});
  return rows;
}

std::vector<AccessoryRow> DefaultSourceRows(const PrivateSettings& priv, HMODULE strings) {
  const BYTE modelNumber = ModelNumber(priv);
  std::vector<AccessoryRow> rows{{LoadText(strings, AUTO_SELECT), SOURCE_AUTOMATIC}};
  // Sources go by the count of present trays, not by the entry: with entries 0 and 2 present,
  // entry 2 is named Tray 3 but gets source 2. Four entries come before the tower, so the index
  // stays within these four values.
  constexpr LONG_PTR TRAY_SOURCES[] = {1, 2, 3, 256};
  int trays = 0;
  int towers = 0;
  for (int entry = 0; entry < TRAY_ENTRIES; ++entry) {
    if (priv.trayPaper[entry][0] == TRAY_ABSENT) continue;
    LONG_PTR data;
    if (entry < TOWER_FIRST_ENTRY) {
      data = TRAY_SOURCES[trays++];
    } else if (entry < LAST_ENTRY) {
      data = FIRST_TOWER_SOURCE + towers++;
    } else {
      data = HasMpTray(modelNumber) ? 258 : 4;
    }
    rows.push_back({TrayEntryName(modelNumber, entry, strings), data});
  }
  return rows;
}

std::vector<INT> TrayListTabStops(const BYTE* resource, DWORD size) {
  const std::vector<INT> fallback{68, 140};
  if (resource == nullptr || size < 2) return fallback;
  const auto word = [resource](DWORD at) { return static_cast<WORD>(resource[at] | resource[at + 1] << 8); };
  const WORD count = word(0);
  // Two bytes of count and two per stop: a count of 2 needs 6 bytes. Bytes beyond that are
  // ignored.
  if (count == 0 || count > MAX_TAB_STOPS || DWORD{2} + 2u * count > size) return fallback;
  std::vector<INT> stops;
  for (WORD i = 0; i < count; ++i) stops.push_back(word(2 + 2u * i));
  return stops;
}
