// The Watermark section of the Advanced page: the watermark on or off, the
// choice from the store, under the page or in outline, the pages it prints
// on, the custom per-page map, and the editor.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "pxwin/kernel.h"
#include "services/decimal_text.h"
#include "services/library.h"
#include "services/watermark_store.h"
#include "sheets/advanced_section.h"
#include "sheets/watermark_editor.h"
#include "sheets/watermark_preview.h"

namespace {

constexpr INT PAPER_NAME = 283;
constexpr INT AREA = 284;
constexpr INT PICTURE = 285;
constexpr INT USE = 286;
constexpr INT BACKGROUND = 287;
constexpr INT SELECT_LABEL = 288;
constexpr INT LIST = 289;
constexpr INT EDIT = 290;
constexpr INT REMOVE = 291;
constexpr INT NEW = 292;
constexpr INT PRINT_GROUP = 293;
constexpr INT OUTLINE = 298;
// The custom map's controls run from here to CUSTOM_TITLE, and Refresh enables or greys that whole
// span at once. Ids such as 301 or 305 have no name of their own but are still covered, so a new
// control numbered inside the span is switched along with the map.
constexpr INT CUSTOM_FIRST = 300;
constexpr INT CUSTOM_LIST = 303;
constexpr INT CUSTOM_REMOVE = 304;
constexpr INT CUSTOM_ADD = 307;
constexpr INT CUSTOM_PAGE = 308;
constexpr INT CUSTOM_TITLE = 309;
constexpr INT PAGES = 310;
constexpr INT SECOND_COPY = 311;
constexpr UINT IDS_DELETE = 3013;
constexpr UINT IDS_DELETE_CAPTION = 3015;
// Four strings in a row, one for each entry of PAGE_DATA and in the same order.
constexpr UINT IDS_PAGES = 3073;  // to 3076
constexpr UINT IDS_NONE = 14025;
constexpr UINT IDS_OTHER_PAGES = 14026;
// This bit belongs to overlayFlags, while the ones below belong to ticketFlags2, so sharing the
// value 0x1 with FIRST_PAGE is no clash.
constexpr DWORD OVERLAY_ON = 0x1;
constexpr DWORD FIRST_PAGE = 0x1;
constexpr DWORD SECOND_COPY_BIT = 0x2;
constexpr DWORD FROM_SECOND = 0x4;
constexpr DWORD CUSTOM = 0x10;
// The bits that the Pages combo owns, 0x15 together. SECOND_COPY_BIT is left out because it has
// its own check box and must survive a change of the page choice.
constexpr DWORD PAGE_BITS = FIRST_PAGE | FROM_SECOND | CUSTOM;
// Indexed by combo row as filled in Init. Row 0 stands for no bit set, and the row worked out in
// Init from ticketFlags2 depends on this order.
constexpr DWORD PAGE_DATA[] = {0, FIRST_PAGE, FROM_SECOND, CUSTOM};
constexpr INT CUSTOM_TAB_STOP = 60;

constexpr ControlSpan CONTROLS[] = {{282, 311}};
constexpr ControlHelp HELP[] = {
    {286, 41985}, {287, 41985}, {288, 41985}, {289, 41985}, {291, 41985}, {290, 9232}, {292, 9232},
    {293, 41986}, {310, 41986}, {300, 41987}, {301, 41987}, {302, 41987}, {303, 41987}, {304, 41987},
    {305, 41987}, {306, 41987}, {307, 41987}, {308, 41987}, {309, 41987}, {0, 0},
};

// Returns a reference into the sheet's settings, so what the handlers write through it changes the
// settings directly.
ProcessorTicket& Ticket(SheetState* state) { return state->settings.priv.ticket; }

// The printer's section of the user's file: its name after the last backslash.
std::u16string PrinterSection(const SheetState* state) {
  // The loop ends at the terminator or at the end of the array, so a name that fills dmDeviceName
  // completely is still read within bounds. A name like \\server\Laser gives the section Laser,
  // and a name without a backslash is used whole.
  std::u16string name;
  for (WCHAR c : state->settings.dm.dmDeviceName) {
    if (c == u'\0') break;
    name.push_back(c);
  }
  const std::size_t slash = name.find_last_of(u'\\');
  return slash == std::u16string::npos ? name : name.substr(slash + 1);
}

WatermarkStore Store() { return WatermarkStore::ForThisUser(); }

// A combo box row shows an ampersand as a character instead of underlining the next letter, so the
// marks are taken out first.
std::u16string WithoutMnemonic(std::u16string text) {
  std::erase(text, u'&');
  return text;
}

// Serves list boxes and combos alike: LB_GETCURSEL and CB_GETCURSEL both answer -1 when nothing is
// selected, which is why callers test for a negative row.
LONG SelectedRow(HWND page, INT id, UINT message) { return static_cast<LONG>(SendDlgItemMessageW(page, id, message, 0, 0)); }

// The current watermark into the settings; none clears the text.
void LoadCurrent(SheetState* state, const WatermarkStore& store, LONG index) {
  const std::vector<std::u16string> names = store.Names();
  ProcessorTicket& t = Ticket(state);
  // The index is a position in Names, the same order in which LoadList adds the rows. With an
  // empty store every index fails this test, so the text is cleared.
  if (index < 0 || static_cast<std::size_t>(index) >= names.size()) {
    // Only the text is cleared; the other overlay fields keep their values. Refresh then greys the
    // outline box, since it looks at the first character.
    std::fill(std::begin(t.overlayText), std::end(t.overlayText), '\0');
    return;
  }
  // If the store cannot supply the watermark, the ticket keeps what it held before.
  if (const std::optional<Watermark> w = store.Read(names[static_cast<std::size_t>(index)])) PutWatermark(*w, t);
}

// Rebuilds the whole list from the store, so callers change the store first and call this
// afterwards. Rebuilding also drops the list's selection.
void FillCustomPages(HWND page, SheetState* state, const WatermarkStore& store) {
  const std::vector<std::u16string> names = store.Names();
  HWND list = GetDlgItem(page, CUSTOM_LIST);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  const std::u16string none = LoadText(IDS_NONE);
  for (const CustomPage& custom : store.CustomPages(PrinterSection(state))) {
    const std::u16string number = custom.page == WATERMARK_OTHER_PAGES ? LoadText(IDS_OTHER_PAGES) : Decimal(static_cast<DWORD>(custom.page));
    const std::u16string title = custom.index == WATERMARK_NONE ? none : names[static_cast<std::size_t>(custom.index)];
    // The tab puts the title in the second column, and ShowCustomRow splits the row at the same
    // character. Both must change together.
    const std::u16string row = number + u"\t" + title;
    const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
    // The page number travels as item data, set at the index the list box returned. Showing and
    // removing a row read it back from there and need not parse the localized text.
    SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(custom.page));
  }
}

