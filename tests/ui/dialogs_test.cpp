// The secondary dialogs of the device options, answered by driven steps:
// what each action leaves in the record and in the companion files.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pxwin/atom.h"
#include "pxwin/commdlg.h"
#include "pxwin/controls.h"
#include "pxwin/profile.h"
#include "pxwin/user_driven.h"
#include "services/companions.h"
#include "services/library.h"
#include "services/sheet_state.h"
#include "settings/defaults.h"
#include "sheets/dialog_boxes.h"
#include "support/driven_steps.h"
#include "support/printer_job.h"
#include "support/state.h"
#include "support/test_model.h"
#include "ui_library.h"

namespace {

void Press(HWND dialog, INT id) { DrivenSteps::Press(dialog, id); }
// Queues a pause, so the next step runs once this much time has passed on the driven clock.
void Wait(DWORD ms) {
  const PX_INPUT wait{PX_INPUT_WAIT, 0, {0, 0}, ms};
  PxPostInput(&wait);
}
// CB_SETCURSEL changes the row without notifying the parent. The CBN_SELCHANGE is therefore sent
// by hand, or the dialog would not react as it does to a user's choice.
void Select(HWND dialog, INT id, WPARAM row) {
  SendDlgItemMessageW(dialog, id, CB_SETCURSEL, row, 0);
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

std::u16string TextOf(HWND dialog, INT id) {
  WCHAR text[256] = {};
  GetDlgItemTextW(dialog, id, text, 256);
  return text;
}

std::vector<std::u16string> Messages() { return DrivenSteps::Messages(); }

// The default text tells a missing key from one that is present but empty.
std::u16string Ini(LPCWSTR section, LPCWSTR key, const std::u16string& file) {
  WCHAR value[256] = {};
  GetPrivateProfileStringW(section, key, u"<none>", value, 256, file.c_str());
  return value;
}

// Gives each test a sheet state for a test printer and an options file without old values. Tests
// set the record through Priv(), queue the answers with Steps() and then call a dialog, which
// blocks until the queued steps have closed it. The printer is a member, so its handle outlives
// the state, which TearDown destroys first.
class Dialogs : public testing::Test {
 protected:
  void SetUp() override {
    // The attach is done by hand with the loaded library's module, before any state is created;
    // TearDown detaches after the state is gone.
    ASSERT_TRUE(DllMain(ui_.Module(), DLL_PROCESS_ATTACH, nullptr));
    state_ = CreateSheetState(printer_.Handle(), nullptr);
    ASSERT_NE(state_, nullptr);
    ASSERT_TRUE(CreateUserDataFolder());
    // The file name comes from the settings record, so the state must exist before the path can be
    // built.
    options_ = PerUserFile(state_->settings.priv.optionIniName);
    // Both the cached copy and the file on disk are discarded, otherwise values written by an
    // earlier test could be read again.
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, options_.c_str());
    std::filesystem::remove(std::filesystem::path(HostPath(options_)));
  }
  void TearDown() override {
    // TearDown also runs when an assertion stops SetUp early, and then there may be no state to
    // destroy.
    if (state_ != nullptr) DestroySheetState(state_);
    DllMain(ui_.Module(), DLL_PROCESS_DETACH, nullptr);
  }
  static std::string HostPath(const std::u16string& path) {
    char host[1024] = {};
    PxHostPathFromWindows(path.c_str(), host, sizeof host);
    return host;
  }
  void Steps(std::vector<DrivenSteps::Step> steps) { steps_.Set(std::move(steps)); }
  PrivateSettings& Priv() { return state_->settings.priv; }

  LoadedUiLibrary ui_;
  DrivenSteps steps_;
  TestPrinter printer_{SourcePath("models/BITTERN.PPD")};
  SheetState* state_ = nullptr;
  std::u16string options_;
};

TEST_F(Dialogs, PasswordMustBeFourDigitsAndIsNeverReadableFromTheEdit) {
  struct Case {
    const char16_t* typed;
    INT_PTR answer;
    WORD pin;
    size_t messages;
  };
  const Case cases[] = {
      {u"0042", IDOK, 42, 0},    // leading zeros are kept
      {u"123", IDCANCEL, 7, 1},  // too short: refused, the edit cleared
      {u"12a4", IDCANCEL, 7, 1},
      {u"98765", IDOK, 9876, 0},  // the edit holds four characters at most
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed)));
    // The preset 7 shows whether a refused entry touched the record: it must still be 7 after
    // Cancel. As a stored PIN it reads back as "0007", padded to four digits.
    Priv().holdPin = 7;
    Steps({[&](HWND dialog) {
             const HWND edit = GetDlgItem(dialog, PASSWORD_EDIT);
             // The window text consists of stars even for the PIN already stored; the digits
             // themselves are available through PinEditDigits alone.
             EXPECT_EQ(TextOf(dialog, PASSWORD_EDIT), u"****");
             EXPECT_EQ(PinEditDigits(edit), u"0007");
             SetWindowTextW(edit, c.typed);
             // The edit cuts a longer text instead of refusing it: "98765" leaves four characters,
             // which are accepted as 9876.
             EXPECT_EQ(GetWindowTextLengthW(edit), std::min<INT>(4, static_cast<INT>(std::u16string(c.typed).size())));
             EXPECT_EQ(TextOf(dialog, PASSWORD_EDIT).find_first_not_of(u'*'), std::u16string::npos);
             // A result of 0 means that nothing was put on the clipboard.
             EXPECT_EQ(SendMessageW(edit, WM_COPY, 0, 0), 0);
             Press(dialog, IDOK);
           },
           [&](HWND dialog) {
             // An accepted PIN has closed the dialog in the first step and raised no message box,
             // so there is nothing to press.
             if (c.answer == IDOK) return;
             Press(dialog, IDOK);  // the message box
           },
           [&](HWND dialog) {
             EXPECT_EQ(PinEditDigits(GetDlgItem(dialog, PASSWORD_EDIT)), u"");
             Press(dialog, IDCANCEL);
           }});
    EXPECT_EQ(ShowPasswordDialog(nullptr, StringModule(), &Priv()), c.answer);
    EXPECT_EQ(Priv().holdPin, c.pin);
    const std::vector<std::u16string> shown = Messages();
    ASSERT_EQ(shown.size(), c.messages);
    if (!shown.empty()) {
      EXPECT_EQ(shown[0], u"must be 4 digits.");
    }
  }
}

