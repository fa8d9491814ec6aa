/*
 * Loads a bitmap, a dialog and a menu from one test module and checks each by its content: pixels,
 * a control's image, an item's id. Numbers that the module lacks are tried as well, to pin down
 * how each loader reports failure.
 */
#include <gtest/gtest.h>

#include "pxwin/controls.h"
#include "pxwin/dialogs.h"
#include "pxwin/gdi.h"
#include "pxwin/user_driven.h"

namespace {

// Ends the dialog with 7, a value that can only come from here, so the caller can tell that the
// cancel command arrived.
INT_PTR CancelProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) EndDialog(dialog, 7);
  return message == WM_COMMAND;
}

// Dialogs, pictures and menus come from a module's resource table, found by
// number or by name.
TEST(ModuleResources, DialogsPicturesAndMenus) {
  HMODULE module = LoadLibraryW(u"pxtstwin8.dll");
  ASSERT_NE(module, nullptr);

  HBITMAP picture = LoadBitmapW(module, MAKEINTRESOURCEW(13040));
  ASSERT_NE(picture, nullptr);
  SIZE size;
  ASSERT_TRUE(GetBitmapDimensionEx(picture, &size));
  EXPECT_EQ(size.cx, 2);
  EXPECT_EQ(size.cy, 2);
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, picture);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 255, 255));
  DeleteDC(dc);
  DeleteObject(picture);
  // The next number up has no bitmap, so the load gives null and sets the error.
  EXPECT_EQ(LoadBitmapW(module, MAKEINTRESOURCEW(13041)), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);

  // The dialog's picture static loads its picture from the same module.
  HWND dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(145), nullptr, CancelProc, 0);
  ASSERT_NE(dialog, nullptr);
  const auto image = reinterpret_cast<HBITMAP>(SendDlgItemMessageW(dialog, 10, STM_GETIMAGE, IMAGE_BITMAP, 0));
  ASSERT_TRUE(GetBitmapDimensionEx(image, &size));
  EXPECT_EQ(size.cx, 2);
  DestroyWindow(dialog);
  PxResetInput();
  // Queued beforehand, because DialogBoxParamW returns only once the dialog has ended; Escape
  // reaches CancelProc as IDCANCEL.
  PxPostKeyPress(VK_ESCAPE);
  EXPECT_EQ(DialogBoxParamW(module, MAKEINTRESOURCEW(145), nullptr, CancelProc, 0), 7);
  // A dialog that cannot be found gives -1, distinct from any result used here.
  EXPECT_EQ(DialogBoxParamW(module, MAKEINTRESOURCEW(146), nullptr, CancelProc, 0), -1);

  HMENU menu = LoadMenuW(module, u"mypopup");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(GetMenuItemID(GetSubMenu(menu, 0), 1), 5002u);
  DestroyMenu(menu);
  FreeLibrary(module);
}

}  // namespace
