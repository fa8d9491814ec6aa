// The Advanced page: section buttons, showing one section at a time, the
// page-wide notifications and the table of sections.
#include "sheets/advanced_page.h"

#include <algorithm>
#include <string>
#include <vector>

#include "pxwin/gdi.h"
#include "pxwin/prsht.h"
#include "pxwin/profile.h"
#include "services/library.h"
#include "services/macro_list.h"
#include "services/spooler_info.h"
#include "sheets/advanced_section.h"
#include "sheets/control_helpers.h"
#include "sheets/page_frame.h"

// The sections built so far; a kind without hooks shows no controls.
extern const SectionHooks PRINT_QUALITY_SECTION;
extern const SectionHooks DUPLEX_SECTION;
extern const SectionHooks PAGE_SETTING_SECTION;
extern const SectionHooks DEVICE_OPTIONS_SECTION;
extern const SectionHooks WATERMARK_SECTION;
extern const SectionHooks DESTINATION_SECTION;

namespace {

// One section as the page knows it. The row number in SECTIONS is the section's kind, which is not
// its button's position: sectionOrder maps a position to a kind.
struct SectionRow {
  UINT captionId;
  DWORD helpId;        // PSN_HELP while the section shows
  DWORD buttonHelpId;  // context help on the section buttons
  const SectionHooks* hooks;
};

// Positions here are the kind numbers that the ICONDLG settings use and that picture ids are
// counted from, so moving a row changes what stored orders mean. A row left out would be
// zero-filled, and its null hooks make the page skip the section.
constexpr SectionRow SECTIONS[SECTION_KIND_COUNT] = {
    {595, 8704, 41472, &PRINT_QUALITY_SECTION},
    {596, 8960, 41728, &DUPLEX_SECTION},
    {597, 9216, 41984, &WATERMARK_SECTION},
    {598, 8448, 41216, &PAGE_SETTING_SECTION},
    {599, 9472, 42240, &DEVICE_OPTIONS_SECTION},
    {600, 9728, 42496, &DESTINATION_SECTION},
};

constexpr INT FIRST_SECTION_BUTTON = 191;
constexpr INT TOOLTIP_CONTROL = 197;
constexpr INT BUTTON_DEFAULT = 16;
constexpr INT TOOLTIP_GAP = 5;
constexpr INT TOOLTIP_PADDING = 3;
constexpr WORD FIRST_SECTION_PICTURE = 13040;
constexpr LONG SECTION_PICTURE_SIZE = 32;
constexpr BYTE DEFAULT_SECTION_COUNT = 5;
// A COLORREF is 0x00BBGGRR, so this is pure blue.
constexpr COLORREF NOTE_TEXT_COLOUR = 0xFF0000;
// Bits of refreshFlags. Activate clears the first three after the sections have seen them;
// REFRESH_MANUAL_SOURCE is only read on this page.
constexpr BYTE REFRESH_DUPLEX_OPTIONS = 1u << 2;
constexpr BYTE REFRESH_MEMORY = 1u << 3;
constexpr BYTE REFRESH_OUTPUT_PAPERS = 1u << 5;
constexpr BYTE REFRESH_MANUAL_SOURCE = 1u << 6;

// Every control of every section, built or not.
constexpr ControlSpan ALL_SECTION_CONTROLS[] = {
    {200, 228}, {229, 252}, {253, 281}, {282, 311}, {312, 406}, {407, 429}, {1010, 1011}, {1020, 1021},
};

// The texts drawn in the note colour.
constexpr INT NOTE_TEXTS[] = {233, 283, 205};

// What one page window keeps besides the sheet state.
struct PageData {
  // Owned by the page: made in InitPage, lent to Windows for the note texts, and deleted in
  // DestroyPage. There is no destructor, so the vector can move or copy the entry without losing
  // the brush.
  HBRUSH background = nullptr;
  COLORREF backgroundColour = 0;
  // Captions of hidden controls with their mnemonics intact.
  std::vector<std::pair<INT, std::u16string>> heldCaptions;

