#include <gtest/gtest.h>

#include "dialog_fixture.h"

using namespace usertest;

namespace {

constexpr DWORD CHILD = WS_CHILD | WS_VISIBLE;

// One message to a control: what it answers, the state it leaves (read by
// a second message), and the notifications the parent gets.
struct Row {
  const char* what;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT answer;
  UINT probe;  // read back with this message (0: none)
  LRESULT state;
  std::vector<INT> codes;
};

void RunRows(const DialogFixture& fixture, INT id, const std::vector<Row>& rows, WPARAM probeWParam = 0) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    g_notes.clear();
    EXPECT_EQ(SendDlgItemMessageW(fixture.dialog, id, row.message, row.wParam, row.lParam), row.answer);
    if (row.probe != 0) {
      EXPECT_EQ(SendDlgItemMessageW(fixture.dialog, id, row.probe, probeWParam, 0), row.state);
    }
    EXPECT_EQ(CodesOf(id), row.codes);
  }
}

PxDialogBuilder Buttons() {
  PxDialogBuilder b(WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 200, 120, u"Buttons");
  b.Control(0x80, 10, u"&Check", CHILD | WS_TABSTOP | BS_AUTOCHECKBOX, 5, 5, 80, 10)
      .Control(0x80, 11, u"Three", CHILD | WS_TABSTOP | BS_AUTO3STATE, 5, 20, 80, 10)
      .Control(0x80, 12, u"Manual", CHILD | WS_TABSTOP | BS_CHECKBOX, 5, 35, 80, 10)
      .Control(0x80, 20, u"One", CHILD | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 100, 5, 80, 10)
      .Control(0x80, 21, u"Two", CHILD | BS_AUTORADIOBUTTON, 100, 20, 80, 10)
      .Control(0x80, 22, u"Three", CHILD | BS_AUTORADIOBUTTON, 100, 35, 80, 10)
      .Control(0x80, 30, u"Drawn", CHILD | WS_GROUP | BS_OWNERDRAW, 5, 60, 50, 14)
      .Control(0x80, IDOK, u"OK", CHILD | WS_TABSTOP | BS_DEFPUSHBUTTON, 90, 100, 50, 14);
  return b;
}

TEST(Button, MessagesStatesAndNotifications) {
  DialogFixture fixture(Buttons());
  ASSERT_NE(fixture.dialog, nullptr);
  RunRows(fixture, 10, {
      {"a click checks an auto check box", BM_CLICK, 0, 0, 0, BM_GETCHECK, BST_CHECKED, {BN_CLICKED}},
      {"and unchecks it", BM_CLICK, 0, 0, 0, BM_GETCHECK, BST_UNCHECKED, {BN_CLICKED}},
      {"setting the check tells nobody", BM_SETCHECK, BST_CHECKED, 0, 0, BM_GETCHECK, BST_CHECKED, {}},
      {"two states only", BM_SETCHECK, BST_INDETERMINATE, 0, 0, BM_GETCHECK, BST_CHECKED, {}},
  });
  RunRows(fixture, 11, {
      {"three states cycle", BM_CLICK, 0, 0, 0, BM_GETCHECK, BST_CHECKED, {BN_CLICKED}},
      {"to indeterminate", BM_CLICK, 0, 0, 0, BM_GETCHECK, BST_INDETERMINATE, {BN_CLICKED}},
      {"and back", BM_CLICK, 0, 0, 0, BM_GETCHECK, BST_UNCHECKED, {BN_CLICKED}},
  });
  RunRows(fixture, 12, {{"a manual check box leaves the check to the dialog", BM_CLICK, 0, 0, 0, BM_GETCHECK, BST_UNCHECKED, {BN_CLICKED}}});
  RunRows(fixture, 21, {{"an auto radio button checks itself", BM_CLICK, 0, 0, 0, BM_GETCHECK, BST_CHECKED, {BN_CLICKED}}});
  RunRows(fixture, 22, {{"and unchecks its group", BM_CLICK, 0, 0, 0, BM_GETCHECK, BST_CHECKED, {BN_CLICKED}}});
  EXPECT_EQ(IsDlgButtonChecked(fixture.dialog, 21), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(fixture.dialog, 20), BST_UNCHECKED);
  CheckRadioButton(fixture.dialog, 20, 22, 20);
  EXPECT_EQ(IsDlgButtonChecked(fixture.dialog, 20), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(fixture.dialog, 22), BST_UNCHECKED);
  EXPECT_EQ(SendMessageW(fixture.dialog, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));

  // A disabled button takes no click; a click by the mouse is a press and a release inside it.
  EnableWindow(fixture.Item(10), FALSE);
  g_notes.clear();
  PxPostClick(CentreOf(fixture.Item(10)));
  PxPostClick(CentreOf(fixture.Item(21)));
  fixture.Pump();
  EXPECT_TRUE(CodesOf(10).empty());
  EXPECT_EQ(CodesOf(21), (std::vector<INT>{BN_CLICKED}));
  EXPECT_EQ(GetFocus(), fixture.Item(21));
}