TEST_F(Dialogs, DateAndTimeEditsTheStampAndCancelKeepsIt) {
  // The opaque flag is 0x08, so the record starts at 0x8E. That is the value the cases below start
  // from.
  Priv().stampFlags = 0x86 | STAMP_FLAG_OPAQUE;  // right, bottom, opaque, printed
  Priv().stampBackColor = StampBackground(40);
  // Each accepted dialog writes to the record, so every case starts again from this copy.
  const PrivateSettings before = Priv();
  struct Case {
    const char* name;
    std::function<void(HWND)> act;
    DWORD flags;
    COLORREF back;
  };
  // The time format lies in bits 8 to 12 and the date format in bits 13 to 15. Date row 4 gives
  // 0xE000 and time row 3 gives 0x1100, which with the untouched 0x8E makes 0xF18E. "left, top"
  // clears 0x06 and leaves 0x88; "transparent" clears 0x08 and leaves 0x86.
  const std::vector<Case> cases = {
      {"date None, time 7:49 PM", [](HWND d) { Select(d, 564, 4); Select(d, 566, 3); }, 0xE000 | 0x1100 | 0x8E,
       StampBackground(40)},
      {"left, top", [](HWND d) { Press(d, 571); Press(d, 576); }, 0x88, StampBackground(40)},
      {"transparent", [](HWND d) {
         // Without an opaque background the darkness has no effect, so its controls 520 and 521
         // are disabled. The stored background colour stays as it was.
         SendMessageW(d, WM_COMMAND, MAKEWPARAM(580, BN_CLICKED), 0);
         EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 520)));
         EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 521)));
       }, 0x86, StampBackground(40)},
      {"darkness typed", [](HWND d) {
         SetDlgItemTextW(d, 520, u"250");
         // The typed value is brought into range when the edit loses the focus, not while typing:
         // 250 becomes 100, and that is the darkness OK stores.
         SendMessageW(d, WM_COMMAND, MAKEWPARAM(520, EN_KILLFOCUS), 0);
         EXPECT_EQ(TextOf(d, 520), u"100");
       }, 0x8E, StampBackground(100)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Priv() = before;
    Steps({[&](HWND dialog) {
      // The darkness shown is worked back from the stored colour, so StampBackground(40) must come
      // out as 40 again.
      EXPECT_EQ(TextOf(dialog, 520), u"40");
      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 520)));
      c.act(dialog);
      Press(dialog, IDOK);
    }});
    EXPECT_EQ(ShowDateTimeDialog(nullptr, StringModule(), state_->modelModule, &Priv()), IDOK);
    EXPECT_EQ(Priv().stampFlags, c.flags);
    EXPECT_EQ(Priv().stampBackColor, c.back);
  }
  Priv() = before;
  // Two options are changed before Cancel, so unchanged flags show that the dialog works on its
  // own copy until OK.
  Steps({[](HWND d) { Press(d, 580); Press(d, 581); Press(d, IDCANCEL); }});
  EXPECT_EQ(ShowDateTimeDialog(nullptr, StringModule(), state_->modelModule, &Priv()), IDCANCEL);
  EXPECT_EQ(Priv().stampFlags, before.stampFlags);
}

