// The Basic page through the document sheet, as a user works it: each case
// acts on the page's controls, then the record OK gives back holds the
// choice and the page's pictures show it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "printer/printer_values.h"
#include "pxwin/compstui.h"
#include "pxwin/controls.h"
#include "pxwin/gdi.h"
#include "pxwin/spooler.h"
#include "pxwin/user_driven.h"
#include "settings/defaults.h"
#include "settings/private_settings.h"
#include "sheets/control_helpers.h"
#include "sheets/page_links.h"
#include "support/state.h"
#include "ui/scripted_steps.h"
#include "ui_library.h"

namespace {

using DocumentProperties = LONG (*)(HWND, HANDLE, LPWSTR, DEVMODEW*, DEVMODEW*, DWORD);
// The values of the Windows flags DM_PROMPT and DM_COPY: the call shows the sheet and writes the
// user's result to the output DEVMODE.
constexpr DWORD PROMPT_AND_COPY = 0x04 | 0x02;

// Set by the first step of every Run, because the page window exists only while the sheet is open.
// Later steps and checks read it; once Run returns, the handle is stale.
HWND g_page = nullptr;

// Tells the parent what a control would tell it itself: id in the low word, notification code in
// the high word, control handle in lParam. The helpers need it where a change made by message
// brings no notification.
void Command(HWND control, WORD code) {
  SendMessageW(GetParent(control), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(control)), code),
               reinterpret_cast<LPARAM>(control));
}

// Chooses the row with that text, as a user does.
void Select(INT id, const std::u16string& text) {
  const HWND combo = GetDlgItem(g_page, id);
  // Starting at -1 searches the whole list from the top. A missing text gives CB_ERR, which is -1,
  // so the assertion below fails and leaves Select, though not the test that called it.
  const LRESULT row = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
  ASSERT_GE(row, 0) << std::string(text.begin(), text.end());
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
  // CB_SETCURSEL does not notify the parent, so without this the page would not learn of the
  // choice. The notification is sent, not posted; where it opens a dialog, the next step finds
  // that dialog as the active window.
  Command(combo, CBN_SELCHANGE);
}

// Replaces an edit's text, then the focus moves on, as pxdrv's script types.
void Type(HWND window, INT id, const std::u16string& text) {
  const HWND edit = GetDlgItem(window, id);
  // The edit must hold the focus first, or moving on at the end would not make it lose the focus
  // and the page would get no sign that typing has ended.
  SetFocus(edit);
  SetWindowTextW(edit, text.c_str());
  Command(edit, EN_CHANGE);
  SetFocus(GetNextDlgTabItem(window, edit, FALSE));
}

// BM_CLICK makes the button send BN_CLICKED to its parent itself, so Command is not needed here.
void Click(HWND window, INT id) {
  const HWND control = GetDlgItem(window, id);
  SendMessageW(control, BM_CLICK, 0, 0);
}

// Answers the dialog or message box open over the page.
void Press(INT button) { PostMessageW(GetActiveWindow(), WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0); }

// Asks twice: the first call has no buffer and only yields the size, the second fills a buffer of
// that size. The size also goes back to the caller, so that the expected picture can be drawn
// equally large.
std::vector<DWORD> Painted(HWND window, SIZE* size) {
  PxPaintWindow(window, nullptr, 0, size);
  std::vector<DWORD> pixels(static_cast<std::size_t>(size->cx * size->cy));
  PxPaintWindow(window, pixels.data(), pixels.size() * sizeof(DWORD), size);
  return pixels;
}