// An owner-drawn button is drawn by its parent, told the button's state.
TEST(Button, OwnerDrawnAsksTheParent) {
  static std::vector<UINT> drawn;
  drawn.clear();
  DLGPROC proc = [](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
    if (message == WM_DRAWITEM) {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      drawn.push_back(item->CtlType * 1000 + item->CtlID + (item->itemState & ODS_DISABLED ? 100 : 0));
      return TRUE;
    }
    return RecordingProc(dialog, message, wParam, lParam);
  };
  DialogFixture fixture(Buttons(), proc);
  EnableWindow(fixture.Item(30), FALSE);
  SIZE size;
  ASSERT_TRUE(PxPaintWindow(fixture.dialog, nullptr, 0, &size));
  std::vector<DWORD> pixels(static_cast<size_t>(size.cx * size.cy));
  ASSERT_TRUE(PxPaintWindow(fixture.dialog, pixels.data(), pixels.size() * 4, &size));
  EXPECT_EQ(drawn, (std::vector<UINT>{ODT_BUTTON * 1000 + 30 + 100}));
}

TEST(Edit, MessagesStatesAndNotifications) {
  PxDialogBuilder b(WS_POPUP, 0, 0, 200, 80, u"Edits");
  b.Control(0x81, 40, u"", CHILD | WS_TABSTOP | ES_AUTOHSCROLL, 5, 5, 100, 12, WS_EX_CLIENTEDGE)
      .Control(0x81, 41, u"", CHILD | WS_TABSTOP | ES_NUMBER, 5, 20, 100, 12)
      .Control(0x81, 42, u"fixed", CHILD | ES_READONLY, 5, 35, 100, 12)
      .Control(0x81, 43, u"", CHILD | ES_PASSWORD, 5, 50, 100, 12);
  DialogFixture fixture(b);
  const auto text = [&](INT id) {
    WCHAR buffer[64];
    GetDlgItemTextW(fixture.dialog, id, buffer, 64);
    return std::u16string(buffer);
  };
  RunRows(fixture, 40, {
      {"typing changes the text", WM_CHAR, u'a', 0, 0, EM_GETMODIFY, TRUE, {EN_UPDATE, EN_CHANGE}},
      {"a limit", EM_LIMITTEXT, 3, 0, 0, EM_GETLIMITTEXT, 3, {}},
      {"is kept", WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"abcdef"), TRUE, EM_GETMODIFY, FALSE, {EN_UPDATE, EN_CHANGE}},
      {"select all", EM_SETSEL, 0, -1, 0, EM_GETSEL, MAKELONG(0, 3), {}},
      {"replacing the selection", EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"xy"), 0, EM_GETSEL, MAKELONG(2, 2), {EN_UPDATE, EN_CHANGE}},
      {"past the limit", WM_CHAR, u'1', 0, 0, 0, 0, {EN_UPDATE, EN_CHANGE}},
      {"the limit stops typing", WM_CHAR, u'2', 0, 0, 0, 0, {EN_UPDATE, EN_CHANGE, EN_MAXTEXT}},
  });
  EXPECT_EQ(text(40), u"xy1");
  SendDlgItemMessageW(fixture.dialog, 40, EM_SETSEL, 1, 2);
  SendDlgItemMessageW(fixture.dialog, 40, WM_COPY, 0, 0);
  SendDlgItemMessageW(fixture.dialog, 40, WM_CHAR, 8, 0);
  EXPECT_EQ(text(40), u"x1");
  SendDlgItemMessageW(fixture.dialog, 40, WM_PASTE, 0, 0);
  EXPECT_EQ(text(40), u"xy1");

  RunRows(fixture, 41, {{"digits only", WM_CHAR, u'a', 0, 0, WM_GETTEXTLENGTH, 0, {}},
                        {"a digit", WM_CHAR, u'7', 0, 0, WM_GETTEXTLENGTH, 1, {EN_UPDATE, EN_CHANGE}}});
  RunRows(fixture, 42, {{"read-only", WM_CHAR, u'a', 0, 0, WM_GETTEXTLENGTH, 5, {}},
                        {"refuses pasting", WM_PASTE, 0, 0, 0, WM_GETTEXTLENGTH, 5, {}}});
  EXPECT_EQ(SendDlgItemMessageW(fixture.dialog, 43, EM_GETPASSWORDCHAR, 0, 0), u'*');
  BOOL translated = FALSE;
  SetDlgItemInt(fixture.dialog, 40, static_cast<UINT>(-12), TRUE);
  EXPECT_EQ(static_cast<INT>(GetDlgItemInt(fixture.dialog, 40, &translated, TRUE)), -12);
  EXPECT_TRUE(translated);
  EXPECT_EQ(GetDlgItemInt(fixture.dialog, 40, &translated, FALSE), 0u);
  EXPECT_FALSE(translated);
}

