// The record of what the user interface asked of the system: message boxes,
// beeps, help and programs to start. Nothing is executed; a front end that
// set a handler sees each request as it is made. Web pages alone may be
// opened in the browser, when the front end asks for that.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kernel/utf.h"

#include "pxwin/htmlhelp.h"
#include "pxwin/shell.h"
#include "pxwin/user_driven.h"
#include "user/requests.h"
#include "user/window_table.h"

namespace pxuser {
namespace {

// Guards the three variables below. It is not held while the handler runs.
std::mutex g_lock;
// A request is known by its position here, which is what Record returns and Answer takes.
std::vector<PX_REQUEST> g_requests;
PX_REQUEST_HANDLER g_handler = nullptr;
void* g_context = nullptr;

// Cuts the text to what fits and always ends it with a zero: a field of N characters holds at most
// N - 1.
void CopyText(WCHAR (&field)[PX_REQUEST_TEXT], const std::u16string& text) {
  const size_t count = std::min<size_t>(text.size(), PX_REQUEST_TEXT - 1);
  text.copy(field, count);
  field[count] = 0;
}

}  // namespace

size_t Record(DWORD kind, DWORD_PTR number, std::initializer_list<std::u16string> texts) {
  PX_REQUEST request{};
  request.kind = kind;
  request.number = number;
  size_t i = 0;
  for (const std::u16string& text : texts) {
    // The record has room for four texts; further ones are ignored, and unused fields stay zeroed.
    if (i < 4) CopyText(request.text[i++], text);
  }
  PX_REQUEST_HANDLER handler;
  void* context;
  size_t index;
  {
    std::lock_guard guard(g_lock);
    g_requests.push_back(request);
    index = g_requests.size() - 1;
    // Copied under the lock and called after it is released, so the handler may itself read or
    // clear the requests without blocking.
    handler = g_handler;
    context = g_context;
  }
  // The handler sees the request before it is answered, so the answer field is still 0.
  if (handler != nullptr) handler(&request, context);
  return index;
}

void Answer(size_t index, INT_PTR answer) {
  std::lock_guard guard(g_lock);
  // The list may have been cleared between Record and the answer, for example while a message box
  // was open.
  if (index < g_requests.size()) g_requests[index].answer = answer;
}

std::u16string TextOr(LPCWSTR text) { return text != nullptr ? std::u16string(text) : std::u16string(); }

namespace {

// Off until the front end turns it on through PxSetOpenWebPages.
std::atomic<bool> g_openWebPages{false};

// An address the browser may be given: https, a host, nothing that a
// program could read as more than one argument or as an option.
bool IsWebAddress(std::u16string_view address) {
  constexpr std::u16string_view SCHEME = u"https://";
  if (!address.starts_with(SCHEME) || address.size() == SCHEME.size()) return false;
  // Refuses spaces, control characters and DEL anywhere in the address.
  return std::none_of(address.begin(), address.end(), [](char16_t c) { return c <= u' ' || c == 0x7F; });
}

// Shows the address with xdg-open, without a shell; the child is reaped
// when it ends.
void OpenInBrowser(std::u16string_view address) {
  std::string text;
  if (!Utf8FromUtf16(address, text, true)) return;
  char program[] = "xdg-open";
  // The address is a single argument of its own, so characters such as & or ; have no shell to act
  // on them.
  char* argv[] = {program, text.data(), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0) return;
  // Waiting on a thread of its own keeps the caller from blocking until the program ends. The id
  // is captured by value because the local is gone by then.
  std::thread([child] {
    int status = 0;
    waitpid(child, &status, 0);
  }).detach();
}

}  // namespace

void OpenIfWebPage(LPCWSTR verb, LPCWSTR file) {
  // Other verbs, a null one included, are recorded by ShellExecuteW but open nothing.
  if (!g_openWebPages || TextOr(verb) != u"open" || file == nullptr || !IsWebAddress(file)) return;
  OpenInBrowser(file);
}

}  // namespace pxuser

using namespace pxuser;

PXWINAPI DWORD PxGetRequestCount() {
  std::lock_guard guard(g_lock);
  return static_cast<DWORD>(g_requests.size());
}