// The lists from the store, the current watermark selected and read.
void LoadList(HWND page, SheetState* state) {
  const WatermarkStore store = Store();
  // Merging comes before Names is read, so that whatever it adds to the store gets a row in both
  // lists.
  if (state->userDefault) store.MergeShared();
  const std::vector<std::u16string> names = store.Names();
  const LONG current = store.Current(PrinterSection(state));
  HWND list = GetDlgItem(page, LIST);
  HWND titles = GetDlgItem(page, CUSTOM_TITLE);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  SendMessageW(titles, CB_RESETCONTENT, 0, 0);
  for (const std::u16string& name : names) {
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    SendMessageW(titles, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
  // The entry for no watermark goes in after the names, so its row equals the number of names.
  // With three watermarks it is row 3, and AddCustomPage recognises it by that.
  SendMessageW(titles, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadText(IDS_NONE).c_str()));
  if (!names.empty()) SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(current), 0);
  LoadCurrent(state, store, names.empty() ? WATERMARK_NONE : current);
  FillCustomPages(page, state, store);
}

// Works out every enabled state from the ticket and the devmode, not from the check boxes, so
// handlers must store their change before calling it. It changes no settings.
void Refresh(HWND page, SheetState* state) {
  const ProcessorTicket& t = Ticket(state);
  const bool modify = state->canModify && state->driverProcessor;
  const bool on = modify && (t.overlayFlags & OVERLAY_ON) != 0;
  // Counts the rows of the list box itself, so LoadList has to run before this whenever the store
  // has changed.
  const bool listed = SendDlgItemMessageW(page, LIST, LB_GETCOUNT, 0, 0) > 0;
  EnableControl(page, USE, modify);
  // These act on an existing watermark and need a filled list. New is in the next group, so the
  // first watermark can be made while the list is empty.
  for (INT id : {SELECT_LABEL, LIST, EDIT, REMOVE}) EnableControl(page, id, on && listed);
  for (INT id : {NEW, BACKGROUND, PRINT_GROUP, PAGES}) EnableControl(page, id, on);
  EnableControl(page, OUTLINE, on && t.overlayText[0] != '\0');
  const DEVMODEW& dm = state->settings.dm;
  // A second copy is told apart only when more than one collated copy is printed. Greying the box
  // leaves its bit in ticketFlags2 as it is.
  EnableControl(page, SECOND_COPY, on && dm.dmCopies > 1 && dm.dmCollate != 0);
  const bool custom = on && (t.ticketFlags2 & CUSTOM) != 0;
  EnableControls(page, {CUSTOM_FIRST, CUSTOM_TITLE}, custom);
  // The preview is drawn from the same ticket, so each refresh also has the picture painted again
  // through DrawItem.
  RedrawControl(page, PICTURE);
}

