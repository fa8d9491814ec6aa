// The document and device sheets through the library's exports and the
// platform's sheet, and the library's own window classes through their messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "printer/printer_values.h"
#include "pxwin/compstui.h"
#include "pxwin/htmlhelp.h"
#include "pxwin/spooler.h"
#include "pxwin/user_driven.h"
#include "picture/stored_picture.h"
#include "support/printer_job.h"
#include "support/state.h"
#include "settings/defaults.h"
#include "sheets/frame.h"
#include "support/test_model.h"
#include "ui_library.h"
#include "ui/scripted_steps.h"

namespace {

using DocumentProperties = LONG (*)(HWND, HANDLE, LPWSTR, DEVMODEW*, DEVMODEW*, DWORD);
using PrinterPropertiesFunction = BOOL (*)(HWND, HANDLE);
// Size in bytes of the whole record, the public part plus the driver's. The OK case checks it
// against dmSize + dmDriverExtra.
constexpr DWORD RECORD_SIZE = 2848;
// 0x04 shows the sheet and 0x02 copies the resulting record to the output buffer.
constexpr DWORD PROMPT_AND_COPY = 0x04 | 0x02;

// Works only from a step that runs while the sheet is the active window.
HWND CurrentPage() {
  return reinterpret_cast<HWND>(SendMessageW(GetActiveWindow(), PSM_GETCURRENTPAGEHWND, 0, 0));
}

// The Support page of the document sheet, chosen as the user chooses a tab.
HWND SupportPage() {
  const HWND sheet = GetActiveWindow();
  const auto tabs = PxSheetTabCaptions(sheet);
  const auto found = std::find(tabs.begin(), tabs.end(), u"Support");
  // The tab's index is its place among the captions: with Basic, Advanced, Support it is 2. If
  // there is no such tab, the selection stays as it was and the current page is returned.
  if (found != tabs.end()) SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(found - tabs.begin()), 0);
  return CurrentPage();
}

// A sheet call does not return until the sheet closes, so a test puts its user actions into
// g_steps beforehand and they run while the call waits. The last step has to close the sheet.
class Sheets : public ScriptedSteps {
 protected:
  // Loaded anew for each test. Functions taken from it with Export are valid only as long as this
  // member lives.
  LoadedUiLibrary library_;
};

TEST_F(Sheets, DocumentSheetOkCopiesTheWorkingRecordAndCancelWritesNothing) {
  const TestPrinter printer(SourcePath("models/BITTERN.PPD"));
  const auto properties = library_.Export<DocumentProperties>("DrvDocumentProperties");
  std::u16string name = printer.Name();
  struct Case {
    INT key;
    LONG answer;
    bool written;
  };
  // Enter presses OK, which answers 1 and writes the record. Escape cancels, which answers 2 and
  // leaves the buffer alone.
  for (const Case c : {Case{VK_RETURN, 1, true}, Case{VK_ESCAPE, 2, false}}) {
    SCOPED_TRACE(c.key);
    // The 0xEE filling makes even a partial write visible after Cancel.
    std::vector<BYTE> output(RECORD_SIZE, 0xEE);
    // The step refers to the loop's c. That holds because it runs inside the call below, before
    // this round ends.
    g_steps = {[&] {
                 const HWND sheet = GetActiveWindow();
                 EXPECT_EQ(PxSheetTabCaptions(sheet), (std::vector<std::u16string>{u"Basic", u"Advanced", u"Support"}));
                 // The Basic page keeps About and Default; the template's other buttons are gone.
                 const HWND page = CurrentPage();
                 // These are the usual OK, Cancel and Help ids. The sheet has its own buttons, so
                 // the ones on the page must be hidden.
                 for (INT id : {1, 2, 9}) EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, id))) << id;
                 for (INT id : {12, 16}) EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, id))) << id;
                 // Posted and not handled at once, so the step returns before the sheet starts to
                 // close.
                 PxPostKeyPress(c.key);
               }};
    // A new list of steps has to be started from its first entry, otherwise the second round would
    // find no step to run.
    g_next = 0;
    EXPECT_EQ(properties(nullptr, printer.Handle(), name.data(), reinterpret_cast<DEVMODEW*>(output.data()), nullptr,
                         PROMPT_AND_COPY),
              c.answer);
    const auto* record = reinterpret_cast<const DEVMODEW*>(output.data());
    if (c.written) {
      EXPECT_EQ(record->dmSize + record->dmDriverExtra, RECORD_SIZE);
      EXPECT_EQ(record->dmDriverVersion, 345);
      EXPECT_GT(record->dmPaperWidth, 0);
    } else {
      EXPECT_EQ(output, std::vector<BYTE>(RECORD_SIZE, 0xEE));
    }
  }
}

