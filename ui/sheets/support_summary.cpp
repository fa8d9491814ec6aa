/*
 * Turns the working record into captioned lines and shows them in a modal dialog.
 * ShowSettingSummary first has the whole text built and opens the dialog only if that worked.
 * While the text is built, codes of the record become string ids through the paper table or the
 * model's option records, and a Summary object loads the strings, joins the lines and remembers a
 * failed load, so the steps in between need no checks of their own. The text stays on the stack of
 * ShowSettingSummary while SummaryProc reads it through lParam.
 */
#include "sheets/support_summary.h"

#include <cmath>

#include "modeldesc/model_data.h"
#include "modeldesc/queries.h"
#include "pxwin/controls.h"
#include "pxwin/dialogs.h"
#include "services/library.h"
#include "services/sheet_state.h"
#include "services/string_tables.h"
#include "sheets/support_texts.h"

namespace resources {
#include "resources/resource_ids.h"
}  // namespace resources

namespace {

constexpr INT SUMMARY_TAB_STOP = 120;  // dialog units

constexpr UINT CAPTION_PAPER = 3700;
constexpr UINT CAPTION_MULTIPLE_PAGE = 3701;
constexpr UINT PERCENT_TEMPLATE = 3702;
constexpr UINT CAPTION_ORIENTATION = 3703;
constexpr UINT VALUE_PORTRAIT = 3704;
constexpr UINT VALUE_LANDSCAPE = 3705;
constexpr UINT CAPTION_COPIES = 3706;
constexpr UINT COPIES_TEMPLATE = 3707;
constexpr UINT CAPTION_COLLATE = 3708;
constexpr UINT VALUE_ON = 3709;
constexpr UINT VALUE_OFF = 3710;
constexpr UINT CAPTION_MEDIA = 3711;
constexpr UINT CAPTION_FIRST_PAGE = 3713;
constexpr UINT CAPTION_OTHER_PAGES = 3714;
constexpr UINT CAPTION_RESOLUTION = 3715;
constexpr UINT CAPTION_TONER_SAVE = 3719;
constexpr UINT VALUE_SCALING = 3732;
constexpr UINT VALUE_FIT_TO_PAPER = 3733;
constexpr UINT CAPTION_QUICK_PRINT_SETUP = 14028;
constexpr UINT POSTER_TEMPLATE = 2004;
constexpr UINT PAGES_PER_SHEET_TEMPLATE = 2009;
constexpr UINT UNDEFINED_STRING = 3064;
constexpr UINT AUTO_SELECT_STRING = 3062;
constexpr UINT MANUAL_FEED_STRING = 1088;
constexpr WORD AUTO_SELECT_SOURCE = 7;
constexpr WORD MANUAL_FEED_SOURCE = 4;
constexpr BYTE SCALING_FIT = 1;
constexpr BYTE SCALING_FREE = 2;

// The display string of each paper code (name line, line feed, size line).
struct PaperString {
  WORD code;
  UINT stringId;
};
constexpr PaperString PAPER_STRINGS[] = {
    {1, 1094},    {9, 1097},    {7, 1096},    {34, 1098},   {1025, 1136}, {1033, 1138}, {1031, 1140},
    {1058, 1145}, {11, 1099},   {20, 1101},   {27, 1102},   {28, 1103},   {37, 1100},   {257, 1104},
    {258, 1105},  {259, 1106},  {260, 1107},  {261, 1134},  {262, 1135},  {256, 1108},  {14, 4220},
    {70, 2011},   {35, 1142},   {8, 1143},    {3, 1144},    {12, 1147},   {5, 1095},    {13, 1148},
    {43, 4201},   {91, 4202},   {73, 4203},   {263, 4234},
};

// Takes the first row with the code: 9 gives string 1097. A code outside the table gives the
// undefined string rather than 0, so the caller can load the result without a test.
UINT PaperStringId(WORD code) {
  for (const PaperString& row : PAPER_STRINGS) {
    if (row.code == code) return row.stringId;
  }
  return UNDEFINED_STRING;
}

// The display name of option `position` of a predefined feature; none when
// the model lacks the option or the table has no name for it.
UINT OptionStringId(const ModelData* model, WORD featureIndex, DWORD position) {
  // Zero stands for no name on each failing path, and BuildSettingSummary turns it into the
  // undefined string.
  if (model == nullptr) return 0;
  const OptionRecord* option = OptionAt(PredefinedFeature(*model, featureIndex), position);
  return option != nullptr ? OptionKeywordString(option->name) : 0;
}

// The display name of a source code: the model's slot of that code.
UINT SourceStringId(const ModelData* model, WORD source) {
  const FeatureRecord* slots = model != nullptr ? PredefinedFeature(*model, FEATURE_INPUT_SLOT) : nullptr;
  for (DWORD i = 0; i < OptionCount(slots); ++i) {
    const OptionRecord* option = OptionAt(slots, i);
    if (option != nullptr && InputSlotBin(option->name) == source) {
      const UINT id = OptionKeywordString(option->name);
      // A matching slot without a name does not end the search, since a later slot may have the
      // same code and a name. The two fixed codes below are looked at only when the model gave no
      // name.
      if (id != 0) return id;
    }
  }
  if (source == AUTO_SELECT_SOURCE) return AUTO_SELECT_STRING;
  if (source == MANUAL_FEED_SOURCE) return MANUAL_FEED_STRING;
  return UNDEFINED_STRING;
}

// Collects the lines; the first missing string spoils the whole text.
class Summary {
 public:
  explicit Summary(HMODULE strings) : strings_(strings) {}

