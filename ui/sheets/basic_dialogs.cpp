// The User Defined Size and Fit to Paper Size dialogs of the Basic page.
#include "sheets/basic_dialogs.h"

#include <algorithm>
#include <string>
#include <vector>

#include "printer/printer_values.h"
#include "pxwin/controls.h"
#include "pxwin/dialogs.h"
#include "pxwin/spooler.h"
#include "services/library.h"
#include "services/string_tables.h"
#include "sheets/basic_custom_paper.h"
#include "sheets/basic_page.h"
#include "sheets/control_helpers.h"

namespace {

// Runs two modal dialogs over the settings record of the sheet's state. The first reads the stored
// paper sizes once as it opens, keeps them in a vector on the caller's stack, and writes the whole
// vector back after a save or a delete if the printer's data may be written. Typed sizes are
// checked, turned into tenths of a millimetre and put in the settings when OK finds both in range.
// The second fills a paper list and stores the code of the chosen row. Both find their data
// through DWLP_USER, set in WM_INITDIALOG, and answer FALSE to messages that come before it.
constexpr INT ID_NAME = 543, ID_MM = 545, ID_INCH = 546;
constexpr INT ID_WIDTH_MIN = 548, ID_WIDTH_MAX = 549, ID_HEIGHT_MIN = 551, ID_HEIGHT_MAX = 552;
constexpr INT ID_WIDTH = 554, ID_HEIGHT = 556, ID_SAVE = 557, ID_DELETE = 558;
constexpr INT ID_OUTPUT_PAPER = 587;
constexpr WORD USER_SIZE_TEMPLATE = 144;
constexpr WORD FIT_TO_PAPER_TEMPLATE = 120;
constexpr UINT STRING_CAPTION = 386, STRING_BAD_WIDTH = 387, STRING_BAD_HEIGHT = 388, STRING_BAD_NAME = 4250;
constexpr WCHAR SAVE_PROBE_VALUE[] = u"SAVE";

// Lives on the stack of ShowUserSizeDialog for as long as the modal dialog runs; the window holds
// just a pointer to it.
struct UserSizeDialog {
  SheetState* state;
  std::vector<CustomPaper> papers;  // in stored order
  // The answer of MayWritePrinterData, asked once when the dialog opens. When false, WriteStore
  // does nothing and the Save and Delete buttons stay disabled.
  bool canSave;
  // The unit the two size fields are written in at the moment, so it must change together with
  // their text.
  WORD unit;
};

// A string that cannot be loaded comes back empty, and one longer than 255 characters is cut by
// the buffer.
std::u16string Text(UINT id) {
  WCHAR text[256] = {};
  const INT length = LoadStringW(StringModule(), id, text, 256);
  return std::u16string(text, static_cast<std::size_t>(std::max(length, 0)));
}

std::u16string ItemText(HWND dialog, INT id) {
  WCHAR text[64] = {};
  GetDlgItemTextW(dialog, id, text, 64);
  return text;
}

void ErrorBox(HWND dialog, UINT id) {
  MessageBoxW(dialog, Text(id).c_str(), Text(STRING_CAPTION).c_str(), MB_OK | MB_ICONERROR);
}

// The caller gets its own list: the block handed out by ReadPrinterValue is released here once it
// has been parsed. A value that cannot be read gives an empty list, and a value above
// CUSTOM_PAPER_READ_BYTES is parsed up to that length.
std::vector<CustomPaper> ReadStore(HANDLE printer) {
  BYTE* block = nullptr;
  DWORD size = 0;
  if (ReadPrinterValue(printer, CUSTOM_PAPER_VALUE, &block, &size) != VALUE_READ) return {};
  std::vector<CustomPaper> papers = ParseCustomPapers(std::span<const BYTE>(block, std::min(size, CUSTOM_PAPER_READ_BYTES)));
  LocalFree(block);
  return papers;
}

void WriteStore(const UserSizeDialog& dialog) {
  if (!dialog.canSave) return;
  const std::vector<BYTE> bytes = FormatCustomPapers(dialog.papers);
  SetPrinterBinary(dialog.state->printer, CUSTOM_PAPER_VALUE, bytes.data(), static_cast<DWORD>(bytes.size()));
}

// Whether the user may write the printer's data: a value written and taken
// away again, so that the probe leaves nothing behind.
bool MayWritePrinterData(HANDLE printer) {
  if (!SetPrinterDword(printer, SAVE_PROBE_VALUE, 1)) return false;
  DeletePrinterDataW(printer, const_cast<LPWSTR>(SAVE_PROBE_VALUE));
  return true;
}

// The pointer goes into the dialog's vector, so it must not be kept across a save or a delete,
// which may move the records.
const CustomPaper* StoredPaper(const UserSizeDialog& dialog, std::u16string_view name) {
  for (const CustomPaper& paper : dialog.papers) {
    if (paper.name == name) return &paper;
  }
  return nullptr;
}

// Reads the name field itself, so it has to be called after the field has its new text. Saving
// needs some name; deleting needs one that matches a stored record exactly.
void EnableStoreButtons(HWND window, const UserSizeDialog& dialog) {
  const std::u16string name = ItemText(window, ID_NAME);
  const bool writable = dialog.canSave && dialog.state->canModify && !name.empty();
  EnableWindow(GetDlgItem(window, ID_SAVE), writable);
  EnableWindow(GetDlgItem(window, ID_DELETE), writable && StoredPaper(dialog, name) != nullptr);
}

void FillNames(HWND window, const UserSizeDialog& dialog, std::u16string_view selected) {
  const HWND combo = GetDlgItem(window, ID_NAME);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  // New records go to the end of the vector, so walking it backwards hands the latest one to the
  // list first.
  for (auto paper = dialog.papers.rbegin(); paper != dialog.papers.rend(); ++paper) {
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(paper->name.c_str()));
  }
  // A view need not end in a zero, which the messages below rely on, hence the copy.
  const std::u16string name(selected);
  const LRESULT row = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
  if (row >= 0) SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
  // The text is set even when no row matched: a name that is not stored still shows, and an empty
  // one clears the field.
  SetWindowTextW(combo, name.c_str());
}

