// The Watermark Setting dialog through the user's steps, and the preview's
// geometry from what it draws.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <numbers>
#include <functional>
#include <string>
#include <vector>

#include "pxwin/controls.h"
#include "pxwin/dialogs.h"
#include "pxwin/kernel.h"
#include "pxwin/user_driven.h"
#include "sheets/custom_controls.h"
#include "sheets/watermark_editor.h"
#include "support/state.h"
#include "ui/scripted_steps.h"
#include "ui_library.h"

namespace {


std::u16string Text(HWND dialog, INT id) {
  WCHAR text[256] = {};
  GetDlgItemTextW(dialog, id, text, 256);
  return text;
}

// Types into an edit as the user does: the focus comes, the text changes,
// the focus leaves.
void Type(HWND dialog, INT id, const std::u16string& text) {
  SetFocus(GetDlgItem(dialog, id));
  SetDlgItemTextW(dialog, id, text.c_str());
  // Focus goes to the title, 507, so that the edit just filled loses it. The tests set the title
  // itself directly, as the focus would not leave it here.
  SetFocus(GetDlgItem(dialog, 507));
}

// Clicks a button as the user does: the dialog's loop takes the message.
void Press(HWND dialog, INT id) {
  // Posted and not sent: the step can return before the command ends the dialog or opens another
  // one.
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

std::vector<std::u16string> MessageTexts() {
  std::vector<std::u16string> texts;
  for (DWORD i = 0; i < PxGetRequestCount(); ++i) {
    PX_REQUEST request{};
    if (PxGetRequest(i, &request) && request.kind == PX_REQUEST_MESSAGEBOX) texts.emplace_back(request.text[0]);
  }
  return texts;
}

class WatermarkEditor : public ScriptedSteps {
 protected:
  void SetUp() override {
    ScriptedSteps::SetUp();
    // Registered before a dialog is created, since a dialog fails to open when a control's window
    // class is unknown.
    RegisterCustomControls(library_.Module());
    // Each test has a folder named after it, emptied first, so no watermark from another test or
    // an earlier run is in the store.
    const std::u16string folder = u"C:\\editor-test\\" + Name();
    char host[512] = {};
    ASSERT_TRUE(PxHostPathFromWindows(folder.c_str(), host, sizeof host));
    std::filesystem::remove_all(host);
    std::filesystem::create_directories(host);
    store_ = std::make_unique<WatermarkStore>(folder + u"\\CVWMARK.INI", folder + u"\\PXWMARKS.INI", folder);
    editing_.module = library_.Module();
    // The editor works through these pointers: the store and the ticket are changed by OK, and the
    // tests read them afterwards.
    editing_.store = store_.get();
    editing_.printer = u"Office";
    editing_.ticket = &ticket_;
    editing_.paperName = u"Letter";
  }
  static std::u16string Name() {
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    return std::u16string(name.begin(), name.end());
  }
  LoadedUiLibrary library_;
  std::unique_ptr<WatermarkStore> store_;
  WatermarkEditing editing_;
  ProcessorTicket ticket_{};
};

TEST_F(WatermarkEditor, TypedValuesAreCutClampedAndSaved) {
  // EditWatermark does not return while its dialog is open, so the steps are set first and run
  // from the dialog's message loop; the results are checked after it returns.
  g_steps = {[] {
    const HWND dialog = GetActiveWindow();
    EXPECT_EQ(Text(dialog, 283), u"Letter");
    SetDlgItemTextW(dialog, 507, u"Draft");
    Type(dialog, 513, std::u16string(40, u'X'));
    EXPECT_EQ(Text(dialog, 513), std::u16string(31, u'X')) << "the text is cut to what the settings hold";
    // An angle is brought into one turn, -90 + 360 = 270, while size and position stop at their
    // limits, 400 and -100.
    Type(dialog, 539, u"-90");
    EXPECT_EQ(Text(dialog, 539), u"270 \u00b0");
    Type(dialog, 517, u"999");
    EXPECT_EQ(Text(dialog, 517), u"400");
    Type(dialog, 520, u"35");
    Type(dialog, 534, u"-250");
    EXPECT_EQ(Text(dialog, 534), u"-100");
    // Setting the selection from code sends no notification, so the change is reported by hand as
    // a user's choice would be.
    SendDlgItemMessageW(dialog, 524, CB_SETCURSEL, 2, 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(524, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, 524)));
    Press(dialog, IDOK);
  }};
  EXPECT_EQ(EditWatermark(nullptr, editing_), 0);
  EXPECT_EQ(store_->Names(), std::vector<std::u16string>{u"Draft"});
  const std::optional<Watermark> saved = store_->Read(u"Draft");
  ASSERT_TRUE(saved);
  // Angles are kept in tenths of a degree, the unit of lfEscapement, so 270 becomes 2700.
  EXPECT_EQ(saved->angle, 2700);
  EXPECT_EQ(saved->size, 400);
  EXPECT_EQ(saved->darkness, 35);
  EXPECT_EQ(saved->x, -100);
  EXPECT_EQ(saved->style, WATERMARK_STYLE_BOLD);
  EXPECT_EQ(std::string(ticket_.overlayText), std::string(31, 'X'));
  EXPECT_EQ(ticket_.overlayFont.lfEscapement, 2700);
  // The third style in the list is bold, and 700 is the weight GDI gives to bold.
  EXPECT_EQ(ticket_.overlayFont.lfWeight, 700);
  EXPECT_EQ(ticket_.overlayDarkness, 35u);
  EXPECT_EQ(store_->Current(u"Office"), 0);
}

// OK without a title keeps the dialog open; Cancel after a change asks, and
// No leaves the store and the settings as they were.
TEST_F(WatermarkEditor, TitleIsRequiredAndCancelAsksBeforeLosingChanges) {
  // One step for each window that waits: the editor, the error box for the missing title, the
  // editor again, and the question about unsaved changes.
  g_steps = {
      [] {
        const HWND dialog = GetActiveWindow();
        Type(dialog, 513, u"SECRET");
        Press(dialog, IDOK);
      },
      [] {
        const HWND box = GetActiveWindow();
        Press(box, IDOK);  // the error box
      },
      [] { Press(GetActiveWindow(), IDCANCEL); },
      [] { Press(GetActiveWindow(), IDNO); },
  };
  EXPECT_EQ(EditWatermark(nullptr, editing_), -1);
  const std::vector<std::u16string> texts = MessageTexts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], u"Please enter the correct Watermark title.");
  EXPECT_EQ(texts[1], u"The current settings are not saved yet. Do you want to save them now?");
  EXPECT_TRUE(store_->Names().empty());
  EXPECT_EQ(ticket_.overlayText[0], 0);
  EXPECT_TRUE(editing_.watermark.text.empty());
}

