// Messages: sending, the queue of each thread, the driven input turned into
// mouse and keyboard messages, timers on the driven clock, focus, capture and
// key state.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

#include "pxwin/gdi.h"
#include "pxwin/user_driven.h"
#include "user/dialog_state.h"
#include "user/window_table.h"

namespace pxuser {
namespace {

// A timer of one thread. Nothing runs in the background: Take compares due with the driven clock
// and makes the WM_TIMER on demand.
struct Timer {
  HWND window;
  UINT_PTR id;
  DWORD period;
  // An absolute time on g_clock, compared by signed difference so that it survives the clock's
  // wrap past 32 bits.
  DWORD due;
  TIMERPROC proc;
};

// What one thread has: its posted messages, driven input, timers, focus,
// capture and key state. Posting from another thread takes the lock.
struct ThreadState {
  // Not recursive, so it must be released before anything that can run a window procedure, since
  // that may post a message and take it again.
  std::mutex lock;
  std::deque<MSG> posted;
  // Input waits here untranslated; Feed turns one entry at a time into messages, and only when no
  // posted message fits the caller's filter.
  std::deque<PX_INPUT> input;
  // A flag instead of a queued message, so WM_QUIT comes out only after posted messages and driven
  // input are used up.
  bool quit = false;
  INT quitCode = 0;
  std::vector<Timer> timers;
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  // Per virtual key: 0x80 is set while the key is down, and bit 1 is the toggle that flips on each
  // new press.
  BYTE keys[256] = {};
  POINT cursor{0, 0};
  DWORD messageTime = 0;
  // Called when GetMessageW finds nothing; a true result means it is worth looking again.
  PX_INPUT_IDLE_HANDLER idle = nullptr;
  void* idleContext = nullptr;
};

std::mutex g_threadsLock;
// The states are held by pointer and no entry is erased, so a reference from StateOf stays good
// after g_threadsLock is released.
std::map<DWORD, std::unique_ptr<ThreadState>> g_threads;
// Milliseconds of driven time. Only Feed moves it, by working through wait inputs; real time has
// no effect.
std::atomic<DWORD> g_clock{0};
std::atomic<DWORD> g_threadSerial{0};
// 0 means that no id was given yet; the serial starts at 1.
thread_local DWORD t_threadId = 0;
constexpr UINT_PTR SYSTEM_TIMER_BASE = 0;

// Creates the state on first use. The lock covers the map alone; the fields have their own lock.
ThreadState& StateOf(DWORD thread) {
  std::lock_guard guard(g_threadsLock);
  auto& state = g_threads[thread];
  if (!state) state = std::make_unique<ThreadState>();
  return *state;
}

ThreadState& Mine() { return StateOf(GetCurrentThreadId()); }

// A window filter also lets messages of its descendants through. Low and high both 0 mean no
// range, otherwise both ends are included.
bool InFilter(const MSG& msg, HWND window, UINT low, UINT high) {
  if (window != nullptr && msg.hwnd != window && !IsChild(window, msg.hwnd)) return false;
  if (low == 0 && high == 0) return true;
  return msg.message >= low && msg.message <= high;
}

// The casts to WORD keep the low 16 bits, so a negative coordinate survives as a signed word: -5
// travels as 0xFFFB.
LPARAM PackPoint(POINT p) { return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)); }

// Read after SetKey has applied the input, so a left press carries MK_LBUTTON and its release does
// not.
WPARAM MouseKeys(const ThreadState& state) {
  WPARAM keys = 0;
  if (state.keys[VK_LBUTTON] & 0x80) keys |= MK_LBUTTON;
  if (state.keys[VK_RBUTTON] & 0x80) keys |= MK_RBUTTON;
  if (state.keys[VK_SHIFT] & 0x80) keys |= MK_SHIFT;
  if (state.keys[VK_CONTROL] & 0x80) keys |= MK_CONTROL;
  return keys;
}