void Init(HWND page, SheetState* state, bool firstTime) {
  const ProcessorTicket& t = Ticket(state);
  // These rows and tab stops are added once for the life of the page. Reset calls Init with false,
  // since a second pass would double the rows in the combos.
  if (firstTime) {
    PlacePreviewPage(page, AREA, PICTURE, PaperOf(state->settings.dm));
    HWND pages = GetDlgItem(page, PAGES);
    for (UINT i = 0; i < 4; ++i) {
      const LRESULT at = SendMessageW(pages, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WithoutMnemonic(LoadText(IDS_PAGES + i)).c_str()));
      SendMessageW(pages, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(PAGE_DATA[i]));
    }
    SendDlgItemMessageW(page, CUSTOM_PAGE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadText(IDS_OTHER_PAGES).c_str()));
    // One stop, measured in dialog units, places the title column after the page number.
    INT tabStop = CUSTOM_TAB_STOP;
    SendDlgItemMessageW(page, CUSTOM_LIST, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tabStop));
  }
  SetSectionText(page, PAPER_NAME, std::u16string(state->settings.dm.dmFormName));
  CheckDlgButton(page, USE, (t.overlayFlags & OVERLAY_ON) ? BST_CHECKED : BST_UNCHECKED);
  // SRCAND alone counts as under the page; any other raster operation shows the box unchecked.
  CheckDlgButton(page, BACKGROUND, t.overlayRop == SRCAND ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(page, OUTLINE, t.overlayOutline ? BST_CHECKED : BST_UNCHECKED);
  const DWORD pages = t.ticketFlags2;
  // The first bit found wins when several are set: 0x14 holds FROM_SECOND and CUSTOM and selects
  // row 2. With none of them set the answer is row 0.
  const WPARAM row = (pages & FIRST_PAGE) ? 1 : (pages & FROM_SECOND) ? 2 : (pages & CUSTOM) ? 3 : 0;
  SendDlgItemMessageW(page, PAGES, CB_SETCURSEL, row, 0);
  CheckDlgButton(page, SECOND_COPY, (pages & SECOND_COPY_BIT) ? BST_CHECKED : BST_UNCHECKED);
  LoadList(page, state);
}

// Puts the ticket's overlay choices back and lets Init carry them to the controls. Nothing is
// deleted from the store, and LoadList, called by Init, reads the current watermark into the
// ticket again.
void Reset(HWND page, SheetState* state) {
  ProcessorTicket& t = Ticket(state);
  t.overlayRop = SRCAND;
  t.overlayFlags &= ~OVERLAY_ON;
  t.ticketFlags2 &= ~(PAGE_BITS | SECOND_COPY_BIT);
  t.overlayOutline = 0;
  Init(page, state, false);
}