// A module with format names of its own names the standard formats; a name it
// lacks keeps the standard text, and each row still carries its format bits.
TEST_F(Dialogs, DateAndTimeListsTakeTheModulesFormatNames) {
  const std::u16string path = std::filesystem::path(STAMP_FORMATS_FIXTURE).u16string();
  HMODULE formats = LoadLibraryW(path.c_str());
  ASSERT_NE(formats, nullptr) << GetLastError();
  // Pairs each row's text with its item data. The format bits sit in the item data, so a
  // translated text must not alter them.
  const auto rows = [](HWND d, INT id) {
    std::vector<std::pair<std::u16string, LRESULT>> shown;
    for (WPARAM row = 0; row < static_cast<WPARAM>(SendDlgItemMessageW(d, id, CB_GETCOUNT, 0, 0)); ++row) {
      WCHAR text[64] = {};
      SendDlgItemMessageW(d, id, CB_GETLBTEXT, row, reinterpret_cast<LPARAM>(text));
      shown.emplace_back(text, SendDlgItemMessageW(d, id, CB_GETITEMDATA, row, 0));
    }
    return shown;
  };
  struct Case {
    DWORD flags;
    std::pair<std::u16string, LRESULT> secondDate, lastTime;
  };
  // The same module is loaded for both cases; the flag decides whether its names are used. The
  // second date row reads differently, yet carries 0x2000 both times.
  const Case cases[] = {
      {STAMP_FLAG_LOCALIZED_FORMATS, {u"Mo, 16.4.2001", 0x2000}, {u"None", 0x1F00}},
      {0, {u"Mon,4/16/2001", 0x2000}, {u"None", 0x1F00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    // 0x1100 is the time format of row 3, which the step below expects to find selected when the
    // dialog opens.
    Priv().stampFlags = c.flags | 0x1100;
    Steps({[&](HWND d) {
      const auto dates = rows(d, 564), times = rows(d, 566);
      ASSERT_EQ(dates.size(), 5u);
      ASSERT_EQ(times.size(), 5u);
      EXPECT_EQ(dates[1], c.secondDate);
      EXPECT_EQ(times[4], c.lastTime);
      EXPECT_EQ(SendDlgItemMessageW(d, 566, CB_GETCURSEL, 0, 0), 3);
      // Date row 1 adds 0x2000 to the flags. With no other flag set, 0x1100 becomes 0x3100.
      Select(d, 564, 1);
      Press(d, IDOK);
    }});
    EXPECT_EQ(ShowDateTimeDialog(nullptr, StringModule(), formats, &Priv()), IDOK);
    EXPECT_EQ(Priv().stampFlags, c.flags | 0x1100 | 0x2000);
  }
  FreeLibrary(formats);
}

TEST_F(Dialogs, DateAndTimeTakesFontAndColourFromTheChoosers) {
  // Each button opens a chooser on top of the dialog, so the steps alternate between the two
  // windows. After a chooser's OK the next step gets the Date and Time dialog again.
  Steps({[](HWND d) { Press(d, 568); },
         [](HWND font) {
           SetDlgItemTextW(font, CDLG_FACE, u"Courier New");
           SetDlgItemTextW(font, CDLG_SIZE, u"20");
           Press(font, IDOK);
         },
         [](HWND d) { Press(d, STAMP_COLOUR_BUTTON); },
         [](HWND colour) {
           SetDlgItemTextW(colour, CDLG_RED, u"200");
           Press(colour, IDOK);
         },
         [](HWND d) { Press(d, IDOK); }});
  EXPECT_EQ(ShowDateTimeDialog(nullptr, StringModule(), state_->modelModule, &Priv()), IDOK);
  EXPECT_EQ(std::u16string(Priv().stampFont.lfFaceName), u"Courier New");
  // 20 points at 96 dots per inch are 20 * 96 / 72 = 26.7 pixels, rounded to 27. The minus sign
  // marks a character height rather than a cell height.
  EXPECT_EQ(Priv().stampFont.lfHeight, -27);
  // The low byte of a COLORREF is red, the one component typed in the chooser.
  EXPECT_EQ(Priv().stampTextColor & 0xFF, 200u);
  EXPECT_EQ(SampleTextGrey(RGB(200, 0, 0)), RGB(62, 62, 62));
}

TEST_F(Dialogs, MacroListsComeFromTheOptionsFile) {
  // IDLIST0 holds the ids on offer and MACROCONFIG a name for each id. Here 5 has no name, and 30
  // has a name but is not on the list.
  WritePrivateProfileStringW(u"MACROS", u"IDLIST0", u"5,12", options_.c_str());
  WritePrivateProfileStringW(u"MACROCONFIG", u"12", u"Letterhead", options_.c_str());
  WritePrivateProfileStringW(u"MACROCONFIG", u"30", u"Old form", options_.c_str());
  Priv().macroId = 12;
  Steps({[](HWND d) {
           EXPECT_EQ(SendDlgItemMessageW(d, 536, CB_GETCOUNT, 0, 0), 2);
           EXPECT_EQ(TextOf(d, 536), u"12");
           EXPECT_EQ(TextOf(d, 544), u"Letterhead");
           EXPECT_EQ(SendDlgItemMessageW(d, 544, CB_GETCOUNT, 0, 0), 2);  // and "undefined"
           // Row 0 is id 5, which has no name in the file, so the name box falls back to
           // "undefined".
           Select(d, 536, 0);
           EXPECT_EQ(TextOf(d, 544), u"undefined");
           CheckDlgButton(d, 537, BST_CHECKED);
           SendMessageW(d, WM_COMMAND, MAKEWPARAM(537, BN_CLICKED), 0);
           // 40000 is refused with a message and the dialog stays open. The following 77 is
           // accepted although it is not on the list, after a second message about replacing a
           // macro.
           SetDlgItemTextW(d, 536, u"40000");
           Press(d, IDOK);
         },
         [](HWND box) { Press(box, IDOK); },  // out of range: the dialog stays
         [](HWND d) {
           SetDlgItemTextW(d, 536, u"77");
           Press(d, IDOK);
         },
         [](HWND box) { Press(box, IDOK); },  // may replace one of the same id
         [](HWND) {}});
  EXPECT_EQ(ShowMacroDialog(nullptr, StringModule(), state_), IDOK);
  EXPECT_EQ(Messages(), (std::vector<std::u16string>{
                            u"Specify a value within the stated range.",
                            u"If the same Macro ID already exists, it will be replaced with a new Macro."}));
  EXPECT_EQ(Priv().macroId, 77u);
  // Bit 0x2 comes from check box 537, set in the first step.
  EXPECT_EQ(Priv().macroFlags & 0x2, 0x2);
  // A list that did not come from the printer removes no name.
  EXPECT_EQ(Ini(u"MACROCONFIG", u"30", options_), u"Old form");
}

TEST_F(Dialogs, MacroNamesOfMacrosGoneFromThePrinterAreKeptOrRemoved) {
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    // MacResult 1 marks the list as the printer's own answer. That lets the dialog treat names of
    // ids missing from the list as outdated, and lets it refuse such ids when typed.
    WritePrivateProfileStringW(u"Model", u"MacResult", u"1", options_.c_str());
    WritePrivateProfileStringW(u"MACROS", u"IDLIST0", u"5", options_.c_str());
    // Only id 5 is on the list. The name of 30 is moved to key B30 when names are kept and deleted
    // otherwise, while the name set aside under B5 returns to key 5 because that id is back.
    WritePrivateProfileStringW(u"MACROCONFIG", u"30", u"Old form", options_.c_str());
    WritePrivateProfileStringW(u"MACROCONFIG", u"B5", u"Back again", options_.c_str());
    // Bit 0x2 of the source flags asks for the names to be kept.
    Priv().sourceFlags = keep ? 0x2 : 0;
    Priv().macroFlags = 0x20;  // insert
    Priv().macroId = 5;
    Steps({[](HWND d) {
             EXPECT_EQ(TextOf(d, 544), u"Back again");
             SetDlgItemTextW(d, 536, u"6");
             Press(d, IDOK);
           },
           [](HWND box) { Press(box, IDOK); },  // not in the printer: the dialog stays
           [](HWND d) { Press(d, IDCANCEL); }});
    // The names are sorted out although the dialog ends in Cancel, so this happens independently
    // of OK.
    EXPECT_EQ(ShowMacroDialog(nullptr, StringModule(), state_), IDCANCEL);
    EXPECT_EQ(Messages().at(0), u"Printer does not have the specified Macro ID.\nSelect the Macro ID from the list box.");
    EXPECT_EQ(Ini(u"MACROCONFIG", u"5", options_), u"Back again");
    EXPECT_EQ(Ini(u"MACROCONFIG", u"B5", options_), u"<none>");
    EXPECT_EQ(Ini(u"MACROCONFIG", u"30", options_), u"<none>");
    EXPECT_EQ(Ini(u"MACROCONFIG", u"B30", options_), keep ? u"Old form" : u"<none>");
    // Clears the whole section, so that no name from this round is left for the next.
    WritePrivateProfileStringW(u"MACROCONFIG", nullptr, nullptr, options_.c_str());
  }
}

// The remote setup tool is asked on the driven clock: the model's atom, the
// options file, a command line whose arguments split back as given, and
// at most 15 seconds of waiting.
TEST_F(Dialogs, MacroHandshakeWaitsForTheToolOnTheClock) {
  std::u16string(u"LPT1:").copy(state_->portName, 6);
  // Port and flag must be set before the dialog opens, as they make it ask the tool. The macro
  // tests above set neither and get no wait.
  state_->remoteToolAvailable = TRUE;
  const std::u16string atomName = Priv().setupToolAtom;
  WritePrivateProfileStringW(u"MACROS", u"IDLIST0", u"9", options_.c_str());
  struct Case {
    const char* name;
    std::function<void()> answer;  // what happens while the dialog waits
    DWORD waited;                  // milliseconds until the controls come back
    bool fromPrinter;
  };
  // Removal of the atom ends the wait, and MacResult then tells whether the list is the printer's.
  // The tool must therefore write its result first and delete the atom afterwards. In the second
  // case the atom goes and a window carries the tool's name, but without the result the list does
  // not count as the printer's.
  const std::vector<Case> cases = {
      {"the tool answers", [&] {
         WritePrivateProfileStringW(u"Model", u"MacResult", u"1", options_.c_str());
         GlobalDeleteAtom(GlobalFindAtomW(atomName.c_str()));
       }, 1000, true},
      {"another program removes the atom", [&] {
         const HWND spoof = CreateWindowExW(0, u"Static", u"CVXCTOOL", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
         GlobalDeleteAtom(GlobalFindAtomW(atomName.c_str()));
         DestroyWindow(spoof);
       }, 1000, false},
      {"no answer", [] {}, 15500, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Priv().macroFlags = 0x20;
    DWORD started = 0;
    Steps({[&](HWND d) {
             // The id box is locked while the answer is outstanding, so no id can be chosen from a
             // list that may still change.
             EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 536)));
             started = PxGetClock();
             Wait(500);
           },
           [&](HWND) {
             EXPECT_NE(GlobalFindAtomW(atomName.c_str()), 0);
             // The result is reset to 0 before the tool starts, so a 1 left over from an earlier
             // run cannot pass for an answer.
             EXPECT_EQ(Ini(u"Model", u"MacResult", options_), u"0");
             EXPECT_EQ(Ini(u"Model", u"Name", options_), u"Corvane Bittern");
             c.answer();
             // 500 ms have already gone by in the first step. For "no answer" this waits the other
             // 15000, which passes the 15-second limit.
             Wait(c.waited - 500);
           },
           [&](HWND d) {
             EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 536)));
             EXPECT_GE(PxGetClock() - started, c.waited);
             // No atom may remain, even when nobody answered and the dialog had to remove it
             // itself.
             EXPECT_EQ(GlobalFindAtomW(atomName.c_str()), 0);
             // Id 4 is not on the list, which holds 9, so OK brings up a message. Its wording
             // shows whether the dialog took the list for the printer's.
             SetDlgItemTextW(d, 536, u"4");
             Press(d, IDOK);
           },
           [](HWND box) { Press(box, IDOK); },
           [](HWND d) { if (d != nullptr && GetDlgItem(d, 536) != nullptr) Press(d, IDCANCEL); }});
    ShowMacroDialog(nullptr, StringModule(), state_);
    const std::vector<std::u16string> shown = Messages();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0].rfind(c.fromPrinter ? u"Printer does not have the specified" : u"Printer does not have any", 0), 0u);
    PX_REQUEST request{};
    ASSERT_TRUE(PxGetRequest(0, &request));
    EXPECT_EQ(request.kind, PX_REQUEST_SHELLEXECUTE);
    EXPECT_EQ(std::u16string(request.text[1]), u"C:\\Windows\\SysWOW64\\CVXCTOOL.EXE");
    const std::u16string parameters = request.text[2];
    // 0xC000 is 49152, so the decimal text of the atom begins with 49.
    EXPECT_EQ(parameters.rfind(u"MACRO 49", 0), 0u);  // the atom, 0xC000 and up
    // The printer's name is quoted and the path of the options file is not, as CommandLineOf
    // quotes an argument only where it needs it.
    EXPECT_NE(parameters.find(u" " + options_ + u" \"" + printer_.Name() + u"\""), std::u16string::npos)
        << std::string(parameters.begin(), parameters.end());
    WritePrivateProfileStringW(u"Model", u"MacResult", u"0", options_.c_str());
  }
}