// The toggle flips only on the change from up to down, so a repeated key-down leaves it alone.
// From 0, press, release, press, release give 0x81, 0x01, 0x80, 0x00.
void SetKey(ThreadState& state, DWORD key, bool down) {
  BYTE& k = state.keys[key & 0xFF];
  if (down) {
    if (!(k & 0x80)) k ^= 1;
    k |= 0x80;
  } else {
    k &= 0x7F;
  }
}

// The window under a screen point, deepest first, skipping hidden windows
// and those that answer HTTRANSPARENT.
HWND HitTest(HWND window, POINT screen) {
  // The loop runs over a copy of the child list, because WM_NCHITTEST below runs window procedures
  // that may create or destroy windows.
  for (HWND child : Peek(window) != nullptr ? Peek(window)->children : std::vector<HWND>{}) {
    const Window* c = Peek(child);
    if (c == nullptr || !(c->style & WS_VISIBLE)) continue;
    RECT box;
    GetWindowRect(child, &box);
    // Right and bottom edges are outside the box, so a point on the border of two adjoining
    // windows belongs to just one.
    if (screen.x < box.left || screen.x >= box.right || screen.y < box.top || screen.y >= box.bottom) continue;
    // A transparent child lets the search go on to its later siblings, and to the parent if none
    // takes the point.
    if (SendMessageW(child, WM_NCHITTEST, 0, PackPoint(screen)) == HTTRANSPARENT) continue;
    return HitTest(child, screen);
  }
  return window;
}

// Turns one input into queued messages; false when it was not input to
// take now (a wait whose timer is due first).
void TakeInput(ThreadState& state, PX_INPUT input) {
  // Returns nothing: input without a target is dropped, but its effect on the cursor and key state
  // remains.
  state.messageTime = g_clock.load();
  // Relies on the mouse kinds being numbered without a break from PX_INPUT_MOUSEMOVE to
  // PX_INPUT_RBUTTONUP.
  const bool mouse = input.kind >= PX_INPUT_MOUSEMOVE && input.kind <= PX_INPUT_RBUTTONUP;
  if (mouse) {
    state.cursor = input.point;
    // A double-click input stands for the second press, so it sets the button down as well and
    // needs a release after it.
    if (input.kind == PX_INPUT_LBUTTONDOWN || input.kind == PX_INPUT_LBUTTONDBLCLK) SetKey(state, VK_LBUTTON, true);
    if (input.kind == PX_INPUT_LBUTTONUP) SetKey(state, VK_LBUTTON, false);
    if (input.kind == PX_INPUT_RBUTTONDOWN) SetKey(state, VK_RBUTTON, true);
    if (input.kind == PX_INPUT_RBUTTONUP) SetKey(state, VK_RBUTTON, false);
    // The capture window gets the mouse wherever the point is; the hit test is only for when there
    // is none.
    HWND target = state.capture;
    if (target == nullptr) target = WindowFromPoint(input.point);
    if (target == nullptr) return;
    // A disabled window gets moves but no button messages. The capture window is exempt.
    if (target != state.capture && !IsWindowEnabled(target) && input.kind != PX_INPUT_MOUSEMOVE) return;
    POINT client = input.point;
    ScreenToClient(target, &client);
    UINT message = WM_MOUSEMOVE;
    switch (input.kind) {
      case PX_INPUT_LBUTTONDOWN: message = WM_LBUTTONDOWN; break;
      case PX_INPUT_LBUTTONUP: message = WM_LBUTTONUP; break;
      case PX_INPUT_LBUTTONDBLCLK: {
        const Window* w = Peek(target);
        // Only classes with CS_DBLCLKS get the double-click message; for others the second press
        // is an ordinary button-down.
        const bool dbl = w != nullptr && w->windowClass != nullptr && (w->windowClass->style & CS_DBLCLKS);
        message = dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
        break;
      }
      case PX_INPUT_RBUTTONDOWN: message = WM_RBUTTONDOWN; break;
      case PX_INPUT_RBUTTONUP: message = WM_RBUTTONUP; break;
      default: break;
    }
    // The message's lParam is in client coordinates, its pt in screen coordinates.
    state.posted.push_back(MSG{target, message, MouseKeys(state), PackPoint(client), state.messageTime, input.point});
    // Releasing the right button also asks for the context menu. It is queued after the release,
    // and its lParam holds screen coordinates.
    if (message == WM_RBUTTONUP) {
      state.posted.push_back(MSG{target, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(target), PackPoint(input.point),
                                 state.messageTime, input.point});
    }
    return;
  }
  // Read before this input changes the key state, so it tells whether Alt was already held.
  const bool alt = (state.keys[VK_MENU] & 0x80) != 0;
  // Keys go to the focus, else the active window, else the window that holds
  // the capture (a popup menu that is tracking).
  HWND target = state.focus != nullptr ? state.focus : state.active != nullptr ? state.active : state.capture;
  switch (input.kind) {
    case PX_INPUT_KEYDOWN:
    case PX_INPUT_KEYUP: {
      const bool down = input.kind == PX_INPUT_KEYDOWN;
      SetKey(state, input.key, down);
      // Shift, Ctrl and Alt change only the key state here; no message is queued for them.
      if (input.key == VK_SHIFT || input.key == VK_CONTROL || input.key == VK_MENU) return;
      if (target == nullptr) return;
      const bool system = alt || input.key == static_cast<DWORD>(VK_MENU);
      const UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
      // Bits as in Windows key messages: repeat count 1, bit 29 for Alt, and bits 30 and 31 both
      // set on a release. Alt with a letter pressed gives 0x20000001.
      const LPARAM flags = (down ? 1 : static_cast<LPARAM>(0xC0000001)) | (alt ? (1 << 29) : 0);
      state.posted.push_back(MSG{target, message, input.key, flags, state.messageTime, state.cursor});
      return;
    }
    // A character input is queued as WM_CHAR directly, without a key message or TranslateMessage,
    // and leaves the key state alone.
    case PX_INPUT_CHAR:
      if (target != nullptr) {
        state.posted.push_back(MSG{target, alt ? WM_SYSCHAR : WM_CHAR, input.key, alt ? (1 << 29) : 1,
                                   state.messageTime, state.cursor});
      }
      return;
    default: return;
  }
}

