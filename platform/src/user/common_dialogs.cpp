// The common dialogs (font, colour, open file) as modal dialogs made in
// memory: whoever drives the input answers them, as a user would.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "pxwin/commdlg.h"
#include "pxwin/controls.h"
#include "pxwin/dialog_builder.h"
#include "pxwin/kernel.h"

namespace {

// Shows modal dialogs that let the user edit a font, a colour or a file name held in the caller's
// structure. Each entry point checks the structure with Usable, describes its controls in a
// template and passes a Chooser to RunDialog. ChooserProc keeps that object in DWLP_USER, has Init
// fill the controls, and on OK has Accept either store the values or refuse them and leave the
// dialog open. This per-thread code records why the last call failed, with 0 for success or a
// plain cancel; CommDlgExtendedError returns it.
thread_local DWORD t_error = 0;

// The ordinals by which a dialog template names the predefined window classes.
constexpr WORD BUTTON = 0x80, EDIT = 0x81, STATIC = 0x82, COMBOBOX = 0x85;
constexpr DWORD CHILD = WS_CHILD | WS_VISIBLE;
// The largest point size when the caller sets no limit, and the cap on a limit it does set.
constexpr INT POINTS_MAX = 1638;
constexpr INT SCREEN_DPI = 96;
// Counts the terminator, so ControlText returns at most 1023 characters and cuts longer text.
constexpr size_t TEXT_ROOM = 1024;

// What one of the dialogs does with its controls.
class Chooser {
 public:
  virtual ~Chooser() = default;
  // Called once, from WM_INITDIALOG, when the controls exist.
  virtual void Init(HWND dialog) = 0;
  // Takes the controls' values into the caller's structure; false (having
  // told the user) when they cannot be taken, and the dialog stays open.
  virtual bool Accept(HWND dialog) = 0;
};

INT_PTR ChooserProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // Stored before Init runs, because filling the controls can already send messages to this
    // procedure.
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    reinterpret_cast<Chooser*>(lParam)->Init(dialog);
    return TRUE;
  }
  if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return FALSE;
  auto* chooser = reinterpret_cast<Chooser*>(GetWindowLongPtrW(dialog, DWLP_USER));
  // The null test covers commands that arrive before WM_INITDIALOG has stored the object. Cancel
  // ends the dialog without calling Accept.
  if (LOWORD(wParam) == IDOK && chooser != nullptr && chooser->Accept(dialog)) EndDialog(dialog, IDOK);
  if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
  return TRUE;
}

std::u16string ControlText(HWND dialog, INT id) {
  // Zeroed first, so a control that is missing or empty gives an empty string.
  std::array<WCHAR, TEXT_ROOM> text{};
  GetDlgItemTextW(dialog, id, text.data(), static_cast<INT>(text.size()));
  return text.data();
}

// A whole decimal number in lo..hi from the control; none otherwise.
bool ReadNumber(HWND dialog, INT id, INT lo, INT hi, INT* value) {
  const std::u16string text = ControlText(dialog, id);
  // Nine digits at most keep the sum within INT, the largest being 999999999. Leading zeros count
  // towards the nine, and signs and spaces are refused below.
  if (text.empty() || text.size() > 9) return false;
  INT number = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
    number = number * 10 + (c - u'0');
  }
  if (number < lo || number > hi) return false;
  *value = number;
  return true;
}

// Needs a value of zero or more. Digits are put in front from the last one on, so 105 grows as
// "5", "05", "105"; the loop runs at least once so that 0 gives "0".
std::u16string Decimal(INT value) {
  std::u16string text;
  do {
    text.insert(text.begin(), static_cast<char16_t>(u'0' + value % 10));
    value /= 10;
  } while (value > 0);
  return text;
}

void Refuse(HWND dialog, INT control, const char16_t* text) {
  // The message box is modal, so the focus moves to the offending control after the user has
  // dismissed it.
  MessageBoxW(dialog, text, u"Error", MB_OK | MB_ICONEXCLAMATION);
  SetFocus(GetDlgItem(dialog, control));
}

// ---- font ---------------------------------------------------------------------------

