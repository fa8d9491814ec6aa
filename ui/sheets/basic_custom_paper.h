// The user-defined paper sizes of the User Defined Size dialog: the store
// kept in the printer data value "CstPaper", the units the sizes are shown
// in and the reading of the numbers typed.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pxwin/types.h"

constexpr WCHAR CUSTOM_PAPER_VALUE[] = u"CstPaper";
constexpr std::size_t CUSTOM_PAPER_NAME_ROOM = 16;  // characters
constexpr std::size_t CUSTOM_PAPER_LIMIT = 16;      // records
constexpr DWORD CUSTOM_PAPER_READ_BYTES = 1120;

// Sizes are tenths of a millimetre; the unit only says how they are shown.
constexpr WORD UNIT_MM = 0;
constexpr WORD UNIT_INCH = 1;
constexpr WORD CUSTOM_WIDTH_MIN = 699;
constexpr WORD CUSTOM_WIDTH_MAX = 2159;
constexpr WORD CUSTOM_HEIGHT_MIN = 1160;
constexpr WORD CUSTOM_HEIGHT_MAX = 4064;

struct CustomPaper {
  std::u16string name;
  WORD unit;
  WORD width;
  WORD height;
};

// The records of a stored value, in their stored order. Records that cannot
// be read are left out; a name written with a comma in it by an older
// driver is still read (the last three fields are the numbers).
std::vector<CustomPaper> ParseCustomPapers(std::span<const BYTE> value);
// The value that stores `papers`, as UTF-16 text without a terminator.
std::vector<BYTE> FormatCustomPapers(std::span<const CustomPaper> papers);

// Whether a name can be stored: 1 to 16 characters without "," or ";".
bool IsStorableName(std::u16string_view name);

enum class StoreResult { STORED, REPLACED, FULL, BAD_NAME };
// Adds `paper` at the end, or replaces the record of the same name.
StoreResult StoreCustomPaper(std::vector<CustomPaper>& papers, const CustomPaper& paper);
// Removes the record of that name; false when there is none.
bool RemoveCustomPaper(std::vector<CustomPaper>& papers, std::u16string_view name);

// A size in the unit's display steps: tenths of a millimetre, or hundredths
// of an inch rounded to the nearest.
INT ToDisplayUnits(WORD tenthsMm, WORD unit);
// The size in tenths of a millimetre of a value in display steps; a value
// equal to a converted limit gives the limit itself.
WORD FromDisplayUnits(INT value, WORD unit, WORD minimum, WORD maximum);
// "69.9" or "2.75".
std::u16string FormatDisplay(INT value, WORD unit);
// A typed number in display steps: blanks, one minus sign, digits, a point
// and at most one (mm) or two (inch) decimals; none for anything else.
std::optional<INT> ParseDisplay(std::u16string_view text, WORD unit);
// A typed size in tenths of a millimetre when it is a number within the range.
std::optional<WORD> ReadSize(std::u16string_view text, WORD unit, WORD minimum, WORD maximum);
