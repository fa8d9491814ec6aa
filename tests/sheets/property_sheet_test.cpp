/*
 * Runs modal property sheets with no user: a test queues steps, opens the sheet, and the input
 * idle handler runs one step per call while the sheet is up. The steps post keys, send messages or
 * check the sheet, and the last one has to close it. The page procedure writes down the
 * notifications it gets and gives back the answers the test has chosen, so the order of events can
 * be compared once the sheet has returned. A further test wraps the same pages in a sheet function
 * and runs them through the common property sheet library. The state is global because window
 * procedures and the idle handler have no access to the test object.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "pxwin/compstui.h"
#include "pxwin/dialog_builder.h"
#include "pxwin/user_driven.h"

namespace {

// What each page was told, as "page:code" with the apply flag for PSN_APPLY.
std::vector<std::string> g_told;
// What a page answers to a notification (default 0).
std::map<std::pair<int, UINT>, LRESULT> g_answers;
// Set when a page is initialised, so it is null until the sheet is up; steps must read it when
// they run, not when they are queued.
HWND g_sheet = nullptr;
// Filled before the sheet opens, since PropertySheetW does not return until the sheet has closed.
std::vector<std::function<void()>> g_steps;
size_t g_next = 0;

// The notification codes are small negative numbers kept in a UINT; the cast makes an unnamed one
// readable, for example -206 for PSN_WIZBACK.
std::string NameOf(UINT code) {
  switch (code) {
    case PSN_SETACTIVE: return "setactive";
    case PSN_KILLACTIVE: return "killactive";
    case PSN_APPLY: return "apply";
    case PSN_RESET: return "reset";
    case PSN_HELP: return "help";
    case PSN_QUERYCANCEL: return "querycancel";
    default: return std::to_string(static_cast<INT>(code));
  }
}

// As a dialog procedure it returns TRUE for "handled" and leaves the real answer in
// DWLP_MSGRESULT.
INT_PTR PageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // The page's record comes with it, with the caller's lParam.
    const auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
    // The page keeps its index in DWLP_USER, because later messages no longer bring the record.
    SetWindowLongPtrW(page, DWLP_USER, record->lParam);
    g_sheet = GetParent(page);
    return TRUE;
  }
  if (message == PSM_QUERYSIBLINGS) {
    // Page 0 answers 0, which lets the query go on to the next page; page 1 answers 42, which ends
    // it.
    SetWindowLongPtrW(page, DWLP_MSGRESULT, GetWindowLongPtrW(page, DWLP_USER) == 1 ? 42 : 0);
    return TRUE;
  }
  if (message != WM_NOTIFY) return FALSE;
  const auto* notice = reinterpret_cast<const PSHNOTIFY*>(lParam);
  const int index = static_cast<int>(GetWindowLongPtrW(page, DWLP_USER));
  std::string note = std::to_string(index) + ":" + NameOf(notice->hdr.code);
  // For PSN_APPLY, lParam is TRUE when OK was pressed and FALSE when Apply was.
  if (notice->hdr.code == PSN_APPLY) note += notice->lParam ? "(ok)" : "(apply)";
  g_told.push_back(note);
  const auto answer = g_answers.find({index, notice->hdr.code});
  // The 0 must be written too, or the answer to an earlier notification, such as a refused
  // PSN_KILLACTIVE, would still stand.
  SetWindowLongPtrW(page, DWLP_MSGRESULT, answer != g_answers.end() ? answer->second : 0);
  return TRUE;
}

BOOL RunSteps(void*) {
  if (g_next >= g_steps.size()) return FALSE;
  // The index moves on before the step runs, so a call made from inside a step would take the next
  // one. A step may change g_answers but must not touch g_steps, which holds the function being
  // run.
  g_steps[g_next++]();
  return TRUE;
}

const PxDialogBuilder& PageTemplate() {
  // Static, because page records hold a bare pointer to the template, which has to outlive them.
  static const PxDialogBuilder page = [] {
    PxDialogBuilder b(WS_CHILD | DS_CONTROL, 0, 0, 150, 80, u"Page");
    // The id 300 is the one the click test looks up.
    b.Control(0x80, 300, u"&Duplex", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 5, 5, 80, 10);
    return b;
  }();
  return page;
}

// The title is kept as a pointer, so callers pass text that lives as long as the record; the index
// in lParam is what the page procedure starts its notes with.
PROPSHEETPAGEW PageRecord(int index, LPCWSTR title) {
  PROPSHEETPAGEW page{};
  page.dwSize = sizeof page;
  page.dwFlags = PSP_DLGINDIRECT | PSP_USETITLE | PSP_HASHELP;
  page.pResource = PageTemplate().Template();
  page.pszTitle = title;
  page.pfnDlgProc = PageProc;
  page.lParam = index;
  return page;
}

struct SheetFixture : ::testing::Test {
  void SetUp() override {
    g_told.clear();
    g_answers.clear();
    g_steps.clear();
    g_next = 0;
    g_sheet = nullptr;
    // Input left over from an earlier test would otherwise reach the next sheet.
    PxResetInput();
    PxSetInputIdleHandler(RunSteps, nullptr);
  }
  void TearDown() override {
    PxSetInputIdleHandler(nullptr, nullptr);
    PxResetInput();
  }
  // Opens a sheet of two pages, which PSH_PROPSHEETPAGE says are passed as records, not handles.
  // The local array is good enough because the call is modal. The answer is 1 after changes were
  // applied and 0 after a plain cancel.
  static INT_PTR Show() {
    const PROPSHEETPAGEW pages[] = {PageRecord(0, u"Basic"), PageRecord(1, u"Advanced")};
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_HASHELP;
    header.pszCaption = u"Printer";
    header.nPages = 2;
    header.ppsp = pages;
    return PropertySheetW(&header);
  }
  static void Key(INT key) { g_steps.push_back([key] { PxPostKeyPress(key); }); }
  static void Send(UINT message, WPARAM wParam, LPARAM lParam) {
    // The copy capture takes the message and its parameters; g_sheet is a global and is read when
    // the step runs.
    g_steps.push_back([=] { SendMessageW(g_sheet, message, wParam, lParam); });
  }
  static void Click(INT id) {
    g_steps.push_back([id] { SendMessageW(GetDlgItem(g_sheet, id), BM_CLICK, 0, 0); });
  }
};

TEST_F(SheetFixture, OkAppliesThePagesMadeSoFar) {
  Key(VK_RETURN);
  EXPECT_EQ(Show(), 1);
  // Page 1 was never shown, so it was never created and is not asked to apply.
  EXPECT_EQ(g_told, (std::vector<std::string>{"0:setactive", "0:killactive", "0:apply(ok)"}));
}

TEST_F(SheetFixture, ChangingPagesAsksBothOfThem) {
  // TRUE refuses to lose the focus, so the first PSM_SETCURSEL leaves a lone 0:killactive with no
  // 1:setactive after it; the second, after the answers are cleared, goes through.
  g_answers[{0, PSN_KILLACTIVE}] = TRUE;  // the first page keeps the focus once
  Send(PSM_SETCURSEL, 1, 0);
  g_steps.push_back([] { g_answers.clear(); });
  Send(PSM_SETCURSEL, 1, 0);
  g_steps.push_back([] {
    // The tab control is the sheet's, and the pages answer their siblings' query.
    EXPECT_EQ(SendMessageW(g_sheet, PSM_GETTABCONTROL, 0, 0), reinterpret_cast<LRESULT>(GetDlgItem(g_sheet, IDC_PROPSHEET_TAB)));
    EXPECT_EQ(SendMessageW(g_sheet, PSM_QUERYSIBLINGS, 0, 0), 42);
    EXPECT_EQ(SendMessageW(GetDlgItem(g_sheet, IDC_PROPSHEET_TAB), TCM_GETCURSEL, 0, 0), 1);
  });
  Click(IDHELP);
  Key(VK_RETURN);
  EXPECT_EQ(Show(), 1);
  // On OK just the page being shown gets killactive, but both pages exist by now and both apply,
  // in page order.
  EXPECT_EQ(g_told, (std::vector<std::string>{"0:setactive", "0:killactive", "0:killactive", "1:setactive", "1:help",
                                              "1:killactive", "0:apply(ok)", "1:apply(ok)"}));
}

TEST_F(SheetFixture, InvalidPagesKeepTheSheetOpen) {
  // Going to page 1 and back creates it, so that it takes part in the apply although page 0 is
  // showing.
  Send(PSM_SETCURSEL, 1, 0);
  Send(PSM_SETCURSEL, 0, 0);
  // Set before the sheet opens, so it already holds at the first Return. Page 0 has then applied
  // and page 1 refuses, which brings page 1 to the front.
  g_answers[{1, PSN_APPLY}] = PSNRET_INVALID;
  Key(VK_RETURN);  // page 1 refuses and is shown
  g_steps.push_back([] { g_answers[{1, PSN_APPLY}] = PSNRET_INVALID_NOCHANGEPAGE; });
  Key(VK_RETURN);  // refuses again and the page stays
  g_steps.push_back([] { g_answers.clear(); });
  Key(VK_RETURN);
  EXPECT_EQ(Show(), 1);
  const std::vector<std::string> expected{
      "0:setactive", "0:killactive", "1:setactive", "1:killactive", "0:setactive",  // the visits
      "0:killactive", "0:apply(ok)", "1:apply(ok)", "1:setactive",                  // invalid: back to page 1
      "1:killactive", "0:apply(ok)", "1:apply(ok)",                                 // invalid, no change
      "1:killactive", "0:apply(ok)", "1:apply(ok)"};
  EXPECT_EQ(g_told, expected);
}

TEST_F(SheetFixture, CancelAsksThenResetsEveryPage) {
  // TRUE forbids the cancel, so the first Escape leaves the sheet open and resets nothing.
  g_answers[{0, PSN_QUERYCANCEL}] = TRUE;
  Key(VK_ESCAPE);
  g_steps.push_back([] { g_answers.clear(); });
  Send(PSM_SETCURSEL, 1, 0);
  Key(VK_ESCAPE);
  EXPECT_EQ(Show(), 0);
  // The shown page alone is asked about the cancel, but both pages are reset.
  EXPECT_EQ(g_told, (std::vector<std::string>{"0:setactive", "0:querycancel", "0:killactive", "1:setactive",
                                              "1:querycancel", "0:reset", "1:reset"}));
}

TEST_F(SheetFixture, ApplyFollowsTheChangedPages) {
  g_steps.push_back([] {
    const HWND apply = GetDlgItem(g_sheet, ID_APPLY_NOW);
    EXPECT_FALSE(IsWindowEnabled(apply));
    const HWND page = reinterpret_cast<HWND>(SendMessageW(g_sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    // The page reports a change by its window handle, and that is what enables the Apply button.
    SendMessageW(g_sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
    EXPECT_TRUE(IsWindowEnabled(apply));
  });
  // Alt+A is Apply's mnemonic.
  g_steps.push_back([] {
    const PX_INPUT alt{PX_INPUT_KEYDOWN, static_cast<DWORD>(VK_MENU), {0, 0}, 0};
    const PX_INPUT altUp{PX_INPUT_KEYUP, static_cast<DWORD>(VK_MENU), {0, 0}, 0};
    // The A key has to fall between Alt going down and coming up to count as a mnemonic.
    PxPostInput(&alt);
    PxPostKeyPress('A');
    PxPostInput(&altUp);
  });
  // A successful apply leaves no changed page, so the button is grey again while the sheet stays
  // open.
  g_steps.push_back([] { EXPECT_FALSE(IsWindowEnabled(GetDlgItem(g_sheet, ID_APPLY_NOW))); });
  Key(VK_ESCAPE);
  // Cancel after a successful Apply still reports the applied changes.
  EXPECT_EQ(Show(), 1);
  EXPECT_EQ(g_told, (std::vector<std::string>{"0:setactive", "0:killactive", "0:apply(apply)", "0:querycancel", "0:reset"}));
}

// ---- the common property sheet library ---------------------------------------------------------
struct Calls {
  std::vector<std::string> reasons;
  LRESULT setResult = -99;
  // Makes the sheet function answer its INIT call with -1, before it inserts a page.
  bool failInit = false;
  // In order of insertion, not of display: pages[0] is "Advanced", which ends up second.
  std::vector<HANDLE> pages;
};
Calls g_calls;

INT_PTR DriverPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // Here DWLP_USER holds the library's info pointer instead of an index, so the notes PageProc
    // leaves for these pages are not compared.
    SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
    g_sheet = GetParent(page);
    return TRUE;
  }
  if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == PSN_APPLY) {
    // The page hands its result to the library, which hands it to the sheet function.
    auto* info = reinterpret_cast<PROPSHEETUI_INFO*>(GetWindowLongPtrW(page, DWLP_USER));
    info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_SET_RESULT, reinterpret_cast<LPARAM>(g_calls.pages[0]), CPSUI_OK);
    SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
    return TRUE;
  }
  return PageProc(page, message, wParam, lParam);
}

// The library calls this once for each stage; a positive answer means success and a negative one
// failure. The reasons are written down with their lParam so that the test can compare the whole
// sequence.
LONG SheetFunction(PROPSHEETUI_INFO* info, LPARAM lParam) {
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
      g_calls.reasons.push_back("init " + std::to_string(lParam));
      if (g_calls.failInit) return -1;
      PROPSHEETPAGEW second = PageRecord(0, u"Advanced");
      second.pfnDlgProc = DriverPageProc;
      second.lParam = reinterpret_cast<LPARAM>(info);
      // Copied after the procedure and lParam are set, so both pages differ in the title alone.
      PROPSHEETPAGEW first = second;
      first.pszTitle = u"Basic";
      INSERTPSUIPAGE_INFO insert{sizeof insert, PSUIPAGEINSERT_PROPSHEETPAGE, INSPSUIPAGE_MODE_INDEX,
                                 reinterpret_cast<ULONG_PTR>(&second), 0, 0};
      g_calls.pages.push_back(reinterpret_cast<HANDLE>(info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_INSERT_PSUIPAGEW, 0, reinterpret_cast<LPARAM>(&insert))));
      insert.dwData1 = reinterpret_cast<ULONG_PTR>(&first);
      g_calls.pages.push_back(reinterpret_cast<HANDLE>(info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_INSERT_PSUIPAGEW, 0, reinterpret_cast<LPARAM>(&insert))));
      EXPECT_EQ(info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_GET_PAGECOUNT, 0, 0), 2);
      // Set at INIT and read back at DESTROY, where the 7 in "destroy 1 7" shows that the library
      // kept it between calls.
      info->UserData = 7;
      return 1;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
      // Static, because the library uses the pointer after this call has returned.
      static WCHAR title[] = u"Office Printer";
      header->pTitle = title;
      // The flags hide the Apply button and add "Properties" to the title, both of which the test
      // checks on the open sheet.
      header->Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
      g_calls.reasons.push_back("header");
      return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT:
      g_calls.setResult = reinterpret_cast<const SETRESULT_INFO*>(lParam)->Result;
      g_calls.reasons.push_back("result");
      return 1;
    case PROPSHEETUI_REASON_DESTROY:
      // lParam is 1 after OK and 0 after Cancel.
      g_calls.reasons.push_back("destroy " + std::to_string(lParam) + " " + std::to_string(info->UserData));
      return 1;
    default:
      return -1;
  }
}

TEST_F(SheetFixture, CommonLibraryRunsTheSheetFunction) {
  struct Case {
    const char* what;
    bool failInit;
    INT key;
    LONG answer;
    DWORD result;
    std::vector<std::string> reasons;
  };
  const Case cases[] = {
      {"OK", false, VK_RETURN, CPSUI_OK, CPSUI_OK, {"init 5", "header", "result", "destroy 1 7"}},
      {"Cancel", false, VK_ESCAPE, CPSUI_CANCEL, CPSUI_CANCEL, {"init 5", "header", "destroy 0 7"}},
      {"a failed start", true, VK_RETURN, ERR_CPSUI_GETLASTERROR, CPSUI_CANCEL, {"init 5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_calls = Calls{};
    g_calls.failInit = c.failInit;
    // SetUp runs once for the test, not for each case, so the steps are reset here. The failed
    // start never opens a sheet and leaves its steps unrun.
    g_steps.clear();
    g_next = 0;
    PxResetInput();
    Key(c.key);
    // The pages are in the order asked for: the second inserted at 0 goes first.
    g_steps.insert(g_steps.begin(), [] {
      const HWND tabs = GetDlgItem(g_sheet, IDC_PROPSHEET_TAB);
      WCHAR text[32];
      TCITEMW item{TCIF_TEXT, 0, 0, text, 32, 0, 0};
      SendMessageW(tabs, TCM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
      EXPECT_EQ(std::u16string(text), u"Basic");
      WCHAR caption[64];
      GetWindowTextW(g_sheet, caption, 64);
      EXPECT_EQ(std::u16string(caption), u"Office Printer Properties");
      EXPECT_FALSE(IsWindowVisible(GetDlgItem(g_sheet, ID_APPLY_NOW)));
    });
    // A value none of the cases expects, so an untouched result would be noticed.
    DWORD result = 99;
    EXPECT_EQ(CommonPropertySheetUIW(nullptr, SheetFunction, 5, &result), c.answer);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(g_calls.reasons, c.reasons);
  }
}

}  // namespace

// The pointer reaches the controls of the page shown inside the tab control,
// and the tabs themselves.
TEST_F(SheetFixture, ClicksReachThePageAndTheTabs) {
  auto centre = [](HWND window) {
    RECT box;
    GetWindowRect(window, &box);
    return POINT{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
  };
  // The reference to centre stays good because Show, which runs this step, returns before the test
  // function does.
  g_steps.push_back([&] {
    const HWND page = reinterpret_cast<HWND>(SendMessageW(g_sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    PxPostClick(centre(GetDlgItem(page, 300)));
  });
  g_steps.push_back([] {
    const HWND page = reinterpret_cast<HWND>(SendMessageW(g_sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    // Checked in a step of its own, because the posted click is not handled until the step that
    // posted it has returned.
    EXPECT_EQ(IsDlgButtonChecked(page, 300), BST_CHECKED);
    RECT tab;
    const HWND tabs = GetDlgItem(g_sheet, IDC_PROPSHEET_TAB);
    SendMessageW(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&tab));
    POINT second{(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2};
    // TCM_GETITEMRECT answers in the tab control's client coordinates, while the click, like the
    // rectangle in centre, is on the screen.
    ClientToScreen(tabs, &second);
    PxPostClick(second);
  });
  g_steps.push_back([] { EXPECT_EQ(SendMessageW(GetDlgItem(g_sheet, IDC_PROPSHEET_TAB), TCM_GETCURSEL, 0, 0), 1); });
  Key(VK_ESCAPE);
  Show();
}