// The earliest timer of the thread, or none.
Timer* NextTimer(ThreadState& state) {
  // The result points into the vector, so it holds only while the lock is kept and no timer is
  // added or removed.
  Timer* next = nullptr;
  for (Timer& timer : state.timers) {
    // The signed difference orders times across the wrap: 0xFFFFFFF0 less 0x10 is -32, so the
    // former is earlier. On a tie the first in the list stays.
    if (next == nullptr || static_cast<LONG>(timer.due - next->due) < 0) next = &timer;
  }
  return next;
}

bool Due(const Timer& timer) { return static_cast<LONG>(g_clock.load() - timer.due) >= 0; }

// One step of the driven input: a message queued, the clock moved, or false
// when there was none.
bool Feed(ThreadState& state) {
  // True means that something moved and the caller should look again, even if the input queued no
  // message.
  std::unique_lock guard(state.lock);
  if (state.input.empty()) return false;
  PX_INPUT& head = state.input.front();
  if (head.kind != PX_INPUT_WAIT) {
    // Copied, because pop_front destroys the entry head refers to.
    const PX_INPUT input = head;
    state.input.pop_front();
    // TakeInput can send WM_NCHITTEST, and a window procedure that posts a message would block on
    // this lock.
    guard.unlock();
    TakeInput(state, input);
    return true;
  }
  Timer* next = NextTimer(state);
  if (next != nullptr && Due(*next)) return false;  // the due timer fires before time moves on
  const DWORD toNext = next != nullptr ? next->due - g_clock.load() : head.ms;
  // A wait is cut at the next timer: a wait of 100 with a timer due in 30 moves the clock by 30
  // and leaves 70 at the head of the queue. On equality the wait stays with 0 left, so the timer
  // fires before the input behind it.
  if (next != nullptr && toNext <= head.ms) {
    g_clock += toNext;
    head.ms -= toNext;
  } else {
    g_clock += head.ms;
    state.input.pop_front();
  }
  return true;
}

