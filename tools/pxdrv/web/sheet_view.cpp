// The sheet as the page draws it.
#include "web/sheet_view.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "pxwin/controls.h"
#include "pxwin/gdi.h"
#include "pxwin/prsht.h"
#include "pxwin/user_driven.h"
#include "sheet_steps.h"

namespace web {
namespace {

using json = nlohmann::ordered_json;
using sheet_steps::ClassOf;
using sheet_steps::Utf8;

// Builds the JSON that the page draws from. SheetView collects the sheet's own state and hands
// AddDetail to the sheet_steps walkers, which give the basic entry for a window and let AddDetail
// extend it. AddDetail takes the kind from KindOf and, for a visible window of kind "picture",
// embeds what PictureUrl returns: the platform's painting as a PNG in base64. Each view is read
// afresh from the windows, with no lock, so it belongs on the thread that owns the sheet.
std::string Base64(const std::vector<unsigned char>& bytes) {
  static const char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // Three bytes make 24 bits, cut into four 6-bit digits. Bytes past the end count as zero and
    // their digits become "=": the single byte 0x4D gives n = 0x4D0000, digits 19 and 16, so
    // "TQ==".
    const unsigned n = (bytes[i] << 16) | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                       (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    text.push_back(DIGITS[(n >> 18) & 63]);
    text.push_back(DIGITS[(n >> 12) & 63]);
    text.push_back(i + 1 < bytes.size() ? DIGITS[(n >> 6) & 63] : '=');
    text.push_back(i + 2 < bytes.size() ? DIGITS[n & 63] : '=');
  }
  return text;
}

std::string ButtonKind(DWORD style) {
  // Tested before the type, so a check box or default button that shows an image is drawn as a
  // picture too.
  if (style & (BS_BITMAP | BS_ICON)) return "picture";
  switch (style & BS_TYPEMASK) {
    case BS_DEFPUSHBUTTON: return "default";
    case BS_CHECKBOX: case BS_AUTOCHECKBOX: case BS_3STATE: case BS_AUTO3STATE: return "check";
    case BS_RADIOBUTTON: case BS_AUTORADIOBUTTON: return "radio";
    case BS_GROUPBOX: return "groupbox";
    case BS_PUSHBUTTON: return "push";
    default: return "picture";  // owner-drawn and user buttons
  }
}

std::string StaticKind(DWORD style) {
  switch (style & SS_TYPEMASK) {
    case SS_LEFT: case SS_CENTER: case SS_RIGHT: case SS_SIMPLE: case SS_LEFTNOWORDWRAP: return "text";
    default: return "picture";  // bitmaps, icons, frames, rectangles, owner-drawn
  }
}

std::string Alignment(DWORD style) {
  switch (style & SS_TYPEMASK) {
    case SS_CENTER: return "center";
    case SS_RIGHT: return "right";
    default: return "left";
  }
}

// The letter that Alt and the key reach, from a caption's "&x" ("&&" is an
// ampersand); empty when there is none.
std::string Mnemonic(const std::u16string& text) {
  // Stopping one short of the end keeps text[i + 1] in range and ignores a lone "&" at the end.
  // "A&&B &Exit" skips the pair and yields "E".
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] == u'&') {
      ++i;
      continue;
    }
    char16_t c = text[i + 1];
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) return std::string(1, static_cast<char>(c));
    // The first single "&" decides: if no ASCII letter or digit follows it, later ones are not
    // tried.
    return {};
  }
  return {};
}

// Callback for the sheet_steps walkers: it adds keys to an entry they have begun. Keys that
// concern one class are set only for that class, so the page must expect them to be absent.
void AddDetail(HWND window, json& entry) {
  const auto style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
  const std::string kind = KindOf(window);
  entry["kind"] = kind;
  entry["focus"] = GetFocus() == window;
  entry["tabstop"] = (style & WS_TABSTOP) != 0;
  entry["group"] = (style & WS_GROUP) != 0;
  // Where the client area starts in the window, for clicks on pictures.
  RECT box;
  // Both points are in screen coordinates, so their difference is the width of the left and top
  // border, whatever the window's position.
  GetWindowRect(window, &box);
  POINT corner{0, 0};
  ClientToScreen(window, &corner);
  entry["client"] = {corner.x - box.left, corner.y - box.top};
  const std::u16string cls = ClassOf(window);
  const bool prefixed = (cls == u"button" && kind != "picture") || (cls == u"static" && !(style & SS_NOPREFIX));
  if (prefixed) entry["mnemonic"] = Mnemonic(sheet_steps::TextOf(window));
  if (cls == u"static") entry["align"] = Alignment(style);
  if (cls == u"edit") {
    entry["password"] = (style & ES_PASSWORD) != 0;
    entry["readonly"] = (style & ES_READONLY) != 0;
    entry["multiline"] = (style & ES_MULTILINE) != 0;
    // Replaces the text with one asterisk per UTF-16 unit, so the entry's text has the length of
    // the password but not its characters.
    if (style & ES_PASSWORD) entry["text"] = std::string(sheet_steps::TextOf(window).size(), '*');
  }
  // The low two bits are a number, not separate flags: CBS_DROPDOWNLIST is 3 and contains the bits
  // of CBS_SIMPLE (1) and CBS_DROPDOWN (2), so it has to be compared as a whole.
  if (cls == u"combobox") entry["droplist"] = (style & 3) == CBS_DROPDOWNLIST;
  // A hidden window gets no "picture" key, which also saves painting it.
  if (kind == "picture" && IsWindowVisible(window)) entry["picture"] = PictureUrl(window);
}

