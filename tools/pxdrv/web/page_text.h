// The browser page of the sheet: its HTML with the style and the script
// inlined, compiled into the program from page.html, page.css and page.js.
#pragma once

namespace web {

extern const char PAGE_TEXT[];

}  // namespace web