// The page of the document sheet as the user sees it matches the picture we
// keep of it: the template's own buttons are gone.
TEST_F(Sheets, PageMatchesItsPicture) {
  const TestPrinter printer(SourcePath("models/BITTERN.PPD"));
  const auto properties = library_.Export<DocumentProperties>("DrvDocumentProperties");
  std::u16string name = printer.Name();
  std::vector<BYTE> output(RECORD_SIZE);
  g_steps = {[] { SendMessageW(GetActiveWindow(), PSM_SETCURSEL, 1, 0); },
             [] {
               // Takes the focus off the page so that no focus mark or caret gets into the
               // picture.
               SetFocus(nullptr);
               const PictureComparison picture = CompareWithStoredPicture(SupportPage(), "ui/support_page.png");
               // Three separate checks, so a failure tells whether the picture could not be read,
               // has another size or differs in its pixels.
               EXPECT_TRUE(picture.read);
               EXPECT_TRUE(picture.sameSize);
               EXPECT_EQ(picture.differing, 0u);
               PxPostKeyPress(VK_ESCAPE);
             }};
  EXPECT_EQ(properties(nullptr, printer.Handle(), name.data(), reinterpret_cast<DEVMODEW*>(output.data()), nullptr,
                       PROMPT_AND_COPY),
            2);
}

// OK completes the public paper dimensions: the custom size for user-defined
// paper, else the form's, in tenths of a millimetre.
TEST_F(Sheets, OkCompletesThePaperDimensions) {
  // A model whose Paper feature offers the user-defined size, and a printer
  // with a stored record of this driver, so that the caller's record counts.
  const std::filesystem::path modelFile = WriteStateFile(
      "sheets-user-paper.ppd",
      "*PPD-Adobe: \"4.3\"\n*NickName: \"PXGX1210 Test\"\n*PrinterCaps: \"32768\"\n"
      "*DefaultPageSize: A4\n*PageSize A4: \"\"\n*PaperDimension A4: \"595 842\"\n"
      "*OpenUI *Paper: PickOne\n*DefaultPaper: A4\n*Paper A4: \"9\"\n*Paper User: \"256\"\n"
      "*CloseUI: *Paper\n*DefaultResolution: 600dpi\n*Resolution 600dpi: \"\"\n");
  const ModelPtr model = LoadModelFile(modelFile);
  SettingsRecord stored{};
  ASSERT_TRUE(model != nullptr && MakeDefaultSettings(&stored, u"device", model.get(), true));
  const TestPrinter printer(modelFile, TestPrinterSetup().Defaults(&stored.dm));
  const auto properties = library_.Export<DocumentProperties>("DrvDocumentProperties");
  std::u16string name = printer.Name();
  struct Case {
    SHORT paper;
    SHORT width;
    SHORT length;
  };
  // Paper 256 takes the custom 1000 by 2000. Paper 9 is A4 and takes the form's 210 by 297 mm, so
  // 2100 by 2970. The model's 595 points would convert to 2099, which shows that the width is not
  // taken from there.
  for (const Case c : {Case{256, 1000, 2000}, Case{9, 2100, 2970}}) {
    SCOPED_TRACE(c.paper);
    SettingsRecord in = stored;
    in.dm.dmPaperSize = c.paper;
    // Both public dimensions start at zero, so any value in the output was filled in on the way.
    // The custom size is set in both rounds, and A4 must ignore it.
    in.dm.dmPaperWidth = 0;
    in.dm.dmPaperLength = 0;
    in.priv.customWidth = 1000;
    in.priv.customLength = 2000;
    std::vector<BYTE> output(RECORD_SIZE);
    g_steps = {[] { PxPostKeyPress(VK_RETURN); }};
    g_next = 0;
    ASSERT_EQ(properties(nullptr, printer.Handle(), name.data(), reinterpret_cast<DEVMODEW*>(output.data()), &in.dm,
                         PROMPT_AND_COPY),
              1);
    const auto* out = reinterpret_cast<const DEVMODEW*>(output.data());
    EXPECT_EQ(out->dmPaperSize, c.paper);
    EXPECT_EQ(out->dmPaperWidth, c.width);
    EXPECT_EQ(out->dmPaperLength, c.length);
  }
}

