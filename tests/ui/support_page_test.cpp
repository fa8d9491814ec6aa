// The Support page, the About box and the setting summary: their texts, the
// switches that hide and disable the buttons, and what the buttons ask the
// system to open.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "pxwin/dialogs.h"
#include "pxwin/kernel.h"
#include "pxwin/prsht.h"
#include "pxwin/registry.h"
#include "pxwin/user_driven.h"
#include "services/library.h"
#include "services/sheet_state.h"
#include "sheets/support_page.h"
#include "sheets/support_summary.h"
#include "sheets/support_texts.h"
#include "support/printer_job.h"
#include "support/state.h"
#include "ui/scripted_steps.h"
#include "ui/ui_library.h"

namespace {

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// A command line split as the programs we start split theirs: blanks part
// arguments outside quotes; 2n backslashes before a quote give n and the
// quote opens or closes, 2n+1 give n and a literal quote.
std::vector<std::u16string> SplitCommandLine(std::u16string_view line) {
  std::vector<std::u16string> arguments;
  std::u16string current;
  bool quoted = false;
  // Tells an argument that has begun from none at all: a pair of quotes yields an empty argument,
  // while a run of blanks yields nothing.
  bool any = false;
  for (std::size_t i = 0; i < line.size();) {
    if (line[i] == u'\\') {
      std::size_t count = 0;
      while (i < line.size() && line[i] == u'\\') ++count, ++i;
      // Three backslashes and a quote give count 3: one backslash is kept, and the odd one makes
      // the quote literal, so it is taken here. After an even count i stays on the quote, and the
      // next turn of the loop opens or closes with it.
      if (i < line.size() && line[i] == u'"') {
        current.append(count / 2, u'\\');
        if (count % 2 == 1) current.push_back(u'"'), ++i;
      } else {
        current.append(count, u'\\');
      }
      any = true;
    } else if (line[i] == u'"') {
      quoted = !quoted;
      any = true;
      ++i;
    } else if (line[i] == u' ' && !quoted) {
      if (any) arguments.push_back(current);
      current.clear();
      any = false;
      ++i;
    } else {
      current.push_back(line[i++]);
      any = true;
    }
  }
  if (any) arguments.push_back(current);
  return arguments;
}

TEST(SupportTexts, TemplatesCaptionsVersionAndDate) {
  EXPECT_EQ(FillTemplate(u"%s %u.%02u", {u"Version", 1, 89}), u"Version 1.89");
  EXPECT_EQ(FillTemplate(u"%s %u.%02u", {u"Version", 3, 5}), u"Version 3.05");
  EXPECT_EQ(FillTemplate(u"%d%%", {150}), u"150%");
  EXPECT_EQ(FillTemplate(u"1 in %dx%d pages", {3, 3}), u"1 in 3x3 pages");
  EXPECT_EQ(FillTemplate(u"%d", {-4}), u"-4");
  // A conversion without a value of its kind stays as it is written.
  EXPECT_EQ(FillTemplate(u"%s and %d %x", {u"one"}), u"one and %d %x");
  // The %d does not use up the text, which goes on to the %s; the 3 is left over.
  EXPECT_EQ(FillTemplate(u"%d %s", {u"text", 3}), u"%d text");
  EXPECT_EQ(FillTemplate(u"50%", {}), u"50%");

  EXPECT_EQ(PlainCaption(u"&Paper Size"), u"Paper Size");
  // A mnemonic in brackets goes with the blank before it; brackets without an ampersand, as in the
  // last of these, are part of the name. A line break turns into a blank.
  EXPECT_EQ(PlainCaption(u"HQ 1200 (&Q)"), u"HQ 1200");
  EXPECT_EQ(PlainCaption(u"Letter\n8.50 x 11.00 in"), u"Letter 8.50 x 11.00 in");
  EXPECT_EQ(PlainCaption(u"Fit to (A4 Long)"), u"Fit to (A4 Long)");

  // The version is packed in two bytes: the high one is 1, the low one 0x59, which is 89 in
  // decimal.
  EXPECT_EQ(VersionText(u"%s %u.%02u", u"Version", 0x0159), u"Version 1.89");
  EXPECT_EQ(DateText(u"02 / 24 %s 2010", u"Feb"), u"24 Feb 2010");
  // Without a month name the placeholder becomes a slash, so the date stays readable in numbers.
  // Month 13 takes the same way even though a name is passed.
  EXPECT_EQ(DateText(u"02 / 24 %s 2010", std::nullopt), u"02 / 24 / 2010");
  EXPECT_EQ(DateText(u"13 / 24 %s 2010", u"Feb"), u"13 / 24 / 2010");
  EXPECT_EQ(DateText(u"", u"Feb"), u"");

  EXPECT_EQ(std::u16string(ModelName(0x61)), u"Bittern");
  EXPECT_EQ(std::u16string(ModelName(0x6C)), u"Jacana");
  EXPECT_EQ(ModelName(0x70), nullptr);
}

TEST(SupportTexts, WebAddressEncodesEveryQueryValue) {
  EXPECT_EQ(SupportDeskAddress(u"BITTERN", u"en"),
            u"https://support.corvane.com/cgi-bin/supportdesk.cgi?MDL=BITTERN&LNG=en&SRC=DRIVER");
  // Left plain, the ampersand and the equals sign would begin a parameter of their own, and the #
  // would cut off the rest of the address.
  EXPECT_EQ(SupportDeskAddress(u"A&B=C D", u"en?#/"),
            u"https://support.corvane.com/cgi-bin/supportdesk.cgi?MDL=A%26B%3DC%20D&LNG=en%3F%23%2F&SRC=DRIVER");
  // The accented letter is encoded as its two UTF-8 bytes, C3 and A9; the percent sign is encoded
  // too, so that it is not read as the start of a code.
  EXPECT_EQ(PercentEncoded(u"\u00e9~-._%+"), u"%C3%A9~-._%25%2B");
}

TEST(SupportTexts, EveryArgumentComesBackWhole) {
  // Names that break simple quoting: one with quotes and a false -a switch, one whose last
  // backslash would swallow the closing quote, one with runs of backslashes before quotes, and an
  // empty one that vanishes unless it is quoted.
  const std::u16string names[] = {
      u"Corvane Mono 8",
      u"Corvane \"X\" -a \"evil",
      u"ends in a backslash\\",
      u"back\\\\\"slashes\\\"",
      u"",
  };
  for (const std::u16string& name : names) {
    SCOPED_TRACE(Narrow(name));
    const std::u16string arguments = WebUpdateArguments(name, u"PXDRV8_BITTERN", 0x0159, u"0x409");
    EXPECT_EQ(SplitCommandLine(arguments), (std::vector<std::u16string>{u"-d", name, u"-a", u"PXDRV8_BITTERN", u"-v",
                                                                        u"1.89", u"-l", u"0x409"}));
  }
}

// Picks the recorded requests to open something, in the order they were made. Message boxes and
// other kinds are left out, and the record reaches back to the last PxClearRequests.
std::vector<PX_REQUEST> Launches() {
  std::vector<PX_REQUEST> launches;
  for (DWORD i = 0; i < PxGetRequestCount(); ++i) {
    PX_REQUEST request{};
    if (PxGetRequest(i, &request) && request.kind == PX_REQUEST_SHELLEXECUTE) launches.push_back(request);
  }
  return launches;
}

std::u16string TextOf(HWND window) {
  WCHAR text[2048] = {};
  GetWindowTextW(window, text, 2048);
  return text;
}

RECT RectOf(HWND page, INT id) {
  RECT rect{};
  GetWindowRect(GetDlgItem(page, id), &rect);
  MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// The page over a sheet state of its own, with the Bittern's resource
// module, as the document sheet shows it.
class SupportPage : public testing::Test {
 protected:
  void SetUp() override {
    // The test calls the library's code linked into it, which takes the loaded module as its own
    // here; CreateSheetState and StringModule come after this.
    ASSERT_TRUE(DllMain(ui_.Module(), DLL_PROCESS_ATTACH, nullptr));
    g_steps.clear();
    g_next = 0;
    // Input, recorded requests and the idle handler belong to the whole process, so what an
    // earlier test left is cleared first. RunSteps is then called when a message loop runs out of
    // input, which lets g_steps act inside modal dialogs.
    PxResetInput();
    PxClearRequests();
    PxSetInputIdleHandler(RunSteps, nullptr);
    state_ = CreateSheetState(printer_.Handle(), nullptr);
    ASSERT_NE(state_, nullptr);
    state_->modelModule = LoadLibraryW(u"px61res8.dll");
    ASSERT_NE(state_->modelModule, nullptr);
    state_->canModify = TRUE;
    state_->supportDeskSwitch = 1;
    state_->webUpdateSwitch = 1;
    state_->webUpdateInstalled = TRUE;
    // The parent has to be visible itself: IsWindowVisible answers false for a control when one of
    // its ancestors is hidden.
    parent_ = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 600, 500, nullptr, nullptr, nullptr,
                              nullptr);
  }
  void TearDown() override {
    // The page goes first because it was given a pointer to the state. This also runs when SetUp
    // stopped halfway, hence the null checks.
    if (page_ != nullptr) DestroyWindow(page_);
    DestroyWindow(parent_);
    if (state_ != nullptr) {
      FreeLibrary(state_->modelModule);
      DestroySheetState(state_);
    }
    PxSetInputIdleHandler(nullptr, nullptr);
    PxResetInput();
    DllMain(ui_.Module(), DLL_PROCESS_DETACH, nullptr);
  }
  HWND Open() {
    // The page procedure gets its PROPSHEETPAGEW as a property sheet would pass it, and the state
    // hangs on lParam. The record is a member so that it lives as long as the page.
    record_.dwSize = sizeof record_;
    record_.lParam = reinterpret_cast<LPARAM>(state_);
    page_ = CreateDialogParamW(StringModule(), MAKEINTRESOURCEW(148), parent_, SupportPageProc,
                               reinterpret_cast<LPARAM>(&record_));
    EXPECT_NE(page_, nullptr);
    ShowWindow(page_, SW_SHOW);
    return page_;
  }
  void Click(INT id) { SendMessageW(GetDlgItem(page_, id), BM_CLICK, 0, 0); }
  // Runs the posted messages (the accelerators post their button's command).
  void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }

  LoadedUiLibrary ui_;
  // The driver's name holds quotes, something like a switch and a final backslash, the characters
  // that the web update's command line has to carry whole.
  TestPrinter printer_{SourcePath("models/BITTERN.PPD"), TestPrinterSetup().Driver(u"Corvane \"Mono\" -x \\")};
  SheetState* state_ = nullptr;
  PROPSHEETPAGEW record_{};
  HWND parent_ = nullptr;
  HWND page_ = nullptr;
};

TEST_F(SupportPage, ShowsVersionDateModelAndTheServiceText) {
  const HWND page = Open();
  EXPECT_EQ(TextOf(GetDlgItem(page, 463)), u"Version 1.89");
  EXPECT_EQ(TextOf(GetDlgItem(page, 462)), u"24 Feb 2010");
  EXPECT_EQ(TextOf(GetDlgItem(page, 460)), u"Bittern");
  EXPECT_EQ(TextOf(GetDlgItem(page, 481)), TextOf(GetDlgItem(page, 482)) + TextOf(GetDlgItem(page, 483)));
  // The picture buttons carry their labels' mnemonics and their pictures' size.
  EXPECT_EQ(TextOf(GetDlgItem(page, 471)), u"&Corvane Support Desk");
  EXPECT_EQ(TextOf(GetDlgItem(page, 1000)), u"&Web Update");
  const RECT button = RectOf(page, 474);
  EXPECT_EQ(button.right - button.left, 48);
  EXPECT_EQ(button.bottom - button.top, 48);
  // Print Config and Print Font are gone; Check Setting takes Print Config's place.
  for (INT id : {472, 467, 473, 468, 1, 2, 9, 12, 16}) EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, id))) << id;
  EXPECT_EQ(button.top, RectOf(page, 472).top);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, 469)));
}