  std::u16string* Held(INT id) {
    for (auto& [control, text] : heldCaptions) {
      if (control == id) return &text;
    }
    return nullptr;
  }
};

// Pages live on the thread that shows their sheet.
thread_local std::vector<std::pair<HWND, PageData>> g_pages;

// Null before InitPage has registered the page and after DestroyPage. The pointer is good only
// until g_pages grows or shrinks, so callers fetch it anew rather than keep it.
PageData* DataOf(HWND page) {
  for (auto& [window, data] : g_pages) {
    if (window == page) return &data;
  }
  return nullptr;
}

std::u16string WindowText(HWND window) {
  const INT length = GetWindowTextLengthW(window);
  std::u16string text(static_cast<size_t>(std::max(length, 0)) + 1, u'\0');
  text.resize(static_cast<size_t>(std::max<INT>(GetWindowTextW(window, text.data(), length + 1), 0)));
  return text;
}

// The caption without its mnemonic marks; "&&" stays a literal ampersand.
std::u16string WithoutMnemonic(const std::u16string& text) {
  std::u16string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'&') {
      plain.push_back(text[i]);
    } else if (i + 1 < text.size() && text[i + 1] == u'&') {
      // Both characters stay because the result goes back into window texts, where a pair is drawn
      // as one ampersand: "&Ink && Toner" becomes "Ink && Toner".
      plain += u"&&";
      ++i;
    }
  }
  return plain;
}

const SectionHooks* HooksOf(BYTE kind) { return kind < SECTION_KIND_COUNT ? SECTIONS[kind].hooks : nullptr; }

BYTE CurrentKind(const SheetState* state) { return state->sectionOrder[state->currentSection]; }

template <class Call>
void ForEachSection(Call call) {
  // Goes in table order and also reaches sections that have no button in this layout, so their
  // settings are still set up, activated and applied.
  for (const SectionRow& row : SECTIONS) {
    if (row.hooks != nullptr) call(*row.hooks);
  }
}

// Offers a message to each section until one takes it.
template <class Call>
bool OfferToSections(Call call) {
  // The first section to return true ends the round, so at most one section takes a message and
  // earlier rows have priority.
  for (const SectionRow& row : SECTIONS) {
    if (row.hooks != nullptr && call(*row.hooks)) return true;
  }
  return false;
}

// The page's help pairs: the section buttons, then every built section's.
const ControlHelp* HelpTable() {
  // Built on first use and kept for the life of the program, so the pointer handed to
  // PageFrameMessage stays valid. A zero control ends each section's own table and the joined one.
  static const std::vector<ControlHelp> table = [] {
    std::vector<ControlHelp> rows;
    for (INT n = 0; n < SECTION_KIND_COUNT; ++n) {
      rows.push_back({FIRST_SECTION_BUTTON + n, SECTIONS[n].buttonHelpId});
    }
    ForEachSection([&](const SectionHooks& hooks) {
      for (const ControlHelp* row = hooks.help; row != nullptr && row->control != 0; ++row) rows.push_back(*row);
    });
    rows.push_back({0, 0});
    return rows;
  }();
  return table.data();
}

// Hiding also takes the mnemonic out of the caption, so the hidden control offers no Alt letter
// that could clash with the section showing. The full caption waits in heldCaptions until
// ShowSectionControl puts it back.
void HideSectionControl(HWND page, PageData* data, INT id) {
  const HWND control = GetDlgItem(page, id);
  if (control == nullptr) return;
  ShowWindow(control, SW_HIDE);
  EnableWindow(control, FALSE);
  if (data == nullptr || data->Held(id) != nullptr) return;
  const std::u16string text = WindowText(control);
  if (text.find(u'&') == std::u16string::npos) return;
  data->heldCaptions.emplace_back(id, text);
  SetWindowTextW(control, WithoutMnemonic(text).c_str());
}

void ShowSectionControl(HWND page, PageData* data, INT id) {
  const HWND control = GetDlgItem(page, id);
  if (control == nullptr) return;
  if (data != nullptr) {
    const auto held = std::find_if(data->heldCaptions.begin(), data->heldCaptions.end(),
                                   [id](const auto& caption) { return caption.first == id; });
    // Taking the entry out of the list marks the caption as live again, so later SetSectionText
    // calls write straight to the window and the next hide saves the caption afresh.
    if (held != data->heldCaptions.end()) {
      SetWindowTextW(control, held->second.c_str());
      data->heldCaptions.erase(held);
    }
  }
  EnableWindow(control, TRUE);
  ShowWindow(control, SW_SHOW);
}

