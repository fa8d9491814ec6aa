// What the dialog manager keeps beside a dialog window.
#pragma once

#include "pxwin/dialogs.h"
#include "user/window_table.h"

namespace pxuser {

struct DialogState : ControlState {
  ~DialogState() override;
  HANDLE font = nullptr;      // the template's font
  bool ownsFont = false;
  LONG baseX = 8;             // the font's base units
  LONG baseY = 16;
  INT defaultId = 0;          // 0: none set
  bool modal = false;
  bool ended = false;
  INT_PTR result = 0;
};

// The dialog state of a dialog window, or none for another window.
DialogState* DialogOf(HWND window);
// Base units of a font: the average width of the Latin letters, rounded
// as Windows does, and the height.
void BaseUnitsOf(HANDLE font, LONG& x, LONG& y);
// Moves the focus to a control as keyboard navigation does (an edit's text
// is selected).
void FocusControl(HWND control);

}  // namespace pxuser
