// The helpers the pages share and the hint panel, through their messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pxwin/gdi.h"
#include "pxwin/user_driven.h"
#include "sheets/control_helpers.h"
#include "ui_library.h"

namespace {

// Checks the helpers by sending messages to real child windows and reading back what the windows
// hold or what reached their parent. ParentProc copies the parent's WM_COMMAND messages and the
// expiries of the hover timer into the two globals, where the tests look for them. The fixture
// makes a new parent for each test, while library_ is loaded before SetUp runs and so has its own
// classes ready for the PXCTL8A children. SetUp clears g_commands alone, so a test that counts
// timers has to empty g_timers itself.
std::vector<std::pair<WPARAM, LPARAM>> g_commands;
std::vector<DWORD> g_timers;  // the driven clock when the hover timer fired

LRESULT ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) g_commands.emplace_back(wParam, lParam);
  if (message == WM_TIMER && wParam == SECTION_HOVER_TIMER) {
    g_timers.push_back(PxGetClock());
    // A timer set with SetTimer repeats until it is killed, so without this line advancing the
    // clock further could add a second entry.
    KillTimer(window, SECTION_HOVER_TIMER);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

class ControlHelpers : public testing::Test {
 protected:
  void SetUp() override {
    g_commands.clear();
    WNDCLASSW parentClass{};
    parentClass.lpfnWndProc = ParentProc;
    parentClass.lpszClassName = u"HelperTestParent";
    RegisterClassW(&parentClass);
    parent_ = CreateWindowExW(0, u"HelperTestParent", u"", WS_OVERLAPPED, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                              nullptr);
  }
  void TearDown() override {
    DestroyWindow(parent_);
    UnregisterClassW(u"HelperTestParent", nullptr);
  }
  // The id goes in through the menu argument, as Windows wants for a child window, and also moves
  // the child down: id 554 has its top at 564, below the 200 high parent, which does not matter
  // for messages sent straight to the window.
  HWND Child(LPCWSTR className, INT id, LPCWSTR text = u"") {
    return CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE, 10, 10 + id, 80, 12, parent_,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }
  std::u16string Text(HWND window) {
    WCHAR text[64] = {};
    GetWindowTextW(window, text, 64);
    return text;
  }
  LoadedUiLibrary library_;  // the library's own window classes
  HWND parent_ = nullptr;
};

TEST_F(ControlHelpers, HintControlsTellTheirParentOnFocus) {
  const HWND edit = Child(u"Edit", 554);
  const HWND button = Child(u"Button", 1, u"OK");
  const HWND spin = Child(u"PXCTL8A_1", 555, u"1,9,1");
  Child(u"Static", 3, u"Width");
  EXPECT_EQ(SubclassHintControls(parent_), 3);
  for (const HWND control : {edit, button, spin}) {
    g_commands.clear();
    SetFocus(control);
    const auto hint = std::make_pair(MAKEWPARAM(HINT_COMMAND_ID, 0), reinterpret_cast<LPARAM>(control));
    // Searched for rather than compared whole, because an edit reports its focus through
    // WM_COMMAND too.
    EXPECT_NE(std::find(g_commands.begin(), g_commands.end(), hint), g_commands.end());
  }
  // The subclassed edit still edits.
  SendMessageW(edit, WM_CHAR, u'7', 0);
  EXPECT_EQ(Text(edit), u"7");
}

TEST_F(ControlHelpers, HintPanelShowsTheHintOfTheControl) {
  const HWND panel = Child(u"PXCTL8A_3", HINT_PANEL_ID, u"2,11,12");
  const HWND ok = Child(u"Button", 1, u"OK");
  const HWND other = Child(u"Button", 777, u"Other");
  ShowHint(parent_, ok, library_.Module());
  EXPECT_EQ(Text(panel), u"Click here to accept current setting.");
  ShowHint(parent_, other, library_.Module());
  // A control without a hint leaves one blank in the panel, so the OK button's text does not stay
  // behind.
  EXPECT_EQ(Text(panel), u" ");
  EXPECT_EQ(HintStringId(542), 381u);
  EXPECT_EQ(HintStringId(9), 0u);
}

TEST_F(ControlHelpers, HoveringASectionButtonSetsThePagesTimer) {
  g_timers.clear();
  const HWND first = Child(u"Button", 191, u"Quality");
  const HWND second = Child(u"Button", 192, u"Duplex");
  ASSERT_TRUE(SubclassSectionButton(first, 1));
  ASSERT_TRUE(SubclassSectionButton(second, 2));
  EXPECT_EQ(HoveredSectionButton(parent_), 0);
  // The result is the number given when the button was subclassed, 2 here, not the control id 192;
  // 0 stands for no button.
  SendMessageW(second, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
  EXPECT_EQ(HoveredSectionButton(parent_), 2);
  const DWORD start = PxGetClock();
  // One tick short of the 300 the timer waits; the next tick must fire it once, at start + 300.
  PxAdvanceClock(299);
  EXPECT_TRUE(g_timers.empty());
  PxAdvanceClock(1);
  EXPECT_EQ(g_timers, std::vector<DWORD>{start + 300});
  EXPECT_FALSE(SubclassSectionButton(Child(u"Static", 4), 3));
}

TEST_F(ControlHelpers, NameEditsRefuseReservedCharactersAndPasting) {
  struct Case {
    WCHAR c;
    bool taken;
  };
  const Case cases[] = {{u'a', true},  {u'7', true},  {u'-', true},  {u'?', false}, {u'"', false},
                        {u'*', false}, {u'+', false}, {u',', false}, {u'/', false}, {u';', false},
                        {u'=', false}, {u'\\', false}, {u'|', false}, {0x01, false}, {0x1B, false},
                        {0x7F, false}, {0x08, true}};
  for (const Case& c : cases) EXPECT_EQ(IsNameCharacter(c.c), c.taken) << static_cast<int>(c.c);
  const HWND edit = Child(u"Edit", 361);
  ASSERT_TRUE(SubclassNameEdit(edit));
  for (const WCHAR c : {u'a', u'?', u'\t', u'b'}) SendMessageW(edit, WM_CHAR, c, 0);
  EXPECT_EQ(Text(edit), u"ab");
  PxSetClipboardText(u"pasted");
  // Pasting can arrive as a message or as the control character 22, so both ways are tried.
  SendMessageW(edit, WM_PASTE, 0, 0);
  SendMessageW(edit, WM_CHAR, 22, 0);  // Ctrl+V
  EXPECT_EQ(Text(edit), u"ab");
  SendMessageW(edit, WM_CHAR, 8, 0);
  EXPECT_EQ(Text(edit), u"a");
  EXPECT_FALSE(SubclassNameEdit(Child(u"Static", 2)));
}

TEST_F(ControlHelpers, TransparentPixelsKeepTheBackground) {
  const HDC screen = CreateCompatibleDC(nullptr);
  const HBITMAP surface = CreateBitmap(64, 64, 1, 32, nullptr);
  const HDC dc = CreateCompatibleDC(screen);
  SelectObject(dc, surface);
  const RECT all{0, 0, 64, 64};
  const HBRUSH blue = CreateSolidBrush(0xFF0000);
  FillRect(dc, &all, blue);
  ASSERT_TRUE(DrawButtonPicture(dc, library_.Module(), 13102, all, false));
  size_t background = 0;
  size_t magenta = 0;
  for (INT y = 0; y < 64; ++y) {
    for (INT x = 0; x < 64; ++x) {
      const COLORREF pixel = GetPixel(dc, x, y);
      background += pixel == 0xFF0000;
      magenta += pixel == 0xFF00FF;
    }
  }
  EXPECT_EQ(magenta, 0u);
  // The square covers 48 x 48 = 2304 of the 4096 pixels, so more than 1792 blue ones means some
  // inside it kept the background, and fewer than 4096 means something was drawn.
  EXPECT_GT(background, 64u * 64u - 48u * 48u);  // outside the square and under the transparent pixels
  EXPECT_LT(background, 64u * 64u);
  EXPECT_FALSE(DrawTransparentBitmap(dc, library_.Module(), 4242, 0, 0));
  EXPECT_EQ(TransparentColour(13152), 12632256u);
  DeleteObject(blue);
  // The DC goes before the bitmap, since a bitmap still selected into a DC cannot be deleted.
  DeleteDC(dc);
  DeleteObject(surface);
  DeleteDC(screen);
}

TEST_F(ControlHelpers, PictureIsCentredInItsBox) {
  const HWND picture = Child(u"Static", 460);
  // The box is 100 wide and 60 high: left is 10 + (100 - 40) / 2 = 40 and top is 10 + (60 - 20) /
  // 2 = 30.
  CentrePicture(picture, 40, 20, RECT{10, 10, 110, 70});
  RECT rect;
  GetWindowRect(picture, &rect);
  // GetWindowRect answers in screen coordinates; two points are mapped, so both corners become
  // relative to the parent.
  MapWindowPoints(nullptr, parent_, reinterpret_cast<POINT*>(&rect), 2);
  EXPECT_EQ(rect.left, 40);
  EXPECT_EQ(rect.top, 30);
  EXPECT_EQ(rect.right, 80);
  EXPECT_EQ(rect.bottom, 50);
}

}  // namespace