// What a picture control of `size` shows with these bitmaps of `module`
// drawn over the button face, one over the other.
std::vector<DWORD> Expected(HMODULE module, const std::vector<WORD>& bitmaps, SIZE size) {
  BITMAPINFO info{};
  // The negative height makes the rows run from top to bottom. At 32 bits a pixel the rows have no
  // padding, so the picture is exactly cx * cy DWORDs and can be copied in one piece.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), size.cx, -size.cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const HDC dc = CreateCompatibleDC(nullptr);
  const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ old = SelectObject(dc, bitmap);
  const RECT box{0, 0, size.cx, size.cy};
  FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
  // The order matters: a later bitmap covers an earlier one. A bitmap that cannot be drawn is
  // reported by its id, and the rest are still drawn.
  for (WORD id : bitmaps) EXPECT_TRUE(DrawButtonPicture(dc, module, id, box, false)) << id;
  // The pixels belong to the bitmap, so they are copied out before it is deleted.
  std::vector<DWORD> pixels(static_cast<const DWORD*>(bits), static_cast<const DWORD*>(bits) + size.cx * size.cy);
  // The top byte of a BI_RGB pixel carries no colour, so it is cleared before the comparison.
  for (DWORD& pixel : pixels) pixel &= 0xFFFFFF;
  // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
  // back first.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return pixels;
}

// Compares whole pictures pixel by pixel. The comparison sits inside EXPECT_TRUE so that a failure
// prints the control's id rather than thousands of pixel values.
void ExpectPicture(HMODULE module, INT id, const std::vector<WORD>& bitmaps) {
  SIZE size{};
  const std::vector<DWORD> shown = Painted(GetDlgItem(g_page, id), &size);
  EXPECT_TRUE(shown == Expected(module, bitmaps, size)) << "picture " << id;
}

// A printer on a network port whose jobs the driver's print processor
// prints, so that the page offers what needs it.
class ProcessorPrinter {
 public:
  // Uses EXPECT because the ASSERT macros return from the function, which a constructor does not
  // allow. If opening fails, the handle stays null and the destructor skips closing it.
  explicit ProcessorPrinter(const std::filesystem::path& modelFile = SourcePath("models/BITTERN.PPD")) {
    const std::u16string model = modelFile.u16string();
    EXPECT_TRUE(PxAddPrinter(name_.c_str(), u"PX Basic", model.c_str(), u"IP_10.0.0.9", DRIVER_PRINT_PROCESSOR, nullptr));
    std::u16string name = name_;
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    EXPECT_TRUE(OpenPrinterW(name.data(), &handle_, &access));
  }
  // Closes the handle before deleting the printer. The name is fixed, so it must be free again
  // before the next test adds its own printer.
  ~ProcessorPrinter() {
    if (handle_ != nullptr) ClosePrinter(handle_);
    PxDeletePrinter(name_.c_str());
  }
  // A copy would close the same handle and delete the same printer a second time.
  ProcessorPrinter(const ProcessorPrinter&) = delete;
  ProcessorPrinter& operator=(const ProcessorPrinter&) = delete;
  HANDLE Handle() const { return handle_; }
  const std::u16string& Name() const { return name_; }

 private:
  std::u16string name_ = u"Basic page printer";
  HANDLE handle_ = nullptr;
};