constexpr std::array<const char16_t*, 6> FACES = {u"Arial", u"Courier New", u"MS Shell Dlg", u"Tahoma",
                                                   u"Times New Roman", u"DejaVu Sans"};
// The order is a code that Init and Accept both rely on: 1 is italic, 2 is bold and 3 is both.
// Reordering the names would change what they select.
constexpr std::array<const char16_t*, 4> STYLES = {u"Regular", u"Italic", u"Bold", u"Bold Italic"};
// Suggestions only: the size box is editable and Accept takes any whole number within the limits.
constexpr std::array<INT, 12> SIZES = {8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 36, 48};

// Edits a copy of the caller's font and writes it back in Accept once every control has been
// checked, so a cancelled or refused dialog leaves the caller's LOGFONTW as it was. It holds a
// reference to the caller's structure, which has to outlive it.
class FontChooser : public Chooser {
 public:
  explicit FontChooser(CHOOSEFONTW& choice) : choice_(choice) {
    if ((choice.Flags & CF_INITTOLOGFONTSTRUCT) && choice.lpLogFont != nullptr) font_ = *choice.lpLogFont;
    // Covers both a caller that gave no starting font and one that left the name empty.
    if (font_.lfFaceName[0] == 0) CopyFace(u"Arial");
    if (choice.Flags & CF_LIMITSIZE) {
      // The caller's limits are narrowed to what the dialog supports: 0 to 5000 becomes 1 to 1638.
      lo_ = std::max(1, choice.nSizeMin);
      hi_ = std::min(POINTS_MAX, choice.nSizeMax);
    }
  }
  void Init(HWND dialog) override {
    const HWND face = GetDlgItem(dialog, CDLG_FACE), style = GetDlgItem(dialog, CDLG_STYLE),
               size = GetDlgItem(dialog, CDLG_SIZE);
    for (const char16_t* name : FACES) SendMessageW(face, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    // Set as text instead of by index, so a font missing from FACES is still shown.
    SetWindowTextW(face, font_.lfFaceName);
    for (const char16_t* name : STYLES) SendMessageW(style, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    // An italic font of weight 700 gives 1 + 2 = 3, "Bold Italic". Weights below FW_BOLD count as
    // regular.
    const WPARAM styleIndex = (font_.lfItalic ? 1 : 0) + (font_.lfWeight >= FW_BOLD ? 2 : 0);
    SendMessageW(style, CB_SETCURSEL, styleIndex, 0);
    for (INT points : SIZES) {
      // The temporary string lives until SendMessageW returns, which is long enough for the combo
      // box to take its text.
      if (points >= lo_ && points <= hi_) SendMessageW(size, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Decimal(points).c_str()));
    }
    const LONG height = font_.lfHeight < 0 ? -font_.lfHeight : font_.lfHeight;
    // Converts pixels to points at 96 DPI, ignoring the sign: a height of -16 shows as 12. Zero,
    // which asks for a default height, shows as 10.
    const INT points = height == 0 ? 10 : MulDiv(static_cast<INT>(height), 72, SCREEN_DPI);
    SetWindowTextW(size, Decimal(points).c_str());
    CheckDlgButton(dialog, CDLG_STRIKEOUT, font_.lfStrikeOut ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, CDLG_UNDERLINE, font_.lfUnderline ? BST_CHECKED : BST_UNCHECKED);
  }
  bool Accept(HWND dialog) override {
    const std::u16string face = ControlText(dialog, CDLG_FACE);
    // LF_FACESIZE includes the terminator, so a name must be shorter than that. Refusing it here
    // keeps CopyFace from cutting it silently.
    if (face.empty() || face.size() >= LF_FACESIZE) {
      Refuse(dialog, CDLG_FACE, u"Choose a font from the list of fonts.");
      return false;
    }
    INT points = 0;
    if (!ReadNumber(dialog, CDLG_SIZE, lo_, hi_, &points)) {
      const std::u16string text = u"Size must be a number from " + Decimal(lo_) + u" to " + Decimal(hi_) + u".";
      Refuse(dialog, CDLG_SIZE, text.c_str());
      return false;
    }
    const LRESULT style = SendDlgItemMessageW(dialog, CDLG_STYLE, CB_GETCURSEL, 0, 0);
    // No selection gives CB_ERR, which is negative and so counts as neither italic nor bold.
    const bool italic = style == 1 || style == 3, bold = style >= 2;
    CopyFace(face.c_str());
    // Negative, because LOGFONTW then means character height and not cell height. MulDiv rounds:
    // 12 points give -16 and 10 give -13, which Init turns back into 10.
    font_.lfHeight = -MulDiv(points, SCREEN_DPI, 72);
    font_.lfWidth = 0;
    font_.lfWeight = bold ? FW_BOLD : 400;
    font_.lfItalic = italic ? 1 : 0;
    font_.lfStrikeOut = IsDlgButtonChecked(dialog, CDLG_STRIKEOUT) == BST_CHECKED ? 1 : 0;
    font_.lfUnderline = IsDlgButtonChecked(dialog, CDLG_UNDERLINE) == BST_CHECKED ? 1 : 0;
    *choice_.lpLogFont = font_;
    // The structure counts in tenths of a point, so 12 points are stored as 120.
    choice_.iPointSize = points * 10;
    choice_.nFontType = static_cast<WORD>(SCREEN_FONTTYPE | (bold ? BOLD_FONTTYPE : 0) | (italic ? ITALIC_FONTTYPE : 0) |
                                          (!bold && !italic ? REGULAR_FONTTYPE : 0));
    return true;
  }

 private:
  // Cuts the name to leave room for a terminator and zeroes the rest of the array, so nothing of a
  // longer earlier name remains behind it.
  void CopyFace(const char16_t* face) {
    size_t i = 0;
    for (; face[i] != 0 && i + 1 < LF_FACESIZE; ++i) font_.lfFaceName[i] = face[i];
    std::fill(font_.lfFaceName + i, font_.lfFaceName + LF_FACESIZE, u'\0');
  }
  CHOOSEFONTW& choice_;
  LOGFONTW font_{};
  INT lo_ = 1;
  INT hi_ = POINTS_MAX;
};

// ---- colour ---------------------------------------------------------------------------

struct NamedColour {
  const char16_t* name;
  // A COLORREF has red in its lowest byte and blue in its third, so 0x000080 is a dark red and
  // 0x800000 a dark blue.
  COLORREF colour;
};
// The list is filled in this order and is not sorted, so an index in the combo box is also an
// index in this array.
constexpr std::array<NamedColour, 16> BASIC_COLOURS = {{
    {u"Black", 0x000000}, {u"Maroon", 0x000080}, {u"Green", 0x008000}, {u"Olive", 0x008080},
    {u"Navy", 0x800000}, {u"Purple", 0x800080}, {u"Teal", 0x808000}, {u"Gray", 0x808080},
    {u"Silver", 0xC0C0C0}, {u"Red", 0x0000FF}, {u"Lime", 0x00FF00}, {u"Yellow", 0x00FFFF},
    {u"Blue", 0xFF0000}, {u"Fuchsia", 0xFF00FF}, {u"Aqua", 0xFFFF00}, {u"White", 0xFFFFFF},
}};

// The dialog procedure of the colour dialog also follows its list.
class ColourChooser : public Chooser {
 public:
  explicit ColourChooser(CHOOSECOLORW& choice) : choice_(choice) {}
  void Init(HWND dialog) override {
    const HWND list = GetDlgItem(dialog, CDLG_BASIC_COLOURS);
    for (const NamedColour& c : BASIC_COLOURS) SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(c.name));
    // Starts from black unless the caller says with CC_RGBINIT that rgbResult holds a colour.
    Show(dialog, (choice_.Flags & CC_RGBINIT) ? choice_.rgbResult : 0);
  }
  bool Accept(HWND dialog) override {
    INT rgb[3] = {};
    const INT ids[3] = {CDLG_RED, CDLG_GREEN, CDLG_BLUE};
    for (int i = 0; i < 3; ++i) {
      // The three parts are gathered first and stored together, so a bad value leaves rgbResult
      // untouched.
      if (!ReadNumber(dialog, ids[i], 0, 255, &rgb[i])) {
        Refuse(dialog, ids[i], u"Enter a value from 0 to 255.");
        return false;
      }
    }
    // Red goes lowest: 255, 128 and 0 give 0x0080FF.
    choice_.rgbResult = static_cast<COLORREF>(rgb[0] | (rgb[1] << 8) | (rgb[2] << 16));
    return true;
  }
  // Brings the three number fields and the list into line with one colour. Static, because
  // ColourProc calls it with just the dialog at hand.
  static void Show(HWND dialog, COLORREF colour) {
    SetDlgItemTextW(dialog, CDLG_RED, Decimal(static_cast<INT>(colour & 0xFF)).c_str());
    SetDlgItemTextW(dialog, CDLG_GREEN, Decimal(static_cast<INT>((colour >> 8) & 0xFF)).c_str());
    SetDlgItemTextW(dialog, CDLG_BLUE, Decimal(static_cast<INT>((colour >> 16) & 0xFF)).c_str());
    // Stays -1 for a colour that is not a basic one, which clears the list's selection.
    // CB_SETCURSEL sends no CBN_SELCHANGE, so this does not set off ColourProc again.
    LRESULT index = -1;
    for (size_t i = 0; i < BASIC_COLOURS.size(); ++i) {
      if (BASIC_COLOURS[i].colour == (colour & 0xFFFFFF)) index = static_cast<LRESULT>(i);
    }
    SendDlgItemMessageW(dialog, CDLG_BASIC_COLOURS, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }

 private:
  CHOOSECOLORW& choice_;
};

// Copies a colour picked in the list into the number fields, which are what Accept reads, and
// leaves everything else to ChooserProc.
INT_PTR ColourProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == CDLG_BASIC_COLOURS && HIWORD(wParam) == CBN_SELCHANGE) {
    const LRESULT index = SendDlgItemMessageW(dialog, CDLG_BASIC_COLOURS, CB_GETCURSEL, 0, 0);
    // The list can have no selection, which gives a negative index and must be caught before the
    // cast to size_t.
    if (index >= 0 && static_cast<size_t>(index) < BASIC_COLOURS.size()) {
      ColourChooser::Show(dialog, BASIC_COLOURS[static_cast<size_t>(index)].colour);
    }
    return TRUE;
  }
  return ChooserProc(dialog, message, wParam, lParam);
}