json Dialog(HWND dialog) {
  RECT client;
  GetClientRect(dialog, &client);
  // A client rectangle starts at 0,0, so right and bottom are its width and height.
  return json{{"caption", Utf8(sheet_steps::TextOf(dialog))},
              {"size", {client.right, client.bottom}},
              {"windows", sheet_steps::ChildrenJson(dialog, AddDetail)}};
}

// The requests the page shows as notices: help topics and other programs.
json Requests() {
  json requests = json::array();
  for (DWORD i = 0; i < PxGetRequestCount(); ++i) {
    PX_REQUEST request{};
    // Message boxes and beeps are left out, so the list can be shorter than the platform's count.
    if (!PxGetRequest(i, &request) || request.kind == PX_REQUEST_MESSAGEBOX || request.kind == PX_REQUEST_BEEP) continue;
    json texts = json::array();
    for (const auto& text : request.text) {
      // Empty slots are dropped, so a text's position in the list need not be its slot in the
      // request.
      if (text[0] != 0) texts.push_back(Utf8(text));
    }
    const char* kind = request.kind == PX_REQUEST_HTMLHELP ? "help" : request.kind == PX_REQUEST_WINEXEC ? "run" : "open";
    requests.push_back(json{{"kind", kind}, {"number", request.number}, {"text", texts}});
  }
  return requests;
}

// The system colours the platform draws with, so the page's own drawing
// matches its pictures.
json Colours() {
  static const std::pair<const char*, INT> COLOURS[] = {
      {"face", COLOR_BTNFACE}, {"shadow", COLOR_BTNSHADOW}, {"light", COLOR_BTNHIGHLIGHT},
      {"text", COLOR_BTNTEXT}, {"gray", COLOR_GRAYTEXT}, {"window", COLOR_WINDOW},
      {"windowText", COLOR_WINDOWTEXT}, {"caption", COLOR_ACTIVECAPTION}, {"captionText", COLOR_CAPTIONTEXT},
  };
  json colours = json::object();
  for (const auto& [name, index] : COLOURS) {
    const COLORREF c = GetSysColor(index);
    // Exactly "#", six digits and the closing null. A COLORREF holds red in its low byte, so
    // 0x00C08040 becomes "#4080c0".
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
    colours[name] = text;
  }
  return colours;
}

}  // namespace

// The class is settled first because the same style bits mean different things in different
// classes.
std::string KindOf(HWND window) {
  const std::u16string cls = ClassOf(window);
  const auto style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
  if (cls == u"button") return ButtonKind(style);
  if (cls == u"static") return StaticKind(style);
  if (cls == u"edit") return "edit";
  if (cls == u"combobox") return "combo";
  if (cls == u"listbox") return (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) ? "picture" : "list";
  if (cls == u"msctls_updown32") return "updown";
  return "picture";
}

std::string PictureUrl(HWND window) {
  std::vector<unsigned char> png;
  // Without a capture the lambda converts to the plain function pointer the platform takes; the
  // vector travels as the context instead. Appending keeps the result right if the PNG arrives in
  // several pieces.
  const PX_PNG_WRITER append = [](const BYTE* bytes, SIZE_T count, void* context) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    out->insert(out->end(), bytes, bytes + count);
  };
  // When painting fails, whatever was collected is dropped and the caller gets an empty string,
  // not a broken URL.
  if (!PxPaintWindowToPngWriter(window, append, &png)) return {};
  return "data:image/png;base64," + Base64(png);
}

json SheetView(HWND sheet) {
  const HWND page = sheet_steps::CurrentPage(sheet);
  const HWND tabs = GetDlgItem(sheet, IDC_PROPSHEET_TAB);
  json buttons = json::array();
  // Looks at direct children only: the sheet's own buttons are wanted here, while the page's
  // controls are listed under "page".
  for (HWND child = GetWindow(sheet, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (ClassOf(child) == u"button" && IsWindowVisible(child)) buttons.push_back(sheet_steps::WindowJson(child, sheet, AddDetail));
  }
  RECT client;
  GetClientRect(sheet, &client);
  // An ordered_json keeps this order of keys. Parts that do not exist, such as the tab control or
  // the current page, are null rather than missing.
  json view = {{"closed", false},
               {"caption", Utf8(sheet_steps::TextOf(sheet))},
               {"size", {client.right, client.bottom}},
               {"tabs", sheet_steps::TabsJson(sheet)},
               {"current", sheet_steps::CurrentTabJson(sheet)},
               {"tabsRect", tabs != nullptr ? sheet_steps::WindowJson(tabs, sheet)["rect"] : json()},
               {"page", page != nullptr ? json{{"rect", sheet_steps::WindowJson(page, sheet)["rect"]},
                                               {"windows", sheet_steps::ChildrenJson(page, AddDetail)}}
                                        : json()},
               {"buttons", buttons},
               {"dialog", nullptr},
               {"requests", Requests()},
               {"colours", Colours()}};
  // The "dialog" key was already placed as null, so it is there with or without an open dialog and
  // keeps its position.
  if (const HWND dialog = sheet_steps::OpenDialog(sheet)) view["dialog"] = Dialog(dialog);
  return view;
}

}  // namespace web