// The next message in Windows' order, or false when there is none now.
bool Take(ThreadState& state, MSG* msg, HWND window, UINT low, UINT high, bool remove) {
  // The order is posted messages, driven input, quit, painting, timers. Each input taken restarts
  // the search from the top, since it may have queued a fitting message.
  for (;;) {
    {
      // The scope ends before Feed is called, which takes the same lock.
      std::lock_guard guard(state.lock);
      for (auto it = state.posted.begin(); it != state.posted.end(); ++it) {
        if (!InFilter(*it, window, low, high)) continue;
        *msg = *it;
        if (remove) state.posted.erase(it);
        // GetMessageTime reports the message last handed out, so the time is taken from it.
        state.messageTime = msg->time;
        return true;
      }
    }
    // This happens even for a peek without removal: input is translated and the clock may move
    // although the message found stays queued.
    if (Feed(state)) continue;
    {
      std::lock_guard guard(state.lock);
      // Quit is held back from callers that ask for a message range, and stays pending when it was
      // only peeked at.
      if (state.quit && (low == 0 && high == 0)) {
        *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(state.quitCode), 0, g_clock.load(), state.cursor};
        if (remove) state.quit = false;
        return true;
      }
    }
    // Paint messages are made from the needsPaint flag and are not stored. Removal does not clear
    // the flag, so a loop that never dispatches gets the same WM_PAINT again.
    for (HWND candidate : ThreadWindows()) {
      Window* w = Peek(candidate);
      if (w == nullptr || !w->needsPaint || !IsWindowVisible(candidate)) continue;
      MSG paint{candidate, WM_PAINT, 0, 0, g_clock.load(), state.cursor};
      if (!InFilter(paint, window, low, high)) continue;
      *msg = paint;
      return true;
    }
    std::lock_guard guard(state.lock);
    // Among several due timers the first in the list wins, whatever their due times.
    for (Timer& timer : state.timers) {
      if (!Due(timer)) continue;
      MSG tick{timer.window, WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.proc), g_clock.load(), state.cursor};
      if (!InFilter(tick, window, low, high)) continue;
      *msg = tick;
      // The next tick counts from now and not from the old due time, so a timer served late does
      // not fire several times to catch up.
      if (remove) timer.due = g_clock.load() + timer.period;
      return true;
    }
    return false;
  }
}

// Waiting does not block the thread by itself: the idle handler gets the chance to bring new
// input, and without a handler, or when it declines, the call ends with false.
bool Retrieve(MSG* msg, HWND window, UINT low, UINT high, bool remove, bool wait) {
  ThreadState& state = Mine();
  for (;;) {
    if (Take(state, msg, window, low, high, remove)) return true;
    if (!wait) return false;
    if (state.idle == nullptr || !state.idle(state.idleContext)) return false;
  }
}

}  // namespace

void RequestPaint(Window& window, bool erase) {
  window.needsPaint = true;
  // An erase asked for earlier is kept when a later request does not want one.
  window.needsErase = window.needsErase || erase;
}

// Removes what the calling thread still holds for a window, so no later message or timer names it.
// The focus, active window and capture are just cleared; no message is sent about it.
void ForgetWindow(HWND handle) {
  ThreadState& state = Mine();
  std::lock_guard guard(state.lock);
  state.timers.erase(std::remove_if(state.timers.begin(), state.timers.end(),
                                    [&](const Timer& t) { return t.window == handle && handle != nullptr; }),
                     state.timers.end());
  state.posted.erase(std::remove_if(state.posted.begin(), state.posted.end(),
                                    [&](const MSG& m) { return m.hwnd == handle; }),
                     state.posted.end());
  if (state.focus == handle) state.focus = nullptr;
  if (state.active == handle) state.active = nullptr;
  if (state.capture == handle) state.capture = nullptr;
}

}  // namespace pxuser