// ---- open file ---------------------------------------------------------------------------

class FileChooser : public Chooser {
 public:
  explicit FileChooser(OPENFILENAMEW& choice) : choice_(choice) {}
  void Init(HWND dialog) override {
    const HWND types = GetDlgItem(dialog, CDLG_FILE_TYPE);
    // The filter is a run of description and pattern pairs, each string ending in a zero and the
    // whole in an empty string. "Text\0*.txt\0All\0*.*\0\0" therefore adds "Text" and "All". The
    // patterns are stepped over, and a description without a pattern ends the walk.
    for (const char16_t* f = choice_.lpstrFilter; f != nullptr && *f != 0;) {
      const std::u16string description = f;
      f += description.size() + 1;
      if (*f == 0) break;
      f += std::u16string(f).size() + 1;
      SendMessageW(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(description.c_str()));
    }
    const LRESULT count = SendMessageW(types, CB_GETCOUNT, 0, 0);
    const DWORD index = choice_.nFilterIndex == 0 ? 1 : choice_.nFilterIndex;
    // nFilterIndex counts from 1 and the combo box from 0. Zero and an index beyond the list both
    // select the first type, so 3 with two types gives 0.
    if (count > 0) SendMessageW(types, CB_SETCURSEL, index <= static_cast<DWORD>(count) ? index - 1 : 0, 0);
    if (choice_.lpstrFile != nullptr) SetDlgItemTextW(dialog, CDLG_FILE_NAME, choice_.lpstrFile);
  }
  // Completes the typed name with a folder and an extension before testing it, so the checks and
  // the messages concern the path the caller would receive.
  bool Accept(HWND dialog) override {
    std::u16string name = ControlText(dialog, CDLG_FILE_NAME);
    if (name.empty()) {
      Refuse(dialog, CDLG_FILE_NAME, u"Enter a file name.");
      return false;
    }
    // A leading slash or a colon in second place marks a name with its own starting point, which
    // must not be put behind the initial folder.
    const bool absolute = name[0] == u'\\' || name[0] == u'/' || (name.size() > 1 && name[1] == u':');
    if (!absolute && choice_.lpstrInitialDir != nullptr && *choice_.lpstrInitialDir != 0) {
      std::u16string folder = choice_.lpstrInitialDir;
      // The folder is known not to be empty here, which back() requires. "C:\Data" and "a.txt"
      // join to "C:\Data\a.txt".
      if (folder.back() != u'\\') folder += u'\\';
      name = folder + name;
    }
    if (choice_.lpstrDefExt != nullptr && *choice_.lpstrDefExt != 0 && Extension(name) == name.size()) {
      name += u"." + std::u16string(choice_.lpstrDefExt);
    }
    const DWORD attributes = GetFileAttributesW(name.c_str());
    const size_t offset = FileOffset(name);
    // Drops the separator before the name: "C:\Data\a.txt" has offset 8, so the first 7
    // characters, "C:\Data", are looked up.
    const DWORD folderAttributes = GetFileAttributesW(name.substr(0, offset == 0 ? 0 : offset - 1).c_str());
    // A folder of that name does not count as an existing file.
    if ((choice_.Flags & OFN_FILEMUSTEXIST) &&
        (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))) {
      Refuse(dialog, CDLG_FILE_NAME, (name + u"\nFile not found.\nCheck the file name and try again.").c_str());
      return false;
    }
    // Offset 0 means the name has no folder part, so there is no path to test.
    if ((choice_.Flags & OFN_PATHMUSTEXIST) && offset > 0 &&
        (folderAttributes == INVALID_FILE_ATTRIBUTES || !(folderAttributes & FILE_ATTRIBUTE_DIRECTORY))) {
      Refuse(dialog, CDLG_FILE_NAME, (name + u"\nPath does not exist.\nCheck the path and try again.").c_str());
      return false;
    }
    // Kept here and not copied straight out, because the caller's buffer may be too small and
    // GetOpenFileNameW reports that after the dialog has closed.
    chosen_ = name;
    // Back to counting from 1. With no types in the list CB_ERR plus 1 gives 0.
    choice_.nFilterIndex = static_cast<DWORD>(SendDlgItemMessageW(dialog, CDLG_FILE_TYPE, CB_GETCURSEL, 0, 0) + 1);
    return true;
  }
  const std::u16string& Chosen() const { return chosen_; }
  // The index just after the last slash or colon, or 0 without one, so it is also the length of
  // everything before the name.
  static size_t FileOffset(const std::u16string& path) {
    const size_t slash = path.find_last_of(u"\\/:");
    return slash == std::u16string::npos ? 0 : slash + 1;
  }
  // Where the extension starts after its dot; the size when there is none.
  static size_t Extension(const std::u16string& path) {
    const size_t dot = path.find_last_of(u'.');
    // A dot before the file name belongs to a folder: "C:\v1.2\notes" has no extension.
    return dot == std::u16string::npos || dot < FileOffset(path) ? path.size() : dot + 1;
  }

 private:
  OPENFILENAMEW& choice_;
  std::u16string chosen_;
};

