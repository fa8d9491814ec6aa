#include <gtest/gtest.h>

#include <algorithm>

#include "dialog_fixture.h"
#include "pxwin/gdi.h"
#include "pxwin/kernel.h"

using namespace usertest;

namespace {

constexpr DWORD CHILD = WS_CHILD | WS_VISIBLE;

// Dialog units follow the dialog font: a horizontal unit is a quarter of
// the average width of the Latin letters, a vertical one an eighth of the
// font's height.
TEST(DialogLayout, DialogUnitsFromTheFont) {
  for (WORD points : {8, 10}) {
    SCOPED_TRACE(points);
    PxDialogBuilder b(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 10, 20, 200, 100, u"Units", points, u"Tahoma");
    b.Control(0x80, 1, u"OK", CHILD | BS_PUSHBUTTON, 40, 80, 50, 14);
    DialogFixture fixture(b);
    ASSERT_NE(fixture.dialog, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontW(-MulDiv(points, 96, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Tahoma");
    SelectObject(dc, font);
    SIZE letters;
    GetTextExtentPoint32W(dc, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters);
    TEXTMETRICW metrics;
    GetTextMetricsW(dc, &metrics);
    DeleteDC(dc);
    DeleteObject(font);
    const LONG baseX = (letters.cx / 26 + 1) / 2, baseY = metrics.tmHeight;
    RECT units{40, 80, 90, 94};
    ASSERT_TRUE(MapDialogRect(fixture.dialog, &units));
    EXPECT_EQ(units.left, MulDiv(40, baseX, 4));
    EXPECT_EQ(units.bottom, MulDiv(94, baseY, 8));
    RECT client, button, frame;
    GetClientRect(fixture.dialog, &client);
    EXPECT_EQ(client.right, MulDiv(200, baseX, 4));
    EXPECT_EQ(client.bottom, MulDiv(100, baseY, 8));
    GetWindowRect(fixture.Item(1), &button);
    GetWindowRect(fixture.dialog, &frame);
    POINT origin{0, 0};
    ClientToScreen(fixture.dialog, &origin);
    EXPECT_EQ(button.left - origin.x, units.left);
    EXPECT_EQ(button.right - button.left, units.right - units.left);
    EXPECT_GT(origin.y - frame.top, 20);  // the caption
  }
  // Without DS_SETFONT the system font's units apply.
  const LONG base = GetDialogBaseUnits();
  EXPECT_GT(LOWORD(static_cast<ULONG_PTR>(base)), 4);
  EXPECT_GT(HIWORD(static_cast<ULONG_PTR>(base)), 10);
}

// A template cut anywhere short is refused, never read past.
TEST(DialogLayout, TruncatedTemplatesAreRefused) {
  PxDialogBuilder b(WS_POPUP, 0, 0, 100, 50, u"Cut");
  b.Control(0x80, 1, u"OK", CHILD, 5, 5, 50, 14).Control(u"NoSuchClass", 2, u"x", CHILD, 5, 25, 50, 14);
  const std::vector<BYTE>& bytes = b.Bytes();
  for (size_t size = 0; size < bytes.size(); ++size) {
    EXPECT_EQ(PxCreateDialogFromBytes(nullptr, bytes.data(), size, nullptr, RecordingProc, 0), nullptr) << size;
  }
  // A control of an unknown class fails the dialog.
  EXPECT_EQ(PxCreateDialogFromBytes(nullptr, bytes.data(), bytes.size(), nullptr, RecordingProc, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

PxDialogBuilder Keyboard() {
  PxDialogBuilder b(WS_POPUP | WS_VISIBLE | WS_CAPTION, 0, 0, 220, 120, u"Keys");
  b.Control(0x82, 100, u"&Name:", CHILD, 5, 5, 30, 10)
      .Control(0x81, 101, u"", CHILD | WS_TABSTOP | WS_BORDER, 40, 5, 80, 12)
      .Control(0x80, 102, u"&Skipped", CHILD | WS_TABSTOP | WS_DISABLED | BS_AUTOCHECKBOX, 5, 20, 80, 10)
      .Control(0x80, 103, u"&Duplex", CHILD | WS_TABSTOP | BS_AUTOCHECKBOX, 5, 35, 80, 10)
      .Control(0x80, 110, u"&Portrait", CHILD | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 100, 20, 80, 10)
      .Control(0x80, 111, u"&Landscape", CHILD | BS_AUTORADIOBUTTON, 100, 35, 80, 10)
      .Control(0x80, IDOK, u"OK", CHILD | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 60, 100, 50, 14)
      .Control(0x80, IDCANCEL, u"Cancel", CHILD | WS_TABSTOP | BS_PUSHBUTTON, 115, 100, 50, 14)
      .Control(0x80, 120, u"&Apply", CHILD | WS_TABSTOP | BS_PUSHBUTTON, 170, 100, 45, 14);
  return b;
}

// Tab and Shift+Tab follow the WS_TABSTOP controls that can take the focus;
// arrows move within a group and check auto radio buttons; mnemonics reach
// buttons directly and the control after a label.
TEST(DialogKeyboard, TabArrowsAndMnemonics) {
  DialogFixture fixture(Keyboard());
  ASSERT_NE(fixture.dialog, nullptr);
  CheckDlgButton(fixture.dialog, 110, BST_CHECKED);
  EXPECT_EQ(GetFocus(), fixture.Item(101));  // the first tab stop
  struct Step {
    const char* what;
    INT modifier;  // 0: none
    INT key;
    INT focus;
  };
  const Step steps[] = {
      {"tab skips the disabled box", 0, VK_TAB, 103},
      {"into the checked radio button", 0, VK_TAB, 110},
      {"the group has one stop", 0, VK_TAB, IDOK},
      {"shift tab goes back", VK_SHIFT, VK_TAB, 110},
      {"down moves in the group", 0, VK_DOWN, 111},
      {"and wraps within it", 0, VK_DOWN, 110},
      {"alt and a mnemonic", VK_MENU, 'D', 103},
      {"a label's mnemonic reaches the next control", VK_MENU, 'N', 101},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.modifier != 0) PressWith(step.modifier, step.key); else PxPostKeyPress(step.key);
    fixture.Pump();
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), step.focus);
  }
  EXPECT_EQ(IsDlgButtonChecked(fixture.dialog, 110), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(fixture.dialog, 111), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(fixture.dialog, 103), BST_CHECKED);  // Alt+D clicked it
  // Characters typed into the edit are text, not mnemonics; a disabled
  // control's mnemonic does nothing.
  g_notes.clear();
  Type(u"ad");
  PressWith(VK_MENU, 'S');
  fixture.Pump();
  WCHAR text[8];
  GetDlgItemTextW(fixture.dialog, 101, text, 8);
  EXPECT_EQ(std::u16string(text), u"ad");
  EXPECT_TRUE(CodesOf(102).empty());
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), 101);
}

// Enter presses the default button (or the focused push button), Esc Cancel.
TEST(DialogKeyboard, EnterAndEscape) {
  struct Case {
    const char* what;
    INT focus;
    INT key;
    INT pressed;
  };
  const Case cases[] = {
      {"enter in an edit: the default button", 101, VK_RETURN, IDOK},
      {"enter on a push button: that button", 120, VK_RETURN, 120},
      {"space on a push button", 120, VK_SPACE, 120},
      {"escape: cancel", 103, VK_ESCAPE, IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DialogFixture fixture(Keyboard());
    SetFocus(fixture.Item(c.focus));
    g_notes.clear();
    PxPostKeyPress(c.key);
    fixture.Pump();
    EXPECT_NE(std::find(g_notes.begin(), g_notes.end(), Note{WM_COMMAND, c.pressed, BN_CLICKED}), g_notes.end());
  }
}

// A modal dialog runs on the driven input and answers EndDialog's value;
// when the input runs out first it answers -1 and is gone.
TEST(DialogModal, RunsOnTheDrivenInput) {
  PxResetInput();
  const PxDialogBuilder b = Keyboard();
  Type(u"Joe");
  const PX_INPUT enter{PX_INPUT_KEYDOWN, static_cast<DWORD>(VK_RETURN), {0, 0}, 0};
  PxPostInput(&enter);
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, b.Template(), nullptr, RecordingProc, 0), IDOK);
  EXPECT_EQ(PxPendingInput(), 0u);
  PxPostKeyPress(VK_TAB);
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, b.Template(), nullptr, RecordingProc, 0), -1);

  // An idle handler can hand more input over while the dialog waits.
  static int calls = 0;
  calls = 0;
  PxSetInputIdleHandler([](void*) -> BOOL {
    if (++calls > 1) return FALSE;
    PxPostKeyPress(VK_ESCAPE);
    return TRUE;
  }, nullptr);
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, b.Template(), nullptr, RecordingProc, 0), IDCANCEL);
  PxSetInputIdleHandler(nullptr, nullptr);
  EXPECT_EQ(calls, 1);
}