void Edit(HWND page, SheetState* state, bool fresh) {
  const WatermarkStore store = Store();
  const std::vector<std::u16string> names = store.Names();
  const LONG row = SelectedRow(page, LIST, LB_GETCURSEL);
  WatermarkEditing editing;
  editing.module = StringModule();
  editing.state = state;
  // The editing record borrows the local store and the sheet's ticket by address, so it must not
  // be kept after this function returns.
  editing.store = &store;
  editing.printer = PrinterSection(state);
  editing.shared = state->userDefault != FALSE;
  editing.ticket = &Ticket(state);
  editing.paper = PaperOf(state->settings.dm);
  editing.paperName = state->settings.dm.dmFormName;
  // Without a valid row the title, watermark and picture stay at their defaults, the same start as
  // for a new one.
  if (!fresh && row >= 0 && static_cast<std::size_t>(row) < names.size()) {
    editing.title = names[static_cast<std::size_t>(row)];
    if (std::optional<Watermark> w = store.Read(editing.title)) editing.watermark = *w;
    if (editing.watermark.IsPicture()) {
      const Watermark& w = editing.watermark;
      // The private copy of the picture is preferred, and the file it was chosen from is used only
      // when there is no such copy.
      editing.picture = LoadWatermarkPicture(w.privateCopy.empty() ? w.file : w.privateCopy);
    }
  }
  EditWatermark(page, editing);
  // The list is filled before Refresh, which counts its rows to decide whether Edit and Remove are
  // usable.
  LoadList(page, state);
  Refresh(page, state);
  MarkPageChanged(page);
}