// The reasons the sheet functions answer without a sheet behind them.
TEST_F(Sheets, ReasonsWithoutASheet) {
  const auto document = library_.Export<PFNPROPSHEETUI>("DrvDocumentPropertySheets");
  const auto device = library_.Export<PFNPROPSHEETUI>("DrvDevicePropertySheets");
  WCHAR printerName[] = u"Office";
  DOCUMENTPROPERTYHEADER documentHeader{sizeof documentHeader, 0, nullptr, printerName, nullptr, nullptr, 0, 0};
  DEVICEPROPERTYHEADER deviceHeader{sizeof deviceHeader, 0, nullptr, printerName};
  // Readable, zeroed memory that is no sheet state. The functions have to recognise this from its
  // content and refuse it.
  ULONG_PTR notAState[4] = {};
  SETRESULT_INFO result{sizeof result, 0, nullptr, CPSUI_OK};
  struct Case {
    const char* what;
    PFNPROPSHEETUI function;
    WORD reason;
    LPARAM init;
    ULONG_PTR userData;
    LPARAM lParam;
    LONG answer;
  };
  const auto documentInit = reinterpret_cast<LPARAM>(&documentHeader);
  const auto deviceInit = reinterpret_cast<LPARAM>(&deviceHeader);
  const auto bogus = reinterpret_cast<ULONG_PTR>(notAState);
  const auto resultInfo = reinterpret_cast<LPARAM>(&result);
  // Failures answer -1, with one exception: destroy answers 1 even when there is no state. Rows
  // with init 0 lack the header itself, while the others have a header whose printer handle is
  // null.
  const Case cases[] = {
      {"document init without a header", document, PROPSHEETUI_REASON_INIT, 0, 0, 0, -1},
      {"document init for no printer", document, PROPSHEETUI_REASON_INIT, documentInit, 0, documentInit, -1},
      {"device init without a header", device, PROPSHEETUI_REASON_INIT, 0, 0, 0, -1},
      {"document result of no state", document, PROPSHEETUI_REASON_SET_RESULT, documentInit, bogus, resultInfo, -1},
      {"device result of no state", device, PROPSHEETUI_REASON_SET_RESULT, deviceInit, bogus, resultInfo, -1},
      {"destroy of no state", document, PROPSHEETUI_REASON_DESTROY, documentInit, bogus, 0, 1},
      {"an unknown reason", document, PROPSHEETUI_REASON_GET_ICON, documentInit, 0, 0, -1},
      {"an unknown device reason", device, PROPSHEETUI_REASON_GET_ICON, deviceInit, 0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PROPSHEETUI_INFO info{sizeof info, PROPSHEETUI_INFO_VERSION, 0, c.reason, nullptr, nullptr, c.init, c.userData, 0};
    EXPECT_EQ(c.function(&info, c.lParam), c.answer);
  }
  // The info header needs no state, since userData is 0 here. Both functions fill it from the
  // property header passed as init.
  for (const auto& [function, init] : {std::pair{document, documentInit}, std::pair{device, deviceInit}}) {
    PROPSHEETUI_INFO info{sizeof info, PROPSHEETUI_INFO_VERSION, 0, PROPSHEETUI_REASON_GET_INFO_HEADER,
                          nullptr, nullptr, init, 0, 0};
    PROPSHEETUI_INFO_HEADER header{sizeof header, 0, nullptr, nullptr, nullptr, {}};
    EXPECT_EQ(function(&info, reinterpret_cast<LPARAM>(&header)), 1);
    EXPECT_EQ(header.Flags, PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE);
    // Compares pointers: the title is the caller's own string, not a copy, so that string has to
    // outlive the sheet.
    EXPECT_EQ(header.pTitle, printerName);
    EXPECT_EQ(header.IconID, IDI_CPSUI_PRINTER);
    // The module has to be the library's own, not that of the test program.
    EXPECT_EQ(header.hInst, library_.Module());
  }
  EXPECT_EQ(device(nullptr, deviceInit), -1);
}

TEST_F(Sheets, DocumentPathWithoutPromptOrOutput) {
  const TestPrinter printer(SourcePath("models/BITTERN.PPD"));
  const auto properties = library_.Export<DocumentProperties>("DrvDocumentProperties");
  std::u16string name = printer.Name();
  std::vector<BYTE> output(RECORD_SIZE);
  auto* record = reinterpret_cast<DEVMODEW*>(output.data());
  // A mode without the copy bit, or a copy without a buffer, only asks for the size and answers
  // 2848. Only a copy with a buffer writes the record and answers 1.
  EXPECT_EQ(properties(nullptr, printer.Handle(), name.data(), record, nullptr, 0), static_cast<LONG>(RECORD_SIZE));
  EXPECT_EQ(properties(nullptr, printer.Handle(), name.data(), nullptr, nullptr, 2), static_cast<LONG>(RECORD_SIZE));
  EXPECT_EQ(properties(nullptr, printer.Handle(), name.data(), record, nullptr, 2), 1);
  EXPECT_EQ(record->dmDriverVersion, 345);
  // No request reached the platform, so none of the three calls showed a sheet or a message.
  EXPECT_EQ(PxGetRequestCount(), 0u);
}

TEST_F(Sheets, HelpOnAControlShowsItsTopic) {
  const TestPrinter printer(SourcePath("models/BITTERN.PPD"));
  const auto sheets = library_.Export<PFNPROPSHEETUI>("DrvDocumentPropertySheets");
  std::u16string name = printer.Name();
  std::vector<BYTE> output(RECORD_SIZE);
  DOCUMENTPROPERTYHEADER header{sizeof header, 0, printer.Handle(), name.data(), nullptr,
                                reinterpret_cast<DEVMODEW*>(output.data()), RECORD_SIZE,
                                PROMPT_AND_COPY | DM_NOPERMISSION};
  // Four steps in order: change the tab, ask for help in two ways, choose the entry of the open
  // menu, and cancel the sheet.
  g_steps = {[] { SendMessageW(GetActiveWindow(), PSM_SETCURSEL, 1, 0); },
             [] {
               // Help on a control of the page's table shows that control's topic.
               const HWND page = SupportPage();
               // Names the control by id and by window, as the platform does when F1 is pressed on
               // it.
               HELPINFO info{sizeof info, HELPINFO_WINDOW, 471, GetDlgItem(page, 471), 0, {100, 100}};
               SendMessageW(page, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
               // The context menu on the web update button offers help, and it is chosen.
               const HWND button = GetDlgItem(page, 1000);
               RECT rect;
               GetWindowRect(button, &rect);
               // The menu runs its own message loop, so a sent message would keep this step from
               // returning while the menu is open. Posted, it lets the next step work the menu.
               // The position is in screen coordinates, 4 pixels inside the button.
               PostMessageW(page, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(button),
                            MAKELPARAM(static_cast<WORD>(rect.left + 4), static_cast<WORD>(rect.top + 4)));
             },
             [] {
               // Down marks the first entry and Enter chooses it.
               PxPostKeyPress(VK_DOWN);
               PxPostKeyPress(VK_RETURN);
             },
             [] { PxPostKeyPress(VK_ESCAPE); }};
  DWORD result = 99;
  EXPECT_EQ(CommonPropertySheetUIW(nullptr, sheets, reinterpret_cast<LPARAM>(&header), &result), CPSUI_CANCEL);
  std::vector<std::u16string> topics;
  // The request log holds other kinds too, so only help calls that display a topic are kept.
  for (DWORD i = 0; i < PxGetRequestCount(); ++i) {
    PX_REQUEST request{};
    PxGetRequest(i, &request);
    if (request.kind == PX_REQUEST_HTMLHELP && request.number == HH_DISPLAY_TOPIC) topics.emplace_back(request.text[1]);
  }
  // The same topic twice: once for WM_HELP on control 471 and once for the context menu on button
  // 1000.
  EXPECT_EQ(topics, (std::vector<std::u16string>{u"html/idx_web_support_small.htm", u"html/idx_web_support_small.htm"}));
}

// Without permission, or on a printer that refuses changes, the page's
// editing controls and Default are disabled; the sheet still closes with OK.
// Add and Remove wait for a selected row in any case.
TEST_F(Sheets, DeviceSheetWithoutPermission) {
  const TestPrinter printer(SourcePath("models/BITTERN.PPD"));
  const auto sheets = library_.Export<PFNPROPSHEETUI>("DrvDevicePropertySheets");
  std::u16string name = printer.Name();
  struct Case {
    const char* what;
    WORD flags;
    DWORD access;
    bool editing;
  };
  // Editing can be refused in two ways: by the caller's flag in the header, or by a handle opened
  // without the right to change the printer. Each refused row uses just one of them.
  for (const Case c : {Case{"permitted", 0, PRINTER_ALL_ACCESS, true},
                       Case{"no permission", DPS_NOPERMISSION, PRINTER_ALL_ACCESS, false},
                       Case{"printer refuses changes", 0, 0, false}}) {
    SCOPED_TRACE(c.what);
    const HANDLE handle = printer.Open(c.access);
    ASSERT_NE(handle, nullptr);
    DEVICEPROPERTYHEADER header{sizeof header, c.flags, handle, name.data()};
    // c is captured by value here, so the step does not depend on the loop variable.
    g_steps = {[c] {
                 const HWND page = CurrentPage();
                 for (INT id : {437, 438, 446, 449, 450, 451, 16}) {
                   EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, id)) != 0, c.editing) << id;
                 }
                 // Disabled in all three rows, even with permission, because no row is selected
                 // when the page opens.
                 for (INT id : {440, 441}) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, id))) << id;
                 // Controls 430 and 431 change nothing on the printer and stay usable without
                 // permission.
                 EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, 430)));
                 EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, 431)));
                 PxPostKeyPress(VK_RETURN);
               }};
    g_next = 0;
    // 99 is no sheet result, so finding CPSUI_OK afterwards proves that the value was written.
    DWORD result = 99;
    EXPECT_EQ(CommonPropertySheetUIW(nullptr, sheets, reinterpret_cast<LPARAM>(&header), &result), CPSUI_OK);
    EXPECT_EQ(result, static_cast<DWORD>(CPSUI_OK));
    ClosePrinter(handle);
  }
}

