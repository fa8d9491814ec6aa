// The sections of the Advanced page and what the page offers them.
//
// The Advanced page (advanced_page.cpp) shows one section at a time behind
// its row of section buttons. A section is a set of controls of the page's
// template and one SectionHooks record of functions; the page keeps a table
// indexed by SectionKind whose row names the section's caption, help ids and
// hooks. Adding a section:
//
//   1. write ui/sheets/section_<name>.cpp with a `const SectionHooks` of
//      external linkage (say DESTINATION_SECTION);
//   2. declare it beside the page's table in advanced_page.cpp and put its
//      address into the row of its kind.
//
// A kind whose row has no hooks still gets its button but shows no controls.
//
// Every hook receives the page window and the sheet state; any hook may be
// none. The page calls:
//
//   init      at WM_INITDIALOG for every section, shown or not, with
//             firstTime true; the section sets its controls from the working
//             record (state->settings). A section may call its own init again
//             later (with firstTime false), e.g. from reset.
//   refresh   after the page has shown the section's controls: the enabling
//             rules. Also after PSN_SETACTIVE for the current section.
//   reset     the Default button while the section is current: the section's
//             settings go back to the model's defaults; the page then runs
//             refresh and marks the sheet changed.
//   command   WM_COMMAND from a control (id, notification code, window),
//             offered to every section until one answers true; sections own
//             disjoint control ids, so a section answers only for its own.
//   drawItem  WM_DRAWITEM of an owner-drawn control, offered likewise.
//   timer     WM_TIMER of a timer a section set on the page, offered likewise.
//   notify    WM_NOTIFY from a control (not the sheet's PSN_* codes), offered
//             likewise; *answer is the dialog procedure's answer.
//   activate  PSN_SETACTIVE, every section: handle the refreshFlags bits meant
//             for it (the page clears the bits it knows as handled).
//   check     PSN_KILLACTIVE and PSN_APPLY: false keeps the user on the page
//             (the section has told the user why) and nothing is applied.
//   apply     PSN_APPLY after every check passed: store what the controls
//             still hold (text fields) in the working record.
//   link      a PageLink from the Basic page (page_links.h), every section;
//             `showing` says whether this section is the current one.
//   message   any other message (the scroll messages of a spin control, for
//             one), offered to every section until one answers true.
//
// The controls of every section are hidden, disabled and have their mnemonics
// neutralised while another section shows, so a hidden control is never
// reached with Alt+letter. Set captions of section controls through
// SetSectionText, which keeps the mnemonic of a hidden control for its return.
#pragma once

#include <string>

#include "pxwin/controls.h"
#include "pxwin/user.h"
#include "services/sheet_state.h"
#include "sheets/page_frame.h"
#include "sheets/page_links.h"

enum SectionKind : BYTE {
  SECTION_PRINT_QUALITY = 0,
  SECTION_DUPLEX = 1,
  SECTION_WATERMARK = 2,
  SECTION_PAGE_SETTING = 3,
  SECTION_DEVICE_OPTIONS = 4,
  SECTION_DESTINATION = 5,
};
constexpr BYTE SECTION_KIND_COUNT = 6;

// A run of control ids, both ends included.
struct ControlSpan {
  INT first;
  INT last;
};

struct SectionHooks {
  // The controls the page shows with the section; a section whose controls
  // depend on its own state (none here) shows them in refresh instead.
  const ControlSpan* controls;
  size_t controlSpanCount;
  // The context help ids of the section's controls, ended by a zero control.
  const ControlHelp* help;
  void (*init)(HWND page, SheetState* state, bool firstTime);
  void (*refresh)(HWND page, SheetState* state);
  void (*reset)(HWND page, SheetState* state);
  bool (*command)(HWND page, SheetState* state, INT id, WORD code, HWND control);
  bool (*drawItem)(HWND page, SheetState* state, const DRAWITEMSTRUCT* item);
  bool (*timer)(HWND page, SheetState* state, UINT_PTR timer);
  bool (*notify)(HWND page, SheetState* state, const NMHDR* header, INT_PTR* answer);
  void (*activate)(HWND page, SheetState* state);
  bool (*check)(HWND page, SheetState* state);
  void (*apply)(HWND page, SheetState* state);
  void (*link)(HWND page, SheetState* state, PageLink link, bool showing);
  bool (*message)(HWND page, SheetState* state, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* answer);
};

// ---- What the page offers its sections ------------------------------------

// Whether `kind` is the section showing now.
bool IsSectionShowing(const SheetState* state, SectionKind kind);
// Sets a control's caption; for a hidden section control the caption it gets
// back when its section shows.
void SetSectionText(HWND page, INT id, const std::u16string& text);
// A control's caption without "&" and without a trailing mnemonic in
// parentheses ("HQ 1200 (&Q)" reads "HQ 1200"), the one it shows with its
// section.
std::u16string PlainCaption(HWND page, INT id);
// Enables one control, or every control of a span.
void EnableControl(HWND page, INT id, bool enabled);
void EnableControls(HWND page, ControlSpan span, bool enabled);
// Hides (and disables) a control.
void HideControl(HWND page, INT id);
// Shows and enables the controls of a span with their mnemonics back, or
// hides and disables them with their mnemonics neutralised: for a section
// that shows some of its controls itself.
void ShowSectionControls(HWND page, ControlSpan span, bool shown);
// A control's rectangle in the page's client coordinates.
RECT ControlRect(HWND page, INT id);
// Redraws a control now.
void RedrawControl(HWND page, INT id);
// Tells the sheet that the page changed something.
void MarkPageChanged(HWND page);
// A string of the string module.
std::u16string LoadText(UINT id);
// A message box with the string texts `textId` and `captionId`; its answer.
INT AskUser(HWND page, UINT textId, UINT captionId, UINT type);

// ---- What one section asks of another ---------------------------------------

// Print Quality: 600 dpi chosen, as when the duplex unit wins over HQ 1200.
void ChooseNormalResolution(HWND page, SheetState* state);
// Duplex: duplex turned off and the unit given up for manual duplex, as when
// HQ 1200 wins over the duplex unit.
void DropDuplexUnit(HWND page, SheetState* state);