PXWINAPI BOOL PxGetRequest(DWORD index, PX_REQUEST* request) {
  std::lock_guard guard(g_lock);
  if (request == nullptr || index >= g_requests.size()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *request = g_requests[index];
  return TRUE;
}

PXWINAPI void PxClearRequests() {
  std::lock_guard guard(g_lock);
  // Positions start from 0 again, so indexes handed out before no longer name the same requests.
  g_requests.clear();
}

PXWINAPI void PxSetRequestHandler(PX_REQUEST_HANDLER handler, void* context) {
  std::lock_guard guard(g_lock);
  // Handler and context change under one lock, so Record cannot pair a new handler with an old
  // context.
  g_handler = handler;
  g_context = context;
}

PXWINAPI void PxSetOpenWebPages(BOOL open) { g_openWebPages = open != FALSE; }

PXWINAPI BOOL MessageBeep(UINT type) {
  Record(PX_REQUEST_BEEP, type, {});
  return TRUE;
}

PXWINAPI HINSTANCE ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, INT show) {
  const bool named = file != nullptr && file[0] != 0;
  const size_t index = Record(PX_REQUEST_SHELLEXECUTE, static_cast<DWORD_PTR>(show),
                              {TextOr(verb), TextOr(file), TextOr(parameters), TextOr(directory)});
  // Results above 32 mean success for ShellExecute, and 2 is its code for a file not found. The
  // answer depends only on whether a file was named.
  const INT_PTR answer = named ? 33 : 2;
  Answer(index, answer);
  // Comes after the answer is filed, so a browser that fails to start does not change the result.
  OpenIfWebPage(verb, file);
  return reinterpret_cast<HINSTANCE>(answer);
}

PXWINAPI UINT WinExec(LPCSTR commandLine, UINT show) {
  std::u16string text;
  // Each byte becomes one character of the same value. The unsigned cast keeps bytes above 0x7F
  // from being sign-extended: 0xE9 becomes 0x00E9, not 0xFFE9.
  for (const char* c = commandLine; c != nullptr && *c != 0; ++c) text.push_back(static_cast<unsigned char>(*c));
  const size_t index = Record(PX_REQUEST_WINEXEC, show, {text});
  const UINT answer = text.empty() ? 2 : 33;
  Answer(index, answer);
  return answer;
}

namespace {

// Separate from g_lock; it guards the help windows and the window type below.
std::mutex g_helpLock;
std::vector<HWND> g_helpWindows;
// One window type is shared by all callers; HH_GET_WIN_TYPE hands out its address.
HH_WINTYPE g_windowType{};
// Owns the characters pszType points at, so that pointer holds only until the next
// HH_GET_WIN_TYPE.
std::u16string g_windowTypeName;

// The window is created before the lock is taken, then remembered for HH_CLOSE_ALL.
HWND HelpWindow() {
  const HWND window = CreateBareWindow(u"HH Parent", WS_POPUP, nullptr);
  std::lock_guard guard(g_helpLock);
  g_helpWindows.push_back(window);
  return window;
}

}  // namespace

PXWINAPI HWND HtmlHelpW(HWND, LPCWSTR file, UINT command, DWORD_PTR data) {
  std::u16string topic;
  // Only for this command is data read as text; for the others it may be a number or a structure.
  if (command == HH_DISPLAY_TOPIC && data != 0) topic = reinterpret_cast<LPCWSTR>(data);
  Record(PX_REQUEST_HTMLHELP, command, {TextOr(file), topic});
  switch (command) {
    case HH_DISPLAY_TOPIC:
    case HH_HELP_CONTEXT:
      return HelpWindow();
    case HH_GET_WIN_TYPE: {
      if (data == 0) return nullptr;
      const std::u16string path = TextOr(file);
      // The type's name follows the last '>': "help.chm>main" gives "main", and a path without the
      // mark gives an empty name.
      const size_t mark = path.rfind(u'>');
      std::lock_guard guard(g_helpLock);
      g_windowTypeName = mark == std::u16string::npos ? u"" : path.substr(mark + 1);
      // A size of 0 marks the structure as never filled, so the defaults are set once and later
      // calls keep the position stored by HH_SET_WIN_TYPE.
      if (g_windowType.cbStruct == 0) {
        g_windowType.cbStruct = sizeof(HH_WINTYPE);
        g_windowType.fUniCodeStrings = TRUE;
        g_windowType.rcWindowPos = RECT{0, 0, 640, 480};
      }
      // Set on every call, because assigning the name may have moved its characters.
      g_windowType.pszType = g_windowTypeName.c_str();
      *reinterpret_cast<HH_WINTYPE**>(data) = &g_windowType;
      return nullptr;
    }
    case HH_SET_WIN_TYPE: {
      if (data == 0) return nullptr;
      std::lock_guard guard(g_helpLock);
      const auto* type = reinterpret_cast<const HH_WINTYPE*>(data);
      // Only the position and the valid-member flags are taken over; the caller's other fields are
      // ignored.
      g_windowType.rcWindowPos = type->rcWindowPos;
      g_windowType.fsValidMembers = type->fsValidMembers;
      return nullptr;
    }
    case HH_CLOSE_ALL: {
      std::vector<HWND> windows;
      {
        std::lock_guard guard(g_helpLock);
        // Swapping empties the list and lets the lock go before DestroyWindow, which can run code
        // that asks for help again.
        windows.swap(g_helpWindows);
      }
      for (HWND window : windows) {
        // A window may already have been destroyed by other means, since nothing removes it from
        // the list then.
        if (IsWindow(window)) DestroyWindow(window);
      }
      return nullptr;
    }
    default:
      return nullptr;
  }
}