TEST_F(Sheets, PrinterPropertiesLeavesNoProbeBehind) {
  const TestPrinter printer(SourcePath("models/BITTERN.PPD"));
  const auto properties = library_.Export<PrinterPropertiesFunction>("PrinterProperties");
  g_steps = {[] {
               // Unlike the document sheet, this one has a single page. It shows Default (16) but
               // hides About (12).
               EXPECT_EQ(PxSheetTabCaptions(GetActiveWindow()), std::vector<std::u16string>{u"Accessories"});
               const HWND page = CurrentPage();
               EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, 16)));
               EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, 12)));
               PxPostKeyPress(VK_RETURN);
             }};
  EXPECT_TRUE(properties(nullptr, printer.Handle()));
  DWORD value = 0;
  // The read has to fail. If the call had left its value on the printer, GetPrinterDword would
  // find it.
  EXPECT_FALSE(GetPrinterDword(printer.Handle(), u"Permission", &value));
}

// The per-model module comes from the folder of the model's description
// file; a picture layout shorter than its 200 bytes is not taken.
TEST_F(Sheets, ModelResourcesFromTheModelsFolder) {
  const TestPrinter printer(SourcePath("models/BITTERN.PPD"));
  SheetState* state = CreateSheetState(printer.Handle(), nullptr);
  ASSERT_NE(state, nullptr);
  // The driver directory of drive C: as it lies inside the temporary state directory, beside the
  // installed model file.
  const std::filesystem::path folder =
      TemporaryStateEnvironment::Directory() / "C/Windows/System32/spool/drivers/x64/3";
  const std::filesystem::path module = folder / "libpx61res8.so";
  struct Case {
    std::filesystem::path source;
    bool own;
    bool layout;
  };
  // With no module there, neither is set. The fixture's module is loaded, but its short layout is
  // refused, so the two flags can differ. The real module gives both.
  const Case cases[] = {
      {"", false, false},
      {SHORT_LAYOUT_FIXTURE, true, false},
      {std::filesystem::path(UI_LIBRARY_FILE).parent_path() / "libpx61res8.so", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.string());
    // The copy below fails if its target exists, so the module of the last round goes first.
    // Removing a missing file is no error.
    std::filesystem::remove(module);
    if (!c.source.empty()) std::filesystem::copy_file(c.source, module);
    LoadModelResources(state);
    EXPECT_EQ(state->ownModelModule != 0, c.own);
    EXPECT_EQ(state->pictureLayout != nullptr, c.layout);
    // Unloaded before the next round, as the loader may otherwise hand back the module already in
    // memory under this path. When ownModelModule is 0, the module is not the model's own and must
    // not be freed here.
    if (state->ownModelModule) FreeLibrary(state->modelModule);
  }
  std::filesystem::remove(module);
  DestroySheetState(state);
}

