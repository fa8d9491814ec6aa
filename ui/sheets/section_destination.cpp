// The Destination section of the Advanced page: where the printed sheets go
// (the standard tray, the finisher, the mailbox unit's trays as a stacker, a
// sorter or personal mailboxes), the tray picture, the mailbox users and the
// layouts saved for the user or, by administrators, for everybody.
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "pxwin/controls.h"
#include "pxwin/gdi.h"
#include "pxwin/module.h"
#include "pxwin/spooler.h"
#include "services/companions.h"
#include "services/library.h"
#include "services/mailbox_files.h"
#include "services/process_account.h"
#include "services/spooler_info.h"
#include "settings/model_identity.h"
#include "sheets/advanced_section.h"
#include "sheets/control_helpers.h"
#include "sheets/destination_lists.h"
#include "sheets/mailbox_dialogs.h"

namespace {

constexpr INT PICTURE = 408;
constexpr INT DESTINATION_LABEL = 409;
constexpr INT DESTINATION = 410;
constexpr INT STANDARD_WHEN_FULL = 411;
constexpr INT STAPLE = 412;
constexpr INT JOB_OFFSET = 413;
constexpr INT MAILBOXES_LABEL = 415;
constexpr INT MAILBOXES = 416;
constexpr INT EDIT_USERS = 417;
constexpr INT LAYOUT_LABEL = 419;
constexpr INT LAYOUT = 420;
constexpr INT SAVE_AS = 421;
constexpr INT DELETE_LAYOUT = 422;
constexpr INT MONITOR = 424;

constexpr UINT STRING_NOT_ADMINISTRATOR = 3037;
constexpr UINT STRING_WRITE_FAILED = 3038;
constexpr WORD MAILBOX_PICTURE = 13158;
constexpr WORD MAILBOX_AREAS = 13501;
constexpr WORD HAND_CURSOR = 13086;
// The areas of the picture: the standard tray, trays 1 to 10, the finisher.
constexpr std::size_t AREA_COUNT = 12;
// The last index of the areas; it differs from the destination value, so DestinationAt and
// DrawItem translate between them.
constexpr std::size_t FINISHER_AREA = 11;
constexpr BYTE MODEL_WITHOUT_FINISHER_OPTIONS = 1;
constexpr BYTE MP_TRAY_MODEL = 2;
constexpr SHORT SOURCE_MANUAL = 4;
constexpr SHORT SOURCE_MP_TRAY = 258;
// A COLORREF is 0x00BBGGRR, so this is pure blue.
constexpr COLORREF CHOSEN_COLOUR = 0xFF0000;
constexpr DWORD PRINTER_NAME_ROOM = 260;

constexpr ControlSpan CONTROLS[] = {{407, 424}};
constexpr ControlHelp HELP[] = {
    {409, 42497}, {410, 42497}, {411, 42497}, {412, 42497}, {413, 42497}, {424, 42500}, {415, 42498},
    {416, 42498}, {417, 9744},  {419, 42499}, {420, 42499}, {421, 42499}, {422, 42499}, {0, 0},
};

using Quad = std::array<POINT, 4>;
// For trays the index into `areas` is the tray number, which is also the destination mode.
// Coordinates are pixels from the picture's top-left corner.
struct PictureAreas {
  LONG width = 0;
  LONG height = 0;
  std::array<Quad, AREA_COUNT> areas{};
  bool loaded = false;
};

// The picture's areas from the library's resource; none loaded when it is
// missing or not of its size.
PictureAreas LoadAreas() {
  PictureAreas picture;
  HMODULE module = StringModule();
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(MAILBOX_AREAS), RT_RCDATA);
  // The exact size is required: width and height plus 12 areas of 4 corners with x and y make 98
  // numbers of 4 bytes, 392 in all. This also bounds the memcpy below.
  if (found == nullptr || SizeofResource(module, found) != 4 * (2 + 8 * AREA_COUNT)) return picture;
  const void* bytes = LockResource(LoadResource(module, found));
  if (bytes == nullptr) return picture;
  std::array<std::int32_t, 2 + 8 * AREA_COUNT> values{};
  std::memcpy(values.data(), bytes, sizeof values);
  picture.width = values[0];
  picture.height = values[1];
  for (std::size_t a = 0; a < AREA_COUNT; ++a) {
    // Each area takes 8 numbers after the first two. Corner 2 of area 1 has its x at 2 + 8 + 4 =
    // 14 and its y at 15.
    for (std::size_t c = 0; c < 4; ++c) picture.areas[a][c] = {values[2 + 8 * a + 2 * c], values[3 + 8 * a + 2 * c]};
  }
  picture.loaded = true;
  return picture;
}

