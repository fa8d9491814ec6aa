/*
 * Turns the paper number in a settings record into one of the model's page sizes, and that page
 * size into the measures a page is laid out on. FindPaper picks a name through the model's Paper
 * feature, or through the built-in name table when the model has none, and stores it in the paper
 * record and in dmFormName. FillPaperGeometry later finds the PageSize option again by that stored
 * name, so FindPaper has to run first and the name must stay unaltered in between. User-defined
 * paper takes its measures from the private section and only its margins from the model.
 */
#include "settings/paper.h"

#include <cstring>
#include <iterator>

#include "base/text.h"
#include "modeldesc/list_element.h"
#include "modeldesc/queries.h"

namespace {

struct PaperName {
  const char* name;
  SHORT number;
};

// The numbers the family's PageSize option names stand for when the model has
// no Paper feature to say so itself.
constexpr PaperName PAPER_NAMES[] = {
    {"A4", 9},           {"Letter", 1},       {"Legal", 5},        {"Executive", 7},
    {"A5", 11},          {"B5", 34},          {"JISB5", 13},       {"B6", 35},
    {"Com10", 20},       {"Monarch", 37},     {"DL", 27},          {"C5", 28},
    {"C4", 30},          {"User", 256},       {"OrganizerJ", 257}, {"OrganizerK", 258},
    {"OrganizerL", 259}, {"OrganizerM", 260}, {"A6", 70},          {"A4Long", 262},
    {"3x5", 261},        {"Postcard", 43},    {"JE4", 91},         {"JL3", 73},
};

// This is also Letter's number, so a table search for paper 1 stops at the first PageSize option
// that is either Letter or missing from the table.
constexpr SHORT UNLISTED_PAPER_NUMBER = 1;
// 72 points of 256 units each: 72 * 256 = 18432.
constexpr LONG MODEL_UNITS_PER_INCH = 18432;
constexpr LONG MICROMETRES_PER_INCH = 25400;

// Only `a` may be null; `b` goes to strcmp unchecked.
bool Equal(const char* a, const char* b) { return a != nullptr && std::strcmp(a, b) == 0; }

// The number of a Paper option: its invocation read as a decimal number.
LONG InvocationNumber(const OptionRecord* option) {
  // An option without an invocation counts as paper 0.
  return option->invocation != nullptr ? LeadingDecimal(option->invocation) : 0;
}

// The first option of the Paper feature that stands for paper `number`, or none.
const OptionRecord* PaperOption(const FeatureRecord* paperFeature, LONG number) {
  for (const OptionRecord* option = OptionAt(paperFeature, 0); option != nullptr;
       option = option->next) {
    if (InvocationNumber(option) == number) return option;
  }
  return nullptr;
}

// The first PageSize option whose name the paper name table maps to `number`.
const OptionRecord* PageSizeOptionOfNumber(const FeatureRecord* pageSize, LONG number) {
  for (const OptionRecord* option = OptionAt(pageSize, 0); option != nullptr;
       option = option->next) {
    if (PaperNumberOfName(option->name) == number) return option;
  }
  return nullptr;
}

// Stores the found name in the paper record and the record's form name.
void TakeName(SettingsRecord& settings, PaperRecord& paper, const char* name) {
  WideFromAnsi(paper.paperName, name, static_cast<INT>(std::size(paper.paperName)));
  CopyWideField(settings.dm.dmFormName, paper.paperName, CCHFORMNAME);
}

}  // namespace

const PageSizeOptionRecord* FindPageSizeOption(const ModelData& model, const char* name,
                                               WORD& position) {
  position = 0;
  const FeatureRecord* pageSize = PredefinedFeature(model, FEATURE_PAGE_SIZE);
  // The bound on `position` ends the walk before a real place in the list could equal
  // VOID_POSITION, the value that means none.
  for (const OptionRecord* option = OptionAt(pageSize, 0);
       option != nullptr && name != nullptr && position < VOID_POSITION;
       option = option->next, ++position) {
    if (Equal(option->translation, name) || Equal(option->name, name)) {
      // The cast relies on entries of the PageSize list being whole PageSizeOptionRecords that
      // begin with the common option record; an option from another feature's list must not be
      // cast this way.
      return reinterpret_cast<const PageSizeOptionRecord*>(option);
    }
  }
  position = VOID_POSITION;
  return nullptr;
}

SHORT PaperNumberOfName(const char* name) {
  for (const PaperName& entry : PAPER_NAMES) {
    if (Equal(name, entry.name)) return entry.number;
  }
  return UNLISTED_PAPER_NUMBER;
}

LONG TenthsMillimetreToModelUnits(WORD tenths) {
  // For 210 mm, 2100 tenths give 826 hundredths of an inch, 594 points and 152064 units. The
  // largest WORD, 65535, gives 4755456, so no step overflows a LONG.
  const LONG hundredthsOfInch = LONG{tenths} * 100 / 254;
  const LONG points = hundredthsOfInch * 72 / 100;
  return points * 256;
}

LONG ModelUnitsToTenthsMillimetre(LONG units) {
  // The product needs 64 bits: 152064 * 25400 is already 3862425600. That width comes out as
  // 209550 micrometres and then 2095 tenths, so 2100 does not survive the way there and back.
  const LONGLONG micrometres = LONGLONG{units} * MICROMETRES_PER_INCH / MODEL_UNITS_PER_INCH;
  return static_cast<LONG>(micrometres / 100);
}