using namespace pxuser;

// Ids are serial numbers in the order in which threads first ask, not those of the operating
// system.
PXWINAPI DWORD GetCurrentThreadId() {
  if (t_threadId == 0) t_threadId = ++g_threadSerial;
  return t_threadId;
}

PXWINAPI LRESULT CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc != nullptr ? proc(window, message, wParam, lParam) : 0;
}

// Calls the procedure at once on the caller's thread. The window entry is not touched after the
// call, so the procedure may destroy its own window.
PXWINAPI LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const Window* w = Find(window);
  if (w == nullptr) return 0;
  return CallWindowProcW(w->proc, window, message, wParam, lParam);
}

PXWINAPI BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  {
    std::lock_guard guard(g_threadsLock);
    // Another thread can be posted to only once it has a state; the calling thread is let through
    // because StateOf will create its own.
    if (threadId == 0 || (threadId != GetCurrentThreadId() && g_threads.find(threadId) == g_threads.end())) {
      SetLastError(ERROR_INVALID_THREAD_ID);
      return FALSE;
    }
  }
  // Must come after the block above, since StateOf takes g_threadsLock again.
  ThreadState& state = StateOf(threadId);
  std::lock_guard guard(state.lock);
  state.posted.push_back(MSG{nullptr, message, wParam, lParam, g_clock.load(), state.cursor});
  return TRUE;
}

PXWINAPI BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window == nullptr) return PostThreadMessageW(GetCurrentThreadId(), message, wParam, lParam);
  const Window* w = Find(window);
  if (w == nullptr) return FALSE;
  // The message goes to the queue of the thread that owns the window, whichever thread posts it.
  ThreadState& state = StateOf(w->thread);
  std::lock_guard guard(state.lock);
  state.posted.push_back(MSG{window, message, wParam, lParam, g_clock.load(), state.cursor});
  return TRUE;
}

PXWINAPI void PostQuitMessage(INT exitCode) {
  ThreadState& state = Mine();
  std::lock_guard guard(state.lock);
  // Only the last exit code is kept when this is called more than once before the quit is taken.
  state.quit = true;
  state.quitCode = exitCode;
}

// Gives 1 for a message, 0 for WM_QUIT and -1 for a null msg or when nothing more can arrive. As
// -1 counts as true, a loop has to test for a result above 0 to end then.
PXWINAPI BOOL GetMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax) {
  if (msg == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (!Retrieve(msg, window, filterMin, filterMax, true, true)) {
    SetLastError(ERROR_NO_MORE_ITEMS);
    return -1;
  }
  return msg->message != WM_QUIT;
}

PXWINAPI BOOL PeekMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT remove) {
  if (msg == nullptr) return FALSE;
  // Never consults the idle handler, so it returns as soon as nothing is ready.
  return Retrieve(msg, window, filterMin, filterMax, (remove & PM_REMOVE) != 0, false);
}

namespace {

// The character of a key on a US keyboard, 0 for none.
WCHAR CharOfKey(WPARAM key, bool shift) {
  // Letter keys carry the capital's code, and 32 more is the small letter: 65 becomes 97. Only
  // Shift counts; the Caps Lock toggle is not looked at.
  if (key >= 'A' && key <= 'Z') return static_cast<WCHAR>(shift ? key : key + 32);
  // The string is indexed by the digit, so Shift with 2 picks the character at index 2, '@'.
  if (key >= '0' && key <= '9') return shift ? u")!@#$%^&*("[key - '0'] : static_cast<WCHAR>(key);
  switch (key) {
    case VK_SPACE: return u' ';
    case VK_RETURN: return u'\r';
    case VK_BACK: return 8;
    case VK_TAB: return u'\t';
    case VK_ESCAPE: return 27;
    case VK_OEM_1: return shift ? u':' : u';';
    case VK_OEM_PLUS: return shift ? u'+' : u'=';
    case VK_OEM_COMMA: return shift ? u'<' : u',';
    case VK_OEM_MINUS: return shift ? u'_' : u'-';
    case VK_OEM_PERIOD: return shift ? u'>' : u'.';
    case VK_OEM_2: return shift ? u'?' : u'/';
    case VK_OEM_3: return shift ? u'~' : u'`';
    case VK_OEM_4: return shift ? u'{' : u'[';
    case VK_OEM_5: return shift ? u'|' : u'\\';
    case VK_OEM_6: return shift ? u'}' : u']';
    case VK_OEM_7: return shift ? u'"' : u'\'';
    default: return 0;
  }
}

}  // namespace

