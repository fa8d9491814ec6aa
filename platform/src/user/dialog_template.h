// Reading dialog templates in the standard binary layouts (DLGTEMPLATE and
// DLGTEMPLATEEX) with every length checked.
#pragma once

#include <string>
#include <vector>

#include "pxwin/types.h"

namespace pxuser {

// A menu, class or title field: none, a number, or a string.
struct NameOrOrdinal {
  bool isOrdinal = false;
  WORD ordinal = 0;
  std::u16string text;
  bool Empty() const { return !isOrdinal && text.empty(); }
};

struct DialogItem {
  DWORD helpId = 0;
  DWORD exStyle = 0;
  DWORD style = 0;
  SHORT x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;
  NameOrOrdinal windowClass;
  NameOrOrdinal title;
  std::vector<BYTE> creationData;
};

struct DialogTemplate {
  bool extended = false;
  DWORD helpId = 0;
  DWORD exStyle = 0;
  DWORD style = 0;
  SHORT x = 0, y = 0, cx = 0, cy = 0;
  NameOrOrdinal menu;
  NameOrOrdinal windowClass;
  std::u16string title;
  bool hasFont = false;
  WORD pointSize = 0;
  WORD weight = 0;
  BYTE italic = 0;
  BYTE charSet = 0;
  std::u16string face;
  std::vector<DialogItem> items;
};

// False for a template that is cut short or malformed.
bool ReadDialogTemplate(const BYTE* bytes, size_t size, DialogTemplate& out);
// The class name of a predefined class ordinal (0x80 Button ... 0x85
// ComboBox), or empty for another number.
std::u16string ClassOfOrdinal(WORD ordinal);

}  // namespace pxuser