// Fixture that plays a list of steps against the open sheet. Run queues the steps, then makes the
// driver call, which returns when the sheet closes; the record is therefore complete only after
// the last step.
class BasicPage : public ScriptedSteps {
 protected:
  void SetUp() override {
    std::u16string processor = DRIVER_PRINT_PROCESSOR;
    std::u16string library = u"CVPRPR4.DLL";
    if (!AddPrintProcessorW(nullptr, nullptr, library.data(), processor.data())) {
      // The processor may still be installed from an earlier test, so that one error is accepted.
      // Any other ends SetUp here.
      ASSERT_EQ(GetLastError(), ERROR_PRINT_PROCESSOR_ALREADY_INSTALLED);
    }
    ScriptedSteps::SetUp();
  }
  // Runs `actions` on the Basic page, `check` while it is still open, then
  // OK; the record OK gave back.
  SettingsRecord Run(const ProcessorPrinter& printer, std::vector<std::function<void()>> actions,
                     const std::function<void()>& check) {
    // Looking up the page is itself a step, since there is no sheet to ask until the driver call
    // below has opened one.
    g_steps = {[] { g_page = reinterpret_cast<HWND>(SendMessageW(GetActiveWindow(), PSM_GETCURRENTPAGEHWND, 0, 0)); }};
    for (auto& action : actions) g_steps.push_back(std::move(action));
    // The check comes after all actions but before OK, while the controls and pictures can still
    // be read.
    g_steps.push_back(check);
    g_steps.push_back([] {
      // Enter on a focused push button would press it, not OK.
      SetFocus(GetDlgItem(g_page, 170));
      PxPostKeyPress(VK_RETURN);
    });
    // Restarts the script from its first step; a test may call Run several times.
    g_next = 0;
    SettingsRecord out{};
    std::u16string name = printer.Name();
    // No input DEVMODE is passed, so a Run does not hand on the choices of the one before. The
    // result 1 is IDOK; a cancelled sheet would fail here. Only the address of dm is given, yet
    // the cases expect priv to be filled as well.
    EXPECT_EQ(library_.Export<DocumentProperties>("DrvDocumentProperties")(
                  nullptr, printer.Handle(), name.data(), &out.dm, nullptr, PROMPT_AND_COPY),
              1);
    return out;
  }
  LoadedUiLibrary library_;
};