void HideTooltip(HWND page) {
  // Without stopping the timer, a tick still to come could bring the tooltip back after the
  // pointer has left.
  KillTimer(page, SECTION_HOVER_TIMER);
  const HWND tooltip = GetDlgItem(page, TOOLTIP_CONTROL);
  if (tooltip != nullptr && IsWindowVisible(tooltip)) ShowWindow(tooltip, SW_HIDE);
}

void ShowSection(HWND page, SheetState* state) {
  PageData* data = DataOf(page);
  // Everything is hidden first, whatever section was showing, so no record of the old section is
  // needed. The spans may hold ids without a control; those are passed over.
  for (const ControlSpan span : ALL_SECTION_CONTROLS) {
    for (INT id = span.first; id <= span.last; ++id) HideSectionControl(page, data, id);
  }
  EnableControl(page, BUTTON_DEFAULT, state->canModify != FALSE);
  const SectionHooks* hooks = HooksOf(CurrentKind(state));
  if (hooks == nullptr) return;
  for (size_t i = 0; i < hooks->controlSpanCount; ++i) {
    for (INT id = hooks->controls[i].first; id <= hooks->controls[i].last; ++id) ShowSectionControl(page, data, id);
  }
  // The refresh has to come last: showing a control also enables it, which would undo any
  // disabling done before.
  if (hooks->refresh != nullptr) hooks->refresh(page, state);
}

void RefreshCurrent(HWND page, SheetState* state) {
  const SectionHooks* hooks = HooksOf(CurrentKind(state));
  if (hooks != nullptr && hooks->refresh != nullptr) hooks->refresh(page, state);
}

bool ChecksPass(HWND page, SheetState* state) {
  // The sense is turned round twice: a failing check "takes" the offer and ends the round. All
  // sections are checked, not just the one showing, and a section without a check passes.
  return !OfferToSections([&](const SectionHooks& hooks) { return hooks.check != nullptr && !hooks.check(page, state); });
}

void ChangeSection(HWND page, SheetState* state, BYTE index) {
  if (index >= state->sectionCount || index == state->currentSection) return;
  if (!ChecksPass(page, state)) return;
  const BYTE old = state->currentSection;
  // The new position is stored before anything is redrawn, because ShowSection and the button
  // drawing both read currentSection. Both buttons are redrawn as the pressed frame moves from one
  // to the other.
  state->currentSection = index;
  RedrawControl(page, FIRST_SECTION_BUTTON + old);
  RedrawControl(page, FIRST_SECTION_BUTTON + index);
  ShowSection(page, state);
}

void SetUpButtons(HWND page, SheetState* state) {
  for (BYTE n = 0; n < SECTION_KIND_COUNT; ++n) {
    const HWND button = GetDlgItem(page, FIRST_SECTION_BUTTON + n);
    if (button == nullptr) continue;
    if (n >= state->sectionCount) {
      ShowWindow(button, SW_HIDE);
      EnableWindow(button, FALSE);
    } else {
      // The section's name goes in front of the text the button already has, so running this twice
      // on a window would put the name in twice.
      SetWindowTextW(button, (LoadText(SECTIONS[state->sectionOrder[n]].captionId) + WindowText(button)).c_str());
      RECT rect;
      GetWindowRect(button, &rect);
      SetWindowPos(button, nullptr, 0, 0, rect.bottom - rect.top, rect.bottom - rect.top, SWP_NOMOVE | SWP_NOZORDER);
    }
    SubclassSectionButton(button, n + 1);
  }
}

void SetUpTooltip(HWND page) {
  const HWND tooltip = GetDlgItem(page, TOOLTIP_CONTROL);
  if (tooltip == nullptr) return;
  const LONG style = GetWindowLongW(tooltip, GWL_STYLE);
  // The static types are values within a mask, not separate flags, so the old type is cleared
  // before SS_OWNERDRAW goes in. That style brings the painting to DrawTooltip through
  // WM_DRAWITEM.
  SetWindowLongW(tooltip, GWL_STYLE, static_cast<LONG>((static_cast<DWORD>(style) & ~SS_TYPEMASK) | SS_OWNERDRAW));
  ShowWindow(tooltip, SW_HIDE);
}