INT FindPaper(SettingsRecord* settings, const ModelData* model, PaperRecord* paper) {
  if (settings == nullptr || model == nullptr || paper == nullptr) return PAPER_NOT_FOUND;
  // Cleared before the first check of the record's content, so a failed search leaves paperKind 0,
  // which equals PAPER_KIND_USER. The return value, not the paper record, tells whether a paper
  // was found.
  std::memset(paper, 0, sizeof *paper);
  DEVMODEW& dm = settings->dm;
  if (!(dm.dmFields & DM_PAPERSIZE)) return PAPER_NOT_FOUND;
  const FeatureRecord* paperFeature = PredefinedFeature(*model, FEATURE_PAPER);

  if (dm.dmPaperSize == DMPAPER_USER) {
    paper->paperKind = PAPER_KIND_USER;
    paper->paperWidth = TenthsMillimetreToModelUnits(settings->priv.customWidth);
    paper->paperHeight = TenthsMillimetreToModelUnits(settings->priv.customLength);
    // Without such an option the answer is still PAPER_USER_DEFINED, but paperName stays empty and
    // dmFormName keeps its old text.
    if (const OptionRecord* option = PaperOption(paperFeature, DMPAPER_USER)) {
      TakeName(*settings, *paper, option->name);
    }
    return PAPER_USER_DEFINED;
  }

  // The Paper feature, when there is one, says which page size each paper number is.
  const OptionRecord* match =
      paperFeature != nullptr
          ? PaperOption(paperFeature, dm.dmPaperSize)
          : PageSizeOptionOfNumber(PredefinedFeature(*model, FEATURE_PAGE_SIZE), dm.dmPaperSize);
  if (match == nullptr) return PAPER_NOT_FOUND;
  WORD position;
  // The name is searched for afresh among translations and names, so an earlier PageSize option
  // whose translation equals it wins.
  const PageSizeOptionRecord* pageSize = FindPageSizeOption(*model, match->name, position);
  if (pageSize == nullptr) return PAPER_NOT_FOUND;
  paper->paperKind = PAPER_KIND_PAGE_SIZE;
  paper->paperWidth = static_cast<LONG>(pageSize->paperWidth);
  paper->paperHeight = static_cast<LONG>(pageSize->paperHeight);
  // Comes after both lookups, so a failed search leaves dmFormName as it was.
  TakeName(*settings, *paper, match->name);
  return PAPER_FOUND;
}

bool FillPaperGeometry(const ModelData* model, const PaperRecord* paper, PaperGeometry* geometry) {
  if (model == nullptr || paper == nullptr || geometry == nullptr) return false;
  if (paper->paperKind != PAPER_KIND_PAGE_SIZE && paper->paperKind != PAPER_KIND_USER) {
    return false;
  }
  CHAR name[sizeof PaperRecord::paperName / sizeof(WCHAR)];
  AnsiFromWide(name, paper->paperName, static_cast<INT>(std::size(name)));
  WORD position;
  const PageSizeOptionRecord* option = FindPageSizeOption(*model, name, position);
  if (option == nullptr) return false;

  CopyWideField(geometry->paperName, paper->paperName, std::size(geometry->paperName));
  CopyAnsiField(geometry->optionName, option->common.name, sizeof geometry->optionName);
  const ImageableArea& area = option->imageableArea;
  const auto x0 = static_cast<LONG>(area.lowerLeftX);
  const auto y0 = static_cast<LONG>(area.lowerLeftY);
  const auto optionWidth = static_cast<LONG>(option->paperWidth);
  const auto optionHeight = static_cast<LONG>(option->paperHeight);
  if (paper->paperKind == PAPER_KIND_PAGE_SIZE) {
    geometry->imageableArea = {x0, y0, static_cast<LONG>(area.upperRightX),
                               static_cast<LONG>(area.upperRightY)};
    geometry->rasterOffsetX = static_cast<LONG>(area.rasterOffsetX);
    geometry->rasterOffsetY = static_cast<LONG>(area.rasterOffsetY);
    geometry->paperWidth = optionWidth;
    geometry->paperHeight = optionHeight;
  } else {
    // The user's own measures with the margins of the model's user-defined size.
    // A damaged model's numbers wrap instead of overflowing.
    const auto difference = [](LONG a, LONG b) { return static_cast<LONG>(LONGLONG{a} - b); };
    const LONG width = paper->paperWidth;
    const LONG height = paper->paperHeight;
    // The lower-left margins are repeated at the upper right: a width of 152064 with x0 = 4608
    // ends the imageable area at 147456. The option's own upper-right corner fits only the
    // option's own size and is not used.
    geometry->imageableArea = {x0, y0, difference(width, x0), difference(height, y0)};
    // How much narrower the user's paper is than the option's: 156672 - 152064 = 4608. Wider paper
    // gives a negative offset.
    geometry->rasterOffsetX = difference(optionWidth, width);
    geometry->rasterOffsetY = difference(optionHeight, height);
    geometry->paperWidth = width;
    geometry->paperHeight = height;
  }
  geometry->turned = 0;
  geometry->pageSizeIndex = position;
  return true;
}
