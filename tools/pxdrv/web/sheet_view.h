// The open sheet as the browser page draws it: the dump's walk of windows,
// with what a page needs beyond it (the kind of control to draw, focus, tab
// order, mnemonics, and pictures of what only the platform can draw).
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "pxwin/user.h"

namespace web {

// What the page draws for a window: "push", "default", "check", "radio",
// "groupbox", "text", "edit", "combo", "list", "updown", or "picture" for
// owner-drawn controls, bitmaps, frames and every other class.
std::string KindOf(HWND window);
// The window painted by the platform, as a data URL of a PNG.
std::string PictureUrl(HWND window);
// The sheet: caption, tabs, the current page's windows, the sheet's own
// buttons, a dialog or message box open over it, and the requests for help
// or for other programs made so far.
nlohmann::ordered_json SheetView(HWND sheet);

}  // namespace web