constexpr DWORD DIALOG_STYLE = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;

// Places OK and Cancel at the bottom right of a dialog `cx` by `cy` units.
void AddButtons(PxDialogBuilder& builder, SHORT cx, SHORT cy) {
  // Added after the other controls, so both buttons come last in the tab order. For 220 by 110
  // units OK starts at 106 and Cancel at 163, which leaves 7 units to the right edge and below.
  builder.Control(BUTTON, IDOK, u"OK", CHILD | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, static_cast<SHORT>(cx - 114),
                  static_cast<SHORT>(cy - 21), 50, 14)
      .Control(BUTTON, IDCANCEL, u"Cancel", CHILD | WS_TABSTOP | BS_PUSHBUTTON, static_cast<SHORT>(cx - 57),
               static_cast<SHORT>(cy - 21), 50, 14);
}

// Returns once the dialog has closed, so the chooser and the builder can live on the caller's
// stack.
BOOL RunDialog(HWND owner, PxDialogBuilder& builder, SHORT cx, SHORT cy, Chooser& chooser, DLGPROC proc) {
  AddButtons(builder, cx, cy);
  const INT_PTR answer =
      DialogBoxIndirectParamW(nullptr, builder.Template(), owner, proc, reinterpret_cast<LPARAM>(&chooser));
  // Cancel returns FALSE with error 0, which lets a caller tell it from a dialog that could not be
  // shown.
  t_error = answer == IDOK || answer == IDCANCEL ? 0 : CDERR_DIALOGFAILURE;
  return answer == IDOK;
}