// The tooltip of the button the pointer rests on, just below it.
void ShowTooltip(HWND page, const SheetState* state) {
  // Stopping the timer makes each hover show the tooltip once instead of on every tick.
  KillTimer(page, SECTION_HOVER_TIMER);
  const INT number = HoveredSectionButton(page);
  const HWND tooltip = GetDlgItem(page, TOOLTIP_CONTROL);
  const HWND button = GetDlgItem(page, FIRST_SECTION_BUTTON + number - 1);
  if (number < 1 || number > state->sectionCount || tooltip == nullptr || button == nullptr) return;
  const std::u16string number16(1, static_cast<char16_t>(u'0' + number));
  const std::u16string text = LoadText(SECTIONS[state->sectionOrder[number - 1]].captionId) + u" (&" + number16 + u") ";
  SetWindowTextW(tooltip, text.c_str());
  const HDC dc = GetDC(page);
  const HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  // The text is measured in the font DrawTooltip uses and without the "&", which DrawTextW turns
  // into an underline with no width of its own.
  const std::u16string shown = WithoutMnemonic(text);
  SIZE extent{};
  GetTextExtentPoint32W(dc, shown.c_str(), static_cast<INT>(shown.size()), &extent);
  SelectObject(dc, old);
  ReleaseDC(page, dc);
  const RECT rect = ControlRect(page, FIRST_SECTION_BUTTON + number - 1);
  // The size is the text plus 3 pixels on each side, so 80 by 13 becomes 86 by 19. ControlRect
  // gives page coordinates, which a child window's position is measured in.
  SetWindowPos(tooltip, HWND_TOP, rect.left, rect.bottom + TOOLTIP_GAP, extent.cx + 2 * TOOLTIP_PADDING,
               extent.cy + 2 * TOOLTIP_PADDING, SWP_SHOWWINDOW);
  RedrawControl(page, TOOLTIP_CONTROL);
}