// ---- the spin control ------------------------------------------------------------

struct Notice {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// Global because a window procedure gets no pointer to the test. The fixture clears it before each
// test, and tests clear it again before the part they want to count.
std::vector<Notice> g_notices;

// Keeps the three messages the spin uses to tell its parent something, in order of arrival.
// Everything else gets the default handling and is not recorded.
LRESULT ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_VSCROLL || message == WM_HSCROLL || message == WM_COMMAND) {
    g_notices.push_back({message, wParam, lParam});
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Gives each test a real parent window that records notifications. The library is a member, so it
// is loaded before SetUp runs and its window class is there when Make asks for it.
class Spin : public testing::Test {
 protected:
  void SetUp() override {
    g_notices.clear();
    WNDCLASSW parentClass{};
    parentClass.lpfnWndProc = ParentProc;
    parentClass.lpszClassName = u"SpinTestParent";
    RegisterClassW(&parentClass);
    parent_ = CreateWindowExW(0, u"SpinTestParent", u"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr, nullptr,
                              nullptr);
  }
  void TearDown() override {
    // Destroying the parent destroys its spins as well. This comes first because a class cannot be
    // unregistered while one of its windows exists.
    DestroyWindow(parent_);
    UnregisterClassW(u"SpinTestParent", nullptr);
  }
  // The spin is 10 wide and 20 high, so y = 2 hits the top half and y = 18 the bottom one. Its id
  // 180 comes back in the WM_COMMAND notification.
  HWND Make(LPCWSTR caption, DWORD style = 0x19) {
    return CreateWindowExW(0, u"PXCTL8A_1", caption, WS_CHILD | WS_VISIBLE | style, 10, 10, 10, 20, parent_,
                           reinterpret_cast<HMENU>(180), nullptr, nullptr);
  }
  LoadedUiLibrary library_;
  HWND parent_ = nullptr;
};

TEST_F(Spin, CaptionGivesTheRange) {
  struct Case {
    LPCWSTR caption;
    DWORD style;
    LRESULT range;
    LRESULT position;
  };
  // The caption reads minimum, maximum, position. 500 lies outside 25 to 400, so the position
  // becomes (25 + 400) / 2 = 212. A malformed caption, or style 0x11 without the 0x08 bit, leaves
  // the default range 0 to 9 at position 5.
  const Case cases[] = {
      {u"25,400,100", 0x19, MAKELONG(25, 400), 100},
      {u"25,400,500", 0x19, MAKELONG(25, 400), 212},  // outside: the middle
      {u"0,360,0", 0x19, MAKELONG(0, 360), 0},
      {u"8,x,24", 0x19, MAKELONG(0, 9), 5},       // malformed
      {u"25,400,100", 0x11, MAKELONG(0, 9), 5},   // no caption range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.caption, c.caption + std::char_traits<char16_t>::length(c.caption)));
    const HWND spin = Make(c.caption, c.style);
    ASSERT_NE(spin, nullptr);
    // WM_USER + 4 answers the range with the minimum in the low word and the maximum in the high
    // word. WM_USER + 6 answers the position.
    EXPECT_EQ(SendMessageW(spin, WM_USER + 4, 0, 0), c.range);
    EXPECT_EQ(SendMessageW(spin, WM_USER + 6, 0, 0), c.position);
    DestroyWindow(spin);
  }
}

TEST_F(Spin, MessagesAndTheirNotifications) {
  const HWND spin = Make(u"0,10,5");
  const auto handle = reinterpret_cast<LPARAM>(spin);
  struct Case {
    const char* what;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT answer;
    std::vector<Notice> notices;
  };
  // The rows share one spin and run in order, so each starts from what the earlier ones left.
  // Setters answer the old value: the position row gets 5 and leaves 0, and the range row gets 0
  // to 10 and leaves 0 to 20 at position 10. Refused values answer -1 or 0 and notify nobody.
  // Reading the quiet flag gives 4, not 1.
  const Case cases[] = {
      {"parent", WM_USER + 2, 0, 0, reinterpret_cast<LRESULT>(parent_), {}},
      {"parent of a window", WM_USER + 1, static_cast<WPARAM>(handle), 0, reinterpret_cast<LRESULT>(parent_), {}},
      {"parent of no window", WM_USER + 1, 0, 0, 0, {}},
      {"position", WM_USER + 5, 0, 0, 5, {{WM_VSCROLL, MAKEWPARAM(5, 0), handle}}},
      {"outside", WM_USER + 5, 11, 0, -1, {}},
      {"bad range", WM_USER + 3, 0, MAKELONG(4, 4), -1, {}},
      // Position 0 sits on the new minimum: it moves to the middle.
      {"range", WM_USER + 3, 0, MAKELONG(0, 20), MAKELONG(0, 10),
       {{WM_COMMAND, MAKEWPARAM(180, 3), handle}, {WM_VSCROLL, MAKEWPARAM(5, 10), handle}}},
      {"quiet", WM_USER + 7, 1, 0, 0, {}},
      {"quiet is set", WM_USER + 8, 0, 0, 4, {}},
      {"reversed", WM_USER + 9, 0, 0, 1, {}},
      {"reversed is clear", WM_USER + 10, 0, 0, 0, {}},
      {"colour", WM_USER + 11, 1, 0xFF, static_cast<LRESULT>(static_cast<COLORREF>(-1)), {}},
      {"colour read", WM_USER + 12, 1, 0, 0xFF, {}},
      {"no such slot", WM_USER + 12, 5, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_notices.clear();
    EXPECT_EQ(SendMessageW(spin, c.message, c.wParam, c.lParam), c.answer);
    // ASSERT, because the loop below indexes both lists by the expected count.
    ASSERT_EQ(g_notices.size(), c.notices.size());
    for (size_t i = 0; i < c.notices.size(); ++i) {
      EXPECT_EQ(g_notices[i].message, c.notices[i].message);
      EXPECT_EQ(g_notices[i].wParam, c.notices[i].wParam);
      EXPECT_EQ(g_notices[i].lParam, c.notices[i].lParam);
    }
  }
}

TEST_F(Spin, HoldingAHalfStepsOnceThenRepeats) {
  // Time moves only through PxAdvanceClock, so the counts are exact. The press steps at once to
  // 51, the first repeat comes after 400 ms, and the next 100 ms bring two more, giving 52 and
  // then 54.
  const HWND spin = Make(u"0,100,50");
  // The top half of a reversed vertical spin increments.
  SendMessageW(spin, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 2));
  EXPECT_EQ(SendMessageW(spin, WM_USER + 6, 0, 0), 51);
  // One millisecond short of the first repeat, so nothing may have moved yet.
  PxAdvanceClock(399);
  EXPECT_EQ(SendMessageW(spin, WM_USER + 6, 0, 0), 51);
  PxAdvanceClock(1);
  EXPECT_EQ(SendMessageW(spin, WM_USER + 6, 0, 0), 52);
  PxAdvanceClock(100);
  EXPECT_EQ(SendMessageW(spin, WM_USER + 6, 0, 0), 54);
  SendMessageW(spin, WM_LBUTTONUP, 0, MAKELPARAM(5, 2));
  // Long enough for several repeats. The position stays at 54 because releasing the button stops
  // the timer.
  PxAdvanceClock(200);
  EXPECT_EQ(SendMessageW(spin, WM_USER + 6, 0, 0), 54);
  // The bottom half decrements; each step tells the parent its half and position.
  g_notices.clear();
  SendMessageW(spin, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 18));
  SendMessageW(spin, WM_LBUTTONUP, 0, MAKELPARAM(5, 18));
  // Exactly one notice: the press reports half 1 and position 53, and the release adds none.
  ASSERT_EQ(g_notices.size(), 1u);
  EXPECT_EQ(g_notices[0].wParam, MAKEWPARAM(1, 53));
}