// The four limit labels are rewritten together with the sizes, so that they are in the same unit.
// The least width of 699 shows as 69.9 in millimetres; in inches 699 / 254 is 2.752, which becomes
// 275 hundredths and shows as 2.75.
void ShowSize(HWND window, WORD unit, WORD width, WORD height) {
  CheckRadioButton(window, ID_MM, ID_INCH, unit == UNIT_INCH ? ID_INCH : ID_MM);
  SetDlgItemTextW(window, ID_WIDTH, FormatDisplay(ToDisplayUnits(width, unit), unit).c_str());
  SetDlgItemTextW(window, ID_HEIGHT, FormatDisplay(ToDisplayUnits(height, unit), unit).c_str());
  const std::pair<INT, WORD> limits[] = {{ID_WIDTH_MIN, CUSTOM_WIDTH_MIN}, {ID_WIDTH_MAX, CUSTOM_WIDTH_MAX},
                                         {ID_HEIGHT_MIN, CUSTOM_HEIGHT_MIN}, {ID_HEIGHT_MAX, CUSTOM_HEIGHT_MAX}};
  for (const auto& [id, limit] : limits) SetDlgItemTextW(window, id, FormatDisplay(ToDisplayUnits(limit, unit), unit).c_str());
}

// Both typed sizes, or none with the error shown.
std::optional<std::pair<WORD, WORD>> ReadSizes(HWND window, WORD unit) {
  const auto width = ReadSize(ItemText(window, ID_WIDTH), unit, CUSTOM_WIDTH_MIN, CUSTOM_WIDTH_MAX);
  // The width is judged first and a bad one ends the reading, so the user sees one message at a
  // time with the focus in the field to correct.
  if (!width) {
    ErrorBox(window, STRING_BAD_WIDTH);
    SetFocus(GetDlgItem(window, ID_WIDTH));
    return std::nullopt;
  }
  const auto height = ReadSize(ItemText(window, ID_HEIGHT), unit, CUSTOM_HEIGHT_MIN, CUSTOM_HEIGHT_MAX);
  if (!height) {
    ErrorBox(window, STRING_BAD_HEIGHT);
    SetFocus(GetDlgItem(window, ID_HEIGHT));
    return std::nullopt;
  }
  return std::pair{*width, *height};
}