// TRUE only if a character was queued; the key message itself is left unchanged.
PXWINAPI BOOL TranslateMessage(const MSG* msg) {
  if (msg == nullptr || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  WCHAR c = CharOfKey(msg->wParam, GetKeyState(VK_SHIFT) < 0);
  // Ctrl with a letter is its control character (Ctrl+V: 22).
  if (GetKeyState(VK_CONTROL) < 0) c = msg->wParam >= 'A' && msg->wParam <= 'Z' ? static_cast<WCHAR>(msg->wParam - 'A' + 1) : 0;
  // Keys without a character end here, as does Ctrl with anything but a letter.
  if (c == 0) return FALSE;
  ThreadState& state = Mine();
  std::lock_guard guard(state.lock);
  // Put at the front so the character is read before messages already queued, such as the release
  // of the same key.
  state.posted.push_front(MSG{msg->hwnd, msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, c, msg->lParam,
                              msg->time, msg->pt});
  return TRUE;
}

PXWINAPI LRESULT DispatchMessageW(const MSG* msg) {
  if (msg == nullptr) return 0;
  // A timer with a callback goes straight to it and not to the window procedure, which also serves
  // timers that have no window.
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, g_clock.load());
    return 0;
  }
  if (msg->hwnd == nullptr) return 0;
  if (msg->message == WM_PAINT) {
    Window* w = Peek(msg->hwnd);
    const LRESULT result = SendMessageW(msg->hwnd, WM_PAINT, 0, 0);
    // A window procedure that paints nothing still leaves nothing to paint.
    if ((w = Peek(msg->hwnd)) != nullptr) w->needsPaint = false;
    return result;
  }
  return SendMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

PXWINAPI DWORD GetMessageTime() { return Mine().messageTime; }

PXWINAPI DWORD GetMessagePos() {
  const POINT p = Mine().cursor;
  return MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
}

// Setting a window timer again with the same id replaces it and restarts its period. Timers live
// in the calling thread's state, and KillTimer looks only there.
PXWINAPI UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  if (window != nullptr && Find(window) == nullptr) return 0;
  ThreadState& state = Mine();
  std::lock_guard guard(state.lock);
  // Periods below 10 are raised to 10. A period of 0 would leave the timer due again at once and
  // the clock could never pass it.
  const DWORD period = std::max<UINT>(elapse, 10);
  if (window == nullptr) {
    // Timers without a window get ids of their own.
    UINT_PTR fresh = SYSTEM_TIMER_BASE + 1;
    // One above the highest id in use: with 1 and 3 taken the new timer gets 4.
    for (const Timer& t : state.timers) {
      if (t.window == nullptr) fresh = std::max(fresh, t.id + 1);
    }
    id = fresh;
  }
  for (Timer& timer : state.timers) {
    if (timer.window == window && timer.id == id) {
      timer = Timer{window, id, period, g_clock.load() + period, proc};
      // A window timer only reports success with 1; without a window the caller needs the new id
      // for KillTimer.
      return window != nullptr ? 1 : id;
    }
  }
  state.timers.push_back(Timer{window, id, period, g_clock.load() + period, proc});
  return window != nullptr ? 1 : id;
}

