/*
 * Tests the window core: classes, the window tree, timers and the message queue. A fixture
 * registers one class whose procedure writes destruction and timer messages to a global log, and
 * the tests compare that log, or the messages they take from the queue, with the expected order.
 * Time and input move only when a test drives them, so the expected times and sequences are exact.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pxwin/dialogs.h"
#include "pxwin/user_driven.h"

namespace {

std::vector<std::string> g_log;

// Windows are logged by control id, so a log line can be matched to the id given to Make;
// top-level windows made with id 0 appear as 0.
LRESULT LoggingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const std::string name = std::to_string(GetDlgCtrlID(window));
  if (message == WM_DESTROY) g_log.push_back("destroy " + name);
  if (message == WM_NCDESTROY) g_log.push_back("ncdestroy " + name);
  if (message == WM_TIMER) g_log.push_back("timer " + std::to_string(wParam) + " at " + std::to_string(PxGetClock()));
  return DefWindowProcW(window, message, wParam, lParam);
}

WNDPROC g_previous = nullptr;
// Answers one private message itself and hands the rest to g_previous, which must be set before
// any other message arrives.
LRESULT Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER + 7) return 77;
  return CallWindowProcW(g_previous, window, message, wParam, lParam);
}

struct ClassFixture : ::testing::Test {
  void SetUp() override {
    g_log.clear();
    // The class has 16 extra bytes of its own and 24 for each window; the offsets used in the
    // tests depend on these sizes.
    const WNDCLASSEXW wc{sizeof wc, CS_DBLCLKS, LoggingProc, 16, 24, nullptr, nullptr, nullptr, nullptr, nullptr,
                         u"PxTestWindow", nullptr};
    ASSERT_NE(RegisterClassExW(&wc), 0);
  }
  void TearDown() override {
    PxResetInput();
    // Unregistering fails while a window of the class exists, so each test has to destroy its
    // windows before it ends.
    EXPECT_TRUE(UnregisterClassW(u"PxTestWindow", nullptr));
  }
  // For a child window the menu parameter carries the control id. The default rectangle is 100 by
  // 50 at 10,10 in the parent.
  HWND Make(HWND parent, INT id, DWORD style = WS_CHILD | WS_VISIBLE, RECT r = {10, 10, 110, 60}) {
    return CreateWindowExW(0, u"PxTestWindow", u"", style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }
};

// Classes: names are unique, extra bytes hold what is stored, a class with
// windows stays registered.
TEST_F(ClassFixture, ClassesAndExtraBytes) {
  // Class names are compared without regard to case, so this one clashes with the fixture's.
  const WNDCLASSEXW again{sizeof again, 0, LoggingProc, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, u"pxtestwindow", nullptr};
  EXPECT_EQ(RegisterClassExW(&again), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
  const WNDCLASSEXW tooMuch{sizeof again, 0, LoggingProc, 0, 41, nullptr, nullptr, nullptr, nullptr, nullptr, u"PxBig", nullptr};
  EXPECT_EQ(RegisterClassExW(&tooMuch), 0);
  EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);

  HWND top = Make(nullptr, 0, WS_POPUP);
  ASSERT_NE(top, nullptr);
  // A value takes 8 bytes, so offset 16 is the last that fits in 24; 17 would end at 25.
  EXPECT_EQ(SetWindowLongPtrW(top, 16, 0x1234), 0);
  EXPECT_EQ(GetWindowLongPtrW(top, 16), 0x1234);
  EXPECT_EQ(GetWindowLongPtrW(top, 17), 0);  // past the 24 bytes
  EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
  EXPECT_EQ(GetClassLongPtrW(top, GCL_CBWNDEXTRA), 24u);
  SetClassLongPtrW(top, 8, 99);
  EXPECT_EQ(GetClassLongPtrW(top, 8), 99u);
  EXPECT_FALSE(UnregisterClassW(u"PxTestWindow", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);

  // Subclassing through GWLP_WNDPROC keeps the old procedure reachable.
  g_previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(top, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Subclass)));
  EXPECT_EQ(g_previous, LoggingProc);
  EXPECT_EQ(SendMessageW(top, WM_USER + 7, 0, 0), 77);
  EXPECT_TRUE(SetWindowTextW(top, u"Title"));
  WCHAR text[16];
  EXPECT_EQ(GetWindowTextW(top, text, 16), 5);
  EXPECT_EQ(std::u16string(text), u"Title");
  EXPECT_EQ(GetWindowTextW(top, text, 3), 2);
  EXPECT_TRUE(DestroyWindow(top));
  EXPECT_FALSE(IsWindow(top));
  // Subclass would have answered 77, so 0 shows that no procedure was reached.
  EXPECT_EQ(SendMessageW(top, WM_USER + 7, 0, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

// The tree: creation order is the sibling order; destruction sends
// WM_DESTROY top-down and WM_NCDESTROY bottom-up.
TEST_F(ClassFixture, TreeAndDestruction) {
  HWND top = Make(nullptr, 0, WS_POPUP | WS_VISIBLE, RECT{100, 50, 400, 250});
  HWND a = Make(top, 1);
  HWND b = Make(top, 2, WS_CHILD | WS_VISIBLE, RECT{20, 30, 60, 50});
  HWND inner = Make(a, 3);
  EXPECT_EQ(GetParent(a), top);
  EXPECT_EQ(GetWindow(top, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
  EXPECT_EQ(GetDlgItem(top, 2), b);
  EXPECT_EQ(GetDlgCtrlID(inner), 3);
  EXPECT_EQ(GetAncestor(inner, GA_ROOT), top);
  EXPECT_TRUE(IsChild(top, inner));
  std::vector<HWND> all;
  EnumChildWindows(top, [](HWND w, LPARAM p) { reinterpret_cast<std::vector<HWND>*>(p)->push_back(w); return TRUE; },
                   reinterpret_cast<LPARAM>(&all));
  EXPECT_EQ(all, (std::vector<HWND>{a, inner, b}));

  RECT box;
  GetWindowRect(inner, &box);
  // The position adds up along the parents: top at 100,50, then 10,10 for a and 10,10 for inner,
  // giving 120,70.
  EXPECT_EQ(box.left, 100 + 10 + 10);
  EXPECT_EQ(box.top, 50 + 10 + 10);
  POINT p{5, 5};
  // Within top, b is at 20,30 and a at 10,10, so 5,5 in b is 25,35 in top and 15,25 in a.
  MapWindowPoints(b, a, &p, 1);
  EXPECT_EQ(p.x, 20 + 5 - 10);
  EXPECT_EQ(p.y, 30 + 5 - 10);
  // The point is inside a and inner but above b, which starts at y = 80; once a is hidden, top is
  // what remains there.
  EXPECT_EQ(WindowFromPoint(POINT{125, 75}), inner);
  ShowWindow(a, SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(inner));
  EXPECT_EQ(WindowFromPoint(POINT{125, 75}), top);
  MoveWindow(b, 0, 0, 30, 20, TRUE);
  GetClientRect(b, &box);
  EXPECT_EQ(box.right, 30);
  EXPECT_EQ(box.bottom, 20);

  DestroyWindow(top);
  EXPECT_EQ(g_log, (std::vector<std::string>{"destroy 0", "destroy 1", "destroy 3", "destroy 2", "ncdestroy 3",
                                             "ncdestroy 1", "ncdestroy 2", "ncdestroy 0"}));
  EXPECT_FALSE(IsWindow(inner));
}

// Timers fire on the driven clock, once per period, in time order.
TEST_F(ClassFixture, TimersOnTheDrivenClock) {
  HWND top = Make(nullptr, 0, WS_POPUP);
  const DWORD start = PxGetClock();
  SetTimer(top, 1, 400, nullptr);
  SetTimer(top, 2, 250, nullptr);
  // No message loop runs here: advancing the clock delivers the timer messages itself. After 399
  // only the 250 timer has fired; its next turn would be at 500.
  PxAdvanceClock(399);
  ASSERT_EQ(g_log.size(), 1u);
  EXPECT_EQ(g_log[0], "timer 2 at " + std::to_string(start + 250));
  PxAdvanceClock(1);
  ASSERT_EQ(g_log.size(), 2u);
  EXPECT_EQ(g_log[1], "timer 1 at " + std::to_string(start + 400));
  KillTimer(top, 2);
  // Resetting a timer restarts its period.
  SetTimer(top, 1, 50, nullptr);
  // Set again at 400 with a period of 50, the timer fires at 450 and 500 before the clock stops at
  // 520, adding two entries to the earlier two.
  PxAdvanceClock(120);
  EXPECT_EQ(g_log.size(), 4u);
  EXPECT_EQ(PxGetClock(), start + 520);
  // A destroyed window's timers go with it.
  DestroyWindow(top);
  // Destroying the window logged two lines of its own; they are cleared so that only a stray timer
  // could fill the log.
  g_log.clear();
  PxAdvanceClock(1000);
  EXPECT_TRUE(g_log.empty());
}

// Posted messages come before input, WM_QUIT after them; key state follows
// the input as it is taken.
TEST_F(ClassFixture, QueueOrderAndKeyState) {
  HWND top = Make(nullptr, 0, WS_POPUP | WS_VISIBLE);
  SetFocus(top);
  const PX_INPUT shift{PX_INPUT_KEYDOWN, static_cast<DWORD>(VK_SHIFT), {0, 0}, 0};
  // The shift press is seen only through the key state: the message after WM_USER is already the
  // key down for A.
  PxPostInput(&shift);
  PxPostKeyPress('A');
  PostMessageW(top, WM_USER, 1, 0);
  PostQuitMessage(3);
  MSG msg;
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_USER);
  // GetKeyState is negative while a key is down. Shift is queued but not yet taken, so it still
  // counts as up.
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_KEYDOWN);
  EXPECT_EQ(msg.wParam, static_cast<WPARAM>('A'));
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  EXPECT_LT(GetKeyState('A'), 0);
  // This posts WM_CHAR, and posted messages come before input, so the character arrives ahead of
  // the key up already waiting.
  TranslateMessage(&msg);
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_CHAR);
  EXPECT_EQ(msg.wParam, static_cast<WPARAM>(u'A'));
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_KEYUP);
  // WM_QUIT was posted before any message was taken, yet comes last; GetMessageW returns 0 for it
  // and wParam holds the exit code.
  EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), 0);
  EXPECT_EQ(msg.wParam, 3u);
  DestroyWindow(top);
  // With nothing left and no idle handler, no more will come.
  EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), -1);
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
}

}  // namespace
