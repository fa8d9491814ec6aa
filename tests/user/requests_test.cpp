/*
 * Exercises the calls by which a driver reaches outside itself: HTML help, ShellExecuteW and
 * WinExec. The first test makes a series of them and reads the records back by index, while a
 * handler counts them as they happen. The second switches on the opening of web pages and puts its
 * own xdg-open first on the search path, then reads from a file what that script was given. The
 * record list, the handler, the switch and PATH are shared by the whole process, so each test puts
 * back what it changed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "pxwin/htmlhelp.h"
#include "pxwin/ole.h"
#include "pxwin/shell.h"
#include "pxwin/user_driven.h"

namespace {

// A failed lookup is reported but does not stop the test; the caller then gets a zeroed request.
PX_REQUEST Request(DWORD index) {
  PX_REQUEST request{};
  EXPECT_TRUE(PxGetRequest(index, &request));
  return request;
}

// Help and program starts are recorded, never executed; a front end's
// handler sees each one as it is made.
TEST(Requests, HelpAndShellAreRecorded) {
  PxClearRequests();
  // The handler is a plain function pointer, so its lambda cannot capture; a static is reachable
  // without that. It keeps its value between runs of the test, hence the reset below.
  static DWORD seen = 0;
  seen = 0;
  PxSetRequestHandler([](const PX_REQUEST*, void*) { ++seen; }, nullptr);

  // Help calls are wrapped in COM initialisation, found by name in "ole32.dll".
  HMODULE ole = LoadLibraryW(u"ole32.dll");
  const auto initialise = reinterpret_cast<HRESULT (*)(LPVOID)>(GetProcAddress(ole, "CoInitialize"));
  ASSERT_NE(initialise, nullptr);
  EXPECT_EQ(initialise(nullptr), S_OK);
  // The call found by name and the one linked directly share one count: the second finds COM
  // initialised and answers S_FALSE, which still needs its own CoUninitialize.
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  CoUninitialize();
  CoUninitialize();
  FreeLibrary(ole);

  HMODULE help = LoadLibraryW(u"hhctrl.ocx");
  ASSERT_NE(help, nullptr);
  // A number in place of the name pointer asks for an export by ordinal.
  const auto htmlHelp = reinterpret_cast<PFN_HtmlHelpW>(GetProcAddress(help, reinterpret_cast<LPCSTR>(15)));
  ASSERT_EQ(htmlHelp, &HtmlHelpW);
  EXPECT_EQ(GetProcAddress(help, reinterpret_cast<LPCSTR>(16)), nullptr);
  HH_WINTYPE* type = nullptr;
  // The call stores a pointer to the window type named after the '>' in the path.
  htmlHelp(nullptr, u"C:\\help\\driver.chm>sub", HH_GET_WIN_TYPE, reinterpret_cast<DWORD_PTR>(&type));
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(std::u16string(type->pszType), u"sub");
  type->rcWindowPos = RECT{10, 20, 350, 276};
  const HWND window = htmlHelp(nullptr, u"C:\\help\\driver.chm>sub", HH_DISPLAY_TOPIC,
                               reinterpret_cast<DWORD_PTR>(u"html/bs_copies.htm"));
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(IsWindow(window));
  htmlHelp(nullptr, nullptr, HH_CLOSE_ALL, 0);
  EXPECT_FALSE(IsWindow(window));
  FreeLibrary(help);

  // Answers above 32 mean success; the empty file name below gets 2, file not found.
  EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", u"http://support.example/", nullptr, nullptr, 1)), 33);
  EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", u"", nullptr, nullptr, 1)), 2);
  EXPECT_EQ(WinExec("C:\\Program Files\\tool.exe /setup", 1), 33u);

  // Three help calls take indexes 0 to 2, two ShellExecuteW calls 3 and 4, and WinExec 5. The
  // failed start is recorded too.
  ASSERT_EQ(PxGetRequestCount(), 6u);
  EXPECT_EQ(seen, 6u);
  PX_REQUEST topic = Request(1);
  EXPECT_EQ(topic.kind, PX_REQUEST_HTMLHELP);
  EXPECT_EQ(topic.number, HH_DISPLAY_TOPIC);
  EXPECT_EQ(std::u16string(topic.text[0]), u"C:\\help\\driver.chm>sub");
  EXPECT_EQ(std::u16string(topic.text[1]), u"html/bs_copies.htm");
  PX_REQUEST shell = Request(3);
  EXPECT_EQ(shell.kind, PX_REQUEST_SHELLEXECUTE);
  EXPECT_EQ(std::u16string(shell.text[0]), u"open");
  EXPECT_EQ(std::u16string(shell.text[1]), u"http://support.example/");
  EXPECT_EQ(shell.answer, 33);
  PX_REQUEST exec = Request(5);
  EXPECT_EQ(exec.kind, PX_REQUEST_WINEXEC);
  EXPECT_EQ(std::u16string(exec.text[0]), u"C:\\Program Files\\tool.exe /setup");
  PX_REQUEST none;
  EXPECT_FALSE(PxGetRequest(6, &none));
  PxSetRequestHandler(nullptr, nullptr);
  PxClearRequests();
}

// Only when asked, and only for web addresses, is the browser given the page:
// xdg-open gets the address as its one argument. A stand-in xdg-open on the
// search path writes down its arguments.
TEST(Requests, WebPagesOpenInTheBrowserOnlyWhenAsked) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "pxdrv-open-web-pages";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::filesystem::path seen = folder / "seen";
  const std::filesystem::path opener = folder / "xdg-open";
  // The script appends each argument in its own brackets and ends the call with a newline, so an
  // address split in two would show as two pairs.
  std::ofstream(opener) << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done >> '" << seen.string()
                        << "'\necho >> '" << seen.string() << "'\n";
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  // Copied to a string at once, because setenv may invalidate the pointer from getenv.
  const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  setenv("PATH", (folder.string() + ":" + path).c_str(), 1);

  const auto lines = [&](std::size_t expected) {
    std::string text;
    // The opener runs on its own, so the file is polled for up to 500 times 10 ms, about five
    // seconds. If the lines never come, the text read last is returned and the comparison fails
    // instead of hanging.
    for (int i = 0; i < 500; ++i) {
      std::ifstream in(seen);
      text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= expected) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return text;
  };
  const char16_t address[] = u"https://support.corvane.com/cgi-bin/supportdesk.cgi?MDL=A%26B&LNG=en&SRC=DRIVER";
  ShellExecuteW(nullptr, u"open", address, nullptr, nullptr, 1);  // not asked for: nothing opens
  PxSetOpenWebPages(TRUE);
  // Refused in turn: plain http, no host, a space, text before the scheme that looks like an
  // option, and a program's path.
  for (const char16_t* refused : {u"http://support.corvane.com/", u"https://", u"https://a b", u"-x https://a",
                                  u"C:\\Windows\\SysWOW64\\cvwebup.exe"}) {
    ShellExecuteW(nullptr, u"open", refused, nullptr, nullptr, 1);
  }
  // The verb counts as well: print opens nothing, even for an address that open accepts.
  ShellExecuteW(nullptr, u"print", address, nullptr, nullptr, 1);
  ShellExecuteW(nullptr, u"open", address, nullptr, nullptr, 1);
  EXPECT_EQ(lines(1), "[https://support.corvane.com/cgi-bin/supportdesk.cgi?MDL=A%26B&LNG=en&SRC=DRIVER]\n");
  // A page opened after the refused ones comes right after it: none of them got in.
  ShellExecuteW(nullptr, u"open", u"https://b.example/", nullptr, nullptr, 1);
  EXPECT_EQ(lines(2), "[https://support.corvane.com/cgi-bin/supportdesk.cgi?MDL=A%26B&LNG=en&SRC=DRIVER]\n"
                      "[https://b.example/]\n");
  PxSetOpenWebPages(FALSE);
  setenv("PATH", path.c_str(), 1);
  PxClearRequests();
  std::filesystem::remove_all(folder);
}

}  // namespace