// The checks every chooser makes of its caller's structure: its size, no
// hook or custom template, and what it must be given (`complete`). False
// with the extended error set when one fails.
template <typename Choice>
bool Usable(const Choice* choice, DWORD hookFlags, bool (*complete)(const Choice&)) {
  // The order matters: the pointer and the size are tested before Flags is read, and `complete`
  // may assume a structure of the right size.
  t_error = choice == nullptr || choice->lStructSize != sizeof(Choice) ? CDERR_STRUCTSIZE
            : (choice->Flags & hookFlags)                             ? CDERR_NOTEMPLATE
            : !complete(*choice)                                      ? CDERR_INITIALIZATION
                                                                      : 0;
  return t_error == 0;
}

}  // namespace

PXWINAPI DWORD CommDlgExtendedError() { return t_error; }

PXWINAPI BOOL ChooseFontW(CHOOSEFONTW* choice) {
  const auto complete = [](const CHOOSEFONTW& c) {
    // The limits count only with CF_LIMITSIZE, and must then be in order and allow at least 1
    // point.
    return c.lpLogFont != nullptr && (!(c.Flags & CF_LIMITSIZE) || (c.nSizeMin <= c.nSizeMax && c.nSizeMax >= 1));
  };
  if (!Usable<CHOOSEFONTW>(choice, CF_ENABLEHOOK | CF_ENABLETEMPLATE, complete)) return FALSE;
  constexpr SHORT cx = 220, cy = 110;
  PxDialogBuilder builder(DIALOG_STYLE, 0, 0, cx, cy, u"Font");
  // Each label stands directly before its control, because a label's mnemonic moves the focus to
  // the next control that takes it. The height of 80 is that of the dropped list; the box itself
  // shrinks to its field.
  builder.Control(STATIC, 0xFFFF, u"&Font:", CHILD | SS_LEFT, 7, 7, 100, 8)
      .Control(COMBOBOX, CDLG_FACE, u"", CHILD | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 7, 17, 100, 80)
      .Control(STATIC, 0xFFFF, u"Font st&yle:", CHILD | SS_LEFT, 112, 7, 60, 8)
      .Control(COMBOBOX, CDLG_STYLE, u"", CHILD | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 112, 17, 60, 80)
      .Control(STATIC, 0xFFFF, u"&Size:", CHILD | SS_LEFT, 177, 7, 36, 8)
      .Control(COMBOBOX, CDLG_SIZE, u"", CHILD | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN, 177, 17, 36, 80)
      .Control(BUTTON, CDLG_STRIKEOUT, u"Stri&keout", CHILD | WS_TABSTOP | BS_AUTOCHECKBOX, 7, 40, 80, 10)
      .Control(BUTTON, CDLG_UNDERLINE, u"&Underline", CHILD | WS_TABSTOP | BS_AUTOCHECKBOX, 7, 54, 80, 10);
  // Built after Usable has passed, since the constructor reads the structure and Accept writes
  // through lpLogFont.
  FontChooser chooser(*choice);
  return RunDialog(choice->hwndOwner, builder, cx, cy, chooser, ChooserProc);
}