// The typed value in tenths of a millimetre, whatever its range.
std::optional<WORD> TypedTenths(HWND window, INT id, WORD unit, WORD minimum, WORD maximum) {
  const std::optional<INT> value = ParseDisplay(ItemText(window, id), unit);
  // The result is an unsigned WORD, so a negative number is refused before it can be converted.
  if (!value || *value < 0) return std::nullopt;
  return FromDisplayUnits(*value, unit, minimum, maximum);
}

void UnitChanged(HWND window, UserSizeDialog& dialog, WORD unit) {
  // A click on the unit already chosen must leave the typed text alone; going on would reformat
  // it, or replace unreadable text with the minimum.
  if (unit == dialog.unit) return;
  // Both fields are read in the old unit before dialog.unit changes. A typed 69.9 mm is read as
  // 699 and shown as 2.75 inches; switching back, 275 equals the converted limit and so gives 699
  // again instead of a rounded neighbour. A field that cannot be read falls back to its minimum.
  const auto width = TypedTenths(window, ID_WIDTH, dialog.unit, CUSTOM_WIDTH_MIN, CUSTOM_WIDTH_MAX);
  const auto height = TypedTenths(window, ID_HEIGHT, dialog.unit, CUSTOM_HEIGHT_MIN, CUSTOM_HEIGHT_MAX);
  dialog.unit = unit;
  ShowSize(window, unit, width.value_or(CUSTOM_WIDTH_MIN), height.value_or(CUSTOM_HEIGHT_MIN));
}

// Nothing is stored until both sizes are within their ranges. The list is then rebuilt from the
// vector, and the buttons come last because Delete depends on the name now being stored.
void Save(HWND window, UserSizeDialog& dialog) {
  const auto sizes = ReadSizes(window, dialog.unit);
  if (!sizes) return;
  const std::u16string name = ItemText(window, ID_NAME);
  // A comma or a semicolon would split the stored record.
  if (StoreCustomPaper(dialog.papers, {name, dialog.unit, sizes->first, sizes->second}) == StoreResult::BAD_NAME) {
    ErrorBox(window, STRING_BAD_NAME);
    SetFocus(GetDlgItem(window, ID_NAME));
    return;
  }
  WriteStore(dialog);
  FillNames(window, dialog, name);
  EnableStoreButtons(window, dialog);
}

void Delete(HWND window, UserSizeDialog& dialog) {
  if (!RemoveCustomPaper(dialog.papers, ItemText(window, ID_NAME))) return;
  WriteStore(dialog);
  // The empty name clears the field, which in turn makes EnableStoreButtons disable both buttons.
  // The size fields keep what they show.
  FillNames(window, dialog, u"");
  EnableStoreButtons(window, dialog);
}

// While CBN_SELCHANGE is handled, the edit field still holds the old text. The name is therefore
// taken from the chosen row and written into the field before EnableStoreButtons reads it.
void NameChosen(HWND window, UserSizeDialog& dialog) {
  const HWND combo = GetDlgItem(window, ID_NAME);
  const LRESULT row = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (row < 0) return;
  WCHAR name[64] = {};
  SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(name));
  if (const CustomPaper* paper = StoredPaper(dialog, name)) {
    dialog.unit = paper->unit;
    ShowSize(window, paper->unit, paper->width, paper->height);
  }
  SetWindowTextW(combo, name);
  EnableStoreButtons(window, dialog);
}

// The settings are touched after both sizes have passed, so a refused OK leaves them as they were
// and the dialog open.
void Accept(HWND window, UserSizeDialog& dialog) {
  const auto sizes = ReadSizes(window, dialog.unit);
  if (!sizes) return;
  PrivateSettings& priv = dialog.state->settings.priv;
  priv.inchUnits = dialog.unit;
  priv.customWidth = sizes->first;
  priv.customLength = sizes->second;
  const std::u16string name = ItemText(window, ID_NAME);
  // The name is kept when it belongs to a stored record. Otherwise the field is emptied, and
  // PaperCodeName then falls back to the general text for a user-defined paper.
  CopyNameField(priv.customName, StoredPaper(dialog, name) != nullptr ? name : std::u16string(), std::size(priv.customName));
  WriteStore(dialog);
  EndDialog(window, IDOK);
}

