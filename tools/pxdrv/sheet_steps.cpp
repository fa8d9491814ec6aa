// Steps on an open property sheet, and the sheet as JSON.
#include "sheet_steps.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include "arguments.h"
#include "host/text_convert.h"
#include "pxwin/prsht.h"
#include "pxwin/user_driven.h"

namespace sheet_steps {
namespace {

// Keeps the case the class was registered with, which is what the JSON shows; comparisons go
// through ClassOf. The buffer starts zeroed, so a failed call gives an empty name, and a name is
// cut at 63 characters.
std::u16string ClassName(HWND window) {
  WCHAR name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// The window steps act on: an open dialog over the sheet, else the current page.
HWND TargetWindow(HWND sheet) {
  // While a dialog is active, ids are looked up in it alone, so a control of the page behind it
  // cannot be reached until the dialog closes.
  const HWND dialog = OpenDialog(sheet);
  return dialog != nullptr ? dialog : CurrentPage(sheet);
}

// Turns a step's id into a control that a user could reach at this moment. Each refusal throws,
// and RunStep calls this before it sends or posts anything for the step, so a bad id leaves the
// sheet unchanged.
HWND Control(HWND sheet, const json& id) {
  if (!id.is_number_integer()) throw std::runtime_error("a control id must be a number");
  const HWND control = GetDlgItem(TargetWindow(sheet), id.get<int>());
  const std::string name = "control " + std::to_string(id.get<int>());
  if (control == nullptr) throw std::runtime_error(name + " is not on the page");
  if (!IsWindowVisible(control)) throw std::runtime_error(name + " is hidden");
  if (!IsWindowEnabled(control)) throw std::runtime_error(name + " is disabled");
  return control;
}

// Combo and list boxes answer the same questions under different message numbers, so the class
// picks the set. A control of another class gives an empty list, as does a failed count, which is
// negative and never enters the loop.
std::vector<std::u16string> Items(HWND control) {
  const std::u16string kind = ClassOf(control);
  const bool combo = kind == u"combobox";
  if (!combo && kind != u"listbox") return {};
  std::vector<std::u16string> items;
  const auto count = SendMessageW(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    WCHAR text[256] = {};
    SendMessageW(control, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    items.emplace_back(text);
  }
  return items;
}

// A click (or double click) at a point of the control's client area, as
// the mouse messages the control gets.
void PostClick(HWND control, POINT at, bool twice) {
  // Mouse messages carry x in the low word and y in the high word: (10, 5) becomes 0x0005000A.
  const LPARAM point = MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y));
  PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, point);
  PostMessageW(control, WM_LBUTTONUP, 0, point);
  if (!twice) return;
  // In a double click the second press arrives as WM_LBUTTONDBLCLK in place of a second
  // WM_LBUTTONDOWN, so the sequence is down, up, double click, up.
  PostMessageW(control, WM_LBUTTONDBLCLK, MK_LBUTTON, point);
  PostMessageW(control, WM_LBUTTONUP, 0, point);
}

// The client area starts at (0, 0), so a control 75 by 23 gives (37, 11).
POINT Centre(HWND control) {
  RECT rect;
  GetClientRect(control, &rect);
  return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// A point of the step's "at", checked to lie in the control's client area.
POINT PointIn(HWND control, const json& at) {
  if (!at.is_array() || at.size() != 2 || !at[0].is_number_integer() || !at[1].is_number_integer()) {
    throw std::runtime_error("\"at\" must be [x, y]");
  }
  RECT rect;
  GetClientRect(control, &rect);
  const POINT point{at[0].get<LONG>(), at[1].get<LONG>()};
  // The right and bottom edges are exclusive: a control 75 wide accepts x from 0 to 74.
  if (point.x < rect.left || point.y < rect.top || point.x >= rect.right || point.y >= rect.bottom) {
    throw std::runtime_error("the point is outside the control");
  }
  return point;
}

// Names match exactly, case included.
INT VirtualKey(const json& value) {
  static const std::pair<const char*, INT> KEYS[] = {
      {"Tab", VK_TAB}, {"Enter", VK_RETURN}, {"Escape", VK_ESCAPE}, {"Space", VK_SPACE},
      {"Left", VK_LEFT}, {"Right", VK_RIGHT}, {"Up", VK_UP}, {"Down", VK_DOWN},
  };
  if (!value.is_string()) throw std::runtime_error("a key must be a name");
  const std::string name = value.get<std::string>();
  for (const auto& [text, key] : KEYS) {
    if (name == text) return key;
  }
  // The virtual key codes of the letters and digits equal their ASCII codes, so "A" returns 0x41.
  // Lower case is refused because those codes belong to other keys: 'a' is 0x61, which is
  // VK_NUMPAD1.
  if (name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9'))) return name[0];
  throw std::runtime_error("unknown key \"" + name + "\"");
}

bool Flag(const json& step, const char* name) {
  // An absent flag counts as false. The test must come before the lookup, since operator[] on a
  // const json object needs the key to exist.
  if (!step.contains(name)) return false;
  if (!step[name].is_boolean()) throw std::runtime_error(std::string("\"") + name + "\" must be true or false");
  return step[name].get<bool>();
}

void PostKey(const json& step) {
  // The key and the three flags are read before the first post, so a bad value throws without
  // leaving a modifier held down.
  const INT key = VirtualKey(step.at("key"));
  std::vector<INT> modifiers;
  if (Flag(step, "ctrl")) modifiers.push_back(VK_CONTROL);
  if (Flag(step, "alt")) modifiers.push_back(VK_MENU);
  if (Flag(step, "shift")) modifiers.push_back(VK_SHIFT);
  for (INT m : modifiers) {
    PX_INPUT down{PX_INPUT_KEYDOWN, static_cast<DWORD>(m), {}, 0};
    PxPostInput(&down);
  }
  PxPostKeyPress(key);
  // Modifiers are released in the reverse of the order they were pressed. Ctrl+Shift+Tab posts
  // Ctrl down, Shift down, Tab, Shift up, Ctrl up.
  for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m) {
    PX_INPUT up{PX_INPUT_KEYUP, static_cast<DWORD>(*m), {}, 0};
    PxPostInput(&up);
  }
}

std::string StringOf(const json& step, const char* name) {
  if (!step.contains(name) || !step[name].is_string()) throw std::runtime_error(std::string("\"") + name + "\" must be a text");
  return step[name].get<std::string>();
}

// Chooses an item by message rather than by mouse or keys. "text" wins when the step has both
// "text" and "index".
void Select(HWND control, const json& step) {
  const std::u16string kind = ClassOf(control);
  const bool combo = kind == u"combobox";
  if (!combo && kind != u"listbox") throw std::runtime_error("the control has no items");
  LRESULT index = -1;
  if (step.contains("text")) {
    const std::u16string text = WideArgument(StringOf(step, "text"), "item text");
    // A start of -1 searches the list from its first item. No match returns -1, which the range
    // check below turns into "no such item".
    index = SendMessageW(control, combo ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                         reinterpret_cast<LPARAM>(text.c_str()));
  } else if (step.contains("index") && step["index"].is_number_integer()) {
    index = step["index"].get<LRESULT>();
  } else {
    throw std::runtime_error("a choice needs \"text\" or a numeric \"index\"");
  }
  if (index < 0 || index >= static_cast<LRESULT>(Items(control).size())) throw std::runtime_error("no such item");
  SendMessageW(control, combo ? CB_SETCURSEL : LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  const WORD id = static_cast<WORD>(GetDlgCtrlID(control));
  // Setting the selection by message does not notify the parent, so the notification that a user's
  // choice would cause is sent here. Without it the page would show the new item but not react to
  // it.
  SendMessageW(GetParent(control), WM_COMMAND, MAKEWPARAM(id, combo ? CBN_SELCHANGE : LBN_SELCHANGE),
               reinterpret_cast<LPARAM>(control));
}

// A button's text as a step names it: without "&", in lower case.
std::string ButtonName(HWND button) {
  std::string name;
  for (char c : Utf8(TextOf(button))) {
    // Only ASCII letters are lowered; the bytes of longer UTF-8 sequences lie outside A to Z and
    // pass unchanged. Answer lowers the wanted name the same way, so "YES" finds "&Yes".
    if (c != '&') name.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return name;
}

void ChooseTab(HWND sheet, const json& step) {
  const std::string wanted = StringOf(step, "tab");
  const std::u16string caption = WideArgument(wanted, "tab caption");
  const std::vector<std::u16string> tabs = PxSheetTabCaptions(sheet);
  for (size_t i = 0; i < tabs.size(); ++i) {
    // Captions must match exactly; of two equal ones the first is taken.
    if (tabs[i] == caption) {
      SendMessageW(sheet, PSM_SETCURSEL, i, 0);
      return;
    }
  }
  throw std::runtime_error("no tab \"" + wanted + "\"");
}

}  // namespace

std::string Utf8(const std::u16string& text) { return Utf8FromWide(text.c_str(), text.size()); }

std::u16string TextOf(HWND window) {
  WCHAR text[512] = {};
  GetWindowTextW(window, text, 512);
  return text;
}

std::u16string ClassOf(HWND window) {
  std::u16string text = ClassName(window);
  for (char16_t& c : text) c = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
  return text;
}

HWND CurrentPage(HWND sheet) {
  return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

HWND OpenDialog(HWND sheet) {
  // GetActiveWindow sees only the calling thread's windows, so this and whatever relies on it must
  // run on the sheet's thread.
  const HWND active = GetActiveWindow();
  return active != nullptr && active != sheet ? active : nullptr;
}

void Answer(HWND dialog, const std::string& answer) {
  std::string wanted;
  for (char c : answer) wanted.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (ClassOf(child) == u"button" && IsWindowVisible(child) && IsWindowEnabled(child) && ButtonName(child) == wanted) {
      // Posted rather than sent, so the dialog's own message loop handles the click after this
      // function has returned.
      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(child)), BN_CLICKED),
                   reinterpret_cast<LPARAM>(child));
      return;
    }
  }
  throw std::runtime_error("the dialog has no button \"" + answer + "\"");
}