// Read on first use and kept; a failed load is kept too, so users must test `loaded`.
const PictureAreas& Areas() {
  static const PictureAreas areas = LoadAreas();
  return areas;
}

// The sign of the cross product tells on which side of an edge the point lies. For (0,0), (10,0),
// (10,10), (0,10) the point (5,5) gives 50 on each edge and is inside; (15,5) gives 50 on the
// first and -50 on the second and is outside. Works for either winding, but the shape must be
// convex. A point on an edge counts as inside.
bool Inside(const Quad& quad, POINT p) {
  bool sawPositive = false;
  bool sawNegative = false;
  for (std::size_t i = 0; i < 4; ++i) {
    const POINT a = quad[i];
    const POINT b = quad[(i + 1) % 4];
    const LONG cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    sawPositive |= cross > 0;
    sawNegative |= cross < 0;
  }
  return !(sawPositive && sawNegative);
}

// Where the picture's top-left corner sits in the control.
POINT PictureOrigin(HWND control) {
  // Centres the picture. Painting and hit testing both take the origin from here, so the outline
  // and the clickable areas stay together when the control is resized. A picture 150 wide in a
  // control 200 wide starts at 25.
  RECT client{};
  GetClientRect(control, &client);
  return {(client.right - Areas().width) / 2, (client.bottom - Areas().height) / 2};
}

// Created on first use and then held by the sheet state, so the reference stays good as long as
// the state keeps it. Apply looks at the pointer directly to avoid creating one.
MailboxSession& Session(SheetState* state) {
  if (state->mailbox == nullptr) {
    auto* session = new MailboxSession;
    session->files = DefaultMailboxFiles();
    // The device name in a DEVMODE is cut to 32 characters with its null, so the spooler's full
    // name replaces it when available.
    session->printer = state->settings.dm.dmDeviceName;
    if (LocalBlock<PRINTER_INFO_2W> info = FetchPrinterInfo<PRINTER_INFO_2W>(state->printer, 2);
        info && info->pPrinterName != nullptr) {
      session->printer = std::u16string(info->pPrinterName).substr(0, PRINTER_NAME_ROOM);
    }
    if (std::optional<LayoutName> current = CurrentLayout(session->files, session->printer)) session->layout = *current;
    const MailboxLayout stored = ReadLayout(session->files, session->printer, session->layout);
    session->users = stored.users;
    // The stored user name belongs to the stored destination. If the record now has another mode,
    // the name would mark the wrong row and is left out.
    if (stored.destinationMode == state->settings.priv.destinationMode) session->destinationUser = stored.destinationUser;
    state->mailbox = session;
  }
  return *state->mailbox;
}

bool PaperOk(const SheetState* state) { return IsDestinationPaperOk(state->settings); }

bool IsTrayDestination(const PrivateSettings& priv) {
  return priv.destinationMode >= 1 && priv.destinationMode <= priv.mailboxTrays;
}

// CB_SETCURSEL sends no CBN_SELCHANGE, so filling a list doesn't run its handler; callers that
// need the effects call the handler themselves. Row numbers are later used as indexes into the
// same rows, so the combo box must keep their order.
void FillCombo(HWND page, INT id, const std::vector<ListRow>& rows, INT select) {
  const HWND combo = GetDlgItem(page, id);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (const ListRow& row : rows) {
    const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.text.c_str()));
    SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), row.data);
  }
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(select), 0);
}

// CB_ERR (-1) when nothing is selected, which callers test before using the row as an index.
INT Selection(HWND page, INT id) { return static_cast<INT>(SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0)); }