void DrawTooltip(const DRAWITEMSTRUCT* item) {
  RECT box = item->rcItem;
  const HBRUSH fill = CreateSolidBrush(GetSysColor(COLOR_INFOBK));
  FillRect(item->hDC, &box, fill);
  DeleteObject(fill);
  FrameRect(item->hDC, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  const HGDIOBJ old = SelectObject(item->hDC, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(item->hDC, TRANSPARENT);
  SetTextColor(item->hDC, GetSysColor(COLOR_INFOTEXT));
  const std::u16string text = WindowText(item->hwndItem);
  box = {box.left + TOOLTIP_PADDING, box.top + TOOLTIP_PADDING, box.right - TOOLTIP_PADDING, box.bottom - TOOLTIP_PADDING};
  DrawTextW(item->hDC, text.c_str(), static_cast<INT>(text.size()), &box, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
  SelectObject(item->hDC, old);
}

void DrawSectionButton(const SheetState* state, const DRAWITEMSTRUCT* item) {
  const BYTE index = static_cast<BYTE>(item->CtlID - FIRST_SECTION_BUTTON);
  if (index >= state->sectionCount) return;
  const bool current = index == state->currentSection;
  const RECT& box = item->rcItem;
  FillRect(item->hDC, &box, GetSysColorBrush(COLOR_BTNFACE));
  const LONG left = (box.left + box.right - SECTION_PICTURE_SIZE) / 2;
  const LONG top = (box.top + box.bottom - SECTION_PICTURE_SIZE) / 2;
  const RECT square{left, top, left + SECTION_PICTURE_SIZE, top + SECTION_PICTURE_SIZE};
  DrawButtonPicture(item->hDC, StringModule(), static_cast<WORD>(FIRST_SECTION_PICTURE + state->sectionOrder[index]),
                    square, current);
  if (current || (item->itemState & ODS_SELECTED)) {
    DrawFrame(item->hDC, box, FRAME_PRESSED);
  } else {
    DrawFrame(item->hDC, box, (item->itemState & ODS_FOCUS) ? FRAME_FOCUSED : FRAME_RAISED);
  }
}

void InitPage(HWND page, SheetState* state) {
  state->currentSection = 0;
  std::array<BYTE, 6> order{};
  const std::u16string path = DialogDefaultsPath(state);
  state->sectionCount = ReadSectionOrder(path.empty() ? nullptr : path.c_str(), &order);
  std::copy(order.begin(), order.end(), state->sectionOrder);
  if (state->settings.priv.refreshFlags & REFRESH_MANUAL_SOURCE) state->settings.priv.destinationMode = 0;
  // The window has no PageData yet, so a SetSectionText call from an init hook writes the full
  // caption; ShowSection below then takes the mnemonics out as it hides.
  ForEachSection([&](const SectionHooks& hooks) {
    if (hooks.init != nullptr) hooks.init(page, state, true);
  });
  state->advancedPage = page;
  g_pages.emplace_back(page, PageData{});
  PageData& data = g_pages.back().second;
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // On a system whose button face is this same blue, the notes would vanish into their background,
  // so white is used instead.
  data.backgroundColour = face == NOTE_TEXT_COLOUR ? RGB(255, 255, 255) : face;
  data.background = CreateSolidBrush(data.backgroundColour);
  SetUpButtons(page, state);
  SetUpTooltip(page);
  ShowSection(page, state);
}

void DestroyPage(HWND page, SheetState* state) {
  if (state != nullptr && state->advancedPage == page) state->advancedPage = nullptr;
  const auto found =
      std::find_if(g_pages.begin(), g_pages.end(), [page](const auto& entry) { return entry.first == page; });
  if (found == g_pages.end()) return;
  if (found->second.background != nullptr) DeleteObject(found->second.background);
  g_pages.erase(found);
}

void Activate(HWND page, SheetState* state) {
  // The hooks run while the refresh bits are still set, and three of the bits are cleared only
  // afterwards, so a section can still act on them. destinationMode is settled before the refresh
  // of the section showing.
  ForEachSection([&](const SectionHooks& hooks) {
    if (hooks.activate != nullptr) hooks.activate(page, state);
  });
  PrivateSettings& priv = state->settings.priv;
  priv.refreshFlags = static_cast<BYTE>(priv.refreshFlags & ~(REFRESH_DUPLEX_OPTIONS | REFRESH_MEMORY | REFRESH_OUTPUT_PAPERS));
  if (priv.refreshFlags & REFRESH_MANUAL_SOURCE) priv.destinationMode = 0;
  RefreshCurrent(page, state);
}

void Apply(HWND page, SheetState* state) {
  ForEachSection([&](const SectionHooks& hooks) {
    if (hooks.apply != nullptr) hooks.apply(page, state);
  });
  PrivateSettings& priv = state->settings.priv;
  // Copied after the apply hooks, so the ticket gets any duplex flags they have just written.
  priv.ticket.ticketDuplexFlags = priv.duplexFlags;
  if (priv.macroFlags & MACRO_FLAG_SAVE) {
    const auto text = [](const WCHAR* field, size_t room) {
      return std::u16string(field, std::find(field, field + room, u'\0'));
    };
    AddMacroToList({text(priv.optionIniName, std::size(priv.optionIniName)), priv.macroId,
                    text(priv.macroName, std::size(priv.macroName)), (priv.sourceFlags & SOURCE_FLAG_KEEP_MACRO_ITEM) != 0});
  }
}

// The sheet's notifications; false leaves the message to the page frame.
bool SheetNotification(HWND page, SheetState* state, const NMHDR* header, INT_PTR* answer) {
  switch (header->code) {
    case PSN_SETACTIVE:
      Activate(page, state);
      // The sheet reads the result from DWLP_MSGRESULT, while the returned TRUE only says there is
      // one. 0 accepts the activation.
      SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
      *answer = TRUE;
      return true;
    case PSN_KILLACTIVE:
      // TRUE keeps the page active, so a failed check holds the user here.
      SetWindowLongPtrW(page, DWLP_MSGRESULT, ChecksPass(page, state) ? FALSE : TRUE);
      *answer = TRUE;
      return true;
    case PSN_APPLY:
      if (!ChecksPass(page, state)) {
        SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_INVALID);
        *answer = TRUE;
        return true;
      }
      Apply(page, state);
      // The settings are stored by now, but the message still goes on to the page frame, unlike a
      // failed check, which ends here with PSNRET_INVALID.
      return false;
    case PSN_HELP: {
      POINT cursor{};
      GetCursorPos(&cursor);
      ShowPageHelp(page, state, PAGE_ADVANCED, SECTIONS[CurrentKind(state)].helpId, cursor);
      *answer = TRUE;
      return true;
    }
    default:
      return false;
  }
}

bool Command(HWND page, SheetState* state, INT id, WORD code, HWND control) {
  if (id >= FIRST_SECTION_BUTTON && id < FIRST_SECTION_BUTTON + SECTION_KIND_COUNT) {
    if (code == BN_CLICKED) ChangeSection(page, state, static_cast<BYTE>(id - FIRST_SECTION_BUTTON));
    return true;
  }
  if (id == BUTTON_DEFAULT && code == BN_CLICKED) {
    const SectionHooks* hooks = HooksOf(CurrentKind(state));
    if (hooks == nullptr || hooks->reset == nullptr) return true;
    hooks->reset(page, state);
    RefreshCurrent(page, state);
    MarkPageChanged(page);
    return true;
  }
  return OfferToSections([&](const SectionHooks& hooks) {
    return hooks.command != nullptr && hooks.command(page, state, id, code, control);
  });
}

// Returns true when the message is settled and *answer is the dialog procedure's result; false
// sends it to the page frame, which gets the same answer variable and may find it already set to
// TRUE.
bool PageMessage(HWND page, SheetState* state, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* answer) {
  switch (message) {
    case WM_COMMAND:
      *answer = TRUE;
      return Command(page, state, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item == nullptr) return false;
      *answer = TRUE;
      const INT id = static_cast<INT>(item->CtlID);
      if (id == TOOLTIP_CONTROL) {
        DrawTooltip(item);
        return true;
      }
      if (id >= FIRST_SECTION_BUTTON && id < FIRST_SECTION_BUTTON + SECTION_KIND_COUNT) {
        DrawSectionButton(state, item);
        return true;
      }
      return OfferToSections(
          [&](const SectionHooks& hooks) { return hooks.drawItem != nullptr && hooks.drawItem(page, state, item); });
    }
    case WM_TIMER:
      *answer = TRUE;
      if (wParam == SECTION_HOVER_TIMER) {
        ShowTooltip(page, state);
        return true;
      }
      return OfferToSections(
          [&](const SectionHooks& hooks) { return hooks.timer != nullptr && hooks.timer(page, state, wParam); });
    case WM_MOUSEMOVE:
      HideTooltip(page);
      *answer = TRUE;
      return true;
    // The return value must be a brush here, and Windows does not take it over, which is why the
    // page keeps one instead of making one per message. The text background colour is the same as
    // the brush's, so no box shows behind the letters.
    case WM_CTLCOLORSTATIC: {
      const INT id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
      const PageData* data = DataOf(page);
      if (data == nullptr || std::find(std::begin(NOTE_TEXTS), std::end(NOTE_TEXTS), id) == std::end(NOTE_TEXTS)) {
        return false;
      }
      const HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, NOTE_TEXT_COLOUR);
      SetBkColor(dc, data->backgroundColour);
      *answer = reinterpret_cast<INT_PTR>(data->background);
      return true;
    }
    case WM_HELP: {
      // Every section button answers with the help of the section showing.
      const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
      if (info == nullptr || info->iContextType != HELPINFO_WINDOW || info->iCtrlId < FIRST_SECTION_BUTTON ||
          info->iCtrlId >= FIRST_SECTION_BUTTON + SECTION_KIND_COUNT) {
        return false;
      }
      ShowPageHelp(page, state, PAGE_ADVANCED, SECTIONS[CurrentKind(state)].buttonHelpId, info->MousePos);
      *answer = TRUE;
      return true;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // Unsigned arithmetic makes one comparison enough for the test below: PSN_APPLY is PSN_FIRST
      // - 2 and gives 2, while a code above PSN_FIRST wraps to a huge number and goes to the
      // sections.
      if (header == nullptr) return false;
      // The sheet's codes count down from PSN_FIRST.
      if (PSN_FIRST - header->code < 100u) return SheetNotification(page, state, header, answer);
      return OfferToSections([&](const SectionHooks& hooks) {
        return hooks.notify != nullptr && hooks.notify(page, state, header, answer);
      });
    }
    case PXM_PAGE_LINK:
      // Every section with a link hook hears of the link, not only the one on view; comparing hook
      // addresses tells each whether it is showing.
      ForEachSection([&](const SectionHooks& hooks) {
        if (hooks.link == nullptr) return;
        const bool showing = &hooks == HooksOf(CurrentKind(state));
        hooks.link(page, state, static_cast<PageLink>(wParam), showing);
      });
      *answer = TRUE;
      return true;
    case WM_DESTROY:
      DestroyPage(page, state);
      return false;
    default:
      return OfferToSections([&](const SectionHooks& hooks) {
        return hooks.message != nullptr && hooks.message(page, state, message, wParam, lParam, answer);
      });
  }
}

}  // namespace