// The first kind of step recognised in the order below decides: an object with both "tab" and
// "click" only changes the tab. Input is mostly posted and takes effect once the message loop runs
// again, while "tab", "select" and "type" act through sent messages before this returns.
void RunStep(HWND sheet, const json& step, std::optional<std::string>& answer) {
  if (!step.is_object()) throw std::runtime_error("a step must be an object");
  if (step.contains("tab")) {
    ChooseTab(sheet, step);
  } else if (step.contains("click") || step.contains("dblclick")) {
    const bool twice = step.contains("dblclick");
    const HWND control = Control(sheet, step[twice ? "dblclick" : "click"]);
    PostClick(control, step.contains("at") ? PointIn(control, step["at"]) : Centre(control), twice);
  } else if (step.contains("check")) {
    const HWND control = Control(sheet, step["check"]);
    const bool on = step.contains("on") ? Flag(step, "on") : true;
    // Clicks only when the state differs, so repeating the step does not toggle the box back. An
    // indeterminate box counts as not checked. A click, unlike setting the state by message, lets
    // the control notify its page.
    if ((SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED) != on) PostClick(control, Centre(control), false);
  } else if (step.contains("select")) {
    Select(Control(sheet, step["select"]), step);
  } else if (step.contains("type")) {
    const HWND control = Control(sheet, step["type"]);
    // A missing "text" empties the control. The conversion comes before the focus moves because it
    // can refuse the text.
    const std::u16string text = WideArgument(step.contains("text") ? StringOf(step, "text") : std::string(), "text");
    SetFocus(control);
    SetWindowTextW(control, text.c_str());
    SendMessageW(GetParent(control), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(control)), EN_CHANGE),
                 reinterpret_cast<LPARAM>(control));
    // Moving to the next tab stop takes the focus away from the control, so a page that acts on a
    // finished entry when the focus leaves does so now.
    SetFocus(GetNextDlgTabItem(GetParent(control), control, FALSE));
  } else if (step.contains("key")) {
    PostKey(step);
  } else if (step.contains("ok") || step.contains("cancel") || step.contains("apply") || step.contains("help")) {
    const INT button = step.contains("ok")       ? PSBTN_OK
                       : step.contains("cancel") ? PSBTN_CANCEL
                       : step.contains("apply")  ? PSBTN_APPLYNOW
                                                 : PSBTN_HELP;
    PostMessageW(sheet, PSM_PRESSBUTTON, static_cast<WPARAM>(button), 0);
  } else if (step.contains("answer")) {
    const std::string name = StringOf(step, "answer");
    if (const HWND dialog = OpenDialog(sheet)) {
      Answer(dialog, name);
    } else {
      // With no dialog open yet the name is kept for the caller to use when one appears. This lets
      // an answer be given ahead of the step that opens a modal dialog; a later one replaces it.
      answer = name;
    }
  } else if (step.contains("wait")) {
    // Parsed JSON holds 500 as an unsigned number, but not -5 or 0.5, so those are refused.
    if (!step["wait"].is_number_unsigned()) throw std::runtime_error("\"wait\" must be a number of milliseconds");
    PX_INPUT wait{PX_INPUT_WAIT, 0, {}, step["wait"].get<DWORD>()};
    PxPostInput(&wait);
  } else {
    throw std::runtime_error("unknown step " + step.dump());
  }
}