TEST_F(Dialogs, CommandLinesKeepHostileArgumentsWhole) {
  struct Case {
    std::vector<std::u16string> arguments;
    std::optional<std::u16string> line;
  };
  // Quotes inside an argument get a backslash, and a backslash right before the closing quote is
  // doubled, since it would otherwise escape that quote and run into the next argument. An empty
  // argument needs a pair of quotes to count at all. Control characters give no line rather than
  // an altered one.
  const Case cases[] = {
      {{u"MACRO", u"49152", u"C:\\Users\\me\\opt.ini", u"Office"}, u"MACRO 49152 C:\\Users\\me\\opt.ini Office"},
      {{u"Printer \"A\" & B"}, u"\"Printer \\\"A\\\" & B\""},
      {{u"C:\\My Folder\\"}, u"\"C:\\My Folder\\\\\""},
      {{u""}, u"\"\""},
      {{u"line\nend"}, std::nullopt},
      {{u"esc\x1B" u"E"}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(CommandLineOf(c.arguments), c.line);
}

TEST(CompanionValues, NumbersAndItemListsAreReadWithinTheirBounds) {
  struct Number {
    const char16_t* text;
    std::optional<LONG> stored;
    LONG decimal;  // at most 10 digits
  };
  // StoredNumber takes signed decimal and hexadecimal text of up to 32 bits, so 0xFFFFFFFF reads
  // as -1 while the decimal 2147483648 has no value. DecimalNumber takes digits alone and answers
  // -1 for everything else, including "-4" and hexadecimal text.
  const Number numbers[] = {
      {u"0", 0, 0},           {u"8195", 8195, 8195},       {u"-4", -4, -1},
      {u"0x403", 0x403, -1},  {u"0xFFFFFFFF", -1, -1},      {u"0x1FFFFFFFF", std::nullopt, -1},
      {u"2147483647", 0x7FFFFFFF, 0x7FFFFFFF},              {u"2147483648", std::nullopt, -1},
      {u"99999999999", std::nullopt, -1},                   {u"", std::nullopt, -1},
      {u"12a", std::nullopt, -1}, {u"0x", std::nullopt, -1}, {u"-", std::nullopt, -1},
  };
  for (const Number& n : numbers) {
    const std::u16string text = n.text;
    EXPECT_EQ(StoredNumber(text), n.stored) << std::string(text.begin(), text.end());
    EXPECT_EQ(DecimalNumber(text, 10), n.decimal) << std::string(text.begin(), text.end());
  }
  // The second argument limits the length: five digits are refused where four are allowed.
  EXPECT_EQ(DecimalNumber(u"40000", 4), -1);
  struct Items {
    const char16_t* set;
    DWORD bits;
  };
  // Items 1 and 2 use bits 0 and 1, items 10 to 12 use bits 8 to 10. "10,11,12,1,2" thus gives
  // 0x700 + 0x3 = 0x703. Unknown, empty or oversized entries are skipped without losing the rest,
  // and a blank before a number does no harm.
  for (const Items& i : {Items{u"10,11,12,1,2", 0x703}, Items{u"2, 10", 0x102}, Items{u"3,13,x,,1", 0x1},
                         Items{u"", 0}, Items{u"99999999999999,1", 0x1}}) {
    EXPECT_EQ(QuickSetupItemsOfSet(i.set), i.bits);
  }
}

TEST_F(Dialogs, OptionsFileThatCannotBeWrittenIsReported) {
  // The file name points into a folder that does not exist, so writing the request to it fails.
  std::u16string(u"gone\\opt.ini").copy(Priv().optionIniName, 13);
  std::u16string(u"LPT1:").copy(state_->portName, 6);
  state_->remoteToolAvailable = TRUE;
  Steps({[](HWND) { Wait(500); }, [](HWND box) { Press(box, IDOK); }, [](HWND d) { Press(d, IDCANCEL); }});
  EXPECT_EQ(ShowMacroDialog(nullptr, StringModule(), state_), IDCANCEL);
  const std::vector<std::u16string> shown = Messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rfind(u"The settings file cannot be written", 0), 0u);
  // The failure must leave nothing behind: no atom stays registered, and the loop below finds no
  // start of the tool, whose answer could not have been read.
  EXPECT_EQ(GlobalFindAtomW(Priv().setupToolAtom), 0);
  PX_REQUEST request{};
  for (DWORD i = 0; i < PxGetRequestCount(); ++i) {
    ASSERT_TRUE(PxGetRequest(i, &request));
    EXPECT_NE(request.kind, PX_REQUEST_SHELLEXECUTE);
  }
}

TEST_F(Dialogs, QuickSetupItemsAreChosenAndWritten) {
  const std::optional<QuickSetupFile> file = QuickSetupFileOf(state_);
  ASSERT_TRUE(file);
  const LPCWSTR section = file->printer.c_str();
  // The stored set decides which boxes start out checked: item 10 belongs to box 531 and item 1 to
  // box 534.
  WritePrivateProfileStringW(section, u"Set", u"10,1", file->path.c_str());
  Priv().quickSetupEnabled = 1;
  Steps({[](HWND d) {
    EXPECT_EQ(IsDlgButtonChecked(d, 531), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(d, 534), BST_CHECKED);
    // Clearing 531 leaves 534 as the last checked box, which then resists being cleared. Checking
    // 533 and 535 adds items 12 and 2, so the set becomes 12, 1, 2 and its bits 0x400 + 0x1 + 0x2
    // = 0x403.
    Press(d, 531);
    Press(d, 534);  // the last checked item stays checked
    EXPECT_EQ(IsDlgButtonChecked(d, 534), BST_CHECKED);
    Press(d, 533);
    Press(d, 535);
    Press(d, IDOK);
  }});
  EXPECT_EQ(ShowQuickSetupDialog(nullptr, StringModule(), state_), IDOK);
  EXPECT_EQ(Ini(section, u"Set", file->path), u"12,1,2");
  EXPECT_EQ(Ini(section, u"Bits", file->path), u"0x403");
  EXPECT_EQ(Ini(section, u"New", file->path), u"1");
  PX_REQUEST request{};
  ASSERT_EQ(PxGetRequestCount(), 1u);
  ASSERT_TRUE(PxGetRequest(0, &request));
  EXPECT_EQ(request.kind, PX_REQUEST_WINEXEC);
  const std::u16string line = request.text[0];
  EXPECT_EQ(line.rfind(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\CVQPSMON.EXE 1", 0), 0u)
      << std::string(line.begin(), line.end());

  // Without a list of the printer's, none can be chosen.
  WritePrivateProfileStringW(section, nullptr, nullptr, file->path.c_str());
  // -1 differs from the answer to Cancel: no dialog was shown, and no steps are queued for one.
  EXPECT_EQ(ShowQuickSetupDialog(nullptr, StringModule(), state_), -1);
}

LRESULT Plain(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(Dialogs, SheetOkPublishesTheItemValuesAndStartsTheMonitor) {
  const std::optional<QuickSetupFile> file = QuickSetupFileOf(state_);
  ASSERT_TRUE(file);
  const LPCWSTR section = file->printer.c_str();
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, file->path.c_str());
  // 0x301 selects the items 1, 10 and 11. Item 12 has a value in the file but no bit here, so its
  // 7 must survive.
  WritePrivateProfileStringW(section, u"Bits", u"0x301", file->path.c_str());
  WritePrivateProfileStringW(section, u"1", u"0x2001", file->path.c_str());
  WritePrivateProfileStringW(section, u"12", u"7", file->path.c_str());
  Priv().quickSetupEnabled = 1;
  Priv().pagesPerSheet = 4;
  Priv().firstPageSource = 3;
  Priv().duplexFlags = 0x102;
  state_->driverProcessor = FALSE;
  PublishQuickSetup(state_, nullptr, StringModule());
  // Item 10 is the pages per sheet and item 11 the duplex flags, 0x102 = 258. For item 1 the
  // source 3 replaces the low part of the stored 0x2001 and the high part stays: 0x2003 = 8195.
  const std::vector<std::pair<std::u16string, std::u16string>> expected = {
      {u"Model", u"WBITTini.INI"}, {u"Lang", u"ENG"}, {u"10C", u"10L1"}, {u"New", u"1"}, {u"Proc", u"1"},
      {u"10", u"4"}, {u"11", u"258"}, {u"1", u"8195"}, {u"12", u"7"},  // not among the items: left alone
  };
  for (const auto& [key, value] : expected) EXPECT_EQ(Ini(section, key.c_str(), file->path), value) << std::string(key.begin(), key.end());
  EXPECT_EQ(Ini(u"CVQPSMON", u"Printer", file->path), printer_.Name());
  PX_REQUEST request{};
  ASSERT_EQ(PxGetRequestCount(), 1u);
  ASSERT_TRUE(PxGetRequest(0, &request));
  // The line must end in the 14 characters of "CVQPSMON.EXE 1", whatever folder comes before them.
  EXPECT_EQ(std::u16string(request.text[0]).find(u"CVQPSMON.EXE 1"), std::u16string(request.text[0]).size() - 14);

  // Off: the file is left alone, and a running monitor is told to stop showing.
  Priv().quickSetupEnabled = 0;
  // A value other than the published 4 would show up in the file if the switched-off state still
  // wrote to it.
  Priv().pagesPerSheet = 2;
  // The start recorded above is dropped, so the counts below belong to the switched-off state.
  PxClearRequests();
  PublishQuickSetup(state_, nullptr, StringModule());
  EXPECT_EQ(PxGetRequestCount(), 0u);
  WNDCLASSEXW monitorClass{};
  monitorClass.cbSize = sizeof monitorClass;
  monitorClass.lpfnWndProc = Plain;
  monitorClass.lpszClassName = u"CVQPSMON";
  ASSERT_NE(RegisterClassExW(&monitorClass), 0);
  // A window of this class is how a running monitor is recognised. The call before it found none
  // and made no request; the next one finds this window and asks for the 0.
  const HWND monitor = CreateWindowExW(0, u"CVQPSMON", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  PublishQuickSetup(state_, nullptr, StringModule());
  // The window goes before its class, as a class with open windows cannot be unregistered.
  DestroyWindow(monitor);
  UnregisterClassW(u"CVQPSMON", nullptr);
  EXPECT_EQ(Ini(section, u"10", file->path), u"4");
  ASSERT_EQ(PxGetRequestCount(), 1u);
  ASSERT_TRUE(PxGetRequest(0, &request));
  EXPECT_EQ(std::u16string(request.text[0]).substr(std::u16string(request.text[0]).size() - 2), u" 0");
}

// A PIN stored in the printer's shared default record reaches no sheet; a
// document's own record keeps the PIN the printer must receive.
TEST(SecurePrintPin, NeverTakenFromThePrintersDefaults) {
  const ModelPtr model = LoadModelFile(SourcePath("models/BITTERN.PPD"));
  SettingsRecord stored{};
  ASSERT_TRUE(model != nullptr && MakeDefaultSettings(&stored, u"device", model.get(), false));
  stored.priv.holdPin = 1234;
  const TestPrinter printer(SourcePath("models/BITTERN.PPD"), TestPrinterSetup().Defaults(&stored.dm));
  // With no document record the settings come from the printer's defaults, which hold the PIN
  // 1234.
  SheetState* state = CreateSheetState(printer.Handle(), nullptr);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->settings.priv.holdPin, NO_HOLD_PIN);
  DestroySheetState(state);
  SettingsRecord document = stored;
  // A PIN different from the stored 1234 shows that the value found in the sheet came from the
  // document's record and not from the defaults.
  document.priv.holdPin = 4321;
  state = CreateSheetState(printer.Handle(), &document.dm);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->settings.priv.holdPin, 4321);
  DestroySheetState(state);
}

}  // namespace
