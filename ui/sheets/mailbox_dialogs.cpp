/*
 * Runs two modal dialogs, one editing a list of mailbox users and one asking for a layout name,
 * and checks the names typed in both. Each entry function puts a small struct on its stack, passes
 * its address through DialogBoxParamW and reads the result back once the dialog has closed. The
 * dialog procedures store that address in DWLP_USER at WM_INITDIALOG and work on the struct from
 * then on. The users dialog edits a copy, so the caller's list changes on OK alone. A refused name
 * brings up an error box and leaves the dialog open.
 */
#include "sheets/mailbox_dialogs.h"

#include <algorithm>

#include "pxwin/controls.h"
#include "pxwin/dialogs.h"
#include "pxwin/gdi.h"
#include "services/library.h"
#include "sheets/destination_lists.h"
#include "sheets/support_texts.h"

namespace resources {
#include "resources/resource_ids.h"
}  // namespace resources

namespace {

using namespace resources;

constexpr UINT STRING_NAME_LENGTH = 3033;
constexpr UINT STRING_NAME_CHARACTERS = 3034;
constexpr UINT STRING_NAME_BLANKS = 3035;
// The users list: the tray texts line up this far in (dialog units).
constexpr INT USERS_TAB_STOP = 110;
constexpr INT EXTENT_MARGIN = 8;

// The buffer has one character more than the reported length, for the terminating null that
// GetWindowTextW writes. The second resize cuts the string to what was really copied, so an empty
// or failing window gives an empty string.
std::u16string WindowText(HWND window) {
  std::u16string text(static_cast<std::size_t>(std::max(GetWindowTextLengthW(window), 0)) + 1, u'\0');
  text.resize(static_cast<std::size_t>(std::max(GetWindowTextW(window, text.data(), static_cast<INT>(text.size())), 0)));
  return text;
}

// A working copy for one run of the dialog. A row number of the list box is an index into `users`,
// and one of the tray combo box an index into `trays`, so the controls must keep the order of the
// vectors.
struct UsersDialog {
  std::vector<MailboxUser> users;
  std::vector<ListRow> trays;
};

// Empty when the printer no longer offers the tray. Such a user stays in the list, with nothing
// after the tab.
std::u16string TrayText(const UsersDialog& dialog, WORD tray) {
  const INT row = RowOfData(dialog.trays, tray);
  return row >= 0 ? dialog.trays[static_cast<std::size_t>(row)].text : std::u16string();
}

// Shows the users, the widest row reachable with the scroll bar.
void FillUsers(HWND window, const UsersDialog& dialog, INT select) {
  HWND list = GetDlgItem(window, IDC_MU_USERS);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  HDC dc = GetDC(list);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0)));
  LONG widest = 0;
  for (const MailboxUser& user : dialog.users) {
    const std::u16string row = user.name + u"\t" + TrayText(dialog, user.tray);
    const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
    SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), user.tray);
    SIZE size{};
    if (GetTextExtentPoint32W(dc, row.c_str(), static_cast<INT>(row.size()), &size)) widest = std::max(widest, size.cx);
  }
  SelectObject(dc, old);
  ReleaseDC(list, dc);
  SendMessageW(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest + EXTENT_MARGIN), 0);
  // LB_SETCURSEL sends no LBN_SELCHANGE, so the Delete button has to be set here as well. A
  // `select` of -1 clears the selection and leaves Delete disabled.
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(select), 0);
  EnableWindow(GetDlgItem(window, IDC_MU_DELETE), select >= 0 && select < static_cast<INT>(dialog.users.size()));
}

