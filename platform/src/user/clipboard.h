// The text the clipboard holds for the process (WM_COPY, WM_CUT, WM_PASTE);
// set by the front ends and tests through PxSetClipboardText.
#pragma once

#include <string>

namespace pxuser {

std::u16string ClipboardText();
void SetClipboardTextOf(const std::u16string& text);

}  // namespace pxuser
