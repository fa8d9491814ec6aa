// The font, colour and open-file dialogs answered by driven steps, as a
// script or a user answers them, and FindWindowW.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pxwin/commdlg.h"
#include "pxwin/controls.h"
#include "pxwin/kernel.h"
#include "pxwin/user_driven.h"
#include "support/driven_steps.h"

namespace {

// Drives the modal font, colour and open-file dialogs by a list of steps, each called with the
// window then waiting for an answer, be it the dialog or a message box over it. A step checks and
// fills controls and presses a button; when the dialog call returns, the test checks the caller's
// structure. Refused input takes three steps: the bad entry, the message box, and the corrected
// entry in the same dialog. The last test finds windows by class and caption without any steps.
void Press(HWND dialog, INT id) { DrivenSteps::Press(dialog, id); }

// Reads at most 255 characters; the zeroed buffer gives an empty string when nothing is read.
std::u16string TextOf(HWND dialog, INT id) {
  WCHAR text[256] = {};
  GetDlgItemTextW(dialog, id, text, 256);
  return text;
}

// An empty result means that no message box was shown.
std::u16string LastMessage() {
  const std::vector<std::u16string> shown = DrivenSteps::Messages();
  return shown.empty() ? std::u16string() : shown.back();
}

class CommonDialogs : public testing::Test {
 protected:
  // A new fixture is made for each test, so each one has its own step list.
  DrivenSteps steps_;
};

TEST_F(CommonDialogs, FontDialogShowsTheFontAndTakesTheChoice) {
  LOGFONTW font{};
  font.lfHeight = -16;  // 12 points on the screen
  // Copies the 11 letters without a terminator; the zeroed structure supplies it.
  std::u16string(u"Courier New").copy(font.lfFaceName, 11);
  CHOOSEFONTW choice{};
  choice.lStructSize = sizeof choice;
  choice.lpLogFont = &font;
  choice.Flags = CF_INITTOLOGFONTSTRUCT | CF_SCREENFONTS;
  // The face set in the first step is not set again in the third, so the result also shows that a
  // refused entry leaves the other controls as they were.
  steps_.Set({[](HWND dialog) {
               EXPECT_EQ(TextOf(dialog, CDLG_FACE), u"Courier New");
               EXPECT_EQ(TextOf(dialog, CDLG_SIZE), u"12");
               SetDlgItemTextW(dialog, CDLG_FACE, u"Times New Roman");
               SetDlgItemTextW(dialog, CDLG_SIZE, u"x9");
               Press(dialog, IDOK);
             },
             [](HWND box) { Press(box, IDOK); },  // the size is refused; the dialog stays
             [](HWND dialog) {
               SetDlgItemTextW(dialog, CDLG_SIZE, u"24");
               // Style entry 3 is bold italic, as the weight and italic checks below confirm.
               SendDlgItemMessageW(dialog, CDLG_STYLE, CB_SETCURSEL, 3, 0);
               CheckDlgButton(dialog, CDLG_UNDERLINE, BST_CHECKED);
               Press(dialog, IDOK);
             }});
  ASSERT_TRUE(ChooseFontW(&choice));
  EXPECT_EQ(LastMessage(), u"Size must be a number from 1 to 1638.");
  EXPECT_EQ(std::u16string(font.lfFaceName), u"Times New Roman");
  // 24 points at 96 dots per inch are 24 * 96 / 72 = 32 pixels; the minus sign marks character
  // height, not cell height.
  EXPECT_EQ(font.lfHeight, -32);
  EXPECT_EQ(font.lfWeight, FW_BOLD);
  EXPECT_EQ(font.lfItalic, 1);
  EXPECT_EQ(font.lfUnderline, 1);
  // The point size is given in tenths.
  EXPECT_EQ(choice.iPointSize, 240);
  EXPECT_EQ(choice.nFontType, BOLD_FONTTYPE | ITALIC_FONTTYPE | SCREEN_FONTTYPE);
}

TEST_F(CommonDialogs, CancelAndBadStructuresLeaveTheChoiceAlone) {
  LOGFONTW font{};
  font.lfHeight = -16;
  CHOOSEFONTW fontChoice{};
  fontChoice.lStructSize = sizeof fontChoice;
  fontChoice.lpLogFont = &font;
  steps_.Set({[](HWND dialog) { Press(dialog, IDCANCEL); }});
  EXPECT_FALSE(ChooseFontW(&fontChoice));
  // Zero tells a cancelled dialog from a failed one, as both return FALSE.
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(font.lfHeight, -16);

  struct Case {
    const char* name;
    std::function<BOOL()> call;
    DWORD error;
  };
  COLORREF custom[16] = {};
  // The structures start zeroed and set just what is needed to reach the error in question. The
  // last is complete, so its dialog opens and fails because no step is there to answer it.
  const std::vector<Case> cases = {
      {"font size", [] { CHOOSEFONTW c{}; c.lStructSize = 4; return ChooseFontW(&c); }, CDERR_STRUCTSIZE},
      {"no font", [] { CHOOSEFONTW c{}; c.lStructSize = sizeof c; return ChooseFontW(&c); }, CDERR_INITIALIZATION},
      {"font hook", [&] { CHOOSEFONTW c{}; c.lStructSize = sizeof c; c.lpLogFont = &font; c.Flags = CF_ENABLEHOOK;
                          return ChooseFontW(&c); }, CDERR_NOTEMPLATE},
      {"no custom colours", [] { CHOOSECOLORW c{}; c.lStructSize = sizeof c; return ChooseColorW(&c); },
       CDERR_INITIALIZATION},
      {"colour size", [&] { CHOOSECOLORW c{}; c.lpCustColors = custom; return ChooseColorW(&c); }, CDERR_STRUCTSIZE},
      {"no file buffer", [] { OPENFILENAMEW c{}; c.lStructSize = sizeof c; return GetOpenFileNameW(&c); },
       CDERR_INITIALIZATION},
      {"input ran out", [&] { CHOOSECOLORW c{}; c.lStructSize = sizeof c; c.lpCustColors = custom;
                              return ChooseColorW(&c); }, CDERR_DIALOGFAILURE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With no steps, a dialog that opened when it should not would fail with CDERR_DIALOGFAILURE
    // instead of the expected code.
    steps_.Set({});
    EXPECT_FALSE(c.call());
    EXPECT_EQ(CommDlgExtendedError(), c.error);
  }
}

TEST_F(CommonDialogs, ColourDialogTakesBasicColoursAndComponents) {
  COLORREF custom[16] = {};
  CHOOSECOLORW choice{};
  choice.lStructSize = sizeof choice;
  choice.lpCustColors = custom;
  // A COLORREF holds blue, green and red from high byte to low, so this is pure green.
  choice.rgbResult = 0x00FF00;
  choice.Flags = CC_RGBINIT;
  steps_.Set({[](HWND dialog) {
               EXPECT_EQ(TextOf(dialog, CDLG_GREEN), u"255");
               EXPECT_EQ(SendDlgItemMessageW(dialog, CDLG_BASIC_COLOURS, CB_GETCURSEL, 0, 0), 10);
               SendDlgItemMessageW(dialog, CDLG_BASIC_COLOURS, CB_SETCURSEL, 12, 0);
               // CB_SETCURSEL sends no notification to the parent, so the step sends the one a
               // user's choice would cause; the component fields follow from it.
               SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(CDLG_BASIC_COLOURS, CBN_SELCHANGE), 0);
               EXPECT_EQ(TextOf(dialog, CDLG_BLUE), u"255");
               SetDlgItemTextW(dialog, CDLG_RED, u"300");
               Press(dialog, IDOK);
             },
             [](HWND box) { Press(box, IDOK); },
             [](HWND dialog) {
               SetDlgItemTextW(dialog, CDLG_RED, u"16");
               Press(dialog, IDOK);
             }});
  ASSERT_TRUE(ChooseColorW(&choice));
  EXPECT_EQ(LastMessage(), u"Enter a value from 0 to 255.");
  // Blue 255 and green 0 come from the basic colour, red 16 (0x10) from the corrected field.
  EXPECT_EQ(choice.rgbResult, 0xFF0010u);
}

TEST_F(CommonDialogs, OpenFileJoinsTheFolderAndChecksTheFile) {
  const std::u16string folder = u"C:\\Windows\\Temp";
  // The result is ignored because the folder may already exist.
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::u16string path = folder + u"\\macro.prn";
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // The file was opened without sharing, so it must be closed before the dialog can open it.
  CloseHandle(file);

  WCHAR name[64] = u"";
  WCHAR title[16] = u"";
  OPENFILENAMEW choice{};
  choice.lStructSize = sizeof choice;
  // Pairs of label and pattern, ended by an empty string; the literal's own terminator supplies
  // the last null.
  choice.lpstrFilter = u"Print files\0*.prn\0All files\0*.*\0";
  // Filter indexes count from 1 and combo box entries from 0, so the first step expects entry 1;
  // choosing entry 0 later comes back as index 1.
  choice.nFilterIndex = 2;
  choice.lpstrFile = name;
  choice.nMaxFile = 64;
  choice.lpstrFileTitle = title;
  choice.nMaxFileTitle = 16;
  choice.lpstrInitialDir = folder.c_str();
  choice.Flags = OFN_FILEMUSTEXIST;
  steps_.Set({[](HWND dialog) {
               EXPECT_EQ(SendDlgItemMessageW(dialog, CDLG_FILE_TYPE, CB_GETCURSEL, 0, 0), 1);
               // A bare name is looked up in the initial folder. OFN_FILEMUSTEXIST makes the
               // missing file a message, after which the dialog stays open.
               SetDlgItemTextW(dialog, CDLG_FILE_NAME, u"missing.prn");
               Press(dialog, IDOK);
             },
             [](HWND box) { Press(box, IDOK); },
             [](HWND dialog) {
               SendDlgItemMessageW(dialog, CDLG_FILE_TYPE, CB_SETCURSEL, 0, 0);
               SetDlgItemTextW(dialog, CDLG_FILE_NAME, u"macro.prn");
               Press(dialog, IDOK);
             }});
  ASSERT_TRUE(GetOpenFileNameW(&choice));
  EXPECT_NE(LastMessage().find(u"File not found."), std::u16string::npos);
  EXPECT_EQ(std::u16string(name), path);
  EXPECT_EQ(std::u16string(title), u"macro.prn");
  // The folder has 15 characters, so after the backslash the name starts at 16, and the extension
  // "prn" at 22 of 25.
  EXPECT_EQ(choice.nFileOffset, folder.size() + 1);
  EXPECT_EQ(choice.nFileExtension, path.size() - 3);
  EXPECT_EQ(choice.nFilterIndex, 1u);

  // A buffer too short for the path fails and says how much is needed.
  WCHAR shortName[8] = u"";
  choice.lpstrFile = shortName;
  choice.nMaxFile = 8;
  // Goes straight to the step that types macro.prn; the first would now fail its check, as
  // nFilterIndex has become 1.
  steps_.Restart(2);
  EXPECT_FALSE(GetOpenFileNameW(&choice));
  EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
  // The needed length takes the place of the first character: 25 for the path and one for the
  // terminator, 26.
  EXPECT_EQ(shortName[0], path.size() + 1);
}

TEST_F(CommonDialogs, TheDialogsAreFoundByNameInTheirLibrary) {
  HMODULE library = LoadLibraryW(u"comdlg32.dll");
  ASSERT_NE(library, nullptr);
  for (const char* name : {"ChooseFontW", "ChooseColorW", "GetOpenFileNameW", "CommDlgExtendedError"}) {
    EXPECT_NE(GetProcAddress(library, name), nullptr) << name;
  }
  // Looking the function up by name must lead to the same code as linking to it.
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(library, "ChooseFontW")), reinterpret_cast<void*>(&ChooseFontW));
  FreeLibrary(library);
}