// Pressing on the watermark and moving moves it one unit a pixel, up being
// positive, and turns automatic centring off.
TEST_F(WatermarkEditor, DraggingMovesTheWatermark) {
  editing_.watermark.text = u"DRAFT";
  editing_.watermark.autoCenter = true;
  g_steps = {
      [] {
        const HWND dialog = GetActiveWindow();
        // Automatic centring fixes the position, so its field is closed until the drag turns
        // centring off.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 534)));
        const HWND page = GetDlgItem(dialog, 285);
        RECT client{};
        GetClientRect(page, &client);
        POINT centre{client.right / 2, client.bottom / 2};
        // Posted input is in screen coordinates. The text is centred, so the middle of the page
        // lies on it and the press takes hold.
        ClientToScreen(page, &centre);
        PX_INPUT input{PX_INPUT_LBUTTONDOWN, 0, centre, 0};
        PxPostInput(&input);
        // 12 right and 7 up: screen y grows downwards, so the -7 becomes a positive 7 in the
        // dialog.
        input = {PX_INPUT_MOUSEMOVE, 0, {centre.x + 12, centre.y - 7}, 0};
        PxPostInput(&input);
        input = {PX_INPUT_MOUSEMOVE, 0, {centre.x + 300, centre.y - 9}, 0};  // beyond the page: not taken
        PxPostInput(&input);
        input = {PX_INPUT_LBUTTONUP, 0, {centre.x + 300, centre.y - 9}, 0};
        PxPostInput(&input);
      },
      [] {
        const HWND dialog = GetActiveWindow();
        EXPECT_EQ(Text(dialog, 534), u"12");
        EXPECT_EQ(Text(dialog, 536), u"7");
        EXPECT_EQ(IsDlgButtonChecked(dialog, 533), static_cast<UINT>(BST_UNCHECKED));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 534)));
        SetDlgItemTextW(dialog, 507, u"Moved");
        Press(dialog, IDOK);
      },
  };
  EXPECT_EQ(EditWatermark(nullptr, editing_), 0);
  EXPECT_EQ(store_->Read(u"Moved")->x, 12);
  EXPECT_EQ(store_->Read(u"Moved")->y, 7);
  EXPECT_FALSE(store_->Read(u"Moved")->autoCenter);
}