// The first column of `pixels` (width by height) right of `from` with a dark pixel; -1 for none.
LONG FirstDarkColumn(const std::vector<DWORD>& pixels, SIZE size, LONG from) {
  for (LONG x = from; x < size.cx; ++x) {
    for (LONG y = 0; y < size.cy; ++y) {
      if ((pixels[static_cast<size_t>(y * size.cx + x)] & 0xFF) < 0x80) return x;
    }
  }
  return -1;
}

TEST(Edit, TabStopsPlaceTheTextAfterATab) {
  PxDialogBuilder b(WS_POPUP | WS_VISIBLE, 0, 0, 200, 80, u"Tabs");
  b.Control(0x81, 44, u"", CHILD | ES_MULTILINE | ES_READONLY, 0, 0, 190, 20);
  DialogFixture fixture(b);
  const HWND edit = fixture.Item(44);
  SetWindowTextW(edit, u"\t|\r\n");
  const auto barColumn = [&] {
    SIZE size{};
    PxPaintWindow(edit, nullptr, 0, &size);
    std::vector<DWORD> pixels(static_cast<size_t>(size.cx * size.cy));
    PxPaintWindow(edit, pixels.data(), pixels.size() * 4, &size);
    return FirstDarkColumn(pixels, size, 1);
  };
  const auto pixelsOf = [&](INT units) {
    RECT rect{0, 0, units, 0};
    MapDialogRect(fixture.dialog, &rect);
    return rect.right;
  };
  struct Case {
    WPARAM count;
    std::vector<INT> stops;
    BOOL answer;
    INT expectedUnits;  // where the bar starts, in dialog units from the text's edge
  };
  const Case cases[] = {
      {0, {}, TRUE, 32},          // the default
      {1, {120}, TRUE, 120},
      {2, {50, 20}, FALSE, 120},  // stops that do not rise are refused, the old ones kept
      {2, {20, 50}, TRUE, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expectedUnits);
    EXPECT_EQ(SendMessageW(edit, EM_SETTABSTOPS, c.count, reinterpret_cast<LPARAM>(c.stops.data())), c.answer);
    const LONG bar = barColumn() - 2;  // the text starts two pixels in
    EXPECT_GE(bar, pixelsOf(c.expectedUnits));
    EXPECT_LE(bar, pixelsOf(c.expectedUnits) + 3);
  }
}