// The window class needs a procedure; this one leaves all messages to the default handling.
LRESULT Plain(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST(FindWindow, FindsTopLevelWindowsByClassAndCaption) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = Plain;
  windowClass.lpszClassName = u"PxFindTest";
  ASSERT_NE(RegisterClassExW(&windowClass), 0);
  const HWND first = CreateWindowExW(0, u"PxFindTest", u"Monitor", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                     nullptr, nullptr);
  const HWND second = CreateWindowExW(0, u"PxFindTest", u"Other", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                      nullptr, nullptr);
  const HWND child = CreateWindowExW(0, u"PxFindTest", u"Inner", WS_CHILD, 0, 0, 10, 10, first, nullptr, nullptr,
                                     nullptr);
  // Class names match without regard to case. Both top-level windows fit, and the one made first
  // is expected.
  EXPECT_EQ(FindWindowW(u"pxfindtest", nullptr), first);
  EXPECT_EQ(FindWindowW(u"PxFindTest", u"OTHER"), second);
  EXPECT_EQ(FindWindowW(nullptr, u"Other"), second);
  // Clears the code so that the one checked below comes from the failed search.
  SetLastError(0);
  // Class and caption fit the child window, but only top-level windows are searched.
  EXPECT_EQ(FindWindowW(u"PxFindTest", u"Inner"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // The child goes before its parent, because destroying the parent destroys its children and
  // leaves their handles stale.
  DestroyWindow(child);
  DestroyWindow(first);
  EXPECT_EQ(FindWindowW(u"PxFindTest", nullptr), second);
  DestroyWindow(second);
  EXPECT_EQ(FindWindowW(u"PxFindTest", nullptr), nullptr);
  // A class can be unregistered only once its windows are gone.
  UnregisterClassW(u"PxFindTest", nullptr);
}

}  // namespace
