// The Advanced page of the document sheet, driven as a user drives it: the
// section buttons and their order, the tooltip, and each section's steps
// with the record fields and controls they leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "pxwin/compstui.h"
#include "pxwin/controls.h"
#include "pxwin/dialogs.h"
#include "pxwin/htmlhelp.h"
#include "pxwin/htui.h"
#include "pxwin/profile.h"
#include "pxwin/prsht.h"
#include "pxwin/spooler.h"
#include "pxwin/user_driven.h"
#include "settings/defaults.h"
#include "services/companions.h"
#include "sheets/page_frame.h"
#include "sheets/page_links.h"
#include "support/printer_job.h"
#include "support/state.h"
#include "support/test_model.h"
#include "ui/scripted_steps.h"
#include "ui_library.h"

namespace {

using DocumentProperties = LONG (*)(HWND, HANDLE, LPWSTR, DEVMODEW*, DEVMODEW*, DWORD);
using Step = std::function<void(HWND page)>;
// The DocumentProperties mode: 4 is DM_IN_PROMPT, which shows the sheet, and 2 is DM_OUT_BUFFER,
// which writes the result into the output record.
constexpr DWORD PROMPT_AND_COPY = 0x04 | 0x02;


// The sheet is the active window only while nothing is open above it. With a message box or the
// halftone dialog up, this returns that window instead, so a step that answers one works on the
// active window and not on the page.
HWND Sheet() { return GetActiveWindow(); }

// The Advanced page, chosen when it is not the current one.
HWND AdvancedPage() {
  const HWND sheet = Sheet();
  HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
  // Control 191, the first section button, tells the Advanced page from the others. A page that is
  // already current is returned as it is, so the section chosen in an earlier step stays.
  if (page != nullptr && GetDlgItem(page, 191) != nullptr) return page;
  const auto tabs = PxSheetTabCaptions(sheet);
  const auto found = std::find(tabs.begin(), tabs.end(), u"Advanced");
  if (found == tabs.end()) return nullptr;
  // Selecting the tab changes the current page, so the handle is asked for again afterwards.
  SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(found - tabs.begin()), 0);
  return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

// Presses and releases the left button in the middle of a control. The messages are posted, not
// sent: the click takes effect after the running step has returned, so its result is to be checked
// in the next step, and a dialog it opens does not hold up the step that clicked.
void Click(HWND page, INT id) {
  const HWND control = GetDlgItem(page, id);
  ASSERT_NE(control, nullptr) << id;
  // A user cannot click a hidden or disabled control, so the tests must not either. The assertion
  // leaves this helper only; the calling step goes on.
  ASSERT_TRUE(IsWindowVisible(control) && IsWindowEnabled(control)) << id;
  RECT rect;
  GetClientRect(control, &rect);
  const LPARAM at = MAKELPARAM(static_cast<WORD>(rect.right / 2), static_cast<WORD>(rect.bottom / 2));
  PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(control, WM_LBUTTONUP, 0, at);
}

// The pointer moving over a window, at a point of its client area.
void MoveOver(HWND window, POINT at) {
  PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
}

// Puts a pause into the input queue behind what is already there, so time passes after the earlier
// input has been handled. The step itself does not block.
void Wait(DWORD ms) {
  PX_INPUT wait{PX_INPUT_WAIT, 0, {}, ms};
  PxPostInput(&wait);
}

// Reads at most 127 characters. Mnemonic marks come back as they were set, so "600 dp&i" and "600
// dpi" are different results.
std::u16string Text(HWND page, INT id) {
  WCHAR text[128] = {};
  GetWindowTextW(GetDlgItem(page, id), text, 128);
  return text;
}

// How many pixels of the window, painted now, have the colour (0xRRGGBB).
std::ptrdiff_t PixelsOf(HWND window, DWORD colour) {
  SIZE size{};
  // Asks for the size first, then paints into a buffer of exactly that many pixels, at four bytes
  // each.
  PxPaintWindow(window, nullptr, 0, &size);
  std::vector<DWORD> bits(static_cast<size_t>(size.cx * size.cy));
  EXPECT_TRUE(PxPaintWindow(window, bits.data(), bits.size() * 4, &size));
  return std::count(bits.begin(), bits.end(), colour);
}

// IsWindowVisible also looks at the parents, so a control on a page that is not showing counts as
// hidden.
bool Visible(HWND page, INT id) { return IsWindowVisible(GetDlgItem(page, id)) != FALSE; }
bool Enabled(HWND page, INT id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }
bool Checked(HWND page, INT id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

// The recorded requests of a kind.
std::vector<PX_REQUEST> Requests(DWORD kind) {
  // Collects from the log in the order the requests were made. The log keeps growing until
  // PxClearRequests, so a test that counts in a loop clears it before each case.
  std::vector<PX_REQUEST> found;
  for (DWORD i = 0; i < PxGetRequestCount(); ++i) {
    PX_REQUEST request{};
    PxGetRequest(i, &request);
    if (request.kind == kind) found.push_back(request);
  }
  return found;
}

// Their non-empty texts `field`.
std::vector<std::u16string> Requests(DWORD kind, size_t field) {
  std::vector<std::u16string> texts;
  for (const PX_REQUEST& request : Requests(kind)) {
    // Empty texts are left out, so the result can be shorter than the list of requests and its
    // indexes need not match.
    if (request.text[field][0] != u'\0') texts.emplace_back(request.text[field]);
  }
  return texts;
}

// The captions of the message boxes shown.
std::vector<std::u16string> MessageTexts() { return Requests(PX_REQUEST_MESSAGEBOX, 1); }

// Runs a list of steps against a real document sheet. Install makes a printer and fills defaults_;
// Run then queues the steps, opens the modal sheet and returns the record it wrote. The steps run
// while the sheet is open, so their checks are made inside the call to Run. Input a step posts is
// handled between it and the next one, which is why an action and the check of its result sit in
// separate steps.
class AdvancedPageTest : public ScriptedSteps {
 protected:
  // A printer of `model` whose stored defaults are the model's, and those
  // defaults; with `processor` the driver's own print processor prints it.
  void Install(const char* model, bool processor = false) {
    const std::filesystem::path file = SourcePath(std::string("models/") + model);
    const ModelPtr data = LoadModelFile(file);
    // A failure here ends Install, not the test, which goes on without a new printer.
    ASSERT_TRUE(data != nullptr && MakeDefaultSettings(&defaults_, u"device", data.get(), false));
    // Removes the previous printer before the next is made, for tests that call Install once per
    // case.
    printer_.reset();
    TestPrinterSetup setup = TestPrinterSetup().Defaults(&defaults_.dm);
    if (processor) {
      // The print processor outlives the printer, so a test may find it installed by an earlier
      // one; that error counts as success.
      EXPECT_TRUE(AddPrintProcessorW(nullptr, nullptr, const_cast<LPWSTR>(u"CVPRPR4.DLL"),
                                     const_cast<LPWSTR>(u"CVMFP PRINT")) ||
                  GetLastError() == ERROR_PRINT_PROCESSOR_ALREADY_INSTALLED);
      setup.Processor(u"CVMFP PRINT");
    }
    printer_.emplace(file, setup);
    if (!processor) return;
    // The driver's processor prints only for a port that is not a file.
    DWORD needed = 0;
    // This call is made only to learn the size of the buffer; the second one fills it.
    GetPrinterW(printer_->Handle(), 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetPrinterW(printer_->Handle(), 2, buffer.data(), needed, &needed));
    std::u16string port = u"USB001";
    // The structure only points to the name, so `port` has to live until SetPrinterW has returned.
    // The other fields go back as they were read, because level 2 sets the whole description.
    reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->pPortName = port.data();
    ASSERT_TRUE(SetPrinterW(printer_->Handle(), 2, buffer.data(), 0)) << GetLastError();
  }

  // Opens the document sheet on `in`, runs the steps on the Advanced page
  // and closes the sheet with OK (or Cancel); the record OK wrote.
  SettingsRecord Run(const SettingsRecord& in, const std::vector<Step>& steps, bool ok = true) {
    // The queue and its position are shared globals, so both start afresh with each Run.
    g_steps.clear();
    g_next = 0;
    for (const Step& step : steps) {
      // The page is looked up when the step runs, not now, since the sheet does not exist yet. The
      // first step thereby also brings the Advanced tab to the front.
      g_steps.push_back([step] { step(AdvancedPage()); });
    }
    // The closing button is the last step. It goes to the active window, so a step list has to
    // leave no message box or dialog open, or the sheet would not get it.
    g_steps.push_back([ok] { PostMessageW(Sheet(), PSM_PRESSBUTTON, ok ? PSBTN_OK : PSBTN_CANCEL, 0); });
    const auto properties = library_.Export<DocumentProperties>("DrvDocumentProperties");
    std::u16string name = printer_->Name();
    SettingsRecord out{};
    // The driver takes a pointer it may write through, so it gets a copy and the caller's record
    // stays usable for the next case.
    SettingsRecord input = in;
    // Returns when the sheet has closed, so steps may hold references to the caller's locals. The
    // expected result is IDOK (1) or IDCANCEL (2).
    EXPECT_EQ(properties(nullptr, printer_->Handle(), name.data(), &out.dm, &input.dm, PROMPT_AND_COPY), ok ? 1 : 2);
    return out;
  }

  // Declared before printer_ and so destroyed after it: the library is still loaded while the
  // printer is removed.
  LoadedUiLibrary library_;
  SettingsRecord defaults_{};
  std::optional<TestPrinter> printer_;
};

// The dialog defaults file of the model decides which sections the buttons
// show and in which order; a file that names a kind it cannot have, or one
// kind twice, is not used.
TEST_F(AdvancedPageTest, SectionOrderFromTheDialogDefaultsFile) {
  Install("BITTERN.PPD");
  const std::filesystem::path host = DialogDefaultsFile(defaults_.priv.modelDefaultsName);
  struct Case {
    const char* file;  // none: no file
    std::vector<std::u16string> captions;
  };
  // The digit after & is the button's place, not its section: Page Setting is &4 here and &1 where
  // the file puts it first.
  const std::vector<std::u16string> standard = {u" Print Quality&1", u" Duplex&2", u" Watermark&3",
                                                u" Page Setting&4", u" Device Options&5"};
  // The file numbers the sections from 0 to 5: Print Quality, Duplex, Watermark, Page Setting,
  // Device Options, Destination. So 3, 0, 5 gives the second case's captions. From the fourth case
  // on, something is wrong with the count or an entry, and the whole file is dropped: NUM=2 with
  // only 0=1 does not show a lone Duplex button but the standard five.
  const Case cases[] = {
      {nullptr, standard},
      {"[ICONDLG]\nNUM=3\n0=3\n1=0\n2=5\n", {u" Page Setting&1", u" Print Quality&2", u" Destination&3"}},
      {"[ICONDLG]\nNUM=6\n0=5\n1=4\n2=3\n3=2\n4=1\n5=0\n",
       {u" Destination&1", u" Device Options&2", u" Page Setting&3", u" Watermark&4", u" Duplex&5",
        u" Print Quality&6"}},
      {"[ICONDLG]\nNUM=7\n0=0\n1=1\n2=2\n3=3\n4=4\n5=5\n6=0\n", standard},
      {"[ICONDLG]\nNUM=0\n", standard},
      {"[ICONDLG]\nNUM=2\n0=1\n", standard},
      {"[ICONDLG]\nNUM=2\n0=1\n1=6\n", standard},
      {"[ICONDLG]\nNUM=2\n0=1\n1=-1\n", standard},
      {"[ICONDLG]\nNUM=2\n0=1\n1=255\n", standard},
      {"[ICONDLG]\nNUM=3\n0=1\n1=0\n2=1\n", standard},
      {"[ICONDLG]\nNUM=2\n0=1\n1=x\n", standard},
      {"[ICONDLG]\nNUM=two\n0=1\n1=0\n", standard},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file != nullptr ? c.file : "no file");
    // Removes the file of the case before, so that "no file" means just that.
    std::filesystem::remove(host);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // Run opens the sheet.
    if (c.file != nullptr) std::ofstream(host) << c.file;
    Run(defaults_, {[&](HWND page) {
          // The six buttons have the ids 191 to 196 by place. Those beyond the number of sections
          // are hidden, and their captions are not looked at.
          for (size_t n = 0; n < 6; ++n) {
            const INT id = static_cast<INT>(191 + n);
            SCOPED_TRACE(id);
            EXPECT_EQ(Visible(page, id), n < c.captions.size());
            if (n < c.captions.size()) {
              EXPECT_EQ(Text(page, id), c.captions[n]);
              RECT rect;
              GetWindowRect(GetDlgItem(page, id), &rect);
              // The buttons are square, whichever sections they show.
              EXPECT_EQ(rect.right - rect.left, rect.bottom - rect.top);
            }
          }
        }});
  }
  // The file belongs to the model, so left behind it would change the buttons in later tests that
  // use BITTERN.PPD.
  std::filesystem::remove(host);
}

// Resting on a section button for 300 ms shows its tooltip below it; moving
// over the page hides it again.
TEST_F(AdvancedPageTest, TooltipAfterTheHoverDelay) {
  Install("BITTERN.PPD");
  Run(defaults_, {
                     [](HWND page) {
                       EXPECT_FALSE(Visible(page, 197));
                       MoveOver(GetDlgItem(page, 192), POINT{4, 4});
                       // One millisecond short of the delay; the next step adds the last one, so
                       // the two together pin the limit at exactly 300.
                       Wait(299);
                     },
                     [](HWND page) {
                       EXPECT_FALSE(Visible(page, 197));
                       Wait(1);
                     },
                     [](HWND page) {
                       ASSERT_TRUE(Visible(page, 197));
                       // Built from the caption " Duplex&2" with the number set in brackets.
                       EXPECT_EQ(Text(page, 197), u" Duplex (&2) ");
                       RECT button, tip;
                       GetWindowRect(GetDlgItem(page, 192), &button);
                       GetWindowRect(GetDlgItem(page, 197), &tip);
                       EXPECT_EQ(tip.left, button.left);
                       EXPECT_EQ(tip.top, button.bottom + 5);
                       MoveOver(page, POINT{2, 2});
                     },
                     [](HWND page) {
                       EXPECT_FALSE(Visible(page, 197));
                       // Longer than the delay: the pointer has left the button, so the tooltip
                       // must not come back by itself.
                       Wait(400);
                     },
                     [](HWND page) { EXPECT_FALSE(Visible(page, 197)); },
                 });
}

// Only the current section's controls show; hidden ones lose their mnemonics
// until their section shows again, and Alt with a hidden control's letter
// changes nothing.
TEST_F(AdvancedPageTest, SwitchingSectionsHidesTheOthersAndTheirMnemonics) {
  Install("BITTERN.PPD");
  const SettingsRecord out = Run(defaults_, {
                                                [](HWND page) {
                                                  EXPECT_TRUE(Visible(page, 238));
                                                  // The visible control has its mnemonic; the same
                                                  // text is read without the & once the section is
                                                  // hidden.
                                                  EXPECT_EQ(Text(page, 238), u"600 dp&i");
                                                  // The resolution text is drawn in blue.
                                                  EXPECT_GT(PixelsOf(GetDlgItem(page, 233), 0x0000FF), 0);
                                                  // A control of the Page Setting section: hidden from
                                                  // the start, and its caption is without a mnemonic
                                                  // before its section has been shown.
                                                  EXPECT_FALSE(Visible(page, 208));
                                                  EXPECT_EQ(Text(page, 208), u"Off");
                                                  Click(page, 193);
                                                },
                                                [](HWND page) {
                                                  for (INT id : {229, 236, 238, 239, 242, 246, 251}) {
                                                    EXPECT_FALSE(Visible(page, id)) << id;
                                                    EXPECT_FALSE(Enabled(page, id)) << id;
                                                  }
                                                  EXPECT_EQ(Text(page, 238), u"600 dpi");
                                                  EXPECT_EQ(Text(page, 239), u"300 dpi");
                                                  // Alt has to be held while P is pressed, so the key
                                                  // down and key up are queued around it. P is the
                                                  // letter of the 300 dpi button when that button is
                                                  // visible.
                                                  PX_INPUT alt{PX_INPUT_KEYDOWN, VK_MENU, {}, 0};
                                                  PxPostInput(&alt);
                                                  PxPostKeyPress('P');
                                                  alt.kind = PX_INPUT_KEYUP;
                                                  PxPostInput(&alt);
                                                },
                                                [](HWND page) {
                                                  // Had the hidden button taken Alt+P, it would be
                                                  // checked here and the record would end with 300
                                                  // instead of 600.
                                                  EXPECT_FALSE(Checked(page, 239));
                                                  Click(page, 191);
                                                },
                                                [](HWND page) {
                                                  EXPECT_TRUE(Visible(page, 239));
                                                  // Coming back to the section restores the mnemonic
                                                  // that was taken out.
                                                  EXPECT_EQ(Text(page, 239), u"300 d&pi");
                                                  EXPECT_EQ(Text(page, 233), u"600 dpi");
                                                },
                                            });
  EXPECT_EQ(out.dm.dmPrintQuality, 600);
}

// The Print Quality section step by step: what each choice stores and
// which controls it leaves enabled.
TEST_F(AdvancedPageTest, PrintQualitySteps) {
  Install("GANNET.PPD");
  struct Case {
    const char* what;
    std::vector<INT> clicks;
    SHORT quality;
    WORD tonerSave;
    BYTE gray;
    WORD halftone;
    const char16_t* text;
    bool tonerEnabled;
    bool settingEnabled;
  };
  // Taken from the model's defaults, so the grey printing case can expect the opposite bit
  // whatever the model starts with.
  const BYTE gray = defaults_.priv.grayFlags & 1;
  // The first clicks show what the ids do: 239 is 300 dpi, 236 HQ 1200, 243 toner save, 246 grey
  // printing, 250 and 249 the system's and the printer's halftone, 16 Default. The last case
  // changes four of these and expects Default to undo them together.
  const Case cases[] = {
      {"300 dpi", {239}, 300, 0, gray, 0, u"300 dpi", true, false},
      {"HQ 1200 turns toner save off", {236}, 1200, 0, gray, 0, u"HQ 1200", false, false},
      {"toner save on", {243}, 600, 1, gray, 0, u"600 dpi", true, false},
      {"grey printing", {246}, 600, 0, static_cast<BYTE>(gray ^ 1), 0, u"600 dpi", true, false},
      {"system halftone", {250}, 600, 0, gray, 1, u"600 dpi", true, true},
      {"back to the printer's", {250, 249}, 600, 0, gray, 0, u"600 dpi", true, false},
      {"Default", {239, 243, 246, 250, 16}, 600, 0, gray, 0, u"600 dpi", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Step> steps;
    // One step per click, because each posted click has to be handled before the next control is
    // tested for being enabled.
    for (INT id : c.clicks) steps.push_back([id](HWND page) { Click(page, id); });
    steps.push_back([&](HWND page) {
      EXPECT_EQ(Text(page, 233), c.text);
      EXPECT_EQ(Enabled(page, 243), c.tonerEnabled);
      // Control 242 goes with the toner save control 243: both are off at HQ 1200 and on
      // otherwise.
      EXPECT_EQ(Enabled(page, 242), c.tonerEnabled);
      EXPECT_EQ(Enabled(page, 251), c.settingEnabled);
    });
    const SettingsRecord out = Run(defaults_, steps);
    EXPECT_EQ(out.dm.dmPrintQuality, c.quality);
    EXPECT_EQ(out.priv.tonerSave, c.tonerSave);
    EXPECT_EQ(out.priv.grayFlags & 1, c.gray);
    EXPECT_EQ(out.priv.halftoneSource, c.halftone);
  }
}

// Setting opens the system's halftone dialog over the record's halftone
// information: OK stores what it shows, Cancel and a refused value keep it.
TEST_F(AdvancedPageTest, SystemHalftoneDialog) {
  Install("BITTERN.PPD");
  struct Case {
    const char* what;
    const char16_t* red;
    std::vector<INT> keys;  // pressed in the dialog after the edit
    LONG gamma;
    size_t messages;
  };
  // The gamma is kept in ten-thousandths: the dialog shows the stored 12500 as 1.2500, and 1.5
  // typed there is stored as 15000.
  const LONG stored = defaults_.priv.halftoneInfo.ColorInfo.RedGamma;
  // In the last case the first Return is refused and opens a message, the second closes that
  // message, and Escape then leaves the dialog. Without the second Return, Escape would go to the
  // message box.
  const Case cases[] = {
      {"OK", u"1.5", {VK_RETURN}, 15000, 0},
      {"Cancel", u"1.5", {VK_ESCAPE}, stored, 0},
      {"out of range, then Cancel", u"9", {VK_RETURN, VK_RETURN, VK_ESCAPE}, stored, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PxClearRequests();
    // Setting (251) is enabled only after the system halftone (250) is chosen, so the two clicks
    // need separate steps. By the third step the halftone dialog is the active window.
    std::vector<Step> steps{[](HWND page) { Click(page, 250); }, [](HWND page) { Click(page, 251); },
                            [&](HWND) {
                              const HWND dialog = GetActiveWindow();
                              EXPECT_EQ(Text(dialog, HTUI_RED_GAMMA), u"1.2500");
                              SetDlgItemTextW(dialog, HTUI_RED_GAMMA, c.red);
                              SetFocus(GetDlgItem(dialog, HTUI_RED_GAMMA));
                            }};
    for (INT key : c.keys) steps.push_back([key](HWND) { PxPostKeyPress(key); });
    const SettingsRecord out = Run(defaults_, steps);
    EXPECT_EQ(out.priv.halftoneInfo.ColorInfo.RedGamma, c.gamma);
    // Holds for Cancel too: the dialog gives up its own values, but the choice of the system
    // halftone was made on the page before it opened.
    EXPECT_EQ(out.priv.halftoneSource, 1);
    EXPECT_EQ(MessageTexts().size(), c.messages);
  }
}

// The compact model (number 2) never offers HQ 1200: the other two
// resolutions move up into its place, and toner save stays available.
TEST_F(AdvancedPageTest, CompactModelHasNoHighResolution) {
  // The model lists a 1200 dpi resolution on purpose, so the missing choice comes from the model
  // number and not from the file.
  const std::filesystem::path file = WriteStateFile(
      "advanced-compact.ppd",
      "*PPD-Adobe: \"4.3\"\n*NickName: \"PXGX1202 Test\"\n*PrinterCaps: \"32768\"\n"
      "*DefaultPageSize: A4\n*PageSize A4: \"\"\n*PaperDimension A4: \"595 842\"\n"
      "*DefaultResolution: 600dpi\n*Resolution 1200dpi: \"\"\n*Resolution 600dpi: \"\"\n*Resolution 300dpi: \"\"\n");
  const ModelPtr model = LoadModelFile(file);
  ASSERT_TRUE(model != nullptr && MakeDefaultSettings(&defaults_, u"device", model.get(), false));
  // The rest of the test says nothing unless the nickname really leads to model number 2.
  ASSERT_EQ(defaults_.priv.modelCode & 0xFF, 2);
  // Done here instead of through Install, which looks for its files under models/.
  printer_.emplace(file, TestPrinterSetup().Defaults(&defaults_.dm));
  // Gives the upper edge in screen coordinates. It works for a hidden control too, which the check
  // against 236 needs. With rows 20 apart, 238 has to be 10 below 236 and 239 another 20 below
  // 238; one pixel is allowed for rounding.
  const auto top = [](HWND page, INT id) {
    RECT rect{};
    GetWindowRect(GetDlgItem(page, id), &rect);
    return rect.top;
  };
  const SettingsRecord out = Run(defaults_, {[&](HWND page) {
                                               EXPECT_FALSE(Visible(page, 236));
                                               EXPECT_FALSE(Visible(page, 237));
                                               EXPECT_TRUE(Enabled(page, 243));
                                               // 600 dpi moved up by half a row towards HQ 1200's place.
                                               EXPECT_NEAR(2 * (top(page, 238) - top(page, 236)),
                                                           top(page, 239) - top(page, 238), 1);
                                               // Leaves the section and comes back, because showing
                                               // a section again must not bring the HQ 1200 button
                                               // with it.
                                               Click(page, 193);
                                             },
                                             [](HWND page) { Click(page, 191); },
                                             [](HWND page) {
                                               EXPECT_FALSE(Visible(page, 236));
                                               Click(page, 239);
                                             }});
  EXPECT_EQ(out.dm.dmPrintQuality, 300);
}

// HQ 1200 and duplex by the duplex unit exclude each other: the user is
// asked, Cancel keeps the earlier resolution, OK gives duplex up.
TEST_F(AdvancedPageTest, HighResolutionAsksToGiveUpTheDuplexUnit) {
  Install("GANNET.PPD");
  SettingsRecord in = defaults_;
  // Duplex is asked for (0x100) and done by the unit (0x200). It takes both for the question to
  // come up.
  in.priv.duplexFlags = DUPLEX_FLAG_REQUESTED | DUPLEX_FLAG_PRINTER_DUPLEXES;
  in.dm.dmDuplex = DMDUPLEX_VERTICAL;
  struct Case {
    SHORT before;
    INT answer;
    SHORT quality;
    WORD duplex;
    INT checked;
  };
  // Cancel is tried from two resolutions to show that it returns to the one before and not to a
  // fixed value. After OK both duplex bits are gone.
  for (const Case c : {Case{300, VK_ESCAPE, 300, 0x300, 239}, Case{600, VK_ESCAPE, 600, 0x300, 238},
                       Case{600, VK_RETURN, 1200, 0, 236}}) {
    SCOPED_TRACE(c.answer);
    PxClearRequests();
    in.dm.dmPrintQuality = c.before;
    // The click opens the message box, the second step answers it and the third looks at the page
    // again, so the order of the three is fixed.
    const SettingsRecord out = Run(in, {
                                           [](HWND page) { Click(page, 236); },
                                           [&](HWND) { PxPostKeyPress(c.answer); },
                                           [&](HWND page) {
                                             EXPECT_TRUE(Checked(page, c.checked));
                                           },
                                       });
    // One box exactly: putting the old resolution back must not ask again.
    EXPECT_EQ(MessageTexts(), std::vector<std::u16string>{u"HQ1200 Setting"});
    EXPECT_EQ(out.dm.dmPrintQuality, c.quality);
    EXPECT_EQ(out.priv.duplexFlags & 0x300, c.duplex);
  }
}

// Help for the page and for the section buttons names the section showing;
// a section whose help id has no topic shows the page's overview.
TEST_F(AdvancedPageTest, HelpFollowsTheCurrentSection) {
  Install("BITTERN.PPD");
  Run(defaults_, {
                     [](HWND page) {
                       NMHDR header{GetParent(page), 0, PSN_HELP};
                       SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
                       // Help is asked for on the Watermark button while Print Quality shows. The
                       // expected topic is the one for Print Quality, so the section counts and
                       // not the button.
                       HELPINFO info{sizeof info, HELPINFO_WINDOW, 193, GetDlgItem(page, 193), 0, {100, 100}};
                       SendMessageW(page, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
                       // The help messages above are sent and handled at once, while this click is
                       // only posted, so both still meet the old section.
                       Click(page, 194);
                     },
                     [](HWND page) {
                       NMHDR header{GetParent(page), 0, PSN_HELP};
                       SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
                       HELPINFO info{sizeof info, HELPINFO_WINDOW, 191, GetDlgItem(page, 191), 0, {100, 100}};
                       SendMessageW(page, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
                     },
                 });
  // Each section gives two topics: the help notification opens the full one, and WM_HELP on a
  // control opens the one ending in _small.
  EXPECT_EQ(Requests(PX_REQUEST_HTMLHELP, 1), (std::vector<std::u16string>{u"html/as_print_quality.htm", u"html/as_print_quality_small.htm",
                                                 u"html/as_page.htm", u"html/as_page_small.htm"}));
}

// Which duplex controls are enabled, for the print processor, the unit and
// the paper, with duplex and the binding offset on or off.
TEST_F(AdvancedPageTest, DuplexEnablingMatrix) {
  struct Case {
    const char* what;
    bool processor;
    bool mpTray;
    bool userPaper;
    WORD duplex;
    bool binding;
    // Duplex box, unit, manual, a type, binding box, offset edit, Default.
    std::vector<bool> enabled;
  };
  // User paper rules out the unit. With the print processor, manual duplex remains; without it
  // nothing remains, so even the duplex box and Default are off. The offset edit needs both duplex
  // and the binding box.
  const Case cases[] = {
      {"unit, off", false, true, false, 0x200, false, {true, false, false, false, false, false, true}},
      {"unit, on", false, true, false, 0x300, false, {true, true, false, true, true, false, true}},
      {"unit, on, binding", false, true, false, 0x300, true, {true, true, false, true, true, true, true}},
      {"unit and processor, on", true, true, false, 0x300, false, {true, true, true, true, true, false, true}},
      {"user paper, processor", true, true, true, 0x300, false, {true, false, true, true, true, false, true}},
      {"user paper, no processor", false, true, true, 0x300, false, {false, false, false, false, false, false, false}},
      // Without a unit to choose, the unit and manual buttons are hidden.
      {"no unit, processor", true, false, false, 0x100, false, {true, false, false, true, true, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Installed anew for each case, because the print processor belongs to the printer.
    Install("BITTERN.PPD", c.processor);
    SettingsRecord in = defaults_;
    in.priv.sourceFlags = static_cast<WORD>(c.mpTray ? in.priv.sourceFlags | SOURCE_FLAG_MP_TRAY
                                                     : in.priv.sourceFlags & ~SOURCE_FLAG_MP_TRAY);
    in.priv.accessoriesLow = 0;
    in.priv.duplexFlags = c.duplex;
    // Keeps the public field in step with the driver's own flag, so the sheet opens on a record
    // that agrees with itself.
    in.dm.dmDuplex = (c.duplex & DUPLEX_FLAG_REQUESTED) ? DMDUPLEX_VERTICAL : DMDUPLEX_SIMPLEX;
    in.priv.bindingOptions = c.binding ? BINDING_OFFSET_ENABLED : 0;
    if (c.userPaper) {
      in.dm.dmPaperSize = 256;
      in.priv.customWidth = 1000;
      in.priv.customLength = 2000;
    }
    Run(in, {[](HWND page) { Click(page, 192); },
             [&](HWND page) {
               std::vector<bool> enabled;
               // The ids stand in the order of Case::enabled; a change in one needs the same
               // change in the other.
               for (INT id : {258, 259, 260, 263, 270, 271, 16}) enabled.push_back(Enabled(page, id));
               EXPECT_EQ(enabled, c.enabled);
               // Without the flag the unit button is not just disabled but hidden.
               EXPECT_EQ(Visible(page, 259), c.mpTray);
               EXPECT_FALSE(Enabled(page, 257));
             }},
        false);
  }
}

// A manual source chosen on the Basic page leaves duplex to be done by hand.
TEST_F(AdvancedPageTest, ManualSourceGivesUpTheDuplexUnit) {
  Install("BITTERN.PPD", true);
  SettingsRecord in = defaults_;
  in.priv.duplexFlags = 0x300;
  in.dm.dmDuplex = DMDUPLEX_VERTICAL;
  // Bit 6 stands in for the Basic page: it is the mark with which that page reports a manual
  // source, set here without opening it.
  in.priv.refreshFlags = 1u << 6;
  in.priv.destinationMode = 2;
  const SettingsRecord out = Run(in, {[](HWND page) { Click(page, 192); },
                                      [](HWND page) {
                                        EXPECT_TRUE(Checked(page, 260));
                                        EXPECT_FALSE(Enabled(page, 259));
                                        EXPECT_TRUE(Enabled(page, 260));
                                      }});
  // Duplex is still asked for (0x100), but the unit's bit (0x200) is gone, so the sheets are
  // turned by hand.
  EXPECT_EQ(out.priv.duplexFlags & 0x300, 0x100);
  EXPECT_EQ(out.priv.destinationMode, 0);
}

// Duplex steps: what each choice stores, dmDuplex by type and layout, and the
// captions of the types in the turned layout.
TEST_F(AdvancedPageTest, DuplexSteps) {
  Install("BITTERN.PPD");
  struct Case {
    const char* what;
    SHORT orientation;
    std::vector<INT> clicks;
    WORD duplex;
    SHORT dmDuplex;
    const char16_t* firstType;
  };
  // The low bits hold the type on top of 0x300: 265 adds 2 and 267 adds 4. dmDuplex depends on
  // type and layout together, so 0x304 is vertical in portrait and horizontal in landscape.
  // Turning duplex off leaves 0x200, with the unit still chosen.
  const Case cases[] = {
      {"on", DMORIENT_PORTRAIT, {258}, 0x300, DMDUPLEX_VERTICAL, u"Flip on &Left Edge"},
      {"top edge", DMORIENT_PORTRAIT, {258, 265}, 0x302, DMDUPLEX_HORIZONTAL, u"Flip on &Left Edge"},
      {"no reverse", DMORIENT_PORTRAIT, {258, 267}, 0x304, DMDUPLEX_VERTICAL, u"Flip on &Left Edge"},
      {"landscape", DMORIENT_LANDSCAPE, {258}, 0x300, DMDUPLEX_VERTICAL, u"Flip on &Top Edge"},
      {"landscape no reverse", DMORIENT_LANDSCAPE, {258, 267}, 0x304, DMDUPLEX_HORIZONTAL, u"Flip on &Top Edge"},
      {"on and off", DMORIENT_PORTRAIT, {258, 258}, 0x200, DMDUPLEX_SIMPLEX, u"Flip on &Left Edge"},
      {"Default", DMORIENT_PORTRAIT, {258, 266, 270, 16}, 0x200, DMDUPLEX_SIMPLEX, u"Flip on &Left Edge"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SettingsRecord in = defaults_;
    in.dm.dmOrientation = c.orientation;
    // The section has to be opened first: its controls are hidden until then, and Click refuses
    // hidden ones.
    std::vector<Step> steps{[](HWND page) { Click(page, 192); }};
    for (INT id : c.clicks) steps.push_back([id](HWND page) { Click(page, id); });
    // The first type changes its caption with the layout, from the left edge in portrait to the
    // top edge in landscape.
    steps.push_back([&](HWND page) { EXPECT_EQ(Text(page, 263), c.firstType); });
    const SettingsRecord out = Run(in, steps);
    // Compared whole, without a mask, so a type bit left over from an earlier click would show.
    EXPECT_EQ(out.priv.duplexFlags, c.duplex);
    EXPECT_EQ(out.dm.dmDuplex, c.dmDuplex);
  }
}

// The binding offset in millimetres or inches: values in range are stored,
// others are refused with the range message and the stored value comes back.
TEST_F(AdvancedPageTest, BindingOffset) {
  Install("BITTERN.PPD");
  struct Case {
    const char* what;
    WORD stored;
    BYTE options;  // bindingOptions before
    const char16_t* typed;
    INT unitClick;  // 0: none
    WORD offset;
    BYTE optionsAfter;
    const char16_t* shown;
    size_t messages;
  };
  constexpr BYTE ON = BINDING_OFFSET_ENABLED;
  constexpr BYTE INCH = BINDING_OFFSET_IN_INCHES;
  // The offset is stored in tenths of a millimetre whichever unit is shown: 12.5 mm is 125, and
  // 254 is 25.4 mm or 1.00 inch. The limit of 2032 is 203.2 mm, exactly 8 inches. Millimetres take
  // one decimal, inches two. A refused text also stops a change of unit, so the page stays with
  // inches.
  const Case cases[] = {
      {"12.5 mm", 0, ON, u"12.5", 0, 125, ON, u"12.5", 0},
      {"203.2 mm", 0, ON, u" 203.2", 0, 2032, ON, u" 203.2", 0},
      {"203.3 mm", 100, ON, u"203.3", 0, 100, ON, u"10.0", 1},
      {"two decimals in mm", 100, ON, u"1.25", 0, 100, ON, u"10.0", 1},
      {"minus", 100, ON, u"-1", 0, 100, ON, u"10.0", 1},
      {"not a number", 100, ON, u"1x", 0, 100, ON, u"10.0", 1},
      {"to inches", 254, ON, u"25.4", 274, 254, ON | INCH, u"1.00", 0},
      {"8.01 inches", 254, ON | INCH, u"8.01", 0, 254, ON | INCH, u"1.00", 1},
      {"to mm from 8.01 inches", 254, ON | INCH, u"8.01", 273, 254, ON | INCH, u"1.00", 1},
      {"8.00 inches", 0, ON | INCH, u"8.00", 0, 2032, ON | INCH, u"8.00", 0},
      {"off stores 0", 500, 0, nullptr, 0, 0, 0, u"50.0", 0},
      {"a stored 2100 is the farthest", 2100, ON, nullptr, 0, 2032, ON, u"203.2", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PxClearRequests();
    SettingsRecord in = defaults_;
    // The offset edit is enabled only with duplex on, so each case starts that way.
    in.priv.duplexFlags = 0x300;
    in.dm.dmDuplex = DMDUPLEX_VERTICAL;
    in.priv.bindingOffset = c.stored;
    in.priv.bindingOptions = c.options;
    std::vector<Step> steps{[](HWND page) { Click(page, 192); }};
    if (c.typed != nullptr) {
      steps.push_back([&](HWND page) {
        // The edit needs the focus first, because its text is checked when it loses it; setting
        // the text alone stores nothing.
        SetFocus(GetDlgItem(page, 271));
        SetDlgItemTextW(page, 271, c.typed);
        if (c.unitClick != 0) {
          // Clicking a unit button takes the focus from the edit as well, so the old text is
          // checked before the unit changes.
          Click(page, c.unitClick);
        } else {
          SetFocus(GetDlgItem(page, 263));
        }
      });
      // Closes the range message. Were it left open, the final OK would reach the message box and
      // not the sheet.
      if (c.messages != 0) steps.push_back([](HWND) { PxPostKeyPress(VK_RETURN); });
    }
    steps.push_back([&](HWND page) { EXPECT_EQ(Text(page, 271), c.shown); });
    const SettingsRecord out = Run(in, steps);
    // With the binding box off the record gets 0, although the edit still shows the 50.0 it was
    // opened with.
    EXPECT_EQ(out.priv.bindingOffset, c.offset);
    EXPECT_EQ(out.priv.bindingOptions, c.optionsAfter);
    // As many copies of the caption as messages are expected, so the count and the text are
    // checked in one comparison.
    EXPECT_EQ(MessageTexts(), std::vector<std::u16string>(c.messages, u"Binding Offset"));
  }
}

// While the range message is up, the edit losing the focus again asks nothing more.
TEST_F(AdvancedPageTest, OffsetMessageIsNotAskedTwice) {
  Install("BITTERN.PPD");
  SettingsRecord in = defaults_;
  in.priv.duplexFlags = 0x300;
  in.dm.dmDuplex = DMDUPLEX_VERTICAL;
  in.priv.bindingOptions = BINDING_OFFSET_ENABLED;
  Run(in, {[](HWND page) { Click(page, 192); },
           [](HWND page) {
             SetFocus(GetDlgItem(page, 271));
             // 999 mm is beyond the limit of 203.2, so moving the focus in the next line brings up
             // the message.
             SetDlgItemTextW(page, 271, u"999");
             SetFocus(GetDlgItem(page, 263));
           },
           [](HWND page) {
             SendMessageW(page, WM_COMMAND, MAKEWPARAM(271, EN_KILLFOCUS), reinterpret_cast<LPARAM>(GetDlgItem(page, 271)));
             PxPostKeyPress(VK_RETURN);
           }});
  EXPECT_EQ(MessageTexts(), std::vector<std::u16string>{u"Binding Offset"});
}

// The duplex unit at HQ 1200: turning duplex on asks to go to 600 dpi;
// Cancel leaves duplex off with manual duplex chosen.
TEST_F(AdvancedPageTest, DuplexUnitAsksToGiveUpHighResolution) {
  Install("GANNET.PPD");
  SettingsRecord in = defaults_;
  in.dm.dmPrintQuality = 1200;
  // Only the unit's bit is set: the unit is chosen but duplex is off, so HQ 1200 is still allowed
  // when the sheet opens.
  in.priv.duplexFlags = DUPLEX_FLAG_PRINTER_DUPLEXES;
  struct Case {
    INT answer;
    SHORT quality;
    WORD duplex;
  };
  // Cancel leaves neither bit: duplex stays off, and the unit is given up for manual duplex. OK
  // sets both and pays with the resolution.
  for (const Case c : {Case{VK_ESCAPE, 1200, 0x000}, Case{VK_RETURN, 600, 0x300}}) {
    SCOPED_TRACE(c.answer);
    PxClearRequests();
    const SettingsRecord out = Run(in, {[](HWND page) { Click(page, 192); },
                                        [](HWND page) { Click(page, 258); },
                                        [&](HWND) { PxPostKeyPress(c.answer); },
                                        [&](HWND page) {
                                          EXPECT_EQ(Checked(page, 258), c.duplex != 0);
                                          EXPECT_EQ(Checked(page, 259), c.duplex != 0);
                                          // Goes over to Print Quality, because the new resolution
                                          // has to show on that section's buttons and text as well
                                          // as in the record.
                                          Click(page, 191);
                                        },
                                        [&](HWND page) {
                                          EXPECT_TRUE(Checked(page, c.quality == 1200 ? 236 : 238));
                                          EXPECT_EQ(Text(page, 233), c.quality == 1200 ? u"HQ 1200" : u"600 dpi");
                                        }});
    EXPECT_EQ(MessageTexts(), std::vector<std::u16string>{u"Duplex Setting"});
    EXPECT_EQ(out.dm.dmPrintQuality, c.quality);
    EXPECT_EQ(out.priv.duplexFlags & 0x300, c.duplex);
  }
}

// Page Setting steps: scaling, the free percentage, mirror and reverse.
TEST_F(AdvancedPageTest, PageSettingSteps) {
  Install("BITTERN.PPD");
  // Makes a step that types a percentage as a user would: into the edit, then away to another
  // control, which is when the value is checked.
  const auto type = [](const char16_t* text) {
    return [text](HWND page) {
      SetFocus(GetDlgItem(page, 214));
      SetDlgItemTextW(page, 214, text);
      SetFocus(GetDlgItem(page, 217));
    };
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    BYTE scaling;
    WORD percent;
    BYTE pageFlags;
    bool listEnabled;
    bool percentEnabled;
    const char16_t* percentText;
    size_t beeps;
  };
  // Fit enables the list and free scaling the edit. A number out of range (401) falls back to 100
  // silently, while a text that is not a number beeps. Leaving free scaling resets the percentage,
  // so 50 does not linger in the record. Mirror and reverse are the two low bits, together 3.
  const Case cases[] = {
      {"fit", {[](HWND page) { Click(page, 209); }}, 1, 100, 0, true, false, u"100", 0},
      {"free 150", {[](HWND page) { Click(page, 210); }, type(u"150")}, 2, 150, 0, false, true, u"150", 0},
      {"free 401 is refused", {[](HWND page) { Click(page, 210); }, type(u"401")}, 2, 100, 0, false, true, u"100", 0},
      {"free letters beep", {[](HWND page) { Click(page, 210); }, type(u"4x")}, 2, 100, 0, false, true, u"100", 1},
      {"free then off", {[](HWND page) { Click(page, 210); }, type(u"50"), [](HWND page) { Click(page, 208); }},
       0, 100, 0, false, false, u"100", 0},
      {"mirror and reverse", {[](HWND page) { Click(page, 217); }, [](HWND page) { Click(page, 228); }}, 0, 100, 3,
       false, false, u"100", 0},
      {"Default", {[](HWND page) { Click(page, 210); }, type(u"60"), [](HWND page) { Click(page, 217); },
                   [](HWND page) { Click(page, 16); }},
       0, 100, 0, false, false, u"100", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PxClearRequests();
    std::vector<Step> steps{[](HWND page) { Click(page, 194); }};
    // The steps of the case follow the one that opens the section and come before the one that
    // checks it.
    steps.insert(steps.end(), c.steps.begin(), c.steps.end());
    steps.push_back([&](HWND page) {
      EXPECT_EQ(Enabled(page, 212), c.listEnabled);
      EXPECT_EQ(Enabled(page, 214), c.percentEnabled);
      EXPECT_EQ(Text(page, 214), c.percentText);
      EXPECT_EQ(Visible(page, 203), true);
      // A Print Quality control, looked at to make sure that the sections do not overlap.
      EXPECT_FALSE(Visible(page, 236));
    });
    const SettingsRecord out = Run(defaults_, steps);
    EXPECT_EQ(out.priv.scalingMode, c.scaling);
    EXPECT_EQ(out.priv.scalePercent, c.percent);
    // The public scale repeats the driver's percentage, which is 100 unless free scaling holds a
    // valid other value.
    EXPECT_EQ(out.dm.dmScale, static_cast<SHORT>(c.percent));
    EXPECT_EQ(out.priv.pageFlags & 3, c.pageFlags);
    EXPECT_EQ(Requests(PX_REQUEST_BEEP).size(), c.beeps);
  }
}

// What the Basic page tells the Advanced page: scaling turned off there
// turns it off here, a fit chosen there shows here.
TEST_F(AdvancedPageTest, LinksFromTheBasicPage) {
  Install("BITTERN.PPD");
  SettingsRecord in = defaults_;
  // A fit is set in the record itself, so the page has to show it on opening, without a click.
  in.priv.scalingMode = 1;
  in.priv.fitPaperSize2 = 9;
  const SettingsRecord out = Run(in, {[](HWND page) { Click(page, 194); },
                                      [](HWND page) {
                                        EXPECT_TRUE(Checked(page, 209));
                                        EXPECT_TRUE(Enabled(page, 212));
                                        // Sent and not posted, so the page has changed when the
                                        // call returns and can be checked in the same step.
                                        SendMessageW(page, PXM_PAGE_LINK, LINK_SCALING_OFF, 0);
                                        EXPECT_TRUE(Checked(page, 208));
                                        EXPECT_FALSE(Enabled(page, 212));
                                        // The text that went with the fit is cleared along with
                                        // it.
                                        EXPECT_EQ(Text(page, 204), u"");
                                      }});
  EXPECT_EQ(out.priv.scalingMode, 0);
  EXPECT_EQ(out.dm.dmScale, 100);
}

// Scaling and multiple pages per sheet exclude each other: the user is asked
// to go back to one page per sheet.
TEST_F(AdvancedPageTest, ScalingAsksToResetMultiplePages) {
  Install("BITTERN.PPD", true);
  SettingsRecord in = defaults_;
  in.priv.pagesPerSheet = 4;
  // Cancel keeps four pages and leaves scaling off; OK turns free scaling on (2) and goes back to
  // one page per sheet.
  for (const auto& [answer, scaling, pages] : {std::tuple{VK_ESCAPE, 0, 4}, std::tuple{VK_RETURN, 2, 1}}) {
    SCOPED_TRACE(answer);
    PxClearRequests();
    // The third step does not use the page: the message box is the active window by then, and the
    // key goes to it.
    const SettingsRecord out = Run(in, {[](HWND page) { Click(page, 194); }, [](HWND page) { Click(page, 210); },
                                        [answer](HWND) { PxPostKeyPress(answer); }});
    EXPECT_EQ(MessageTexts(), std::vector<std::u16string>{u"Scaling Setting"});
    EXPECT_EQ(out.priv.scalingMode, scaling);
    EXPECT_EQ(out.priv.pagesPerSheet, pages);
  }
}

// The page picture: a grey shadow, and the printed area framed in blue in fit mode.
TEST_F(AdvancedPageTest, PageSettingPicture) {
  Install("BITTERN.PPD");
  // Paints the picture afresh at each call and counts its blue and its mid-grey pixels, so the
  // counts reflect the state of the page at that moment.
  const auto colours = [](HWND page) {
    const HWND picture = GetDlgItem(page, 203);
    return std::pair{PixelsOf(picture, 0x0000FF), PixelsOf(picture, 0x808080)};
  };
  // Carries the count from one step to a later one. The plain picture may have blue of its own, so
  // the frame is measured as an increase, with a margin of 20 pixels.
  std::ptrdiff_t plainBlue = 0;
  Run(defaults_, {[](HWND page) { Click(page, 194); },
                  [&](HWND page) {
                    const auto [blue, grey] = colours(page);
                    plainBlue = blue;
                    EXPECT_GT(grey, 0);
                    // Chooses fit. The click is handled after this step, so the count above is
                    // still that of the plain picture.
                    Click(page, 209);
                  },
                  [&](HWND page) { EXPECT_GT(colours(page).first, plainBlue + 20); }});
}

// Device Options: the secure print warning shows below the box while a
// secure job is asked for; a click opens its help and remembers it as read.
// The memory shown follows a change the Accessories page announces.
TEST_F(AdvancedPageTest, DeviceOptionsWarningAndMemoryRefresh) {
  Install("BITTERN.PPD");
  SettingsRecord in = defaults_;
  in.priv.holdMode = 0x101;
  in.priv.holdPin = 1234;
  // The file the "read" mark goes into lies in this folder, so the folder has to be there first.
  ASSERT_TRUE(CreateUserDataFolder());
  const std::u16string options = PerUserFile(in.priv.optionIniName);
  // A null key removes the whole section, so the warning starts out unread even if an earlier run
  // had marked it.
  WritePrivateProfileStringW(u"SECURE", nullptr, nullptr, options.c_str());
  Run(in, {[](HWND page) {
             // Sent straight to the page in place of a click, so the section is open at once and
             // the checks can follow in this step.
             SendMessageW(page, WM_COMMAND, MAKEWPARAM(195, BN_CLICKED), 0);
             ASSERT_TRUE(Visible(page, 380));
             RECT box, icon;
             GetWindowRect(GetDlgItem(page, 362), &box);
             GetWindowRect(GetDlgItem(page, 380), &icon);
             // The icon hangs ten pixels to the left of the box, with its top on the box's lower
             // edge.
             EXPECT_EQ(icon.left, box.left - 10);
             EXPECT_EQ(icon.top, box.bottom);
             SendMessageW(page, WM_COMMAND, MAKEWPARAM(380, STN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, 380)));
             // The state the pages of the sheet share. Writing to it here plays the part of the
             // Accessories page.
             SheetState* state = PageState(page);
             state->settings.priv.installedMemoryMB = 96;
             // Bit 3 announces that the memory has changed; the new number alone is not an
             // announcement.
             state->settings.priv.refreshFlags |= 1u << 3;
             // Moves to the first tab. The next step asks for the Advanced page, which selects it
             // again, and that return is when the page shows the new memory.
             SendMessageW(Sheet(), PSM_SETCURSEL, 0, 0);
           },
           [](HWND page) { EXPECT_EQ(Text(page, 318), u"96"); }});
  EXPECT_EQ(Requests(PX_REQUEST_HTMLHELP, 1), std::vector<std::u16string>{u"html/as_device_sequre_warning.htm"});
  // The fallback is 0 and the section was removed at the start, so a 1 can only have been written
  // by the click on the warning.
  EXPECT_EQ(GetPrivateProfileIntW(u"SECURE", u"HELP", 0, options.c_str()), 1u);
}

}  // namespace
