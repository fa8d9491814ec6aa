// The sheet's web server in-process: a property sheet on a thread of its
// own, and requests made to it as a browser (or anyone else) would.
#include <httplib.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "pxwin/sheet_builder.h"
#include "pxwin/user_driven.h"
#include "web/sheet_server.h"

namespace {

using json = nlohmann::ordered_json;

// The JSON steps in the tests below spell these ids out as numbers, such as {"click": 300}, so a
// change here has to be made there too.
constexpr INT PRESS = 300, DUPLEX = 301, PAPER = 302, COPIES = 303, HIDDEN = 304, DISABLED = 305;

// The notifications the page's procedure got, as "id:code".
std::mutex g_lock;
// Written on the sheet's thread and read on the test's, so each access holds g_lock.
std::vector<std::string> g_commands;

// Set on the sheet's thread and polled from the test's without the lock, hence atomic.
std::atomic<bool> g_timerFired{false};

// Returns a copy made under the lock, which the caller can walk through while the sheet's thread
// goes on adding.
std::vector<std::string> Commands() {
  std::lock_guard guard(g_lock);
  return g_commands;
}

// Runs on the sheet's thread. It fills the paper list, starts a timer and records each WM_COMMAND,
// so that a test can compare what it posted over HTTP with what arrived as dialog messages.
INT_PTR PageProc(HWND page, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    for (const char16_t* paper : {u"Letter", u"A4"}) {
      SendDlgItemMessageW(page, PAPER, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(paper));
    }
    // CB_SETCURSEL sends no CBN_SELCHANGE, so this first choice leaves no entry in g_commands.
    SendDlgItemMessageW(page, PAPER, CB_SETCURSEL, 0, 0);
    SetTimer(page, 1, 50, nullptr);
    return TRUE;
  }
  if (message == WM_TIMER) {
    // A timer goes on firing until it is killed. One shot is all the test needs.
    KillTimer(page, 1);
    g_timerFired = true;
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  {
    // The lock is held only for this block. MessageBoxW below does not return until the box is
    // answered, and a lock still held then would block Commands() as well as any notification that
    // arrives while the box is open.
    std::lock_guard guard(g_lock);
    g_commands.push_back(std::to_string(LOWORD(wParam)) + ":" + std::to_string(HIWORD(wParam)));
  }
  if (LOWORD(wParam) == PRESS && HIWORD(wParam) == BN_CLICKED) MessageBoxW(page, u"Pressed", u"Note", MB_OKCANCEL);
  return TRUE;
}

// The template is built on first use and shared by all the tests, as nothing in it changes.
const PxDialogBuilder& PageTemplate() {
  static const PxDialogBuilder page = [] {
    constexpr DWORD shown = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    PxDialogBuilder b(WS_CHILD | DS_CONTROL, 0, 0, 200, 100, u"Page");
    // 0x80, 0x81 and 0x85 are the class ordinals that dialog templates use for button, edit and
    // combo box. HIDDEN is made without WS_VISIBLE and DISABLED with WS_DISABLED, to give the
    // refusal cases a control of each kind.
    b.Control(0x80, PRESS, u"&Press", shown | BS_PUSHBUTTON, 5, 5, 50, 14)
        .Control(0x80, DUPLEX, u"&Duplex", shown | BS_AUTOCHECKBOX, 5, 25, 80, 10)
        .Control(0x85, PAPER, u"", shown | CBS_DROPDOWNLIST, 5, 40, 80, 60)
        .Control(0x81, COPIES, u"1", shown | ES_NUMBER, 5, 58, 30, 12)
        .Control(0x80, HIDDEN, u"Hidden", WS_CHILD | BS_PUSHBUTTON, 100, 5, 50, 14)
        .Control(0x80, DISABLED, u"Off", shown | WS_DISABLED | BS_PUSHBUTTON, 100, 25, 50, 14);
    return b;
  }();
  return page;
}

// A sheet with the page, shown on a thread of its own and served.
class ServedSheet : public testing::Test {
 protected:
  // The recorded notifications and the timer flag are globals that outlive a test, so they are
  // reset before the new sheet's thread can touch them.
  void SetUp() override {
    {
      std::lock_guard guard(g_lock);
      g_commands.clear();
    }
    g_timerFired = false;
    // Port 0 lets the system choose a free one, so tests running side by side do not collide. The
    // server is started before the sheet's thread, and port_ is set before any request needs it.
    port_ = server_.Start(0);
    sheet_ = std::thread([this] {
      PxResetInput();
      // Has to be set before the sheet is shown, because the next call returns only when the sheet
      // has closed. It is taken off again afterwards.
      PxSetInputIdleHandler(web::SheetServer::Idle, &server_);
      result_ = PxShowOnePageSheet(PageTemplate(), PageProc, u"Basic", u"Printer");
      PxSetInputIdleHandler(nullptr, nullptr);
      // Only a result of 1 counts as OK, and anything else is reported as cancel. This runs after
      // the sheet has closed, so the outcome is known by then.
      server_.Finish(result_ == 1 ? "ok" : "cancel");
    });
  }
  // A test that closes the sheet itself has already joined the thread. For the others the sheet is
  // still open, so it is cancelled first: the join would otherwise wait forever, and destroying a
  // thread that is still joinable ends the whole program.
  void TearDown() override {
    if (sheet_.joinable()) {
      Post("/api/step", R"({"cancel": true})");
      sheet_.join();
    }
  }
  std::string Self() const { return "127.0.0.1:" + std::to_string(port_); }
  httplib::Headers Headers() const { return {{"X-Pxdrv-Token", token_}}; }
  // Status 0 stands for no answer at all. Parsing is told not to throw, so a body that is not JSON
  // gives a discarded value and the test fails on its own checks.
  std::pair<int, json> Get(const std::string& path, const httplib::Headers& headers) {
    httplib::Client client("127.0.0.1", port_);
    const auto answer = client.Get(path, headers);
    if (!answer) return {0, json()};
    return {answer->status, json::parse(answer->body, nullptr, false)};
  }
  // Sends the right token each time. Tests of a missing or wrong token make their own client.
  std::pair<int, json> Post(const std::string& path, const std::string& body) {
    httplib::Client client("127.0.0.1", port_);
    const auto answer = client.Post(path, Headers(), body, "application/json");
    if (!answer) return {0, json()};
    return {answer->status, json::parse(answer->body, nullptr, false)};
  }
  // The entry of control `id` in a view.
  static json Entry(const json& view, int id) {
    for (const json& w : view["page"]["windows"]) {
      if (w["id"] == id) return w;
    }
    return json();
  }
  // Members are initialised in the order they are declared, so the token must stand before the
  // server that is built from it. The thread comes after the server it uses.
  std::string token_ = web::NewToken();
  web::SheetServer server_{token_};
  int port_ = 0;
  std::thread sheet_;
  // Written by the sheet's thread without a lock, so it may be read only after sheet_ has been
  // joined.
  INT_PTR result_ = 0;
};

TEST(SheetServerToken, IsFreshAnd128Bits) {
  const std::string a = web::NewToken(), b = web::NewToken();
  // 32 hexadecimal digits of 4 bits each make the 128 bits.
  EXPECT_EQ(a.size(), 32u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
}

TEST_F(ServedSheet, RefusesWhatIsNotThePagesOwnAndLeavesTheSheetAsItWas) {
  // The view before any refused request, to be compared with the one after them all.
  const auto [status, before] = Get("/api/sheet", Headers());
  ASSERT_EQ(status, 200);
  struct Case {
    const char* what;
    std::string method, path;
    httplib::Headers headers;
    std::string body;
    int status;
  };
  const std::string good = token_;
  const std::vector<Case> cases = {
      {"no token", "GET", "/api/sheet", {}, "", 403},
      {"a wrong token", "GET", "/api/sheet", {{"X-Pxdrv-Token", std::string(32, '0')}}, "", 403},
      {"a token cut short", "GET", "/api/sheet", {{"X-Pxdrv-Token", good.substr(0, 31)}}, "", 403},
      {"the token in the query", "GET", "/api/sheet?token=" + good, {}, "", 200},
      {"the page without a token", "GET", "/", {}, "", 403},
      {"another host name", "GET", "/api/sheet", {{"X-Pxdrv-Token", good}, {"Host", "printer.example:" + std::to_string(port_)}}, "", 421},
      {"localhost", "GET", "/api/sheet", {{"X-Pxdrv-Token", good}, {"Host", "localhost:" + std::to_string(port_)}}, "", 421},
      {"another port", "GET", "/api/sheet", {{"X-Pxdrv-Token", good}, {"Host", "127.0.0.1:1"}}, "", 421},
      {"another origin", "GET", "/api/sheet", {{"X-Pxdrv-Token", good}, {"Origin", "http://printer.example"}}, "", 403},
      {"another origin with a step", "POST", "/api/step", {{"X-Pxdrv-Token", good}, {"Origin", "http://127.0.0.1:1"}}, R"({"click": 300})", 403},
      {"its own origin", "GET", "/api/sheet", {{"X-Pxdrv-Token", good}, {"Origin", "http://" + Self()}}, "", 200},
      {"a body that is not JSON", "POST", "/api/step", {{"X-Pxdrv-Token", good}}, "click 300", 400},
      {"a body that is not one step", "POST", "/api/step", {{"X-Pxdrv-Token", good}}, R"([{"click": 300}])", 400},
      {"a body cut short", "POST", "/api/step", {{"X-Pxdrv-Token", good}}, R"({"click": 3)", 400},
      {"an absent control", "POST", "/api/step", {{"X-Pxdrv-Token", good}}, R"({"click": 999})", 422},
      {"a hidden control", "POST", "/api/step", {{"X-Pxdrv-Token", good}}, R"({"click": 304})", 422},
      {"a disabled control", "POST", "/api/step", {{"X-Pxdrv-Token", good}}, R"({"click": 305})", 422},
      {"a control named by text", "POST", "/api/step", {{"X-Pxdrv-Token", good}}, R"({"click": "300"})", 422},
      {"a point outside the control", "POST", "/api/step", {{"X-Pxdrv-Token", good}}, R"({"click": 300, "at": [5000, 1]})", 422},
      {"an absent item", "POST", "/api/step", {{"X-Pxdrv-Token", good}}, R"({"select": 302, "index": 9})", 422},
      {"items of a button", "POST", "/api/step", {{"X-Pxdrv-Token", good}}, R"({"select": 300, "index": 0})", 422},
      {"an absent tab", "POST", "/api/step", {{"X-Pxdrv-Token", good}}, R"({"tab": "Nowhere"})", 422},
      {"an unknown step", "POST", "/api/step", {{"X-Pxdrv-Token", good}}, R"({"paint": 300})", 422},
      {"an unknown key", "POST", "/api/step", {{"X-Pxdrv-Token", good}}, R"({"key": "F13"})", 422},
      {"a step without a token", "POST", "/api/step", {}, R"({"click": 300})", 403},
      {"an oversized body", "POST", "/api/step", {{"X-Pxdrv-Token", good}}, std::string(70000, ' '), 413},
  };
  for (const Case& c : cases) {
    // A new client for each case, so that a connection the server closes after a refusal does not
    // disturb the next one.
    httplib::Client client("127.0.0.1", port_);
    const auto answer = c.method == "GET" ? client.Get(c.path, c.headers)
                                          : client.Post(c.path, c.headers, c.body, "application/json");
    ASSERT_TRUE(answer) << c.what;
    EXPECT_EQ(answer->status, c.status) << c.what << ": " << answer->body;
    // The two statuses left out need no error object: 200 carries the view, and the answer to an
    // oversized body is checked by its status alone.
    if (c.status != 200 && c.status != 413) {
      EXPECT_TRUE(json::parse(answer->body, nullptr, false).contains("error")) << c.what;
    }
  }
  // No case may have reached the page's procedure, not even the refused clicks on button 300,
  // which would also have opened the message box.
  EXPECT_EQ(Commands(), std::vector<std::string>{});
  EXPECT_EQ(Get("/api/sheet", Headers()).second, before);
}

TEST_F(ServedSheet, ServesThePageToTheTokensHolder) {
  httplib::Client client("127.0.0.1", port_);
  // A browser opening an address cannot add a header of its own, so here the token travels in the
  // query.
  const auto answer = client.Get("/?token=" + token_);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_NE(answer->get_header_value("Content-Security-Policy").find("default-src 'none'"), std::string::npos);
  EXPECT_NE(answer->body.find("/api/step"), std::string::npos);  // the script is inlined
}

TEST_F(ServedSheet, TurnsPageEventsIntoTheDialogsMessages) {
  // The suffixes match what PageProc records. BN_CLICKED is 0, CBN_SELCHANGE is 1 and EN_CHANGE is
  // 0x300, so a click on 301 is expected as "301:0" and typing in 303 as "303:768".
  const std::string BN = ":" + std::to_string(BN_CLICKED), SEL = ":" + std::to_string(CBN_SELCHANGE),
                    EN = ":" + std::to_string(EN_CHANGE);
  struct Case {
    const char* step;
    std::string command;  // a notification the page's procedure gets
  };
  // The order matters, as all steps act on one sheet. The click turns 301 on and Alt+D turns it
  // off, so the check step has to click once more to turn it on. It also leaves the focus on 301,
  // from where Tab leads to 302. The two selections go to A4 and back to Letter, which is why the
  // view ends with selection 0.
  const std::vector<Case> cases = {
      {R"({"click": 301})", "301" + BN},
      {R"({"select": 302, "index": 1})", "302" + SEL},
      {R"({"select": 302, "text": "Letter"})", "302" + SEL},
      {R"({"type": 303, "text": "7"})", "303" + EN},
      {R"({"key": "D", "alt": true})", "301" + BN},
      {R"({"check": 301, "on": true})", "301" + BN},
      {R"({"key": "Tab"})", "302:" + std::to_string(CBN_SETFOCUS)},  // from the check box to the combo box
  };
  for (const Case& c : cases) {
    const size_t before = Commands().size();
    const auto [status, view] = Post("/api/step", c.step);
    ASSERT_EQ(status, 200) << c.step << ": " << view.dump();
    const std::vector<std::string> commands = Commands();
    // Keeps only what this step added: with 4 notifications before it, the slice starts at index
    // 4. The step's answer comes after the dialog has handled it, so there is no need to wait.
    const std::vector<std::string> made(commands.begin() + static_cast<std::ptrdiff_t>(before), commands.end());
    // Looks for the notification among the new ones instead of comparing the list, since a step
    // can cause others too, such as those for a change of focus.
    EXPECT_NE(std::find(made.begin(), made.end(), c.command), made.end()) << c.step;
  }
  // The page sees what the procedures and controls made of it.
  const json view = Get("/api/sheet", Headers()).second;
  EXPECT_EQ(view["tabs"], json::array({"Basic"}));
  EXPECT_EQ(Entry(view, DUPLEX)["checked"], true);  // clicked, then Alt+D, then already on
  EXPECT_EQ(Entry(view, DUPLEX)["kind"], "check");
  EXPECT_EQ(Entry(view, DUPLEX)["mnemonic"], "D");
  EXPECT_EQ(Entry(view, PAPER)["selection"], 0);
  EXPECT_EQ(Entry(view, PAPER)["items"], json::array({"Letter", "A4"}));
  EXPECT_EQ(Entry(view, COPIES)["text"], "7");
  EXPECT_EQ(Entry(view, HIDDEN)["visible"], false);
  EXPECT_EQ(Entry(view, DISABLED)["enabled"], false);
  // Stays 0 if no window has the focus, which the check after the loop would catch.
  int focused = 0;
  for (const json& w : view["page"]["windows"]) {
    if (w["focus"] == true) focused = w["id"];
  }
  EXPECT_NE(focused, 0);
}

TEST_F(ServedSheet, AMessageBoxOpensInThePageAndIsAnsweredThere) {
  // The answer arrives while PageProc is still inside MessageBoxW, so the sheet must go on serving
  // requests from within the box's own message loop.
  auto [status, view] = Post("/api/step", R"({"click": 300})");
  ASSERT_EQ(status, 200) << view.dump();
  ASSERT_TRUE(view["dialog"].is_object());
  EXPECT_EQ(view["dialog"]["caption"], "Note");
  bool text = false;
  for (const json& w : view["dialog"]["windows"]) text = text || w["text"] == "Pressed";
  EXPECT_TRUE(text);
  // While the box is open the sheet's page is out of reach.
  EXPECT_EQ(Post("/api/step", R"({"click": 301})").first, 422);
  // 2 is IDCANCEL, the Cancel button of the MB_OKCANCEL box. Once it is pressed MessageBoxW
  // returns and the view has no dialog any more.
  std::tie(status, view) = Post("/api/step", R"({"click": 2})");
  ASSERT_EQ(status, 200);
  EXPECT_TRUE(view["dialog"].is_null());
}

TEST_F(ServedSheet, OkAndCancelCloseTheSheetAndStopTheServer) {
  auto [status, answer] = Post("/api/step", R"({"ok": true})");
  ASSERT_EQ(status, 200);
  EXPECT_EQ(answer["closed"], true);
  EXPECT_EQ(answer["outcome"], "ok");
  // Joining makes result_ safe to read and means the server's Finish has returned, so the request
  // below comes after the end. TearDown then finds nothing left to join.
  sheet_.join();
  EXPECT_EQ(result_, 1);
  httplib::Client client("127.0.0.1", port_);
  EXPECT_FALSE(client.Get("/api/sheet", Headers()));  // nothing listens any more
}

TEST_F(ServedSheet, TheSheetsTimersRunOnRealTimeWhileThePageIsIdle) {
  // Waits at most 100 times 20 ms, or 2 seconds, for a timer of 50 ms. No request is made
  // meanwhile, so the timer has to fire without one to wake the sheet.
  for (int i = 0; i < 100 && !g_timerFired; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(g_timerFired);
}

TEST_F(ServedSheet, LeavingThePageClosesTheSheetAsCancel) {
  const auto [status, answer] = Post("/api/close", "");
  ASSERT_EQ(status, 200);
  sheet_.join();
  // Finish turns any result but 1 into "cancel", so this is the same test that the fixture's
  // thread makes.
  EXPECT_NE(result_, 1);
}

}  // namespace