TEST_F(SupportPage, AModelWithoutANameKeepsTheTemplateCaption) {
  // Just the low byte is replaced, with 0x70, a code for which ModelName returns null.
  state_->settings.priv.modelCode = (state_->settings.priv.modelCode & 0xFF00) | 0x70;
  EXPECT_EQ(TextOf(GetDlgItem(Open(), 460)), u"Printer");
}

TEST_F(SupportPage, SwitchesShowHideAndDisableTheButtons) {
  struct Case {
    DWORD supportDesk;
    DWORD webUpdate;
    BOOL installed;
    bool deskShown, deskEnabled, updateShown, updateEnabled;
  };
  // A switch of 1 shows and enables, 2 hides, and other values, here 0 and 5, show the buttons
  // disabled. A missing program disables the web update alone, as the second row has it.
  const Case cases[] = {
      {1, 1, TRUE, true, true, true, true},
      {1, 1, FALSE, true, true, true, false},
      {0, 0, TRUE, true, false, true, false},
      {5, 5, TRUE, true, false, true, false},
      {2, 2, TRUE, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.supportDesk << " " << c.webUpdate << " " << c.installed);
    state_->supportDeskSwitch = c.supportDesk;
    state_->webUpdateSwitch = c.webUpdate;
    state_->webUpdateInstalled = c.installed;
    const HWND page = Open();
    for (INT id : {471, 466, 480, 481, 475}) {
      EXPECT_EQ(IsWindowVisible(GetDlgItem(page, id)) != 0, c.deskShown) << id;
      EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, id)) != 0, c.deskEnabled) << id;
    }
    for (INT id : {1000, 1002}) {
      EXPECT_EQ(IsWindowVisible(GetDlgItem(page, id)) != 0, c.updateShown) << id;
      EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, id)) != 0, c.updateEnabled) << id;
    }
    // Without the support desk, Check Setting moves up into its row, right of the group.
    const RECT check = RectOf(page, 474);
    EXPECT_EQ(check.top, c.deskShown ? RectOf(page, 472).top : RectOf(page, 471).top);
    EXPECT_GT(check.left, RectOf(page, 458).right);
    // A disabled button's accelerator does nothing.
    PxClearRequests();
    Click(476);
    Click(1001);
    Pump();
    // One launch for each enabled service: the second row, with the desk enabled and the update
    // not, expects 1.
    EXPECT_EQ(Launches().size(), static_cast<size_t>(c.deskEnabled) + static_cast<size_t>(c.updateEnabled));
    DestroyWindow(page);
    page_ = nullptr;
  }
}