// Adds the typed name with the chosen tray, or moves an existing user of exactly that name to the
// tray. A refused name puts the focus back in the edit field with its text kept, ready to be
// corrected.
void AddUser(HWND window, UsersDialog& dialog) {
  HWND edit = GetDlgItem(window, IDC_MU_NAME);
  const std::optional<std::u16string> name = CheckNameOrTell(window, WindowText(edit), MAILBOX_USER_NAME_LIMIT);
  if (!name) {
    SetFocus(edit);
    return;
  }
  const LRESULT trayRow = SendDlgItemMessageW(window, IDC_MU_TRAY, CB_GETCURSEL, 0, 0);
  if (trayRow < 0 || static_cast<std::size_t>(trayRow) >= dialog.trays.size()) return;
  const WORD tray = static_cast<WORD>(dialog.trays[static_cast<std::size_t>(trayRow)].data);
  const auto same = std::find_if(dialog.users.begin(), dialog.users.end(),
                                 [&](const MailboxUser& user) { return user.name == *name; });
  INT row = 0;
  // The name is looked up before the limit is tested, so a known user can still get another tray
  // when the list is full. A new user goes to the front, which is why `row` stays 0 for it.
  if (same != dialog.users.end()) {
    same->tray = tray;
    row = static_cast<INT>(same - dialog.users.begin());
  } else if (dialog.users.size() < MAX_MAILBOX_USERS) {
    dialog.users.insert(dialog.users.begin(), {*name, tray});
  } else {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  FillUsers(window, dialog, row);
  // Emptying the field makes a single-line edit send EN_CHANGE, and the handler in UsersProc then
  // disables Add.
  SetWindowTextW(edit, u"");
}

INT_PTR UsersProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* dialog = reinterpret_cast<UsersDialog*>(GetWindowLongPtrW(window, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      dialog = reinterpret_cast<UsersDialog*>(lParam);
      SetWindowLongPtrW(window, DWLP_USER, lParam);
      SendDlgItemMessageW(window, IDC_MU_NAME, EM_LIMITTEXT, MAILBOX_USER_NAME_LIMIT, 0);
      for (const ListRow& row : dialog->trays) {
        const LRESULT at =
            SendDlgItemMessageW(window, IDC_MU_TRAY, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.text.c_str()));
        SendDlgItemMessageW(window, IDC_MU_TRAY, CB_SETITEMDATA, static_cast<WPARAM>(at), row.data);
      }
      SendDlgItemMessageW(window, IDC_MU_TRAY, CB_SETCURSEL, 0, 0);
      // With a single value, LB_SETTABSTOPS repeats the stop at that distance. Each row holds one
      // tab, so the first stop is the one that counts.
      INT stop = USERS_TAB_STOP;
      SendDlgItemMessageW(window, IDC_MU_USERS, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
      FillUsers(window, *dialog, -1);
      EnableWindow(GetDlgItem(window, IDC_MU_ADD), FALSE);
      return TRUE;
    }
    case WM_COMMAND:
      // Controls can send notifications while the dialog is still being created, before
      // WM_INITDIALOG has stored the struct.
      if (dialog == nullptr) return FALSE;
      switch (LOWORD(wParam)) {
        case IDC_MU_NAME:
          if (HIWORD(wParam) == EN_CHANGE) {
            EnableWindow(GetDlgItem(window, IDC_MU_ADD), GetWindowTextLengthW(GetDlgItem(window, IDC_MU_NAME)) > 0);
          }
          return TRUE;
        case IDC_MU_ADD:
          AddUser(window, *dialog);
          return TRUE;
        case IDC_MU_USERS:
          if (HIWORD(wParam) == LBN_SELCHANGE) {
            const LRESULT row = SendDlgItemMessageW(window, IDC_MU_USERS, LB_GETCURSEL, 0, 0);
            EnableWindow(GetDlgItem(window, IDC_MU_DELETE), row >= 0);
          }
          return TRUE;
        case IDC_MU_DELETE: {
          const LRESULT row = SendDlgItemMessageW(window, IDC_MU_USERS, LB_GETCURSEL, 0, 0);
          // The list box answers LB_ERR (-1) without a selection. The row is the index into
          // `users` because FillUsers adds the rows in that order.
          if (row >= 0 && static_cast<std::size_t>(row) < dialog->users.size()) {
            dialog->users.erase(dialog->users.begin() + row);
            FillUsers(window, *dialog, -1);
          }
          return TRUE;
        }
        case ::IDOK:
        case ::IDCANCEL:
          EndDialog(window, LOWORD(wParam));
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

// `chosen` stays empty unless OK is pressed with an accepted name, so the caller can tell Cancel
// from it without the dialog's return value.
struct SaveAsDialog {
  MailboxSession* session;
  bool showBox;
  std::optional<LayoutName> chosen;
};

// Offers the administrators' names when the box is shown and checked, otherwise the user's own. It
// runs again each time the box is clicked.
void FillNames(HWND window, const SaveAsDialog& dialog) {
  const bool administrators = dialog.showBox && dialog.session->administratorsBoxChecked;
  HWND combo = GetDlgItem(window, IDC_SA_NAME);
  // CB_RESETCONTENT also empties the edit field of the combo box, so the typed name is saved first
  // and put back after the refill.
  const std::u16string typed = WindowText(combo);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (const std::u16string& name : LayoutNames(dialog.session->files, administrators)) {
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
  SetWindowTextW(combo, typed.c_str());
}

INT_PTR SaveAsProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* dialog = reinterpret_cast<SaveAsDialog*>(GetWindowLongPtrW(window, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      dialog = reinterpret_cast<SaveAsDialog*>(lParam);
      SetWindowLongPtrW(window, DWLP_USER, lParam);
      SendDlgItemMessageW(window, IDC_SA_NAME, CB_LIMITTEXT, MAILBOX_LAYOUT_NAME_LIMIT, 0);
      if (dialog->showBox) {
        ShowWindow(GetDlgItem(window, IDC_SA_ADMINISTRATORS), SW_SHOW);
        CheckDlgButton(window, IDC_SA_ADMINISTRATORS, dialog->session->administratorsBoxChecked ? BST_CHECKED : 0);
      }
      FillNames(window, *dialog);
      return TRUE;
    case WM_COMMAND:
      if (dialog == nullptr) return FALSE;
      switch (LOWORD(wParam)) {
        case IDC_SA_ADMINISTRATORS:
          // Kept in the session and not in the dialog, so the next Save As starts with the box as
          // it was left, even after Cancel.
          dialog->session->administratorsBoxChecked = IsDlgButtonChecked(window, IDC_SA_ADMINISTRATORS) == BST_CHECKED;
          FillNames(window, *dialog);
          return TRUE;
        case ::IDOK: {
          const std::optional<std::u16string> name =
              CheckNameOrTell(window, WindowText(GetDlgItem(window, IDC_SA_NAME)), MAILBOX_LAYOUT_NAME_LIMIT);
          if (!name) {
            SetFocus(GetDlgItem(window, IDC_SA_NAME));
            return TRUE;
          }
          const bool administrators = dialog->showBox && dialog->session->administratorsBoxChecked;
          dialog->chosen = LayoutName{administrators ? LayoutOwner::Administrators : LayoutOwner::User, *name};
          EndDialog(window, ::IDOK);
          return TRUE;
        }
        case ::IDCANCEL:
          EndDialog(window, ::IDCANCEL);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

}  // namespace

// The limit goes into the first line of the message and is the same number the name is checked
// against, so text and rule can't drift apart. A string missing from the resources becomes an
// empty line. The null caption makes Windows use its own title for errors.
std::optional<std::u16string> CheckNameOrTell(HWND owner, std::u16string_view name, DWORD limit) {
  std::optional<std::u16string> checked = CheckedMailboxName(name, limit);
  if (checked) return checked;
  HMODULE strings = StringModule();
  const std::u16string text = FillTemplate(ResourceText(strings, STRING_NAME_LENGTH).value_or(u""),
                                           {static_cast<LONG>(limit)}) +
                              u"\n" + ResourceText(strings, STRING_NAME_CHARACTERS).value_or(u"") + u"\n" +
                              ResourceText(strings, STRING_NAME_BLANKS).value_or(u"");
  MessageBoxW(owner, text.c_str(), nullptr, MB_OK | MB_ICONERROR);
  return std::nullopt;
}

bool EditMailboxUsers(HWND owner, const PrivateSettings& priv, std::vector<MailboxUser>& users) {
  // The dialog gets a copy of `users`, and the moved-back list replaces the original after OK. A
  // dialog that could not be created does not return IDOK either, so it counts as Cancel.
  UsersDialog dialog{users, BuildMailboxTrayRows(priv, StringModule())};
  if (DialogBoxParamW(StringModule(), MAKEINTRESOURCEW(IDD_MAILBOX_USERS), owner, UsersProc,
                      reinterpret_cast<LPARAM>(&dialog)) != ::IDOK) {
    return false;
  }
  users = std::move(dialog.users);
  return true;
}

std::optional<LayoutName> AskLayoutName(HWND owner, MailboxSession& session, bool shiftHeld) {
  // Set and not cleared here: after one call with Shift held, later calls with the same session
  // show the box without it.
  if (shiftHeld) session.administratorsBoxShown = true;
  SaveAsDialog dialog{&session, session.administratorsBoxShown, std::nullopt};
  DialogBoxParamW(StringModule(), MAKEINTRESOURCEW(IDD_MAILBOX_SAVE_AS), owner, SaveAsProc,
                  reinterpret_cast<LPARAM>(&dialog));
  return dialog.chosen;
}