// A picture watermark: a file that is no picture is refused with a message
// and the focus on the file; a sound one is kept as the store's own copy.
TEST_F(WatermarkEditor, PictureMustLoadBeforeItIsSaved) {
  const std::string picture = SourcePath("tests/fixtures/ui/watermark.bmp").string();
  // An existing file, so it is refused for its content and not for being absent.
  const std::string notPicture = SourcePath("models/BITTERN.PPD").string();
  g_steps = {
      [&] {
        const HWND dialog = GetActiveWindow();
        SetDlgItemTextW(dialog, 507, u"Logo");
        CheckRadioButton(dialog, 509, 510, 510);
        Type(dialog, 527, std::u16string(notPicture.begin(), notPicture.end()));
        Press(dialog, IDOK);
      },
      [] { Press(GetActiveWindow(), IDOK); },
      [&] {
        const HWND dialog = GetActiveWindow();
        // The same dialog is still open after the message, with its title and the choice of a
        // picture kept, so just the file is typed again.
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 527));
        Type(dialog, 527, std::u16string(picture.begin(), picture.end()));
        Press(dialog, IDOK);
      },
  };
  EXPECT_EQ(EditWatermark(nullptr, editing_), 0);
  const std::vector<std::u16string> texts = MessageTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], u"Make sure that:\n- File not found or the file format is invalid.");
  const std::optional<Watermark> saved = store_->Read(u"Logo");
  ASSERT_TRUE(saved);
  EXPECT_TRUE(saved->IsPicture());
  EXPECT_TRUE(store_->OwnsCopy(saved->privateCopy));
  EXPECT_EQ(ticket_.overlayText[0], 0) << "a picture has no text";
  ASSERT_TRUE(editing_.picture);
  EXPECT_EQ(editing_.picture->Width(), 16);
}

// The font list is the system's families; a face the system lacks gives way
// to the one it draws instead. Browse chooses the picture through the
// open-file dialog.
TEST_F(WatermarkEditor, FacesAreTheSystemsAndBrowseChoosesThePicture) {
  const std::string picture = SourcePath("tests/fixtures/ui/watermark.bmp").string();
  const std::u16string path(picture.begin(), picture.end());
  editing_.watermark.face = u"No Such Face";
  g_steps = {
      [] {
        const HWND dialog = GetActiveWindow();
        for (const char16_t* face : {u"Arial", u"DejaVu Sans", u"Liberation Serif"}) {
          EXPECT_NE(SendDlgItemMessageW(dialog, 515, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(face)),
                    CB_ERR);
        }
        EXPECT_EQ(Text(dialog, 515), u"DejaVu Sans");
        SetDlgItemTextW(dialog, 507, u"Logo");
        CheckRadioButton(dialog, 509, 510, 510);
        Press(dialog, 528);
      },
      [&] {
        // The open-file dialog is a window of its own with its own loop, so it gets its own step;
        // 0x480 is its file name field.
        SetDlgItemTextW(GetActiveWindow(), 0x480, path.c_str());
        Press(GetActiveWindow(), IDOK);
      },
      [&] {
        const HWND dialog = GetActiveWindow();
        EXPECT_EQ(Text(dialog, 527), path);
        Press(dialog, IDOK);
      },
  };
  EXPECT_EQ(EditWatermark(nullptr, editing_), 0);
  const std::optional<Watermark> saved = store_->Read(u"Logo");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->face, u"DejaVu Sans");
  EXPECT_EQ(saved->file, path);
  EXPECT_TRUE(store_->OwnsCopy(saved->privateCopy));
}