TEST_F(SupportPage, SupportDeskOpensTheServicesPageOverHttps) {
  Open();
  Click(471);
  Click(476);  // the label's mnemonic
  Pump();
  const std::vector<PX_REQUEST> launches = Launches();
  ASSERT_EQ(launches.size(), 2u);
  for (const PX_REQUEST& request : launches) {
    EXPECT_EQ(std::u16string(request.text[0]), u"open");
    EXPECT_EQ(std::u16string(request.text[1]),
              u"https://support.corvane.com/cgi-bin/supportdesk.cgi?MDL=BITTERN&LNG=en&SRC=DRIVER");
    EXPECT_EQ(std::u16string(request.text[2]), u"");
    EXPECT_EQ(std::u16string(request.text[3]), u"");
  }
}

TEST_F(SupportPage, WithoutTheModelsModuleNothingIsOpened) {
  FreeLibrary(state_->modelModule);
  // The library's own module takes the place of the model's, so the model's strings are not found.
  // It is not the test's to free, so the field is null again before TearDown calls FreeLibrary.
  state_->modelModule = LibraryModule();
  Open();
  Click(471);
  Click(1000);
  EXPECT_TRUE(Launches().empty());
  state_->modelModule = nullptr;
}

TEST_F(SupportPage, WebUpdateStartsTheProgramInItsFolderWithTheDriverNameWhole) {
  Open();
  Click(1000);
  const std::vector<PX_REQUEST> launches = Launches();
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(std::u16string(launches[0].text[0]), u"open");
  EXPECT_EQ(std::u16string(launches[0].text[1]), u"C:\\Windows\\SysWOW64\\cvwebup.exe");
  EXPECT_EQ(std::u16string(launches[0].text[3]), u"C:\\Windows\\SysWOW64\\");
  // The arguments are compared after splitting, so the test fixes what the program receives and
  // not how it was quoted.
  EXPECT_EQ(SplitCommandLine(launches[0].text[2]),
            (std::vector<std::u16string>{u"-d", u"Corvane \"Mono\" -x \\", u"-a", u"PXDRV8_BITTERN", u"-v", u"1.89",
                                         u"-l", u"0x409"}));
}