json WindowJson(HWND window, HWND relativeTo, const WindowDetail& detail) {
  RECT rect;
  GetWindowRect(window, &rect);
  // Treats the rectangle as two points and maps both from screen to client coordinates. With the
  // client origin at screen (100, 200), a corner at (110, 220) becomes (10, 20).
  MapWindowPoints(nullptr, relativeTo, reinterpret_cast<POINT*>(&rect), 2);
  const std::u16string kind = ClassOf(window);
  // BM_GETCHECK goes to buttons only, since other classes are free to give that message number
  // another meaning.
  json entry = {{"id", GetDlgCtrlID(window)},
                {"class", Utf8(ClassName(window))},
                {"text", Utf8(TextOf(window))},
                {"visible", IsWindowVisible(window) != 0},
                {"enabled", IsWindowEnabled(window) != 0},
                {"checked", kind == u"button" && SendMessageW(window, BM_GETCHECK, 0, 0) == BST_CHECKED},
                {"rect", {rect.left, rect.top, rect.right, rect.bottom}}};
  if (kind == u"combobox" || kind == u"listbox") {
    json list = json::array();
    for (const std::u16string& item : Items(window)) list.push_back(Utf8(item));
    entry["items"] = list;
    // The selection is -1 when no item is chosen.
    entry["selection"] = SendMessageW(window, kind == u"combobox" ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
  }
  // Runs last, so the callback sees the finished entry and can add to it or replace its values.
  if (detail) detail(window, entry);
  return entry;
}

json ChildrenJson(HWND parent, const WindowDetail& detail) {
  json windows = json::array();
  // Visits direct children only; windows nested deeper get no entry.
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    windows.push_back(WindowJson(child, parent, detail));
  }
  return windows;
}