std::u16string DialogDefaultsPath(const SheetState* state) {
  // The null server and environment ask for the local machine and its own platform. An empty
  // result, from a failed fetch or a record without a file name, makes InitPage fall back to the
  // default section order.
  LocalBlock<WCHAR> folder(static_cast<LPWSTR>(FetchSpoolerBlock(sizeof(WCHAR), [](LPBYTE b, DWORD s, LPDWORD n) {
    return GetPrinterDriverDirectoryW(nullptr, nullptr, 1, b, s, n);
  })));
  const std::u16string_view name(state->settings.priv.modelDefaultsName,
                                 std::char_traits<char16_t>::length(state->settings.priv.modelDefaultsName));
  if (!folder || name.empty()) return {};
  return std::u16string(folder.get()) + u"\\3\\" + std::u16string(name);
}

LONG DialogDefaultsNumber(LPCWSTR path, LPCWSTR section, LPCWSTR key) {
  WCHAR text[8] = {};
  const DWORD length = GetPrivateProfileStringW(section, key, u"", text, 8, path);
  // Takes plain digits only, up to 999. A missing key, a sign or a longer text gives -1, which
  // callers can tell from any real number. The room of 8 is more than 3 digits need, so a long
  // value is refused rather than cut to a valid one.
  if (length == 0 || length > 3) return -1;
  LONG number = 0;
  for (DWORD i = 0; i < length; ++i) {
    if (text[i] < u'0' || text[i] > u'9') return -1;
    number = number * 10 + (text[i] - u'0');
  }
  return number;
}