PXWINAPI BOOL ChooseColorW(CHOOSECOLORW* choice) {
  // The custom colours must be given, although the dialog itself offers just the basic ones.
  const auto complete = [](const CHOOSECOLORW& c) { return c.lpCustColors != nullptr; };
  if (!Usable<CHOOSECOLORW>(choice, CC_ENABLEHOOK | CC_ENABLETEMPLATE, complete)) return FALSE;
  constexpr SHORT cx = 160, cy = 100;
  PxDialogBuilder builder(DIALOG_STYLE, 0, 0, cx, cy, u"Color");
  builder.Control(STATIC, 0xFFFF, u"&Basic colors:", CHILD | SS_LEFT, 7, 7, 60, 8)
      .Control(COMBOBOX, CDLG_BASIC_COLOURS, u"", CHILD | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 70, 5, 83, 120);
  const std::array<std::pair<INT, const char16_t*>, 3> parts = {
      {{CDLG_RED, u"&Red:"}, {CDLG_GREEN, u"&Green:"}, {CDLG_BLUE, u"Bl&ue:"}}};
  // The rows start at 24, 40 and 56; each label sits 2 units lower to line up with the text in its
  // field.
  SHORT y = 24;
  for (const auto& [id, label] : parts) {
    builder.Control(STATIC, 0xFFFF, label, CHILD | SS_LEFT, 7, static_cast<SHORT>(y + 2), 60, 8)
        .Control(EDIT, static_cast<DWORD>(id), u"", CHILD | WS_TABSTOP | WS_BORDER | ES_NUMBER, 70, y, 30, 12);
    y = static_cast<SHORT>(y + 16);
  }
  ColourChooser chooser(*choice);
  return RunDialog(choice->hwndOwner, builder, cx, cy, chooser, ColourProc);
}