std::vector<Row> ListRows(UINT add, UINT insert, UINT count, UINT find, UINT findExact, UINT setData, UINT getData,
                          UINT del, UINT reset) {
  return {
      {"sorted add", add, 0, reinterpret_cast<LPARAM>(u"Letter"), 0, count, 1, {}},
      {"sorted before", add, 0, reinterpret_cast<LPARAM>(u"A4"), 0, count, 2, {}},
      {"insert at the end", insert, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"Legal"), 2, count, 3, {}},
      {"insert beyond", insert, 9, reinterpret_cast<LPARAM>(u"B5"), -1, count, 3, {}},
      {"prefix, case ignored", find, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"le"), 1, 0, 0, {}},
      {"prefix after an index wraps", find, 2, reinterpret_cast<LPARAM>(u"le"), 1, 0, 0, {}},
      {"exact", findExact, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"legal"), 2, 0, 0, {}},
      {"item data", setData, 1, 0x5151, 0, 0, 0, {}},
      {"item data read", getData, 1, 0, 0x5151, 0, 0, {}},
      {"bad index", getData, 7, 0, -1, 0, 0, {}},
      {"delete", del, 0, 0, 2, count, 2, {}},
      {"reset", reset, 0, 0, 0, count, 0, {}},
  };
}

TEST(ComboBox, ItemsSelectionAndNotifications) {
  PxDialogBuilder b(WS_POPUP, 0, 0, 200, 100, u"Combos");
  b.Control(0x85, 50, u"", CHILD | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_SORT, 5, 5, 100, 80)
      .Control(0x85, 51, u"", CHILD | WS_TABSTOP | CBS_DROPDOWN, 5, 25, 100, 80);
  DialogFixture fixture(b);
  RunRows(fixture, 50, ListRows(CB_ADDSTRING, CB_INSERTSTRING, CB_GETCOUNT, CB_FINDSTRING, CB_FINDSTRINGEXACT,
                                CB_SETITEMDATA, CB_GETITEMDATA, CB_DELETESTRING, CB_RESETCONTENT));
  for (const char16_t* item : {u"A4", u"A5", u"Letter"}) SendDlgItemMessageW(fixture.dialog, 50, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  RunRows(fixture, 50, {
      {"choosing by message tells nobody", CB_SETCURSEL, 1, 0, 1, CB_GETCURSEL, 1, {}},
      {"a bad index clears the choice", CB_SETCURSEL, 5, 0, CB_ERR, CB_GETCURSEL, CB_ERR, {}},
      {"the keyboard tells the parent", WM_KEYDOWN, VK_DOWN, 0, 0, CB_GETCURSEL, 0, {CBN_SELCHANGE}},
      {"a letter finds an item", WM_CHAR, u'l', 0, 0, CB_GETCURSEL, 2, {CBN_SELCHANGE}},
      {"dropping down", CB_SHOWDROPDOWN, TRUE, 0, TRUE, CB_GETDROPPEDSTATE, TRUE, {CBN_DROPDOWN}},
      {"and closing", CB_SHOWDROPDOWN, FALSE, 0, TRUE, CB_GETDROPPEDSTATE, FALSE, {CBN_SELENDOK, CBN_CLOSEUP}},
  });
  WCHAR text[32];
  EXPECT_EQ(SendDlgItemMessageW(fixture.dialog, 50, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(text)), 6);
  EXPECT_EQ(std::u16string(text), u"Letter");
  GetDlgItemTextW(fixture.dialog, 50, text, 32);
  EXPECT_EQ(std::u16string(text), u"Letter");
  // The editable kind keeps its text in an edit of its own, whose changes it passes on.
  const HWND edit = GetDlgItem(fixture.Item(51), COMBOBOX_EDIT_ID);
  ASSERT_NE(edit, nullptr);
  g_notes.clear();
  SendMessageW(edit, WM_CHAR, u'9', 0);
  EXPECT_EQ(CodesOf(51), (std::vector<INT>{CBN_EDITUPDATE, CBN_EDITCHANGE}));
  GetDlgItemTextW(fixture.dialog, 51, text, 32);
  EXPECT_EQ(std::u16string(text), u"9");
}

// A click drops the list down; a click on an item chooses it and closes
// the list, a click elsewhere closes it as it was.
TEST(ComboBox, DroppedListByMouse) {
  PxDialogBuilder b(WS_POPUP | WS_VISIBLE, 0, 0, 200, 120, u"Drop");
  b.Control(0x85, 53, u"", CHILD | WS_TABSTOP | CBS_DROPDOWNLIST, 5, 5, 100, 80);
  DialogFixture fixture(b);
  const HWND combo = fixture.Item(53);
  for (const char16_t* item : {u"A4", u"A5", u"Letter"}) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  RECT box;
  GetWindowRect(combo, &box);
  const LONG height = static_cast<LONG>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
  const POINT third{box.left + 10, box.bottom + 1 + 2 * height + height / 2};
  g_notes.clear();
  PxPostClick(CentreOf(combo));
  fixture.Pump();
  EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  PxPostClick(third);
  fixture.Pump();
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(CodesOf(53), (std::vector<INT>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
  g_notes.clear();
  PxPostClick(CentreOf(combo));
  PxPostClick(POINT{box.right + 50, box.top});
  fixture.Pump();
  EXPECT_EQ(CodesOf(53), (std::vector<INT>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
}

// An owner-drawn combo box asks its parent for the heights of its field and
// items, and has the parent draw the field.
TEST(ComboBox, OwnerDrawnMeasuresAndDraws) {
  static std::vector<UINT> drawn;
  drawn.clear();
  DLGPROC proc = [](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
    if (message == WM_MEASUREITEM) {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      measure->itemHeight = measure->itemID == static_cast<UINT>(-1) ? 24 : 18;
      return TRUE;
    }
    if (message == WM_DRAWITEM) {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      drawn.push_back(static_cast<UINT>(item->itemData));
      return TRUE;
    }
    return RecordingProc(dialog, message, wParam, lParam);
  };
  PxDialogBuilder b(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, u"Drawn");
  b.Control(0x85, 52, u"", CHILD | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 5, 5, 100, 80);
  DialogFixture fixture(b, proc);
  EXPECT_EQ(SendDlgItemMessageW(fixture.dialog, 52, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 24);
  EXPECT_EQ(SendDlgItemMessageW(fixture.dialog, 52, CB_GETITEMHEIGHT, 0, 0), 18);
  RECT box;
  GetWindowRect(fixture.Item(52), &box);
  EXPECT_EQ(box.bottom - box.top, 24 + 8);
  SendDlgItemMessageW(fixture.dialog, 52, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Tray 1"));
  SendDlgItemMessageW(fixture.dialog, 52, CB_SETITEMDATA, 0, 77);
  SendDlgItemMessageW(fixture.dialog, 52, CB_SETCURSEL, 0, 0);
  SIZE size;
  PxPaintWindow(fixture.dialog, nullptr, 0, &size);
  std::vector<DWORD> pixels(static_cast<size_t>(size.cx * size.cy));
  PxPaintWindow(fixture.dialog, pixels.data(), pixels.size() * 4, &size);
  EXPECT_EQ(drawn, std::vector<UINT>{77});
}

TEST(ListBox, ItemsSelectionAndNotifications) {
  PxDialogBuilder b(WS_POPUP, 0, 0, 200, 100, u"Lists");
  b.Control(0x83, 60, u"", CHILD | WS_TABSTOP | LBS_NOTIFY | LBS_SORT | LBS_USETABSTOPS, 5, 5, 100, 80);
  DialogFixture fixture(b);
  RunRows(fixture, 60, ListRows(LB_ADDSTRING, LB_INSERTSTRING, LB_GETCOUNT, LB_FINDSTRING, LB_FINDSTRINGEXACT,
                                LB_SETITEMDATA, LB_GETITEMDATA, LB_DELETESTRING, LB_RESETCONTENT));
  for (const char16_t* item : {u"a\tone", u"b\ttwo", u"c\tthree"}) SendDlgItemMessageW(fixture.dialog, 60, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  const INT stops[] = {40};
  RunRows(fixture, 60, {
      {"tab stops", LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(stops), TRUE, 0, 0, {}},
      {"horizontal extent", LB_SETHORIZONTALEXTENT, 300, 0, 0, LB_GETHORIZONTALEXTENT, 300, {}},
      {"select", LB_SETCURSEL, 2, 0, 2, LB_GETCURSEL, 2, {}},
      {"keys move the selection", WM_KEYDOWN, VK_UP, 0, 0, LB_GETCURSEL, 1, {LBN_SELCHANGE}},
      {"home", WM_KEYDOWN, VK_HOME, 0, 0, LB_GETCURSEL, 0, {LBN_SELCHANGE}},
  });
  // A click selects the item under it, a double click tells the parent.
  const LRESULT height = SendDlgItemMessageW(fixture.dialog, 60, LB_GETITEMHEIGHT, 0, 0);
  ASSERT_GT(height, 0);
  g_notes.clear();
  POINT second{3, static_cast<LONG>(height + height / 2)};
  ClientToScreen(fixture.Item(60), &second);
  ShowWindow(fixture.dialog, SW_SHOW);
  PxPostClick(second);
  const PX_INPUT dbl{PX_INPUT_LBUTTONDBLCLK, 0, second, 0};
  PxPostInput(&dbl);
  fixture.Pump();
  EXPECT_EQ(SendDlgItemMessageW(fixture.dialog, 60, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(CodesOf(60), (std::vector<INT>{LBN_SELCHANGE, LBN_DBLCLK}));
}

TEST(UpDown, RangePositionBuddyAndDelta) {
  PxDialogBuilder b(WS_POPUP | WS_VISIBLE, 0, 0, 200, 60, u"Spin");
  b.Control(0x81, 70, u"", CHILD | ES_NUMBER, 5, 5, 40, 12)
      .Control(UPDOWN_CLASSW, 71, u"", CHILD | UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 0, 0, 10, 12);
  DialogFixture fixture(b);
  const HWND spin = fixture.Item(71);
  SendMessageW(spin, UDM_SETRANGE32, 1, 3);
  RunRows(fixture, 71, {
      {"position", UDM_SETPOS32, 0, 2, 0, UDM_GETPOS32, 2, {}},
      {"kept in range", UDM_SETPOS32, 0, 9, 2, UDM_GETPOS32, 3, {}},
      {"a step asks first, then tells", WM_KEYDOWN, VK_DOWN, 0, 0, UDM_GETPOS32, 2,
       {static_cast<INT>(UDN_DELTAPOS), SB_THUMBPOSITION, SB_ENDSCROLL}},
  });
  EXPECT_EQ(SendMessageW(spin, UDM_GETBUDDY, 0, 0), reinterpret_cast<LRESULT>(fixture.Item(70)));
  WCHAR text[8];
  GetDlgItemTextW(fixture.dialog, 70, text, 8);
  EXPECT_EQ(std::u16string(text), u"2");
  // A refused step leaves the position; the top half steps up.
  g_notifyAnswer = 1;
  SendMessageW(spin, WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 2);
  g_notifyAnswer = 0;
  POINT top{2, 1};
  ClientToScreen(spin, &top);
  PxPostClick(top);
  fixture.Pump();
  EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 3);
  INT low = 0, high = 0;
  SendMessageW(spin, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
  EXPECT_EQ(low, 1);
  EXPECT_EQ(high, 3);
}

TEST(TabControl, ItemsAndSelectionChanges) {
  PxDialogBuilder b(WS_POPUP, 0, 0, 200, 100, u"Tabs");
  b.Control(WC_TABCONTROLW, 80, u"", CHILD | WS_TABSTOP, 5, 5, 180, 80);
  DialogFixture fixture(b);
  const HWND tabs = fixture.Item(80);
  for (const char16_t* caption : {u"Basic", u"Advanced"}) {
    TCITEMW item{TCIF_TEXT, 0, 0, const_cast<LPWSTR>(caption), 0, 0, 0};
    SendMessageW(tabs, TCM_INSERTITEMW, 9, reinterpret_cast<LPARAM>(&item));
  }
  EXPECT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 2);
  RunRows(fixture, 80, {
      {"by message, quietly", TCM_SETCURSEL, 1, 0, 0, TCM_GETCURSEL, 1, {}},
      {"by key, asking first", WM_KEYDOWN, VK_LEFT, 0, 0, TCM_GETCURSEL, 0,
       {static_cast<INT>(TCN_SELCHANGING), static_cast<INT>(TCN_SELCHANGE)}},
  });
  g_notifyAnswer = TRUE;  // the page refuses to go
  SendMessageW(tabs, WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 0);
  WCHAR text[16];
  TCITEMW item{TCIF_TEXT, 0, 0, text, 16, 0, 0};
  ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(std::u16string(text), u"Advanced");
}

TEST(ScrollBarAndTrackbar, PositionsAndWhatTheParentIsTold) {
  PxDialogBuilder b(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, u"Bars");
  b.Control(0x84, 90, u"", CHILD | SBS_VERT, 5, 5, 10, 80)
      .Control(TRACKBAR_CLASSW, 91, u"", CHILD | WS_TABSTOP, 30, 5, 150, 20);
  DialogFixture fixture(b);
  const HWND bar = fixture.Item(90);
  ASSERT_TRUE(SetScrollRange(bar, SB_CTL, 0, 10, TRUE));
  RunRows(fixture, 90, {
      {"position", SBM_SETPOS, 4, TRUE, 0, SBM_GETPOS, 4, {}},
      {"kept in range", SBM_SETPOS, 40, TRUE, 4, SBM_GETPOS, 10, {}},
      {"keys ask the parent, who moves it", WM_KEYDOWN, VK_DOWN, 0, 0, SBM_GETPOS, 10, {SB_LINEDOWN, SB_ENDSCROLL}},
  });
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 10);
  g_notes.clear();
  POINT top{2, 2};
  ClientToScreen(bar, &top);
  PxPostClick(top);
  fixture.Pump();
  EXPECT_EQ(g_notes.front(), (Note{WM_VSCROLL, 90, SB_LINEUP}));

  SendDlgItemMessageW(fixture.dialog, 91, TBM_SETRANGE, TRUE, MAKELPARAM(0, 50));
  SendDlgItemMessageW(fixture.dialog, 91, TBM_SETPAGESIZE, 0, 10);
  RunRows(fixture, 91, {
      {"position", TBM_SETPOS, TRUE, 25, 0, TBM_GETPOS, 25, {}},
      {"a line", WM_KEYDOWN, VK_RIGHT, 0, 0, TBM_GETPOS, 26, {TB_LINEDOWN, TB_ENDTRACK}},
      {"a page", WM_KEYDOWN, VK_PRIOR, 0, 0, TBM_GETPOS, 16, {TB_PAGEUP, TB_ENDTRACK}},
      {"the end", WM_KEYDOWN, VK_END, 0, 0, TBM_GETPOS, 50, {TB_BOTTOM, TB_ENDTRACK}},
      {"a range that leaves the position out", TBM_SETRANGEMAX, TRUE, 30, 0, TBM_GETPOS, 30, {}},
  });
}

}  // namespace