INT_PTR UserSizeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* dialog = reinterpret_cast<UserSizeDialog*>(GetWindowLongPtrW(window, DWLP_USER));
  if (message == WM_INITDIALOG) {
    dialog = reinterpret_cast<UserSizeDialog*>(lParam);
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    const PrivateSettings& priv = dialog->state->settings.priv;
    // Limits typing to the 16 characters that a storable name may have.
    SendDlgItemMessageW(window, ID_NAME, CB_LIMITTEXT, CUSTOM_PAPER_NAME_ROOM, 0);
    FillNames(window, *dialog, priv.customName);
    ShowSize(window, dialog->unit, priv.customWidth, priv.customLength);
    // Has to follow FillNames, which puts the name in the field that this call reads.
    EnableStoreButtons(window, *dialog);
    SubclassHintControls(window);
    return TRUE;
  }
  if (dialog == nullptr || message != WM_COMMAND) return FALSE;
  const WORD id = LOWORD(wParam);
  const WORD code = HIWORD(wParam);
  switch (id) {
    case HINT_COMMAND_ID:
      ShowHint(window, reinterpret_cast<HWND>(lParam), StringModule());
      return TRUE;
    case ID_MM:
    case ID_INCH:
      if (code == BN_CLICKED) UnitChanged(window, *dialog, id == ID_INCH ? UNIT_INCH : UNIT_MM);
      return TRUE;
    case ID_NAME:
      if (code == CBN_SELCHANGE) NameChosen(window, *dialog);
      if (code == CBN_EDITCHANGE) EnableStoreButtons(window, *dialog);
      return TRUE;
    case ID_SAVE:
      Save(window, *dialog);
      return TRUE;
    case ID_DELETE:
      Delete(window, *dialog);
      return TRUE;
    case IDOK:
      Accept(window, *dialog);
      return TRUE;
    case IDCANCEL:
      // Cancelling gives up the typed sizes, but saves and deletions already written to the
      // printer are not undone.
      EndDialog(window, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}

INT_PTR FitToPaperProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<SheetState*>(GetWindowLongPtrW(window, DWLP_USER));
  if (message == WM_INITDIALOG) {
    state = reinterpret_cast<SheetState*>(lParam);
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    const HWND combo = GetDlgItem(window, ID_OUTPUT_PAPER);
    FillPaperList(combo, state, true);
    // Row 0 is the choice when no row carries the stored code; the loop below replaces it when one
    // does.
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT row = 0; row < count; ++row) {
      if (SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(row), 0) == state->settings.priv.fitPaperSize2) {
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
      }
    }
    return TRUE;
  }
  if (state == nullptr || message != WM_COMMAND) return FALSE;
  if (LOWORD(wParam) == IDOK) {
    const HWND combo = GetDlgItem(window, ID_OUTPUT_PAPER);
    const LRESULT row = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    // With no row selected the stored code stays as it is.
    if (row >= 0) state->settings.priv.fitPaperSize2 = static_cast<WORD>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(row), 0));
    EndDialog(window, IDOK);
    return TRUE;
  }
  if (LOWORD(wParam) == IDCANCEL) {
    EndDialog(window, IDCANCEL);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

// A stored unit other than UNIT_INCH is taken as millimetres. The structure can be a local because
// DialogBoxParamW returns after the dialog has been closed.
INT_PTR ShowUserSizeDialog(HWND owner, SheetState* state) {
  UserSizeDialog dialog{state, ReadStore(state->printer), MayWritePrinterData(state->printer),
                        state->settings.priv.inchUnits == UNIT_INCH ? UNIT_INCH : UNIT_MM};
  return DialogBoxParamW(StringModule(), MAKEINTRESOURCEW(USER_SIZE_TEMPLATE), owner, UserSizeProc,
                         reinterpret_cast<LPARAM>(&dialog));
}

INT_PTR ShowFitToPaperDialog(HWND owner, SheetState* state) {
  return DialogBoxParamW(StringModule(), MAKEINTRESOURCEW(FIT_TO_PAPER_TEMPLATE), owner, FitToPaperProc,
                         reinterpret_cast<LPARAM>(state));
}