TEST_F(SupportPage, CheckSettingShowsTheSummary) {
  const std::optional<std::u16string> summary = BuildSettingSummary(*state_, StringModule());
  ASSERT_TRUE(summary);
  bool shown = false;
  // Click does not return while the dialog is open, so the checks run as a step from its message
  // loop and post the key that closes it. The flag proves that the step ran.
  g_steps = {[&] {
    const HWND dialog = GetActiveWindow();
    EXPECT_EQ(TextOf(dialog), u"Check Setting");
    EXPECT_EQ(TextOf(GetDlgItem(dialog, 3968)), *summary);
    shown = true;
    PxPostKeyPress(VK_RETURN);
  }};
  Open();
  Click(474);
  EXPECT_TRUE(shown);
}

TEST_F(SupportPage, AboutBoxShowsTheDeviceVersionDateAndFiles) {
  bool shown = false;
  g_steps = {[&] {
    const HWND dialog = GetActiveWindow();
    const std::u16string device(state_->settings.dm.dmDeviceName);
    EXPECT_EQ(TextOf(dialog), device);
    EXPECT_EQ(TextOf(GetDlgItem(dialog, 20)), device);
    EXPECT_EQ(TextOf(GetDlgItem(dialog, 362)), u"Version 1.89");
    EXPECT_EQ(TextOf(GetDlgItem(dialog, 529)), u"24 Feb 2010");
    EXPECT_EQ(TextOf(GetDlgItem(dialog, 601)).substr(0, 18), u"PXUIDRV8.DLL\t8.00");
    shown = true;
    PxPostKeyPress(VK_ESCAPE);
  }};
  ShowAboutBox(parent_, state_);
  EXPECT_TRUE(shown);
}

TEST_F(SupportPage, SummaryLinesFollowTheSettings) {
  PrivateSettings& priv = state_->settings.priv;
  DEVMODEW& dm = state_->settings.dm;
  dm.dmPaperSize = 9;
  dm.dmOrientation = 2;
  dm.dmCopies = 3;
  dm.dmCollate = 1;
  dm.dmPrintQuality = 600;
  priv.mediaType = 0;
  priv.firstPageSource = 7;
  priv.otherPagesSource = 4;
  priv.tonerSave = 1;
  priv.quickSetupEnabled = 0;
  struct Case {
    BYTE scalingMode;
    WORD scalePercent;
    WORD fitPaper;
    SHORT pagesPerSheet;
    const char16_t* multiplePage;
  };
  // Mode 0 puts several pages on a sheet or, with a negative count, one page over several sheets:
  // -9 is a poster of 3 by 3. Mode 2 uses the percentage, and mode 1 the paper to fit, where 1 is
  // Letter.
  const Case cases[] = {
      {0, 100, 0, 1, u"1 in 1"},
      {0, 100, 0, 4, u"4 in 1"},
      {0, 100, 0, -9, u"1 in 3x3 pages"},
      {2, 150, 0, 1, u"Scaling 150%"},
      {1, 100, 1, 1, u"Fit to Paper Size Letter 8.50 x 11.00 in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.multiplePage));
    priv.scalingMode = c.scalingMode;
    priv.scalePercent = c.scalePercent;
    priv.fitPaperSize2 = c.fitPaper;
    // The field is an unsigned WORD, so -9 is stored as 0xFFF7 and has to be read back as a signed
    // number.
    priv.pagesPerSheet = static_cast<WORD>(c.pagesPerSheet);
    const std::optional<std::u16string> summary = BuildSettingSummary(*state_, StringModule());
    ASSERT_TRUE(summary);
    EXPECT_EQ(*summary, u"Paper Size\tA4 210 x 297 mm\r\n"
                        u"Multiple Page\t" + std::u16string(c.multiplePage) + u"\r\n"
                        u"Orientation\tLandscape\r\n"
                        u"Copies\t3\r\n"
                        u"Collate\tOn\r\n"
                        u"Media Type\tPlain Paper\r\n"
                        u"First Page\tAuto Select\r\n"
                        u"Other Pages\tManual\r\n"
                        u"Resolution\t600 dpi\r\n"
                        u"Toner Save Mode\tOn\r\n"
                        u"Quick Print Setup\tOff\r\n");
  }
  // Strings that are missing leave no summary to show.
  EXPECT_EQ(BuildSettingSummary(*state_, state_->modelModule), std::nullopt);
}

}  // namespace
