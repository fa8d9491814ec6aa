// The hidden service functions of the Device Options section, revealed by a
// double click with keys held: the document sheet on the driven input.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pxwin/prsht.h"
#include "pxwin/security.h"
#include "pxwin/user_driven.h"
#include "support/driven_steps.h"
#include "support/printer_job.h"
#include "support/state.h"
#include "ui_library.h"

namespace {

using DocumentProperties = LONG (*)(HWND, HANDLE, LPWSTR, DEVMODEW*, DEVMODEW*, DWORD);
constexpr INT FUNCTION_LIST = 313;

// Gives the page that is current at the time of the call, so the tab must be selected first.
HWND Page(HWND sheet) { return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }

// Changes keys in one direction only: a key posted as down stays held over the following steps
// until it is posted as up. The input is queued, which is why a step ends with its key changes and
// the click that depends on them opens the next step.
void Keys(std::initializer_list<INT> keys, DWORD kind) {
  for (INT key : keys) {
    const PX_INPUT input{kind, static_cast<DWORD>(key), {0, 0}, 0};
    PxPostInput(&input);
  }
}

// A double click in the lower middle of the Secure Print group, as the page
// gets it (the keys are held by the driven input before).
void DoubleClick(HWND page) {
  RECT box;
  GetWindowRect(GetDlgItem(page, 361), &box);
  // A RECT is laid out as two POINTs, so both corners are converted in one call. The conversion
  // from screen to page coordinates is needed because mouse messages carry client coordinates.
  MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&box), 2);
  const LPARAM at = MAKELPARAM((box.left + box.right) / 2, box.bottom - 4);
  SendMessageW(page, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  SendMessageW(page, WM_LBUTTONUP, 0, at);
}

LRESULT Count(HWND page) { return SendDlgItemMessageW(page, FUNCTION_LIST, LB_GETCOUNT, 0, 0); }

TEST(DeviceOptionsGesture, CtrlAltShiftDoubleClickTogglesTheServiceFunctionsForAdministrators) {
  LoadedUiLibrary library;
  const TestPrinter printer(SourcePath("models/BITTERN.PPD"));
  const auto properties = library.Export<DocumentProperties>("DrvDocumentProperties");
  std::u16string name = printer.Name();
  // Both accounts run the same four steps. For the administrator the list goes 10, 13, 13, 10; for
  // the user it stays at 10 throughout, so the keys alone reveal nothing.
  for (const DWORD account : {PX_ACCOUNT_ADMINISTRATOR, PX_ACCOUNT_USER}) {
    SCOPED_TRACE(account);
    ASSERT_TRUE(PxSetProcessAccount(account, nullptr));
    // Three rows come on top of the ten that the list shows at first.
    const LRESULT revealed = account == PX_ACCOUNT_ADMINISTRATOR ? 13 : 10;
    HWND page = nullptr;
    DrivenSteps steps;
    // The sheet stays open across the steps, so the page handle stored by the first one serves the
    // later ones. It lives outside the lambdas for that reason.
    steps.Set({[&](HWND sheet) {
                 const std::vector<std::u16string> tabs = PxSheetTabCaptions(sheet);
                 // The page is looked up by its caption, so the test does not depend on the order
                 // of the tabs.
                 const auto advanced = std::find(tabs.begin(), tabs.end(), u"Advanced") - tabs.begin();
                 SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(advanced), 0);
                 page = Page(sheet);
                 SendMessageW(page, WM_COMMAND, MAKEWPARAM(195, BN_CLICKED), 0);
                 EXPECT_EQ(Count(page), 10);
                 Keys({VK_CONTROL, VK_MENU, VK_SHIFT}, PX_INPUT_KEYDOWN);
               },
               [&](HWND) {
                 DoubleClick(page);
                 EXPECT_EQ(Count(page), revealed);
                 Keys({VK_MENU}, PX_INPUT_KEYUP);
               },
               [&](HWND) {
                 DoubleClick(page);  // without Alt: nothing
                 EXPECT_EQ(Count(page), revealed);
                 Keys({VK_MENU}, PX_INPUT_KEYDOWN);
               },
               [&](HWND) {
                 // Alt is down again, so the same gesture now hides what the second step revealed.
                 DoubleClick(page);
                 EXPECT_EQ(Count(page), 10);
                 // Releasing the keys before Escape leaves the next account's run without held
                 // modifiers.
                 Keys({VK_SHIFT, VK_MENU, VK_CONTROL}, PX_INPUT_KEYUP);
                 PxPostKeyPress(VK_ESCAPE);
               }});
    std::vector<BYTE> output(2848);
    // The flags are DM_IN_PROMPT and DM_OUT_BUFFER: show the sheet and fill the output record. The
    // expected 2 is IDCANCEL, the result of the Escape in the last step.
    EXPECT_EQ(properties(nullptr, printer.Handle(), name.data(), reinterpret_cast<DEVMODEW*>(output.data()), nullptr,
                         0x04 | 0x02),
              2);
  }
  // The account holds for the whole process, so it is set back for the tests that follow.
  PxSetProcessAccount(PX_ACCOUNT_ADMINISTRATOR, nullptr);
}

// The model's own function list: only the ids the list may hold, each once,
// and no further than the resource goes.
TEST(DeviceOptionsList, TheModelsResourceListIsTakenAsFarAsItIsSound) {
  LoadedUiLibrary library;
  const TestPrinter printer(SourcePath("models/BITTERN.PPD"));
  const std::filesystem::path module =
      TemporaryStateEnvironment::Directory() / "C/Windows/System32/spool/drivers/x64/3/libpx61res8.so";
  // The fixture must be in the driver folder before the sheet opens, as the list is read from the
  // module found there. It is removed again below, or later tests would see its short list in
  // place of the usual ten rows.
  std::filesystem::copy_file(FUNCTION_LIST_FIXTURE, module, std::filesystem::copy_options::overwrite_existing);
  const auto properties = library.Export<DocumentProperties>("DrvDocumentProperties");
  std::u16string name = printer.Name();
  std::vector<std::u16string> items;
  DrivenSteps steps;
  steps.Set({[&](HWND sheet) {
    const std::vector<std::u16string> tabs = PxSheetTabCaptions(sheet);
    const auto advanced = std::find(tabs.begin(), tabs.end(), u"Advanced") - tabs.begin();
    SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(advanced), 0);
    const HWND page = Page(sheet);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(195, BN_CLICKED), 0);
    // The texts are copied while the sheet is open, because the list box is gone once Escape
    // closes it. The comparison waits until after the module has been removed, so a mismatch
    // leaves no fixture behind.
    for (LRESULT row = 0; row < Count(page); ++row) {
      WCHAR text[64] = {};
      SendDlgItemMessageW(page, FUNCTION_LIST, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text));
      items.emplace_back(text);
    }
    PxPostKeyPress(VK_ESCAPE);
  }});
  std::vector<BYTE> output(2848);
  properties(nullptr, printer.Handle(), name.data(), reinterpret_cast<DEVMODEW*>(output.data()), nullptr, 0x04 | 0x02);
  std::filesystem::remove(module);
  EXPECT_EQ(items, (std::vector<std::u16string>{u"Status Monitor", u"Secure Print", u"TrueType Mode"}));
}

}  // namespace