  // Answers an empty text for a missing string and clears complete_, which nothing sets again.
  // ResourceText counts an empty string as missing, so an empty resource withholds the summary
  // too.
  std::u16string Text(UINT id) {
    std::optional<std::u16string> text = ResourceText(strings_, id);
    if (!text) complete_ = false;
    return text.value_or(u"");
  }
  std::u16string Plain(UINT id) { return PlainCaption(Text(id)); }
  void Line(UINT caption, const std::u16string& value) {
    // PlainCaption also turns the line feed inside a paper name into a blank; left in, it would
    // break the one line per setting.
    text_ += Plain(caption) + u"\t" + PlainCaption(value) + u"\r\n";
  }
  std::optional<std::u16string> Result() const { return complete_ ? std::optional(text_) : std::nullopt; }

 private:
  HMODULE strings_;
  std::u16string text_;
  bool complete_ = true;
};

std::u16string MultiplePageValue(Summary& summary, const SheetState& state) {
  const PrivateSettings& priv = state.settings.priv;
  if (priv.scalingMode == SCALING_FREE) {
    return summary.Plain(VALUE_SCALING) + u" " + FillTemplate(summary.Text(PERCENT_TEMPLATE), {LONG{priv.scalePercent}});
  }
  if (priv.scalingMode == SCALING_FIT) {
    return summary.Plain(VALUE_FIT_TO_PAPER) + u" " + summary.Plain(PaperStringId(priv.fitPaperSize2));
  }
  // The sign tells the two uses apart: a negative count is a poster of that many sheets, a
  // positive one is pages on a sheet. For -9 the root is 3, and the poster template gets 3 and 3;
  // rounding keeps an inexact root from being cut to the number below.
  const auto pages = static_cast<SHORT>(priv.pagesPerSheet);
  if (pages < 0) {
    const auto side = static_cast<LONG>(std::lround(std::sqrt(-static_cast<double>(pages))));
    return FillTemplate(summary.Text(POSTER_TEMPLATE), {side, side});
  }
  return FillTemplate(summary.Text(PAGES_PER_SHEET_TEMPLATE), {LONG{pages}});
}

std::u16string OnOff(Summary& summary, bool on) { return summary.Text(on ? VALUE_ON : VALUE_OFF); }

INT_PTR SummaryProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (ClosedByOkOrCancel(dialog, message, wParam)) return TRUE;
  switch (message) {
    case WM_INITDIALOG: {
      const auto* text = reinterpret_cast<const std::u16string*>(lParam);
      WCHAR caption[64] = {};
      GetWindowTextW(dialog, caption, 64);
      SetWindowTextW(dialog, PlainCaption(caption).c_str());
      const HWND edit = GetDlgItem(dialog, resources::IDC_CS_TEXT);
      SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
      INT stop = SUMMARY_TAB_STOP;
      // The control reads the distance through a pointer, hence the local copy. Changing the stops
      // does not repaint the edit, so they are set before the text.
      SendMessageW(edit, EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
      SetWindowTextW(edit, text->c_str());
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

bool ClosedByOkOrCancel(HWND dialog, UINT message, WPARAM wParam) {
  if (message != WM_COMMAND || (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL)) return false;
  EndDialog(dialog, LOWORD(wParam));
  return true;
}

std::optional<std::u16string> BuildSettingSummary(const SheetState& state, HMODULE strings) {
  const DEVMODEW& dm = state.settings.dm;
  const PrivateSettings& priv = state.settings.priv;
  Summary summary(strings);
  summary.Line(CAPTION_PAPER, summary.Text(PaperStringId(static_cast<WORD>(dm.dmPaperSize))));
  summary.Line(CAPTION_MULTIPLE_PAGE, MultiplePageValue(summary, state));
  summary.Line(CAPTION_ORIENTATION, summary.Text(dm.dmOrientation == DMORIENT_LANDSCAPE ? VALUE_LANDSCAPE : VALUE_PORTRAIT));
  summary.Line(CAPTION_COPIES, FillTemplate(summary.Text(COPIES_TEMPLATE), {LONG{dm.dmCopies}}));
  summary.Line(CAPTION_COLLATE, OnOff(summary, dm.dmCollate == DMCOLLATE_TRUE));
  const UINT media = OptionStringId(state.model, FEATURE_MEDIA_TYPE, priv.mediaType);
  summary.Line(CAPTION_MEDIA, summary.Text(media != 0 ? media : UNDEFINED_STRING));
  summary.Line(CAPTION_FIRST_PAGE, summary.Text(SourceStringId(state.model, priv.firstPageSource)));
  summary.Line(CAPTION_OTHER_PAGES, summary.Text(SourceStringId(state.model, priv.otherPagesSource)));
  // This template is a literal, so it cannot spoil the summary as a missing resource would; a
  // quality of 600 gives "600 dpi".
  summary.Line(CAPTION_RESOLUTION, FillTemplate(u"%d dpi", {LONG{dm.dmPrintQuality}}));
  summary.Line(CAPTION_TONER_SAVE, OnOff(summary, priv.tonerSave != 0));
  summary.Line(CAPTION_QUICK_PRINT_SETUP, OnOff(summary, priv.quickSetupEnabled != 0));
  return summary.Result();
}

INT_PTR ShowSettingSummary(HWND owner, SheetState* state) {
  if (state == nullptr) return IDCANCEL;
  const std::optional<std::u16string> text = BuildSettingSummary(*state, StringModule());
  if (!text) return IDCANCEL;
  // SummaryProc copies the text into the edit during WM_INITDIALOG and keeps no pointer, so the
  // local text needs to live only until this call returns. The strings and the dialog template
  // come from the same module.
  return DialogBoxParamW(StringModule(), MAKEINTRESOURCEW(resources::IDD_CHECK_SETTING), owner, SummaryProc,
                         reinterpret_cast<LPARAM>(&*text));
}
