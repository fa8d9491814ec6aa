// The Advanced page of the document sheet (template 146): a row of section
// buttons over one section at a time (advanced_section.h).
#pragma once

#include <array>
#include <string>

#include "pxwin/dialogs.h"
#include "services/sheet_state.h"

// The dialog procedure of the page.
INT_PTR AdvancedPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// The order of the section buttons from the model's dialog defaults file at
// `path`: section "ICONDLG", "NUM" sections (1 to 6) and the kind of each
// button under the keys "0" to NUM-1. A file that is missing, gives a count
// out of range, lacks a key, names an unknown kind or names a kind twice
// gives the order 0, 1, 2, 3, 4. The number of sections.
BYTE ReadSectionOrder(LPCWSTR path, std::array<BYTE, 6>* order);

// The model's dialog defaults file, beside the driver's files; empty when the
// record names none.
std::u16string DialogDefaultsPath(const SheetState* state);
// Key `key` of section `section` of that file as a decimal number of at most
// three digits; -1 when missing or not one.
LONG DialogDefaultsNumber(LPCWSTR path, LPCWSTR section, LPCWSTR key);