TEST_F(BasicPage, ControlsSetTheRecordAndThePicturesFollow) {
  const ProcessorPrinter printer;
  const HMODULE pictures = library_.Module();
  // One row of the table: `shown` runs while the sheet is open, `record` only after OK, on what
  // Run returned.
  struct Case {
    const char* name;
    std::vector<std::function<void()>> actions;
    std::function<void(const SettingsRecord&)> record;
    std::function<void()> shown;
  };
  const Case cases[] = {
      {"landscape",
       {[] { Click(g_page, 177); }},
       [](const SettingsRecord& r) { EXPECT_EQ(r.dm.dmOrientation, DMORIENT_LANDSCAPE); },
       [&] { ExpectPicture(pictures, 166, {13076}); }},
      {"4 in 1",
       {[] { Select(172, u"4 in 1"); }},
       [](const SettingsRecord& r) { EXPECT_EQ(r.priv.pagesPerSheet, 4); },
       [&] {
         // This control is usable only with several pages on a sheet; the case that goes back to
         // Normal expects it disabled.
         EXPECT_TRUE(IsWindowEnabled(GetDlgItem(g_page, 174)));
         ExpectPicture(pictures, 166, {13068});
       }},
      {"poster and dashed border",
       {[] { Select(172, u"1 in 2x2 pages"); }},
       [](const SettingsRecord& r) {
         // The sign tells the two layouts apart: 4 in 1 is stored as 4, one page spread over 2x2
         // sheets as -4. The cast reads the field as signed.
         EXPECT_EQ(static_cast<SHORT>(r.priv.pagesPerSheet), -4);
         EXPECT_EQ(r.dm.dmScale, 100);
       },
       [&] { ExpectPicture(pictures, 166, {13072}); }},
      {"the Advanced page asks for Normal",
       {[] { Select(172, u"4 in 1"); }, [] { SendMessageW(g_page, PXM_PAGE_LINK, LINK_MULTIPAGE_NORMAL, 0); }},
       [](const SettingsRecord& r) { EXPECT_EQ(r.priv.pagesPerSheet, 1); },
       [&] {
         EXPECT_FALSE(IsWindowEnabled(GetDlgItem(g_page, 174)));
         ExpectPicture(pictures, 166, {13066});
       }},
      {"copies and collate",
       {[] { Type(g_page, 179, u"3"); }, [] { Click(g_page, 181); }},
       [](const SettingsRecord& r) {
         EXPECT_EQ(r.dm.dmCopies, 3);
         EXPECT_EQ(r.dm.dmCollate, 1);
         EXPECT_EQ(r.priv.ticket.processorCollates, 1);
         EXPECT_EQ(r.priv.mailboxEnabled, 1);
       },
       [&] { ExpectPicture(pictures, 167, {13054}); }},
      {"copies out of range are refused",
       {[] { Type(g_page, 179, u"7"); }, [] { Type(g_page, 179, u"0"); }, [] { Press(IDOK); },
        [] { Type(g_page, 179, u"abc"); }, [] { Press(IDOK); }},
       [](const SettingsRecord& r) { EXPECT_EQ(r.dm.dmCopies, 7); },
       [&] {
         // One message each for "0" and "abc"; 7 is accepted silently. After each refusal the edit
         // shows the last good number again, so 7 is also what the record holds.
         EXPECT_EQ(PxGetRequestCount(), 2u);
         WCHAR text[16] = {};
         GetDlgItemTextW(g_page, 179, text, 16);
         EXPECT_EQ(std::u16string(text), u"7");
         ExpectPicture(pictures, 167, {13055});
       }},
      {"media and sources",
       {[] { Select(183, u"Transparency"); }, [] { Select(187, u"Tray 1"); }, [] { Select(189, u"MP Tray"); }},
       [](const SettingsRecord& r) {
         // The two lists differ, 1 for the first page and 258 for the others, and so
         // separateFirstSource becomes 1. dmDefaultSource follows the first page.
         EXPECT_EQ(r.priv.mediaType, 3);
         EXPECT_EQ(r.dm.dmDefaultSource, 1);
         EXPECT_EQ(r.priv.firstPageSource, 1);
         EXPECT_EQ(r.priv.otherPagesSource, 258);
         EXPECT_EQ(r.priv.separateFirstSource, 1);
       },
       [&] { ExpectPicture(pictures, 168, {13118, 13131}); }},
      {"a click on the multi-purpose tray",
       {[] { PostMessageW(GetDlgItem(g_page, 168), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(110, 35)); }},
       [](const SettingsRecord& r) { EXPECT_EQ(r.priv.firstPageSource, 258); },
       [&] {
         // The click in the picture must move the list too: its row 2 is the source 258, the value
         // "MP Tray" gave in the case above.
         EXPECT_EQ(SendDlgItemMessageW(g_page, 187, CB_GETCURSEL, 0, 0), 2);
         ExpectPicture(pictures, 168, {13118, 13136});
       }},
      {"paper",
       {[] { Select(170, u"A5"); }},
       [](const SettingsRecord& r) {
         EXPECT_EQ(r.dm.dmPaperSize, 11);
         EXPECT_EQ(r.priv.fitPaperSize, 11);
       },
       [] {
         WCHAR text[32] = {};
         GetDlgItemTextW(g_page, 163, text, 32);
         EXPECT_EQ(std::u16string(text), u"A5");
       }},
      {"user-defined size in inches",
       {[] { Select(170, u"User Defined"); },
        [] {
          const HWND dialog = GetActiveWindow();
          // The unit is switched before the numbers are typed, so that they are taken as inches.
          Click(dialog, 546);
          Type(dialog, 554, u"2.75");
          Type(dialog, 556, u"11.00");
          Press(IDOK);
        }},
       [](const SettingsRecord& r) {
         EXPECT_EQ(r.dm.dmPaperSize, 256);
         EXPECT_EQ(r.priv.inchUnits, 1);
         // Sizes are kept in tenths of a millimetre, 254 to the inch: 2.75 * 254 = 698.5, rounded
         // up to 699, and 11.00 * 254 = 2794.
         EXPECT_EQ(r.priv.customWidth, 699);
         EXPECT_EQ(r.priv.customLength, 2794);
         EXPECT_EQ(r.dm.dmPaperWidth, 699);
         // A user-defined size sets both sources to 7 and, as the check below shows, locks both
         // lists.
         EXPECT_EQ(r.priv.firstPageSource, 7);
         EXPECT_EQ(r.priv.otherPagesSource, 7);
       },
       [] {
         EXPECT_FALSE(IsWindowEnabled(GetDlgItem(g_page, 187)));
         EXPECT_FALSE(IsWindowEnabled(GetDlgItem(g_page, 189)));
       }},
      {"Default",
       {[] { Click(g_page, 177); }, [] { Type(g_page, 179, u"5"); }, [] { Select(187, u"Tray 1"); },
        [] { Click(g_page, 16); }},
       [](const SettingsRecord& r) {
         EXPECT_EQ(r.dm.dmOrientation, DMORIENT_PORTRAIT);
         EXPECT_EQ(r.dm.dmCopies, 1);
         EXPECT_EQ(r.priv.firstPageSource, 7);
         EXPECT_EQ(r.priv.pagesPerSheet, 1);
       },
       [&] {
         // With the copies back at 1 there is nothing to collate, so the box is disabled.
         EXPECT_FALSE(IsWindowEnabled(GetDlgItem(g_page, 181)));
         EXPECT_EQ(GetFocus(), GetDlgItem(g_page, 16));
         ExpectPicture(pictures, 166, {13066});
         ExpectPicture(pictures, 168, {13118});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The request count is compared exactly in one case, so messages from earlier cases must not
    // be counted.
    PxClearRequests();
    const SettingsRecord out = Run(printer, c.actions, c.shown);
    c.record(out);
  }
}

std::u16string ItemText(HWND window, INT id) {
  WCHAR text[64] = {};
  GetDlgItemTextW(window, id, text, 64);
  return text;
}

// The Bittern's model with A3 among its papers: a size it prints fitted to another.
std::filesystem::path ModelWithA3() {
  // Binary mode keeps the line ends as they are in the file. The model must contain the A4 line
  // below exactly, ending in a bare newline, because the insert position is worked out from it.
  std::ifstream in(SourcePath("models/BITTERN.PPD"), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string a4 = "*Paper A4/A4: \"9\"\n";
  text.insert(text.find(a4) + a4.size(), "*Paper A3/A3: \"8\"\n");
  return WriteStateFile("basic-page-a3.ppd", text);
}

TEST_F(BasicPage, FitToPaperAndMultiplePageExcludeEachOther) {
  const ProcessorPrinter printer(ModelWithA3());
  const auto chooseA3 = [] { Select(170, u"A3"); };
  const auto fitToA4 = [] {
    const HWND dialog = GetActiveWindow();
    const HWND list = GetDlgItem(dialog, 587);
    // The list of target papers must not offer the chosen A3 itself, nor these other two sizes.
    for (const char16_t* left : {u"A3", u"Ledger", u"JIS B4"}) {
      EXPECT_LT(SendMessageW(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(left)), 0);
    }
    SendMessageW(list, CB_SETCURSEL,
                 static_cast<WPARAM>(SendMessageW(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                  reinterpret_cast<LPARAM>(u"A4"))),
                 0);
    Press(IDOK);
  };
  // Cancel keeps the paper that was chosen before.
  SettingsRecord out = Run(printer, {chooseA3, [] { Press(IDCANCEL); }}, [] {
    EXPECT_EQ(ItemText(g_page, 170), u"Letter");
    EXPECT_EQ(ItemText(g_page, 164), u"");
  });
  // Cancelling the dialog leaves both the page and the record at Letter, with no fitting.
  EXPECT_EQ(out.dm.dmPaperSize, 1);
  EXPECT_EQ(out.priv.scalingMode, 0);
  // OK prints A3 fitted to A4.
  out = Run(printer, {chooseA3, fitToA4}, [] {
    EXPECT_EQ(ItemText(g_page, 164), u"Fit to");
    EXPECT_EQ(ItemText(g_page, 165), u"A4");
  });
  // The document's paper stays A3 (8); the paper it is fitted to, A4 (9), goes into a field of its
  // own.
  EXPECT_EQ(out.dm.dmPaperSize, 8);
  EXPECT_EQ(out.priv.scalingMode, 1);
  EXPECT_EQ(out.priv.fitPaperSize2, 9);
  // 2 in 1 then asks to turn the fitting off: OK prints A4 two up, Cancel goes back to Normal.
  out = Run(printer, {chooseA3, fitToA4, [] { Select(172, u"2 in 1"); }, [] { Press(IDOK); }}, [] {
    EXPECT_EQ(ItemText(g_page, 170), u"A4");
    EXPECT_EQ(ItemText(g_page, 164), u"");
  });
  // Giving up the fitting makes its target the paper itself: A3 fitted to A4 becomes plain A4, two
  // pages to a sheet.
  EXPECT_EQ(out.dm.dmPaperSize, 9);
  EXPECT_EQ(out.priv.scalingMode, 0);
  EXPECT_EQ(out.priv.pagesPerSheet, 2);
  EXPECT_EQ(out.dm.dmScale, 100);
  out = Run(printer, {chooseA3, fitToA4, [] { Select(172, u"2 in 1"); }, [] { Press(IDCANCEL); }},
            [] { EXPECT_EQ(ItemText(g_page, 172), u"Normal"); });
  // Here the fitting wins: A3 stays fitted and the pages per sheet fall back to 1.
  EXPECT_EQ(out.dm.dmPaperSize, 8);
  EXPECT_EQ(out.priv.scalingMode, 1);
  EXPECT_EQ(out.priv.pagesPerSheet, 1);
}

// Returns the stored list as text, or "(none)" if it cannot be read. The bytes are joined in
// pairs, low byte first: 0x43 0x00 gives "C". An odd last byte is ignored, and the block is freed
// here once it has been copied.
std::u16string StoredPapers(HANDLE printer) {
  BYTE* block = nullptr;
  DWORD size = 0;
  if (ReadPrinterValue(printer, u"CstPaper", &block, &size) != VALUE_READ) return u"(none)";
  std::u16string text;
  for (DWORD i = 0; i + 1 < size; i += 2) text.push_back(static_cast<char16_t>(block[i] | (block[i + 1] << 8)));
  LocalFree(block);
  return text;
}

// Names with "," or ";" are refused with a message; a good name is stored,
// and the probe of the printer data leaves nothing behind.
TEST_F(BasicPage, UserSizeDialogStoresOnlySafeNames) {
  const ProcessorPrinter printer;
  const auto name = [](const std::u16string& text) {
    const HWND dialog = GetActiveWindow();
    SetWindowTextW(GetDlgItem(dialog, 543), text.c_str());
    Command(GetDlgItem(dialog, 543), CBN_EDITCHANGE);
    Click(dialog, 557);
  };
  // Each bad name brings a message box, which the following Press answers; the dialog stays open
  // for the next try. The last Press closes the dialog itself.
  Run(printer,
      {[] { Select(170, u"User Defined"); }, [&] { name(u"Card,A4"); }, [] { Press(IDOK); },
       [&] { name(u"x;y"); }, [] { Press(IDOK); }, [&] { name(u"Card"); }, [] { Press(IDOK); }},
      [] {});
  // A comma parts the fields and a semicolon ends the entry, which is why neither may occur in a
  // name: "Card,A4" would read as the name "Card" followed by a field "A4". No size was typed, so
  // the numbers are those the dialog opened with.
  EXPECT_EQ(StoredPapers(printer.Handle()), u"Card,1,699,1160;");
  // An ASSERT, because the lines below read request 0 and mean nothing without it.
  ASSERT_GE(PxGetRequestCount(), 2u);
  PX_REQUEST request{};
  PxGetRequest(0, &request);
  EXPECT_EQ(std::u16string(request.text[1]), u"User Defined Size");
  EXPECT_NE(std::u16string(request.text[0]).find(u"comma"), std::u16string::npos);
  DWORD probe = 0;
  EXPECT_FALSE(GetPrinterDword(printer.Handle(), u"SAVE", &probe));
}

}  // namespace
