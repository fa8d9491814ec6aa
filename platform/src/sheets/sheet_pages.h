// The pages of property sheets, shared by the sheet and the common
// property sheet library's callback.
#pragma once

#include <string>

#include "pxwin/prsht.h"

namespace pxsheets {

struct Page {
  PROPSHEETPAGEW page{};       // the caller's record, as the page's WM_INITDIALOG gets it
  std::u16string title;
  const void* templateBytes = nullptr;
  size_t templateSize = 0;
  HWND window = nullptr;       // made when first shown
  bool changed = false;
};

// The page behind a handle, or none.
Page* PageOf(HPROPSHEETPAGE handle);

}  // namespace pxsheets