PXWINAPI BOOL KillTimer(HWND window, UINT_PTR id) {
  ThreadState& state = Mine();
  std::lock_guard guard(state.lock);
  const auto before = state.timers.size();
  state.timers.erase(std::remove_if(state.timers.begin(), state.timers.end(),
                                    [&](const Timer& t) { return t.window == window && t.id == id; }),
                     state.timers.end());
  // A WM_TIMER already taken from the queue is not recalled.
  return state.timers.size() != before;
}

PXWINAPI SHORT GetKeyState(INT key) {
  const BYTE k = Mine().keys[key & 0xFF];
  // The down bit becomes the sign bit, so a held key reads as negative: 0x81 gives 0x8001. The
  // state is that of the input taken so far, not of input still waiting.
  return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 1));
}

// Reads the same driven state as GetKeyState but drops the toggle bit.
PXWINAPI SHORT GetAsyncKeyState(INT key) { return static_cast<SHORT>(GetKeyState(key) & 0x8000); }

PXWINAPI BOOL GetCursorPos(POINT* point) {
  if (point == nullptr) return FALSE;
  *point = Mine().cursor;
  return TRUE;
}

// Returns the window that had the focus. Null can mean that there was none or that the request was
// refused for an unknown, disabled or other thread's window.
PXWINAPI HWND SetFocus(HWND window) {
  ThreadState& state = Mine();
  const HWND old = state.focus;
  if (window != nullptr) {
    const Window* w = Find(window);
    if (w == nullptr || w->thread != GetCurrentThreadId()) return nullptr;
    if (!IsWindowEnabled(window)) return nullptr;
  }
  if (old == window) return old;
  // Set before any message goes out, so handlers that call GetFocus already see the new window.
  state.focus = window;
  if (window != nullptr) {
    const HWND root = GetAncestor(window, GA_ROOT);
    if (root != state.active) SetActiveWindow(root);
  }
  if (old != nullptr && IsWindow(old)) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  // A handler of the activation or WM_KILLFOCUS may have moved the focus on; then this window is
  // not told that it has it.
  if (window != nullptr && state.focus == window) SendMessageW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

PXWINAPI HWND GetFocus() { return Mine().focus; }

PXWINAPI HWND SetActiveWindow(HWND window) {
  ThreadState& state = Mine();
  const HWND old = state.active;
  if (window != nullptr && Find(window) == nullptr) return nullptr;
  if (old == window) return old;
  // As with the focus, the new state is in place before either window hears of it. The old window
  // is told first.
  state.active = window;
  if (old != nullptr && IsWindow(old)) SendMessageW(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(window));
  if (window != nullptr) SendMessageW(window, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
  return old;
}

PXWINAPI HWND GetActiveWindow() { return Mine().active; }

PXWINAPI HWND SetCapture(HWND window) {
  ThreadState& state = Mine();
  const HWND old = state.capture;
  if (window != nullptr && Find(window) == nullptr) return nullptr;
  state.capture = window;
  // Taking the capture again for the same window sends nothing.
  if (old != nullptr && old != window && IsWindow(old)) {
    SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
  }
  return old;
}

PXWINAPI HWND GetCapture() { return Mine().capture; }

PXWINAPI BOOL ReleaseCapture() {
  ThreadState& state = Mine();
  const HWND old = state.capture;
  // Cleared before the message, so a handler of WM_CAPTURECHANGED finds no capture.
  state.capture = nullptr;
  if (old != nullptr && IsWindow(old)) SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

PXWINAPI HWND WindowFromPoint(POINT point) {
  // Only windows of the calling thread are searched.
  const std::vector<HWND> all = ThreadWindows();
  // The top-level window made last is on top.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    const Window* w = Peek(*it);
    if (w == nullptr || (w->style & WS_CHILD) || !(w->style & WS_VISIBLE)) continue;
    RECT box;
    GetWindowRect(*it, &box);
    if (point.x >= box.left && point.x < box.right && point.y >= box.top && point.y < box.bottom) {
      return HitTest(*it, point);
    }
  }
  return nullptr;
}

// Looks at direct children only and sends no WM_NCHITTEST, unlike WindowFromPoint. A point in the
// client area outside every visible child gives the parent, and one outside the client area gives
// null.
PXWINAPI HWND ChildWindowFromPoint(HWND parent, POINT point) {
  const Window* w = Find(parent);
  if (w == nullptr) return nullptr;
  POINT screen = point;
  // GetWindowRect gives screen coordinates, so the point is converted to match; the client test at
  // the end uses the original.
  ClientToScreen(parent, &screen);
  for (HWND child : w->children) {
    RECT box;
    if (!IsWindowVisible(child) || !GetWindowRect(child, &box)) continue;
    if (screen.x >= box.left && screen.x < box.right && screen.y >= box.top && screen.y < box.bottom) return child;
  }
  RECT client;
  GetClientRect(parent, &client);
  return point.x >= 0 && point.y >= 0 && point.x < client.right && point.y < client.bottom ? parent : nullptr;
}

PXWINAPI DWORD PxGetClock() { return g_clock.load(); }

PXWINAPI BOOL PxPostInput(const PX_INPUT* input) {
  // The range check relies on PX_INPUT_KEYDOWN being the first kind and PX_INPUT_WAIT the last.
  if (input == nullptr || input->kind < PX_INPUT_KEYDOWN || input->kind > PX_INPUT_WAIT) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ThreadState& state = Mine();
  std::lock_guard guard(state.lock);
  // Only queued: key state, cursor and clock change when a message is next fetched on this thread.
  state.input.push_back(*input);
  return TRUE;
}

namespace {

// A press and its release.
BOOL PostPair(DWORD press, DWORD release, DWORD key, POINT point) {
  const PX_INPUT down{press, key, point, 0};
  const PX_INPUT up{release, key, point, 0};
  // The release is not queued if the press was refused.
  return PxPostInput(&down) && PxPostInput(&up);
}

}  // namespace

PXWINAPI BOOL PxPostKeyPress(INT key) { return PostPair(PX_INPUT_KEYDOWN, PX_INPUT_KEYUP, static_cast<DWORD>(key), POINT{0, 0}); }

PXWINAPI BOOL PxPostClick(POINT point) { return PostPair(PX_INPUT_LBUTTONDOWN, PX_INPUT_LBUTTONUP, 0, point); }

PXWINAPI DWORD PxPendingInput() {
  ThreadState& state = Mine();
  std::lock_guard guard(state.lock);
  // Waits count too; messages already made from input do not.
  return static_cast<DWORD>(state.input.size());
}

// Drops waiting input and releases every key, toggles included. Posted messages, timers and the
// clock stay as they are.
PXWINAPI void PxResetInput() {
  ThreadState& state = Mine();
  std::lock_guard guard(state.lock);
  state.input.clear();
  std::fill(std::begin(state.keys), std::end(state.keys), BYTE{0});
}

PXWINAPI void PxSetInputIdleHandler(PX_INPUT_IDLE_HANDLER handler, void* context) {
  ThreadState& state = Mine();
  state.idle = handler;
  state.idleContext = context;
}

// Runs until nothing is ready, which also uses up all waits, and returns the number of messages
// handled, not counting WM_QUIT.
PXWINAPI DWORD PxPumpMessages() {
  DWORD count = 0;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Quit is raised again so that the message loop around this call sees it too.
      PostQuitMessage(static_cast<INT>(msg.wParam));
      break;
    }
    ++count;
    // Input of a modeless dialog gets the dialog keyboard.
    const HWND root = msg.hwnd != nullptr ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    // A message the dialog has used must not be translated or dispatched a second time.
    if (root != nullptr && DialogOf(root) != nullptr && IsDialogMessageW(root, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return count;
}

// Timers fire on the way, not all at the end: advancing by 100 with a timer of 30 just set gives
// ticks at 30, 60 and 90. Input queued earlier is worked through first.
PXWINAPI void PxAdvanceClock(DWORD ms) {
  const PX_INPUT wait{PX_INPUT_WAIT, 0, {0, 0}, ms};
  PxPostInput(&wait);
  PxPumpMessages();
}