TEST(WatermarkPreview, PageTakesThePapersShape) {
  // The area is 100 by 96. The upright page takes 91 of the height, 5 less, and 91 * 8.5 / 11 = 70
  // of the width; the turned one takes 95 of the width and 95 * 8.5 / 11 = 73 of the height,
  // fractions dropped.
  const RECT area{10, 20, 110, 116};
  const RECT portrait = PreviewPageRect(area, PreviewPaper{8.5, 11, false});
  EXPECT_EQ(portrait.bottom - portrait.top, 91);
  EXPECT_EQ(portrait.right - portrait.left, 70);
  EXPECT_EQ(portrait.left, 10 + (100 - 70) / 2);
  const RECT landscape = PreviewPageRect(area, PreviewPaper{8.5, 11, true});
  EXPECT_EQ(landscape.right - landscape.left, 95);
  EXPECT_EQ(landscape.bottom - landscape.top, 73);
  // Turned, the page's width is the paper's long side, 11 inches.
  EXPECT_DOUBLE_EQ(PreviewPixelsPerInch(SIZE{95, 73}, PreviewPaper{8.5, 11, true}), 95 / 11.0);

  double c = 0, s = 0;
  TableCosSin(270, &c, &s);
  EXPECT_NEAR(c, 0, 1e-12);
  EXPECT_NEAR(s, -1, 1e-12);
  // The table goes in steps of 5 degrees, so 37 lies two fifths of the way from 35 to 40 and its
  // value is taken on the straight line between them.
  TableCosSin(37, &c, &s);
  EXPECT_NEAR(c, std::cos(35 * std::numbers::pi / 180) + 0.4 * (std::cos(40 * std::numbers::pi / 180) - std::cos(35 * std::numbers::pi / 180)), 1e-12);
}

TEST(WatermarkPreview, TextStaysCentredWhenTurned) {
  struct Case {
    LONG x, y, degrees;
    POINT origin;
    RECT bounds;
  };
  // Level, the text starts at (70 - 40) / 2 = 15 and (91 - 10) / 2 = 40. Turned by 90 it is 10
  // wide and 40 tall, and the origin moves to the lower left corner because the text runs upwards
  // from it. An offset of 50 shifts it by about a quarter of the page: 17 right and 22 up.
  const Case cases[] = {
      {0, 0, 0, {15, 40}, {15, 40, 55, 50}},
      {0, 0, 90, {30, 65}, {30, 25, 40, 65}},
      {50, 50, 0, {32, 18}, {32, 18, 72, 28}},
  };
  for (const Case& c : cases) {
    const PreviewText placed = PlacePreviewText(SIZE{40, 10}, SIZE{70, 91}, c.x, c.y, c.degrees);
    EXPECT_EQ(placed.origin.x, c.origin.x) << c.degrees;
    EXPECT_EQ(placed.origin.y, c.origin.y) << c.degrees;
    EXPECT_EQ(placed.bounds.left, c.bounds.left) << c.degrees;
    EXPECT_EQ(placed.bounds.top, c.bounds.top) << c.degrees;
    EXPECT_EQ(placed.bounds.right, c.bounds.right) << c.degrees;
    EXPECT_EQ(placed.bounds.bottom, c.bounds.bottom) << c.degrees;
  }
}

// What the preview draws: the text's grey pixels, level or turned, lie in the
// rectangle it answers, which is where dragging grabs the watermark.
TEST(WatermarkPreview, DrawnTextLiesInItsRectangle) {
  constexpr LONG W = 140, H = 182;
  for (LONG angle : {0, 90, 45}) {
    BITMAPINFO info{};
    // The negative height makes the bitmap top-down, so the first row in memory is the top one and
    // y * W + x finds a pixel.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), W, -H, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    PreviewWatermark w;
    w.on = true;
    w.text = u"DRAFT";
    w.font.lfHeight = 72;
    w.font.lfEscapement = angle * 10;
    w.darkness = 30;
    w.x = 20;
    const RECT rect = DrawWatermarkPreview(dc, SIZE{W, H}, PreviewPaper{8.5, 11, false}, w);
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    // Darkness 30 gives 255 - 76 = 179. Pixels of another shade, such as smoothed edges, are
    // passed over below.
    const std::uint32_t grey = 255 - 30 * 255 / 100;
    std::size_t inside = 0, outside = 0;
    for (LONG y = 0; y < H; ++y) {
      for (LONG x = 0; x < W; ++x) {
        if ((pixels[y * W + x] & 0xFF) != grey) continue;
        const bool in = x >= rect.left - 1 && x <= rect.right && y >= rect.top - 1 && y <= rect.bottom;
        (in ? inside : outside) += 1;
      }
    }
    // Without this a preview that draws nothing would pass, as no pixel would be outside.
    EXPECT_GT(inside, 100u) << angle;
    EXPECT_EQ(outside, 0u) << angle;
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0u) << "the frame";
    EXPECT_EQ(pixels[(H / 2) * W + 1] & 0xFFFFFF, 0xFFFFFFu);
    if (angle == 90) {
      EXPECT_GT(rect.bottom - rect.top, rect.right - rect.left) << "upright text is tall";
    }
    // A bitmap still selected into a device context cannot be deleted, so the old one goes back
    // first. The pixels belong to the bitmap and are read before this.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
}

}  // namespace