void Remove(HWND page, SheetState* state) {
  const WatermarkStore store = Store();
  const std::vector<std::u16string> names = store.Names();
  // Holding Shift while pressing Remove deletes the whole store instead of the selected row. A
  // negative GetKeyState result means the key is down.
  if (GetKeyState(VK_SHIFT) < 0) {
    if (MessageBoxW(page, u"Delete All ?", LoadText(IDS_DELETE_CAPTION).c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES) {
      return;
    }
    store.RemoveAll();
  } else {
    const LONG row = SelectedRow(page, LIST, LB_GETCURSEL);
    if (row < 0 || static_cast<std::size_t>(row) >= names.size()) return;
    const std::u16string& name = names[static_cast<std::size_t>(row)];
    std::u16string question = LoadText(IDS_DELETE);
    // The name is put in by plain replacement, not by a format call, so a percent sign within a
    // name is harmless to the text. A string without the placeholder is shown unchanged.
    if (const std::size_t at = question.find(u"%s"); at != std::u16string::npos) question.replace(at, 2, name);
    if (MessageBoxW(page, question.c_str(), LoadText(IDS_DELETE_CAPTION).c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES) {
      return;
    }
    store.Remove(name, state->userDefault != FALSE);
  }
  // The rows have shifted, so the first one becomes current. If the store is now empty, LoadList
  // selects nothing and clears the ticket's text.
  store.SetCurrent(PrinterSection(state), 0);
  LoadList(page, state);
  Refresh(page, state);
  MarkPageChanged(page);
}

// The page typed or chosen in the custom page combo: 1 to 99, or other pages.
LONG CustomPageNumber(HWND page) {
  WCHAR text[16] = {};
  GetDlgItemTextW(page, CUSTOM_PAGE, text, 16);
  if (std::u16string(text) == LoadText(IDS_OTHER_PAGES)) return WATERMARK_OTHER_PAGES;
  LONG number = 0;
  bool digits = false;
  // Reading stops at the first other character or once the number reaches 1000, which rules out
  // overflow. Typing 12345 stops at 1234 and is then clamped to WATERMARK_PAGE_MAX; 7a gives 7.
  for (const WCHAR* c = text; *c >= u'0' && *c <= u'9' && number < 1000; ++c, digits = true) number = number * 10 + (*c - u'0');
  // Zero tells AddCustomPage that no page was given. A typed 0 does count as digits and is clamped
  // to page 1.
  if (!digits) return 0;
  return std::clamp<LONG>(number, 1, WATERMARK_PAGE_MAX);
}

void AddCustomPage(HWND page, SheetState* state) {
  const LONG number = CustomPageNumber(page);
  const LONG title = SelectedRow(page, CUSTOM_TITLE, CB_GETCURSEL);
  if (number == 0 || title < 0) return;
  const WatermarkStore store = Store();
  const LONG count = static_cast<LONG>(store.Names().size());
  // Rows below the count are watermark indexes and the one after them is the entry for none: with
  // two watermarks, row 2 becomes WATERMARK_NONE. The map is written to the store at once and the
  // ticket is not touched.
  store.SetCustomPage(PrinterSection(state), number, title >= count ? WATERMARK_NONE : title);
  FillCustomPages(page, state, store);
}

// The chosen row of the custom list into the Page and Title combos.
void ShowCustomRow(HWND page) {
  const LONG row = SelectedRow(page, CUSTOM_LIST, LB_GETCURSEL);
  if (row < 0) return;
  // The page comes from the item data and the title from the row's text after the tab, so a row
  // showing 3 and Draft fills the combos with those two parts.
  const auto number = static_cast<LONG>(SendDlgItemMessageW(page, CUSTOM_LIST, LB_GETITEMDATA, static_cast<WPARAM>(row), 0));
  const std::u16string shown = number == WATERMARK_OTHER_PAGES ? LoadText(IDS_OTHER_PAGES) : Decimal(static_cast<DWORD>(number));
  SetDlgItemTextW(page, CUSTOM_PAGE, shown.c_str());
  WCHAR text[512] = {};
  SendDlgItemMessageW(page, CUSTOM_LIST, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text));
  const std::u16string line(text);
  const std::size_t tab = line.find(u'\t');
  const std::u16string title = tab == std::u16string::npos ? std::u16string() : line.substr(tab + 1);
  // Starting at -1 searches the whole combo. If the title is not there, the answer is -1, and
  // selecting -1 leaves the combo without a selection.
  const LRESULT at = SendDlgItemMessageW(page, CUSTOM_TITLE, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(title.c_str()));
  SendDlgItemMessageW(page, CUSTOM_TITLE, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

// Typing in the Page combo: "Other pages" or a page number, anything else
// cleared as it is typed.
void KeepPageDigits(HWND page) {
  WCHAR text[16] = {};
  GetDlgItemTextW(page, CUSTOM_PAGE, text, 16);
  const std::u16string typed(text);
  if (typed.empty() || typed == LoadText(IDS_OTHER_PAGES)) return;
  // One wrong character clears the whole field: 12 stays, while 1a becomes empty.
  if (std::all_of(typed.begin(), typed.end(), [](WCHAR c) { return c >= u'0' && c <= u'9'; })) return;
  SetDlgItemTextW(page, CUSTOM_PAGE, u"");
}

bool Command(HWND page, SheetState* state, INT id, WORD code, HWND) {
  // False tells the caller that the id is not one of this section's. The bounds are the same as in
  // CONTROLS.
  if (id < 282 || id > 311) return false;
  ProcessorTicket& t = Ticket(state);
  // A case that leaves with break has changed the ticket and goes on to Refresh and
  // MarkPageChanged. Cases that return handle their own updates or have nothing to update.
  switch (id) {
    case USE:
      if (code != BN_CLICKED) return true;
      // The bit is flipped without reading the box, which works because Init sets the box from the
      // same bit and each click flips both.
      t.overlayFlags ^= OVERLAY_ON;
      break;
    case BACKGROUND:
      if (code != BN_CLICKED) return true;
      t.overlayRop = IsDlgButtonChecked(page, BACKGROUND) == BST_CHECKED ? SRCAND : SRCCOPY;
      break;
    case OUTLINE:
      if (code != BN_CLICKED) return true;
      t.overlayOutline = IsDlgButtonChecked(page, OUTLINE) == BST_CHECKED ? 1 : 0;
      break;
    case LIST:
      if (code != LBN_SELCHANGE) return true;
      {
        const WatermarkStore store = Store();
        const LONG row = SelectedRow(page, LIST, LB_GETCURSEL);
        // Choosing a row makes it the printer's current watermark in the store at once, and then
        // its contents are read into the ticket.
        store.SetCurrent(PrinterSection(state), row);
        LoadCurrent(state, store, row);
        FillCustomPages(page, state, store);
      }
      break;
    case EDIT:
    case NEW:
      if (code == BN_CLICKED) Edit(page, state, id == NEW);
      return true;
    case REMOVE:
      if (code == BN_CLICKED) Remove(page, state);
      return true;
    case PAGES:
      if (code != CBN_SELCHANGE) return true;
      {
        const LONG row = SelectedRow(page, PAGES, CB_GETCURSEL);
        const auto data = static_cast<DWORD>(SendDlgItemMessageW(page, PAGES, CB_GETITEMDATA, static_cast<WPARAM>(row), 0));
        // The old page choice is removed before the new one goes in, and other bits stay. With 0x3
        // set, choosing CUSTOM keeps 0x2 and gives 0x12.
        t.ticketFlags2 = (t.ticketFlags2 & ~PAGE_BITS) | (data & PAGE_BITS);
      }
      break;
    case SECOND_COPY:
      if (code != BN_CLICKED) return true;
      t.ticketFlags2 = IsDlgButtonChecked(page, SECOND_COPY) == BST_CHECKED ? t.ticketFlags2 | SECOND_COPY_BIT
                                                                             : t.ticketFlags2 & ~SECOND_COPY_BIT;
      break;
    case CUSTOM_ADD:
      if (code == BN_CLICKED) AddCustomPage(page, state);
      return true;
    case CUSTOM_LIST:
      if (code == LBN_SELCHANGE) ShowCustomRow(page);
      return true;
    case CUSTOM_PAGE:
      if (code == CBN_EDITCHANGE) KeepPageDigits(page);
      return true;
    case CUSTOM_REMOVE:
      if (code == BN_CLICKED) {
        const LONG row = SelectedRow(page, CUSTOM_LIST, LB_GETCURSEL);
        if (row < 0) return true;
        const auto number = static_cast<LONG>(SendDlgItemMessageW(page, CUSTOM_LIST, LB_GETITEMDATA, static_cast<WPARAM>(row), 0));
        const WatermarkStore store = Store();
        // The entry is removed by page number, not by row, and the list is then rebuilt from the
        // store.
        store.RemoveCustomPage(PrinterSection(state), number);
        FillCustomPages(page, state, store);
      }
      return true;
    default:
      return true;
  }
  Refresh(page, state);
  MarkPageChanged(page);
  return true;
}

bool DrawItem(HWND, SheetState* state, const DRAWITEMSTRUCT* item) {
  if (item->CtlID != PICTURE) return false;
  const ProcessorTicket& t = Ticket(state);
  PreviewWatermark w;
  w.on = (t.overlayFlags & OVERLAY_ON) != 0;
  // The settings' text is in the ANSI code page.
  const auto length = static_cast<INT>(std::find(std::begin(t.overlayText), std::end(t.overlayText), '\0') - t.overlayText);
  // An ANSI character takes at least one byte for each UTF-16 unit it becomes, so the byte length
  // is always room enough. Two double-byte characters fill four bytes, convert to two units, and
  // the string is then cut to two.
  w.text.resize(static_cast<std::size_t>(length));
  const INT converted = length == 0 ? 0 : MultiByteToWideChar(CP_ACP, 0, t.overlayText, length, w.text.data(), length);
  w.text.resize(converted > 0 ? static_cast<std::size_t>(converted) : 0);
  w.font = t.overlayFont;
  // Darkness and offsets are limited only in the copy given to the preview; the ticket keeps its
  // own values.
  w.darkness = static_cast<LONG>(std::min<DWORD>(t.overlayDarkness, 100));
  w.x = std::clamp<LONG>(t.overlayX, -WATERMARK_OFFSET_MAX, WATERMARK_OFFSET_MAX);
  w.y = std::clamp<LONG>(t.overlayY, -WATERMARK_OFFSET_MAX, WATERMARK_OFFSET_MAX);
  w.scale = t.overlayScale;
  const SIZE size{item->rcItem.right - item->rcItem.left, item->rcItem.bottom - item->rcItem.top};
  DrawWatermarkPreview(item->hDC, size, PaperOf(state->settings.dm), w);
  return true;
}

// The copies or collation changed on the Basic page: the second-copy choice
// follows them.
void Link(HWND page, SheetState* state, PageLink link, bool showing) {
  // SECOND_COPY depends on dmCopies and dmCollate, which Refresh reads afresh. The stored choice
  // is not altered here.
  if (link == LINK_COPIES_CHANGED && showing) Refresh(page, state);
}

}  // namespace

// A const object at namespace scope is private to its source file unless declared extern, so the
// word is needed for other files to link to this table. The hooks are matched by position, with
// nullptr for those this section does not use.
extern const SectionHooks WATERMARK_SECTION = {
    CONTROLS, std::size(CONTROLS), HELP, Init, Refresh, Reset, Command, DrawItem, nullptr, nullptr, nullptr,
    nullptr, nullptr, Link, nullptr,
};
