// The Advanced page of the document sheet, driven as a user drives it: the
// section buttons and their order, the tooltip, and each section's steps
// with the record fields and controls they leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "pxwin/compstui.h"
#include "pxwin/controls.h"
#include "pxwin/dialogs.h"
#include "pxwin/htmlhelp.h"
#include "pxwin/prsht.h"
#include "pxwin/spooler.h"
#include "pxwin/user_driven.h"
#include "settings/defaults.h"
#include "support/printer_job.h"
#include "support/state.h"
#include "support/test_model.h"
#include "ui_library.h"

namespace {

using DocumentProperties = LONG (*)(HWND, HANDLE, LPWSTR, DEVMODEW*, DEVMODEW*, DWORD);
using Step = std::function<void(HWND page)>;
constexpr DWORD PROMPT_AND_COPY = 0x04 | 0x02;

std::vector<std::function<void()>> g_steps;
size_t g_next = 0;

BOOL RunSteps(void*) {
  if (g_next >= g_steps.size()) return FALSE;
  g_steps[g_next++]();
  return TRUE;
}

HWND Sheet() { return GetActiveWindow(); }

// The Advanced page, chosen when it is not the current one.
HWND AdvancedPage() {
  const HWND sheet = Sheet();
  HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
  if (page != nullptr && GetDlgItem(page, 191) != nullptr) return page;
  const auto tabs = PxSheetTabCaptions(sheet);
  const auto found = std::find(tabs.begin(), tabs.end(), u"Advanced");
  if (found == tabs.end()) return nullptr;
  SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(found - tabs.begin()), 0);
  return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

void Click(HWND page, INT id) {
  const HWND control = GetDlgItem(page, id);
  ASSERT_NE(control, nullptr) << id;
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

void Wait(DWORD ms) {
  PX_INPUT wait{PX_INPUT_WAIT, 0, {}, ms};
  PxPostInput(&wait);
}

std::u16string Text(HWND page, INT id) {
  WCHAR text[128] = {};
  GetWindowTextW(GetDlgItem(page, id), text, 128);
  return text;
}

bool Visible(HWND page, INT id) { return IsWindowVisible(GetDlgItem(page, id)) != FALSE; }
bool Enabled(HWND page, INT id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }
bool Checked(HWND page, INT id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

std::vector<std::u16string> MessageTexts() {
  std::vector<std::u16string> texts;
  for (DWORD i = 0; i < PxGetRequestCount(); ++i) {
    PX_REQUEST request{};
    PxGetRequest(i, &request);
    if (request.kind == PX_REQUEST_MESSAGEBOX) texts.emplace_back(request.text[1]);
  }
  return texts;
}

class AdvancedPageTest : public testing::Test {
 protected:
  void SetUp() override {
    g_steps.clear();
    g_next = 0;
    PxResetInput();
    PxClearRequests();
    PxSetInputIdleHandler(RunSteps, nullptr);
  }
  void TearDown() override {
    PxSetInputIdleHandler(nullptr, nullptr);
    PxResetInput();
  }

  // A printer of `model` whose stored defaults are the model's, and those defaults.
  void Install(const char* model) {
    const std::filesystem::path file = SourcePath(std::string("models/") + model);
    const ModelPtr data = LoadModelFile(file);
    ASSERT_TRUE(data != nullptr && MakeDefaultSettings(&defaults_, u"device", data.get(), false));
    printer_.emplace(file, TestPrinterSetup().Defaults(&defaults_.dm));
  }

  // Opens the document sheet on `in`, runs the steps on the Advanced page
  // and closes the sheet with OK (or Cancel); the record OK wrote.
  SettingsRecord Run(const SettingsRecord& in, const std::vector<Step>& steps, bool ok = true) {
    g_steps.clear();
    g_next = 0;
    for (const Step& step : steps) {
      g_steps.push_back([step] { step(AdvancedPage()); });
    }
    g_steps.push_back([ok] { PostMessageW(Sheet(), PSM_PRESSBUTTON, ok ? PSBTN_OK : PSBTN_CANCEL, 0); });
    const auto properties = library_.Export<DocumentProperties>("DrvDocumentProperties");
    std::u16string name = printer_->Name();
    SettingsRecord out{};
    SettingsRecord input = in;
    EXPECT_EQ(properties(nullptr, printer_->Handle(), name.data(), &out.dm, &input.dm, PROMPT_AND_COPY), ok ? 1 : 2);
    return out;
  }

  LoadedUiLibrary library_;
  SettingsRecord defaults_{};
  std::optional<TestPrinter> printer_;
};

// The dialog defaults file of the model decides which sections the buttons
// show and in which order; a file that names a kind it cannot have, or one
// kind twice, is not used.
TEST_F(AdvancedPageTest, SectionOrderFromTheDialogDefaultsFile) {
  Install("BITTERN.PPD");
  WCHAR folder[260] = {};
  DWORD needed = 0;
  ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed));
  char host[4096];
  const std::u16string path = std::u16string(folder) + u"\\3\\" + defaults_.priv.modelDefaultsName;
  ASSERT_TRUE(PxHostPathFromWindows(path.c_str(), host, sizeof host));
  std::filesystem::create_directories(std::filesystem::path(host).parent_path());
  struct Case {
    const char* file;  // none: no file
    std::vector<std::u16string> captions;
  };
  const std::vector<std::u16string> standard = {u" Print Quality&1", u" Duplex&2", u" Watermark&3",
                                                u" Page Setting&4", u" Device Options&5"};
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
    std::filesystem::remove(host);
    if (c.file != nullptr) std::ofstream(host) << c.file;
    Run(defaults_, {[&](HWND page) {
          for (size_t n = 0; n < 6; ++n) {
            const INT id = static_cast<INT>(191 + n);
            SCOPED_TRACE(id);
            EXPECT_EQ(Visible(page, id), n < c.captions.size());
            if (n < c.captions.size()) {
              EXPECT_EQ(Text(page, id), c.captions[n]);
              RECT rect;
              GetWindowRect(GetDlgItem(page, id), &rect);
              EXPECT_EQ(rect.right - rect.left, rect.bottom - rect.top);
            }
          }
        }});
  }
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
                       Wait(299);
                     },
                     [](HWND page) {
                       EXPECT_FALSE(Visible(page, 197));
                       Wait(1);
                     },
                     [](HWND page) {
                       ASSERT_TRUE(Visible(page, 197));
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
                                                  EXPECT_EQ(Text(page, 238), u"600 dp&i");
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
                                                  PX_INPUT alt{PX_INPUT_KEYDOWN, VK_MENU, {}, 0};
                                                  PxPostInput(&alt);
                                                  PxPostKeyPress('P');
                                                  alt.kind = PX_INPUT_KEYUP;
                                                  PxPostInput(&alt);
                                                },
                                                [](HWND page) {
                                                  EXPECT_FALSE(Checked(page, 239));
                                                  Click(page, 191);
                                                },
                                                [](HWND page) {
                                                  EXPECT_TRUE(Visible(page, 239));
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
  const BYTE gray = defaults_.priv.grayFlags & 1;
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
    for (INT id : c.clicks) steps.push_back([id](HWND page) { Click(page, id); });
    steps.push_back([&](HWND page) {
      EXPECT_EQ(Text(page, 233), c.text);
      EXPECT_EQ(Enabled(page, 243), c.tonerEnabled);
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

// HQ 1200 and duplex by the duplex unit exclude each other: the user is
// asked, Cancel keeps the earlier resolution, OK gives duplex up.
TEST_F(AdvancedPageTest, HighResolutionAsksToGiveUpTheDuplexUnit) {
  Install("GANNET.PPD");
  SettingsRecord in = defaults_;
  in.priv.duplexFlags = DUPLEX_FLAG_REQUESTED | DUPLEX_FLAG_PRINTER_DUPLEXES;
  in.dm.dmDuplex = DMDUPLEX_VERTICAL;
  struct Case {
    SHORT before;
    INT answer;
    SHORT quality;
    WORD duplex;
    INT checked;
  };
  for (const Case c : {Case{300, VK_ESCAPE, 300, 0x300, 239}, Case{600, VK_ESCAPE, 600, 0x300, 238},
                       Case{600, VK_RETURN, 1200, 0, 236}}) {
    SCOPED_TRACE(c.answer);
    PxClearRequests();
    in.dm.dmPrintQuality = c.before;
    const SettingsRecord out = Run(in, {
                                           [](HWND page) { Click(page, 236); },
                                           [&](HWND) { PxPostKeyPress(c.answer); },
                                           [&](HWND page) {
                                             EXPECT_TRUE(Checked(page, c.checked));
                                           },
                                       });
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
                       HELPINFO info{sizeof info, HELPINFO_WINDOW, 193, GetDlgItem(page, 193), 0, {100, 100}};
                       SendMessageW(page, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
                       Click(page, 194);
                     },
                     [](HWND page) {
                       NMHDR header{GetParent(page), 0, PSN_HELP};
                       SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
                       HELPINFO info{sizeof info, HELPINFO_WINDOW, 191, GetDlgItem(page, 191), 0, {100, 100}};
                       SendMessageW(page, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
                     },
                 });
  std::vector<std::u16string> topics;
  for (DWORD i = 0; i < PxGetRequestCount(); ++i) {
    PX_REQUEST request{};
    PxGetRequest(i, &request);
    if (request.kind == PX_REQUEST_HTMLHELP && request.number == HH_DISPLAY_TOPIC) topics.emplace_back(request.text[1]);
  }
  EXPECT_EQ(topics, (std::vector<std::u16string>{u"html/as_print_quality.htm", u"html/as_print_quality_small.htm",
                                                 u"html/as_page.htm", u"html/as_page_small.htm"}));
}

}  // namespace