// The position already is the maximum 10, so pressing the incrementing half cannot move it. The
// parent is still told once, unless the quiet flag is set.
TEST_F(Spin, AtTheLimitTellsTheUnchangedPositionUnlessQuiet) {
  const HWND spin = Make(u"0,10,10");
  for (const bool quiet : {false, true}) {
    SendMessageW(spin, WM_USER + 7, quiet, 0);
    g_notices.clear();
    SendMessageW(spin, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 2));
    SendMessageW(spin, WM_LBUTTONUP, 0, MAKELPARAM(5, 2));
    EXPECT_EQ(SendMessageW(spin, WM_USER + 6, 0, 0), 10);
    EXPECT_EQ(g_notices.size(), quiet ? 0u : 1u);
  }
}

// Enabled arrows are filled with the arrow colour; disabled ones are hollow.
TEST_F(Spin, DisabledArrowsAreDrawnHollow) {
  const HWND spin = Make(u"0,10,5");
  // A COLORREF keeps red in its low byte, so 0x0000FF is red. The painted pixels hold red in the
  // high colour byte, which is why the search below looks for 0xFF0000.
  SendMessageW(spin, WM_USER + 11, 1, 0x0000FF);
  for (const bool enabled : {true, false}) {
    EnableWindow(spin, enabled);
    SIZE size{};
    // The first call has no buffer and only asks for the size. The second one paints into a buffer
    // of one DWORD per pixel.
    PxPaintWindow(spin, nullptr, 0, &size);
    std::vector<DWORD> bits(static_cast<size_t>(size.cx * size.cy));
    ASSERT_TRUE(PxPaintWindow(spin, bits.data(), bits.size() * sizeof(DWORD), &size));
    const bool arrowColour = std::find(bits.begin(), bits.end(), 0xFF0000u) != bits.end();  // 0x00RRGGBB
    EXPECT_EQ(arrowColour, enabled);
  }
}

}  // namespace
