/*
 * Checks drawing at two levels. One test builds a dialog with the common control kinds, puts it in
 * a fixed state and compares it with a stored picture; the other works on single pixels in memory
 * DCs, first one raster operation at a time and then chained into a masked copy. The masked copy
 * depends on its order, since each transfer reads what an earlier one left in the mask, the source
 * or the destination.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "picture/stored_picture.h"
#include "pxwin/gdi.h"

using namespace usertest;

namespace {

constexpr DWORD CHILD = WS_CHILD | WS_VISIBLE;

// A small dialog painted as the user sees it matches the picture we keep of
// it. PXDRV_UPDATE_PICTURES=1 writes the picture anew after a deliberate change.
TEST(WindowPicture, SmallDialogMatchesItsPicture) {
  PxDialogBuilder b(WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME, 0, 0, 160, 96, u"Paper", 8, u"MS Shell Dlg");
  b.Control(0x80, 10, u"Paper", CHILD | BS_GROUPBOX, 5, 3, 150, 56)
      .Control(0x82, 11, u"&Size:", CHILD | SS_LEFT, 12, 16, 30, 8)
      .Control(0x85, 12, u"", CHILD | WS_TABSTOP | CBS_DROPDOWNLIST, 45, 14, 100, 60)
      .Control(0x80, 13, u"&Duplex", CHILD | WS_TABSTOP | BS_AUTOCHECKBOX, 12, 32, 60, 10)
      .Control(0x80, 14, u"&Portrait", CHILD | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 80, 32, 60, 10)
      .Control(0x80, 15, u"&Landscape", CHILD | BS_AUTORADIOBUTTON, 80, 44, 60, 10)
      .Control(0x81, 16, u"2", CHILD | WS_TABSTOP | ES_NUMBER, 12, 64, 30, 12, WS_EX_CLIENTEDGE)
      .Control(0x80, IDOK, u"OK", CHILD | WS_TABSTOP | BS_DEFPUSHBUTTON, 50, 78, 50, 14)
      .Control(0x80, IDCANCEL, u"Cancel", CHILD | WS_TABSTOP | WS_DISABLED, 105, 78, 50, 14);
  DialogFixture fixture(b);
  ASSERT_NE(fixture.dialog, nullptr);
  // The combo box needs its string before CB_SETCURSEL can select index 0.
  SendDlgItemMessageW(fixture.dialog, 12, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"A4"));
  SendDlgItemMessageW(fixture.dialog, 12, CB_SETCURSEL, 0, 0);
  CheckDlgButton(fixture.dialog, 13, BST_CHECKED);
  CheckDlgButton(fixture.dialog, 14, BST_CHECKED);
  SetActiveWindow(fixture.dialog);
  // Without a focused control, no caret or focus rectangle gets into the picture.
  SetFocus(nullptr);

  const PictureComparison picture = CompareWithStoredPicture(fixture.dialog, "user/small_dialog.png");
  // An unread picture ends the test here, so size and pixels are compared only when there is
  // something to compare with.
  ASSERT_TRUE(picture.read);
  EXPECT_TRUE(picture.sameSize);
  EXPECT_EQ(picture.differing, 0u);
}

// The ternary raster operations and the monochrome conversions of bit-block
// transfers, and the transparent drawing built from them.
TEST(WindowPicture, RasterOperations) {
  HDC screen = CreateCompatibleDC(nullptr);
  HBITMAP colour = CreateBitmap(4, 1, 1, 32, nullptr);
  HDC dest = CreateCompatibleDC(screen);
  SelectObject(dest, colour);
  struct Case {
    DWORD rop;
    COLORREF source;
    COLORREF before;
    COLORREF after;
  };
  // Each result is worked out per colour channel. SRCAND gives F0 & 3C = 30, 0F & 3C = 0C and FF &
  // 3C = 3C; MERGEPAINT ors the inverted source into the destination, so blue is ~0F | 10 = F0.
  const Case cases[] = {
      {SRCCOPY, RGB(10, 20, 30), RGB(1, 2, 3), RGB(10, 20, 30)},
      {SRCAND, RGB(0xF0, 0x0F, 0xFF), RGB(0x3C, 0x3C, 0x3C), RGB(0x30, 0x0C, 0x3C)},
      {SRCPAINT, RGB(0xF0, 0x0F, 0x00), RGB(0x0C, 0x30, 0x01), RGB(0xFC, 0x3F, 0x01)},
      {SRCINVERT, RGB(0xFF, 0x00, 0x0F), RGB(0x0F, 0x0F, 0x0F), RGB(0xF0, 0x0F, 0x00)},
      {NOTSRCCOPY, RGB(0xFF, 0x00, 0x0F), RGB(1, 2, 3), RGB(0x00, 0xFF, 0xF0)},
      {MERGEPAINT, RGB(0xFF, 0x00, 0x0F), RGB(0x00, 0x00, 0x10), RGB(0x00, 0xFF, 0xF0 | 0x10)},
      {DSTINVERT, RGB(0, 0, 0), RGB(0x0F, 0xF0, 0x00), RGB(0xF0, 0x0F, 0xFF)},
  };
  HBITMAP sourceBitmap = CreateBitmap(1, 1, 1, 32, nullptr);
  HDC source = CreateCompatibleDC(screen);
  SelectObject(source, sourceBitmap);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rop);
    SetPixel(source, 0, 0, c.source);
    SetPixel(dest, 0, 0, c.before);
    ASSERT_TRUE(BitBlt(dest, 0, 0, 1, 1, source, 0, 0, c.rop));
    EXPECT_EQ(GetPixel(dest, 0, 0), c.after);
  }
  // Transparent drawing: a mask from the colour to drop, then AND and PAINT.
  const COLORREF magenta = RGB(255, 0, 255);
  HBITMAP picture = CreateBitmap(2, 1, 1, 32, nullptr);
  SelectObject(source, picture);
  SetPixel(source, 0, 0, magenta);
  SetPixel(source, 1, 0, RGB(0, 0, 200));
  HBITMAP maskBitmap = CreateBitmap(2, 1, 1, 1, nullptr);
  HDC mask = CreateCompatibleDC(screen);
  SelectObject(mask, maskBitmap);
  // Going from colour to monochrome, pixels equal to the source DC's background colour become 1
  // and the others 0, so the mask reads 1, 0.
  SetBkColor(source, magenta);
  BitBlt(mask, 0, 0, 2, 1, source, 0, 0, SRCCOPY);  // 1 where magenta
  SetPixel(dest, 0, 0, RGB(7, 7, 7));
  SetPixel(dest, 1, 0, RGB(7, 7, 7));
  // Going from monochrome to colour, a 1 takes the destination DC's background colour and a 0 its
  // text colour. White leaves a pixel unchanged under AND and black clears it, so dest becomes
  // (7,7,7), (0,0,0).
  SetBkColor(dest, RGB(255, 255, 255));
  SetTextColor(dest, RGB(0, 0, 0));
  BitBlt(dest, 0, 0, 2, 1, mask, 0, 0, SRCAND);  // the background stays under 1
  // The picture with its transparent pixels black, painted over.
  SetBkColor(source, RGB(0, 0, 0));
  // The colours are now the other way round: the magenta pixel is cleared to black and the blue
  // one is kept. SRCPAINT then gives 7 | 0 = 7 on the left and 0 | 200 = 200 on the right.
  SetTextColor(source, RGB(255, 255, 255));
  BitBlt(source, 0, 0, 2, 1, mask, 0, 0, SRCAND);
  BitBlt(dest, 0, 0, 2, 1, source, 0, 0, SRCPAINT);
  EXPECT_EQ(GetPixel(dest, 0, 0), RGB(7, 7, 7));
  EXPECT_EQ(GetPixel(dest, 1, 0), RGB(0, 0, 200));
  // The DCs go first, so that no bitmap is still selected into one when it is deleted.
  for (HDC dc : {dest, source, mask, screen}) DeleteDC(dc);
  for (HBITMAP bitmap : {colour, sourceBitmap, picture, maskBitmap}) EXPECT_TRUE(DeleteObject(bitmap));
}

}  // namespace