BYTE ReadSectionOrder(LPCWSTR path, std::array<BYTE, 6>* order) {
  *order = {0, 1, 2, 3, 4, 0};
  if (path == nullptr) return DEFAULT_SECTION_COUNT;
  // The defaults are already in *order, so each early return below leaves a full valid order. read
  // collects the stored one aside and replaces it only when every key is good: NUM=3 with 4, 0 and
  // 2 gives three buttons showing kinds 4, 0 and 2.
  const LONG count = DialogDefaultsNumber(path, u"ICONDLG", u"NUM");
  if (count < 1 || count > SECTION_KIND_COUNT) return DEFAULT_SECTION_COUNT;
  std::array<BYTE, 6> read{};
  bool seen[SECTION_KIND_COUNT] = {};
  for (LONG n = 0; n < count; ++n) {
    const char16_t key[2] = {static_cast<char16_t>(u'0' + n), u'\0'};
    const LONG kind = DialogDefaultsNumber(path, u"ICONDLG", key);
    // An unknown kind would index past the section table; a kind twice would
    // show one section under two buttons and leave another unreachable.
    if (kind < 0 || kind >= SECTION_KIND_COUNT || seen[kind]) return DEFAULT_SECTION_COUNT;
    seen[kind] = true;
    read[static_cast<size_t>(n)] = static_cast<BYTE>(kind);
  }
  *order = read;
  return static_cast<BYTE>(count);
}