// Message boxes are dialogs with the type's buttons, answered by the input
// and recorded.
TEST(DialogModal, MessageBoxes) {
  struct Case {
    UINT type;
    std::vector<INT> keys;
    INT answer;
  };
  const Case cases[] = {
      {MB_OK | MB_ICONEXCLAMATION, {VK_RETURN}, IDOK},
      {MB_OK, {VK_ESCAPE}, IDOK},
      {MB_YESNO, {VK_RETURN}, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, {VK_RETURN}, IDNO},
      {MB_YESNOCANCEL, {VK_ESCAPE}, IDCANCEL},
      {MB_OKCANCEL, {VK_TAB, VK_RETURN}, IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    PxResetInput();
    PxClearRequests();
    for (INT key : c.keys) PxPostKeyPress(key);
    EXPECT_EQ(MessageBoxW(nullptr, u"Paper size and source do not match.", u"Printing", c.type), c.answer);
    ASSERT_EQ(PxGetRequestCount(), 1u);
    PX_REQUEST request;
    ASSERT_TRUE(PxGetRequest(0, &request));
    EXPECT_EQ(request.kind, PX_REQUEST_MESSAGEBOX);
    EXPECT_EQ(std::u16string(request.text[0]), u"Paper size and source do not match.");
    EXPECT_EQ(std::u16string(request.text[1]), u"Printing");
    EXPECT_EQ(request.answer, c.answer);
  }
  // Alt and a button's mnemonic answer too.
  PxResetInput();
  PressWith(VK_MENU, 'N');
  EXPECT_EQ(MessageBoxW(nullptr, u"Save?", nullptr, MB_YESNO), IDNO);
  PxClearRequests();
}

// A subclassed edit sees the keyboard's clipboard keys and characters
// before the edit does, and may refuse them.
WNDPROC g_editProc = nullptr;
LRESULT RefusingEdit(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PASTE) return 0;
  if (message == WM_CHAR && (wParam == u'?' || wParam == u'*')) return 0;
  return CallWindowProcW(g_editProc, edit, message, wParam, lParam);
}