std::u16string RowText(HWND page, INT id, INT row) {
  // CB_GETLBTEXTLEN leaves out the terminating null that CB_GETLBTEXT writes, hence the extra
  // character, cut off again afterwards.
  const LRESULT length = SendDlgItemMessageW(page, id, CB_GETLBTEXTLEN, static_cast<WPARAM>(row), 0);
  if (length < 0) return {};
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  SendDlgItemMessageW(page, id, CB_GETLBTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// Builds the rows afresh from the record and the users. They match what the list shows as long as
// FillDestinations has run after the last change to either.
DestinationRows Rows(SheetState* state) {
  return BuildDestinationRows(state->settings.priv, Session(state).users, StringModule());
}

// Fills the destination list and selects the stored destination; one that
// the list does not offer becomes the standard tray.
void FillDestinations(HWND page, SheetState* state, std::optional<std::u16string> previous = std::nullopt) {
  PrivateSettings& priv = state->settings.priv;
  MailboxSession& session = Session(state);
  const DestinationRows rows = Rows(state);
  // With `previous` the row is found by its old text, otherwise by the mode and user in the record
  // and session.
  INT row = previous ? RowAfterRebuild(rows, *previous) : StoredDestinationRow(rows, priv.destinationMode, session.destinationUser);
  if (row < 0) row = 0;
  FillCombo(page, DESTINATION, rows.rows, row);
  const ListRow& chosen = rows.rows[static_cast<std::size_t>(row)];
  // The record is written back, so a destination that isn't offered doesn't survive out of sight
  // behind the selected first row.
  priv.destinationMode = static_cast<SHORT>(chosen.data);
  // User rows form one block: with firstUserRow 3 and userRows 2 they are rows 3 and 4. Other rows
  // clear the user name.
  const bool userRow = static_cast<std::size_t>(row) >= rows.firstUserRow &&
                       static_cast<std::size_t>(row) < rows.firstUserRow + rows.userRows;
  session.destinationUser = userRow ? UserOfRow(chosen.text) : std::u16string();
}

void FillMailboxNumbers(HWND page, SheetState* state) {
  PrivateSettings& priv = state->settings.priv;
  const std::vector<ListRow> rows = BuildMailboxNumberRows(priv.mailboxTrays, StringModule());
  INT row = RowOfData(rows, priv.destinationBin);
  // A number the printer doesn't have is replaced in the record too, so list and record agree.
  if (row < 0) {
    row = 0;
    priv.destinationBin = 0;
  }
  FillCombo(page, MAILBOXES, rows, row);
}

// The order is a contract: the printer's own layout first, then the administrators', then the
// user's. A row number of the layout list is an index into this vector, and DeleteChosen relies on
// row 0 being the printer's own.
std::vector<LayoutName> Layouts(const MailboxSession& session) {
  std::vector<LayoutName> layouts{{LayoutOwner::Printer, {}}};
  for (std::u16string& name : LayoutNames(session.files, true)) layouts.push_back({LayoutOwner::Administrators, name});
  for (std::u16string& name : LayoutNames(session.files, false)) layouts.push_back({LayoutOwner::User, name});
  return layouts;
}

std::u16string ShownName(const MailboxSession& session, const LayoutName& layout) {
  return layout.owner == LayoutOwner::Printer ? session.printer : ShownLayoutName(layout);
}

void FillLayouts(HWND page, SheetState* state) {
  MailboxSession& session = Session(state);
  const std::vector<LayoutName> layouts = Layouts(session);
  std::vector<ListRow> rows;
  INT select = 0;
  for (const LayoutName& layout : layouts) {
    // The item data is left at 0 because a layout is identified by its row.
    if (layout == session.layout) select = static_cast<INT>(rows.size());
    rows.push_back({ShownName(session, layout), 0});
  }
  // Row 0 is also the result when the remembered layout is gone, for example after its deletion,
  // so the session is set back to match the list.
  if (select == 0) session.layout = {};
  FillCombo(page, LAYOUT, rows, select);
}

// CheckDlgButton sends no click, so this neither runs Command nor marks the page as changed.
void SetBoxes(HWND page, const PrivateSettings& priv) {
  CheckDlgButton(page, STANDARD_WHEN_FULL, priv.useStandardTrayWhenFull ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(page, STAPLE, priv.staple ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(page, JOB_OFFSET, priv.jobOffset ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(page, MONITOR, priv.mailboxMonitorEnabled ? BST_CHECKED : BST_UNCHECKED);
}

void Refresh(HWND page, SheetState* state) {
  const PrivateSettings& priv = state->settings.priv;
  const DestinationEnabling enabling =
      DestinationEnablingOf(priv, state->canModify != FALSE, PaperOk(state), Selection(page, LAYOUT) > 0);
  EnableControl(page, DESTINATION_LABEL, enabling.destination);
  EnableControl(page, DESTINATION, enabling.destination);
  EnableControl(page, STANDARD_WHEN_FULL, enabling.standardWhenFull);
  if (ModelNumber(priv) == MODEL_WITHOUT_FINISHER_OPTIONS) {
    HideControl(page, STAPLE);
    HideControl(page, JOB_OFFSET);
  } else {
    EnableControl(page, STAPLE, enabling.finisherOptions);
    EnableControl(page, JOB_OFFSET, enabling.finisherOptions);
  }
  for (const INT id : {MAILBOXES_LABEL, MAILBOXES, LAYOUT_LABEL, LAYOUT, SAVE_AS}) EnableControl(page, id, enabling.mailboxes);
  EnableControl(page, EDIT_USERS, enabling.editUsers);
  EnableControl(page, DELETE_LAYOUT, enabling.deleteLayout);
  EnableControl(page, MONITOR, enabling.monitor);
  // The outline in the picture follows the destination in the record, so it is painted again with
  // each refresh.
  RedrawControl(page, PICTURE);
}

// The mailbox numbers come first because filling them may set destinationBin to 0, and the
// destination rows are built from the same record.
void Init(HWND page, SheetState* state, bool) {
  FillMailboxNumbers(page, state);
  FillDestinations(page, state);
  FillLayouts(page, state);
  SetBoxes(page, state->settings.priv);
}

// The destination list's choice becomes the record's (event of the list).
void DestinationChanged(HWND page, SheetState* state) {
  const INT row = Selection(page, DESTINATION);
  if (row < 0) return;
  const DestinationRows rows = Rows(state);
  // The list holds rows from an earlier build, so the row is checked against the new ones before
  // it is used as an index.
  if (static_cast<std::size_t>(row) >= rows.rows.size()) return;
  const ListRow& chosen = rows.rows[static_cast<std::size_t>(row)];
  state->settings.priv.destinationMode = static_cast<SHORT>(chosen.data);
  const bool userRow = chosen.data > 0 && static_cast<std::size_t>(row) >= rows.firstUserRow &&
                       static_cast<std::size_t>(row) < rows.firstUserRow + rows.userRows;
  Session(state).destinationUser = userRow ? UserOfRow(chosen.text) : std::u16string();
  // Comes after the record and the session are updated, since the enabling and the picture are
  // worked out from them.
  Refresh(page, state);
  MarkPageChanged(page);
}

// Does what a choice in the list would do, for a click on the picture. A mode without a row leaves
// everything as it is.
void SelectDestination(HWND page, SheetState* state, SHORT mode) {
  const DestinationRows rows = Rows(state);
  const INT row = StoredDestinationRow(rows, mode, u"");
  if (row < 0) return;
  SendDlgItemMessageW(page, DESTINATION, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
  DestinationChanged(page, state);
}

// After the users or the mailbox count changed: the list again, on the row
// of the same text where there still is one.
void RebuildDestinations(HWND page, SheetState* state) {
  // The text must be read before FillDestinations empties the list. DestinationChanged then
  // refreshes the controls and marks the page.
  const INT row = Selection(page, DESTINATION);
  const std::u16string previous = row >= 0 ? RowText(page, DESTINATION, row) : std::u16string();
  FillDestinations(page, state, previous);
  DestinationChanged(page, state);
}

void ShowWriteProblem(HWND page, MailboxWrite result) {
  if (result == MailboxWrite::Written) return;
  const std::u16string text =
      LoadText(result == MailboxWrite::NotAllowed ? STRING_NOT_ADMINISTRATOR : STRING_WRITE_FAILED);
  MessageBoxW(page, text.c_str(), nullptr, MB_OK | MB_ICONERROR);
}

// Collects what a layout file stores, from the record and the session. Stapling, job offset and
// the monitor box are not among it, so loading a layout leaves them alone.
MailboxLayout CurrentValues(SheetState* state) {
  const PrivateSettings& priv = state->settings.priv;
  MailboxSession& session = Session(state);
  MailboxLayout values;
  values.trays = priv.mailboxTrays;
  values.destinationBin = priv.destinationBin;
  values.useStandardTrayWhenFull = priv.useStandardTrayWhenFull;
  values.finisher = HasFinisher(priv);
  values.destinationMode = priv.destinationMode;
  values.destinationUser = session.destinationUser;
  values.users = session.users;
  return values;
}

MailboxWrite Write(SheetState* state, const LayoutName& layout) {
  MailboxSession& session = Session(state);
  // The account is looked at for an administrators' layout alone; for other layouts the flag is
  // false. The folder is created in all cases but an administrators' layout under an ordinary
  // account.
  const bool administrator = layout.owner == LayoutOwner::Administrators && RunsAsAdministrator();
  if (layout.owner != LayoutOwner::Administrators || administrator) CreateUserDataFolder();
  return WriteLayout(session.files, session.printer, layout, CurrentValues(state), administrator);
}

// A layout chosen in the list: its values become the section's.
void LoadLayout(HWND page, SheetState* state, const LayoutName& layout) {
  PrivateSettings& priv = state->settings.priv;
  MailboxSession& session = Session(state);
  const MailboxLayout values = ReadLayout(session.files, session.printer, layout);
  session.layout = layout;
  // A layout may have been saved with more trays than the printer has now: bin 7 with 4 trays
  // becomes 0. The destination mode is taken as stored, and FillDestinations replaces it if the
  // list doesn't offer it.
  priv.destinationBin = values.destinationBin <= priv.mailboxTrays ? values.destinationBin : 0;
  priv.useStandardTrayWhenFull = values.useStandardTrayWhenFull;
  priv.destinationMode = values.destinationMode;
  session.destinationUser = values.destinationUser;
  session.users = values.users;
  // Users and record must be set before the lists are filled, as the rows are built from them;
  // Refresh comes last because it reads the finished lists.
  FillMailboxNumbers(page, state);
  FillDestinations(page, state);
  SetBoxes(page, priv);
  Refresh(page, state);
  MarkPageChanged(page);
}

void LayoutChanged(HWND page, SheetState* state) {
  const INT row = Selection(page, LAYOUT);
  const std::vector<LayoutName> layouts = Layouts(Session(state));
  if (row < 0 || static_cast<std::size_t>(row) >= layouts.size()) return;
  LoadLayout(page, state, layouts[static_cast<std::size_t>(row)]);
}

void SaveAs(HWND page, SheetState* state) {
  MailboxSession& session = Session(state);
  // A negative GetKeyState means the key is down, here Shift as it was when the click was queued.
  const std::optional<LayoutName> chosen = AskLayoutName(page, session, GetKeyState(VK_SHIFT) < 0);
  if (!chosen) return;
  const MailboxWrite result = Write(state, *chosen);
  ShowWriteProblem(page, result);
  if (result != MailboxWrite::Written) return;
  // Set before FillLayouts, which selects the session's layout and so shows the new name. After a
  // failed write the old choice stays. The values needn't be loaded, as they are the ones just
  // saved.
  session.layout = *chosen;
  FillLayouts(page, state);
  Refresh(page, state);
}

void DeleteChosen(HWND page, SheetState* state) {
  MailboxSession& session = Session(state);
  const INT row = Selection(page, LAYOUT);
  const std::vector<LayoutName> layouts = Layouts(session);
  // Row 0, the printer's own layout, can't be deleted, and neither can a missing selection (-1).
  if (row <= 0 || static_cast<std::size_t>(row) >= layouts.size()) return;
  const LayoutName& layout = layouts[static_cast<std::size_t>(row)];
  const bool administrator = layout.owner == LayoutOwner::Administrators && RunsAsAdministrator();
  const MailboxWrite result = DeleteLayout(session.files, session.printer, layout, administrator);
  ShowWriteProblem(page, result);
  if (result != MailboxWrite::Written) return;
  session.layout = {};
  FillLayouts(page, state);
  // The section takes over the values of the layout now selected, instead of keeping those of the
  // deleted one.
  LoadLayout(page, state, {});
}

bool Command(HWND page, SheetState* state, INT id, WORD code, HWND) {
  PrivateSettings& priv = state->settings.priv;
  switch (id) {
    case DESTINATION:
      if (code == CBN_SELCHANGE) DestinationChanged(page, state);
      return true;
    case STANDARD_WHEN_FULL:
      priv.useStandardTrayWhenFull = IsDlgButtonChecked(page, id) == BST_CHECKED ? 1 : 0;
      MarkPageChanged(page);
      return true;
    case STAPLE:
    case JOB_OFFSET: {
      const bool on = IsDlgButtonChecked(page, id) == BST_CHECKED;
      (id == STAPLE ? priv.staple : priv.jobOffset) = on ? 1 : 0;
      // Stapling and job offset exclude each other: switching one on clears the other in the
      // record and on the page. Switching one off leaves the other alone, so both can be off.
      if (on) {
        (id == STAPLE ? priv.jobOffset : priv.staple) = 0;
        CheckDlgButton(page, id == STAPLE ? JOB_OFFSET : STAPLE, BST_UNCHECKED);
      }
      MarkPageChanged(page);
      return true;
    }
    case MAILBOXES:
      if (code == CBN_SELCHANGE) {
        const INT row = Selection(page, MAILBOXES);
        if (row >= 0) {
          priv.destinationBin = static_cast<WORD>(SendDlgItemMessageW(page, MAILBOXES, CB_GETITEMDATA, static_cast<WPARAM>(row), 0));
          // The destination rows depend on the chosen mailbox number, so the list is built again,
          // keeping the row by its text.
          RebuildDestinations(page, state);
        }
      }
      return true;
    case EDIT_USERS:
      // The dialog writes into the session's list directly and answers true on OK, so Cancel
      // causes no rebuild.
      if (code == BN_CLICKED && EditMailboxUsers(page, priv, Session(state).users)) RebuildDestinations(page, state);
      return true;
    case LAYOUT:
      if (code == CBN_SELCHANGE) LayoutChanged(page, state);
      return true;
    case SAVE_AS:
      if (code == BN_CLICKED) SaveAs(page, state);
      return true;
    case DELETE_LAYOUT:
      if (code == BN_CLICKED) DeleteChosen(page, state);
      return true;
    case MONITOR:
      priv.mailboxMonitorEnabled = IsDlgButtonChecked(page, id) == BST_CHECKED ? 1 : 0;
      MarkPageChanged(page);
      return true;
    default:
      return false;
  }
}

// The destination of the picture's area under `at` (client coordinates of
// the picture); none where the point is on no area of a destination the
// printer has, or clicks do nothing now.
std::optional<SHORT> DestinationAt(HWND picture, const SheetState* state, POINT at) {
  const PrivateSettings& priv = state->settings.priv;
  if (!Areas().loaded || !state->canModify || !PaperOk(state)) return std::nullopt;
  const SHORT source = state->settings.dm.dmDefaultSource;
  // On this model the picture takes no clicks while paper comes from one of these two sources.
  if (ModelNumber(priv) == MP_TRAY_MODEL && (source == SOURCE_MANUAL || source == SOURCE_MP_TRAY)) return std::nullopt;
  const POINT origin = PictureOrigin(picture);
  const POINT p{at.x - origin.x, at.y - origin.y};
  // The first area containing the point decides, and a tray or finisher that isn't installed ends
  // the search without a destination. With 5 trays, area 5 gives destination 5 and area 6 gives
  // none.
  for (std::size_t a = 0; a < AREA_COUNT; ++a) {
    if (!Inside(Areas().areas[a], p)) continue;
    if (a == 0) return DESTINATION_STANDARD_TRAY;
    if (a == FINISHER_AREA) return HasFinisher(priv) ? std::optional<SHORT>(DESTINATION_FINISHER) : std::nullopt;
    if (static_cast<LONG>(a) <= priv.mailboxTrays) return static_cast<SHORT>(a);
    return std::nullopt;
  }
  return std::nullopt;
}

// The picture control's procedure from before the subclassing. One variable serves all pages,
// which works because controls of the same class share their procedure.
WNDPROC g_staticProc = nullptr;

// Adds the hand cursor and the clicks, then passes the message on. Without a sheet state it merely
// passes it on.
LRESULT PictureProc(HWND picture, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND page = GetParent(picture);
  SheetState* state = PageState(page);
  if (state != nullptr) {
    // The casts to SHORT keep the sign of coordinates left of or above the control. The point has
    // a meaning for mouse messages, not for WM_SETCURSOR.
    const POINT at{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
    switch (message) {
      case WM_MOUSEMOVE:
        if (DestinationAt(picture, state, at)) SetCursor(LoadCursorW(StringModule(), MAKEINTRESOURCEW(HAND_CURSOR)));
        break;
      case WM_SETCURSOR: {
        // WM_SETCURSOR carries a hit-test code instead of a position, so the cursor is asked for.
        // Returning TRUE stops the default handling, which would put the arrow back.
        POINT cursor{};
        GetCursorPos(&cursor);
        ScreenToClient(picture, &cursor);
        if (DestinationAt(picture, state, cursor)) {
          SetCursor(LoadCursorW(StringModule(), MAKEINTRESOURCEW(HAND_CURSOR)));
          return TRUE;
        }
        break;
      }
      case WM_LBUTTONDOWN:
        // Tests whether there is a destination and not its value, so the standard tray works
        // whatever its number.
        if (const std::optional<SHORT> destination = DestinationAt(picture, state, at)) {
          SelectDestination(page, state, *destination);
        }
        break;
      default:
        break;
    }
  }
  return g_staticProc != nullptr ? CallWindowProcW(g_staticProc, picture, message, wParam, lParam)
                                 : DefWindowProcW(picture, message, wParam, lParam);
}

void InitWithPicture(HWND page, SheetState* state, bool firstTime) {
  if (firstTime) {
    const HWND picture = GetDlgItem(page, PICTURE);
    if (picture != nullptr) {
      const auto original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(picture, GWLP_WNDPROC));
      // If PictureProc were stored as its own predecessor, each message would call it again
      // without end.
      if (original != PictureProc) {
        g_staticProc = original;
        SetWindowLongPtrW(picture, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PictureProc));
      }
    }
  }
  Init(page, state, firstTime);
}

bool DrawItem(HWND, SheetState* state, const DRAWITEMSTRUCT* item) {
  if (item->CtlID != PICTURE) return false;
  const HDC dc = item->hDC;
  // The bitmap is drawn with transparent parts, so the background has to be filled first or the
  // old outline would show through.
  FillRect(dc, &item->rcItem, GetSysColorBrush(COLOR_BTNFACE));
  const POINT origin = PictureOrigin(item->hwndItem);
  DrawTransparentBitmap(dc, StringModule(), MAILBOX_PICTURE, origin.x, origin.y);
  const PrivateSettings& priv = state->settings.priv;
  std::optional<std::size_t> chosen;
  // The reverse of DestinationAt, from the stored mode to an area. A mode matching none of the
  // three leaves the picture without an outline.
  if (priv.destinationMode == DESTINATION_FINISHER) chosen = FINISHER_AREA;
  if (priv.destinationMode == DESTINATION_STANDARD_TRAY) chosen = 0;
  if (IsTrayDestination(priv)) chosen = static_cast<std::size_t>(priv.destinationMode);
  if (chosen && Areas().loaded) {
    const Quad& quad = Areas().areas[*chosen];
    for (std::size_t i = 0; i < 4; ++i) {
      const POINT a = quad[i];
      // The index wraps, so the fourth line runs from the last corner back to the first.
      const POINT b = quad[(i + 1) % 4];
      DrawLine(dc, CHOSEN_COLOUR, origin.x + a.x, origin.y + a.y, origin.x + b.x, origin.y + b.y);
    }
  }
  return true;
}

// The list is filled even when another section is showing, because that also corrects a
// destination the record can no longer have. The controls are refreshed when this section is the
// one on show.
void Activate(HWND page, SheetState* state) {
  FillDestinations(page, state);
  if (IsSectionShowing(state, SECTION_DESTINATION)) Refresh(page, state);
}

void Apply(HWND page, SheetState* state) {
  // Without a mailbox unit, or when the session was never created, there is nothing to store. The
  // other layouts are overwritten with the current values on Apply.
  if (state->settings.priv.mailboxTrays == 0 || state->mailbox == nullptr) return;
  const LayoutName layout = state->mailbox->layout;
  // Shared layouts change only through Save as.
  if (layout.owner == LayoutOwner::Administrators) return;
  ShowWriteProblem(page, Write(state, layout));
}

void Link(HWND page, SheetState* state, PageLink link, bool showing) {
  if (link == LINK_USER_SIZE_CHOSEN) {
    // Setting the row sends no notification, so the handler is called directly to update the
    // record. This happens whether or not the section is showing, while the other link concerns
    // what is visible and waits for that.
    SendDlgItemMessageW(page, DESTINATION, CB_SETCURSEL, 0, 0);
    DestinationChanged(page, state);
  } else if (link == LINK_OTHER_PAPER_CHOSEN && showing) {
    Refresh(page, state);
  }
}

}  // namespace

// `extern` gives the constant external linkage, which a const at namespace scope lacks by default.
// The entries are positional and must follow the order of SectionHooks; nullptr marks a hook this
// section doesn't supply.
extern const SectionHooks DESTINATION_SECTION = {
    CONTROLS, std::size(CONTROLS), HELP, InitWithPicture, Refresh, nullptr, Command, DrawItem, nullptr, nullptr,
    Activate, nullptr, Apply, Link, nullptr,
};