PXWINAPI BOOL GetOpenFileNameW(OPENFILENAMEW* choice) {
  const auto complete = [](const OPENFILENAMEW& c) { return c.lpstrFile != nullptr && c.nMaxFile > 0; };
  if (!Usable<OPENFILENAMEW>(choice, OFN_ENABLEHOOK | OFN_ENABLETEMPLATE, complete)) return FALSE;
  constexpr SHORT cx = 240, cy = 70;
  const std::u16string title = choice->lpstrTitle != nullptr ? choice->lpstrTitle : u"Open";
  PxDialogBuilder builder(DIALOG_STYLE, 0, 0, cx, cy, title);
  builder.Control(STATIC, 0xFFFF, u"File &name:", CHILD | SS_LEFT, 7, 9, 50, 8)
      .Control(EDIT, CDLG_FILE_NAME, u"", CHILD | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 60, 7, 173, 12)
      .Control(STATIC, 0xFFFF, u"Files of &type:", CHILD | SS_LEFT, 7, 27, 50, 8)
      .Control(COMBOBOX, CDLG_FILE_TYPE, u"", CHILD | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 60, 25, 173, 80);
  FileChooser chooser(*choice);
  if (!RunDialog(choice->hwndOwner, builder, cx, cy, chooser, ChooserProc)) return FALSE;
  const std::u16string& path = chooser.Chosen();
  // The terminator needs room too, so a buffer of 260 takes paths of up to 259 characters.
  if (path.size() >= choice->nMaxFile) {
    // Tells the caller the size it needs, terminator included, in the first character of the
    // buffer and capped at what that can hold. A buffer of one character is left alone.
    if (choice->nMaxFile >= 2) choice->lpstrFile[0] = static_cast<WCHAR>(std::min<size_t>(path.size() + 1, 0xFFFF));
    t_error = FNERR_BUFFERTOOSMALL;
    return FALSE;
  }
  std::copy(path.begin(), path.end(), choice->lpstrFile);
  choice->lpstrFile[path.size()] = 0;
  const size_t offset = FileChooser::FileOffset(path), extension = FileChooser::Extension(path);
  choice->nFileOffset = static_cast<WORD>(std::min<size_t>(offset, 0xFFFF));
  // 0 stands for no extension. For "C:\Data\a.txt" the two offsets are 8 and 10.
  choice->nFileExtension = static_cast<WORD>(std::min<size_t>(extension == path.size() ? 0 : extension, 0xFFFF));
  if (choice->lpstrFileTitle != nullptr && choice->nMaxFileTitle > 0) {
    const std::u16string name = path.substr(offset);
    // A short title buffer gets a cut name and no error: room for 4 turns "a.txt" into "a.t".
    const size_t count = std::min<size_t>(name.size(), choice->nMaxFileTitle - 1);
    std::copy(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(count), choice->lpstrFileTitle);
    choice->lpstrFileTitle[count] = 0;
  }
  return TRUE;
}