TEST(DialogKeyboard, SubclassedEditAndTheClipboardKeys) {
  DialogFixture fixture(Keyboard());
  const HWND edit = fixture.Item(101);
  PxSetClipboardText(u"pasted");
  PressWith(VK_CONTROL, 'V');
  fixture.Pump();
  WCHAR text[32];
  GetDlgItemTextW(fixture.dialog, 101, text, 32);
  EXPECT_EQ(std::u16string(text), u"pasted");
  SetDlgItemTextW(fixture.dialog, 101, u"");
  g_editProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RefusingEdit)));
  SetFocus(edit);
  PressWith(VK_CONTROL, 'V');
  Type(u"a?b*c");
  fixture.Pump();
  GetDlgItemTextW(fixture.dialog, 101, text, 32);
  EXPECT_EQ(std::u16string(text), u"abc");
  PxSetClipboardText(nullptr);
}

// The focus returns to where it was when a message box over the dialog ends.
TEST(DialogModal, FocusComesBackAfterAMessageBox) {
  DialogFixture fixture(Keyboard());
  SetFocus(fixture.Item(103));
  PxPostKeyPress(VK_RETURN);
  EXPECT_EQ(MessageBoxW(fixture.dialog, u"Check the paper.", u"Printing", MB_OK), IDOK);
  EXPECT_EQ(GetFocus(), fixture.Item(103));
  EXPECT_TRUE(IsWindowEnabled(fixture.dialog));
  PxClearRequests();
}

}  // namespace
