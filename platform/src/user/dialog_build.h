// Dialog building for the platform's own dialogs (property sheets).
#pragma once

#include <string>

#include "pxwin/dialogs.h"

namespace pxuser {

// A dialog from a template of `size` bytes; with `asChild` as a control
// parent inside `parent` at (0, 0), whatever the template's frame styles.
HWND BuildDialog(HINSTANCE instance, const void* bytes, size_t size, HWND parent, DLGPROC proc, LPARAM param, bool asChild);
// Runs a dialog modal until EndDialog, then destroys it and gives the focus
// back to `focus` (where it was before the dialog was made); -1 when the
// input runs out first.
INT_PTR RunDialogModal(HWND dialog, HWND owner, HWND focus);
// What a frame needs to know of a template before making the dialog.
struct TemplateSummary {
  SIZE units;  // the dialog's size in dialog units
  SIZE base;   // its font's base units
  std::u16string title;
};
// False for a template that cannot be read.
bool SummarizeTemplate(const void* bytes, size_t size, TemplateSummary& summary);

}  // namespace pxuser
