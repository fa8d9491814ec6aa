// The window stand-in's readers of module resources: dialog templates (made
// into dialogs with their controls and painted), bitmaps and menu templates.
// The first byte chooses the reader, the rest is the resource.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pxwin/dialogs.h"
#include "pxwin/gdi.h"
#include "pxwin/user_driven.h"

namespace {

INT_PTR Quiet(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t* bytes = data + 1;
  const size_t rest = size - 1;
  switch (data[0] % 3) {
    case 0: {
      HWND dialog = PxCreateDialogFromBytes(nullptr, bytes, rest, nullptr, Quiet, 0);
      if (dialog == nullptr) break;
      SIZE picture{};
      if (PxPaintWindow(dialog, nullptr, 0, &picture) && picture.cx > 0 && picture.cy > 0 && picture.cx * picture.cy <= 1 << 20) {
        std::vector<DWORD> pixels(static_cast<size_t>(picture.cx) * static_cast<size_t>(picture.cy));
        PxPaintWindow(dialog, pixels.data(), pixels.size() * 4, &picture);
      }
      DestroyWindow(dialog);
      break;
    }
    case 1:
      if (HBITMAP bitmap = PxCreateBitmapFromDib(bytes, rest)) DeleteObject(bitmap);
      break;
    default:
      if (HMENU menu = PxLoadMenuFromBytes(bytes, rest)) DestroyMenu(menu);
      break;
  }
  PxResetInput();
  PxPumpMessages();
  return 0;
}