bool IsSectionShowing(const SheetState* state, SectionKind kind) {
  return state != nullptr && state->advancedPage != nullptr && state->currentSection < state->sectionCount &&
         CurrentKind(state) == kind;
}

void SetSectionText(HWND page, INT id, const std::u16string& text) {
  PageData* data = DataOf(page);
  std::u16string* held = data != nullptr ? data->Held(id) : nullptr;
  // The control is hidden: the full text is what ShowSectionControl will restore, and the window
  // gets the stripped form until then.
  if (held != nullptr) {
    *held = text;
    SetDlgItemTextW(page, id, WithoutMnemonic(text).c_str());
    return;
  }
  SetDlgItemTextW(page, id, text.c_str());
}

std::u16string PlainCaption(HWND page, INT id) {
  PageData* data = DataOf(page);
  const std::u16string* held = data != nullptr ? data->Held(id) : nullptr;
  std::u16string text = held != nullptr ? *held : WindowText(GetDlgItem(page, id));
  // Cuts a mnemonic in brackets and what follows it, so "Copies (&C):" becomes "Copies". Brackets
  // without a mark, as in "Size (mm)", stay.
  const size_t open = text.rfind(u'(');
  if (open != std::u16string::npos && text.find(u')', open) != std::u16string::npos &&
      text.find(u'&', open) != std::u16string::npos) {
    text.erase(open);
  }
  while (!text.empty() && text.back() == u' ') text.pop_back();
  text.erase(std::remove(text.begin(), text.end(), u'&'), text.end());
  return text;
}

void EnableControl(HWND page, INT id, bool enabled) {
  const HWND control = GetDlgItem(page, id);
  if (control != nullptr) EnableWindow(control, enabled ? TRUE : FALSE);
}

void EnableControls(HWND page, ControlSpan span, bool enabled) {
  for (INT id = span.first; id <= span.last; ++id) EnableControl(page, id, enabled);
}

// Leaves the caption as it is, unlike HideSectionControl, so its mnemonic stays in the window
// text.
void HideControl(HWND page, INT id) {
  const HWND control = GetDlgItem(page, id);
  if (control == nullptr) return;
  ShowWindow(control, SW_HIDE);
  EnableWindow(control, FALSE);
}

void ShowSectionControls(HWND page, ControlSpan span, bool shown) {
  // Uses the same caption keeping as ShowSection, so a section can hide and show parts of itself
  // without losing mnemonics.
  PageData* data = DataOf(page);
  for (INT id = span.first; id <= span.last; ++id) {
    if (shown) {
      ShowSectionControl(page, data, id);
    } else {
      HideSectionControl(page, data, id);
    }
  }
}

RECT ControlRect(HWND page, INT id) {
  RECT rect{};
  GetWindowRect(GetDlgItem(page, id), &rect);
  // A RECT is handed over as its two corner points, turned from screen into page coordinates.
  MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

void RedrawControl(HWND page, INT id) {
  const HWND control = GetDlgItem(page, id);
  if (control != nullptr) InvalidateRect(control, nullptr, TRUE);
}

// Tells the property sheet that this page has unsaved changes, which enables its Apply button.
void MarkPageChanged(HWND page) { SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0); }

std::u16string LoadText(UINT id) {
  WCHAR text[512] = {};
  const INT length = LoadStringW(StringModule(), id, text, 512);
  return std::u16string(text, static_cast<size_t>(std::max(length, 0)));
}

INT AskUser(HWND page, UINT textId, UINT captionId, UINT type) {
  return MessageBoxW(page, LoadText(textId).c_str(), LoadText(captionId).c_str(), type);
}

INT_PTR AdvancedPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SheetState* state = InitPageFrame(page, lParam, PAGE_ADVANCED);
    if (state != nullptr) InitPage(page, state);
    return TRUE;
  }
  SheetState* state = PageState(page);
  INT_PTR answer = FALSE;
  // A page without state, or a message PageMessage turns down, goes to the page frame; a message
  // neither takes returns FALSE, and Windows handles it by default.
  if (state != nullptr && PageMessage(page, state, message, wParam, lParam, &answer)) return answer;
  return PageFrameMessage(page, message, wParam, lParam, PAGE_ADVANCED, HelpTable(), &answer) ? answer : FALSE;
}