json TabsJson(HWND sheet) {
  json tabs = json::array();
  for (const std::u16string& tab : PxSheetTabCaptions(sheet)) tabs.push_back(Utf8(tab));
  return tabs;
}

json CurrentTabJson(HWND sheet) {
  const json tabs = TabsJson(sheet);
  const auto current = SendMessageW(GetDlgItem(sheet, IDC_PROPSHEET_TAB), TCM_GETCURSEL, 0, 0);
  // With no tab selected the index is -1, and the result is a JSON null.
  return current >= 0 && static_cast<size_t>(current) < tabs.size() ? tabs[static_cast<size_t>(current)] : json();
}

json MessagesJson() {
  json messages = json::array();
  for (DWORD i = 0; i < PxGetRequestCount(); ++i) {
    PX_REQUEST request{};
    // The request list mixes several kinds, so the index here is not the message's position in the
    // result.
    if (PxGetRequest(i, &request) && request.kind == PX_REQUEST_MESSAGEBOX) messages.push_back(Utf8(request.text[0]));
  }
  return messages;
}

json LaunchedJson() {
  json launched = json::array();
  for (DWORD i = 0; i < PxGetRequestCount(); ++i) {
    PX_REQUEST request{};
    if (!PxGetRequest(i, &request) || request.kind != PX_REQUEST_SHELLEXECUTE) continue;
    launched.push_back({{"verb", Utf8(request.text[0])},
                        {"file", Utf8(request.text[1])},
                        {"parameters", Utf8(request.text[2])},
                        {"directory", Utf8(request.text[3])}});
  }
  return launched;
}

json SheetJson(HWND sheet) {
  json windows = ChildrenJson(CurrentPage(sheet));
  if (const HWND dialog = OpenDialog(sheet)) {
    // The dialog's entries follow the page's in one list, but their rectangles are relative to the
    // dialog. An id may appear in both groups; a step using it then reaches the dialog's control.
    for (json& entry : ChildrenJson(dialog)) windows.push_back(std::move(entry));
  }
  return json{{"tabs", TabsJson(sheet)},
              {"current", CurrentTabJson(sheet)},
              {"windows", windows},
              {"messages", MessagesJson()},
              {"launched", LaunchedJson()}};
}

}  // namespace sheet_steps
