// The common property sheet library: runs a sheet function through its
// reasons and gives it the callback that adds pages and passes results.
#include <algorithm>
#include <mutex>
#include <set>
#include <vector>

#include "pxwin/compstui.h"
#include "sheets/sheet_pages.h"

namespace pxsheets {
namespace {

// Drives a caller's sheet function through INIT, GET_INFO_HEADER and DESTROY, and shows the pages
// it gathered in one modal property sheet between the last two. The sheet function calls back
// through ComPropSheet, whose handle is the address of a ComSheet on CommonPropertySheetUIW's
// stack. The g_sheets set, guarded by g_lock, tells which of these addresses are live. Pages
// collect in tab order until PropertySheetW takes them over.
struct ComSheet {
  PFNPROPSHEETUI function = nullptr;
  PROPSHEETUI_INFO info{};
  LPARAM lParam = 0;
  std::vector<HPROPSHEETPAGE> pages;
  // Reported to the caller once resultSet is true; until then the sheet's own OK or Cancel stands
  // in for it.
  LONG_PTR result = CPSUI_CANCEL;
  bool resultSet = false;
};

std::mutex g_lock;
std::set<ComSheet*> g_sheets;

// The handle is compared with the set and not dereferenced, so a stale one yields null. The lock
// covers the lookup alone; the sheet stays valid because the callback runs inside
// CommonPropertySheetUIW.
ComSheet* SheetOf(HANDLE handle) {
  auto* sheet = static_cast<ComSheet*>(handle);
  std::lock_guard guard(g_lock);
  return g_sheets.count(sheet) != 0 ? sheet : nullptr;
}

// One info record serves every reason, so what the sheet function stores in its other fields is
// still there at the next call.
LONG Call(ComSheet& sheet, WORD reason, LPARAM lParam) {
  sheet.info.Reason = reason;
  return sheet.function(&sheet.info, lParam);
}

HPROPSHEETPAGE PageFrom(BYTE type, ULONG_PTR data) {
  if (type == PSUIPAGEINSERT_PROPSHEETPAGE) return CreatePropertySheetPageW(reinterpret_cast<LPCPROPSHEETPAGEW>(data));
  if (type == PSUIPAGEINSERT_HPROPSHEETPAGE) return PageOf(reinterpret_cast<HPROPSHEETPAGE>(data)) != nullptr ? reinterpret_cast<HPROPSHEETPAGE>(data) : nullptr;
  SetLastError(ERROR_NOT_SUPPORTED);
  return nullptr;
}

// Answers the new page's handle, or 0. The position is settled before the page is made, so a bad
// mode or an unknown sibling leaves no page behind.
LONG_PTR Insert(ComSheet& sheet, LPARAM where, const INSERTPSUIPAGE_INFO* insert) {
  if (insert == nullptr || insert->cbSize < sizeof(INSERTPSUIPAGE_INFO)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t at = sheet.pages.size();
  switch (insert->Mode) {
    case INSPSUIPAGE_MODE_INDEX:
      // Clamped to the list: with 3 pages, -2 becomes 0 and 9 becomes 3, which appends.
      at = std::min<size_t>(static_cast<size_t>(std::max<LPARAM>(where, 0)), sheet.pages.size());
      break;
    case INSPSUIPAGE_MODE_FIRST_CHILD:
      at = 0;
      break;
    case INSPSUIPAGE_MODE_LAST_CHILD:
      break;
    case INSPSUIPAGE_MODE_BEFORE:
    case INSPSUIPAGE_MODE_AFTER: {
      const auto found = std::find(sheet.pages.begin(), sheet.pages.end(), reinterpret_cast<HPROPSHEETPAGE>(where));
      if (found == sheet.pages.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      // With pages A, B, C and B as the sibling, BEFORE gives 1 and AFTER gives 2.
      at = static_cast<size_t>(found - sheet.pages.begin()) + (insert->Mode == INSPSUIPAGE_MODE_AFTER ? 1 : 0);
      break;
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
  HPROPSHEETPAGE page = PageFrom(insert->Type, insert->dwData1);
  if (page == nullptr) return 0;
  sheet.pages.insert(sheet.pages.begin() + static_cast<ptrdiff_t>(at), page);
  return reinterpret_cast<LONG_PTR>(page);
}

LONG_PTR ComPropSheet(HANDLE handle, UINT function, LPARAM lParam1, LPARAM lParam2) {
  ComSheet* sheet = SheetOf(handle);
  if (sheet == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  switch (function) {
    case CPSFUNC_ADD_PROPSHEETPAGEW: {
      HPROPSHEETPAGE page = CreatePropertySheetPageW(reinterpret_cast<LPCPROPSHEETPAGEW>(lParam1));
      if (page != nullptr) sheet->pages.push_back(page);
      return reinterpret_cast<LONG_PTR>(page);
    }
    case CPSFUNC_ADD_HPROPSHEETPAGE: {
      auto page = reinterpret_cast<HPROPSHEETPAGE>(lParam1);
      if (PageOf(page) == nullptr) return 0;
      sheet->pages.push_back(page);
      return lParam1;
    }
    case CPSFUNC_INSERT_PSUIPAGEW:
      return Insert(*sheet, lParam1, reinterpret_cast<const INSERTPSUIPAGE_INFO*>(lParam2));
    case CPSFUNC_SET_RESULT: {
      SETRESULT_INFO result{sizeof(SETRESULT_INFO), 0, reinterpret_cast<HANDLE>(lParam1), lParam2};
      // Stored before the sheet function is told, since Call enters it again from within its own
      // use of the callback.
      sheet->result = lParam2;
      sheet->resultSet = true;
      Call(*sheet, PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&result));
      return 1;
    }
    case CPSFUNC_GET_PAGECOUNT:
      return static_cast<LONG_PTR>(sheet->pages.size());
    case CPSFUNC_GET_HPSUIPAGES: {
      auto* out = reinterpret_cast<HANDLE*>(lParam1);
      // A negative room counts as 0; with 5 pages and room for 3, three handles are copied and 3
      // is answered. A null array gets nothing, but the count is still answered.
      const size_t count = std::min<size_t>(sheet->pages.size(), static_cast<size_t>(std::max<LPARAM>(lParam2, 0)));
      for (size_t i = 0; out != nullptr && i < count; ++i) out[i] = sheet->pages[i];
      return static_cast<LONG_PTR>(count);
    }
    default:
      SetLastError(ERROR_NOT_SUPPORTED);
      return 0;
  }
}

}  // namespace
}  // namespace pxsheets

using namespace pxsheets;

PXWINAPI LONG CommonPropertySheetUIW(HWND owner, PFNPROPSHEETUI sheetFunction, LPARAM lParam, LPDWORD result) {
  // Set first, so the failure returns below leave the caller with Cancel.
  if (result != nullptr) *result = static_cast<DWORD>(CPSUI_CANCEL);
  if (sheetFunction == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERR_CPSUI_GETLASTERROR;
  }
  ComSheet sheet;
  sheet.function = sheetFunction;
  sheet.lParam = lParam;
  sheet.info.cbSize = sizeof(PROPSHEETUI_INFO);
  sheet.info.Version = PROPSHEETUI_INFO_VERSION;
  // The address is the handle, so the sheet must not be moved or copied while it is registered.
  sheet.info.hComPropSheet = &sheet;
  sheet.info.pfnComPropSheet = ComPropSheet;
  sheet.info.lParamInit = lParam;
  {
    std::lock_guard guard(g_lock);
    g_sheets.insert(&sheet);
  }
  const auto forget = [&] {
    std::lock_guard guard(g_lock);
    g_sheets.erase(&sheet);
  };
  // A sheet function that fails INIT has freed what it made itself.
  if (Call(sheet, PROPSHEETUI_REASON_INIT, lParam) <= 0) {
    // DESTROY is not sent after a failed INIT, and these pages never reached PropertySheetW, so
    // they are destroyed here.
    for (HPROPSHEETPAGE page : sheet.pages) DestroyPropertySheetPage(page);
    forget();
    return ERR_CPSUI_GETLASTERROR;
  }
  PROPSHEETUI_INFO_HEADER header{sizeof(PROPSHEETUI_INFO_HEADER), 0, nullptr, owner, nullptr, {}};
  Call(sheet, PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&header));
  LONG answer = ERR_CPSUI_GETLASTERROR;
  if (!sheet.pages.empty()) {
    PROPSHEETHEADERW frame{};
    frame.dwSize = sizeof frame;
    frame.dwFlags = PSH_DEFAULT | ((header.Flags & PSUIHDRF_NOAPPLYNOW) ? PSH_NOAPPLYNOW : 0) |
                    ((header.Flags & PSUIHDRF_PROPTITLE) ? PSH_PROPTITLE : 0);
    frame.hwndParent = owner;
    frame.hInstance = header.hInst;
    frame.pszCaption = header.pTitle != nullptr ? header.pTitle : u"";
    frame.nPages = static_cast<UINT>(sheet.pages.size());
    frame.phpage = sheet.pages.data();
    const INT_PTR shown = PropertySheetW(&frame);
    sheet.pages.clear();  // the sheet destroyed them
    // A negative answer means the sheet was not shown and keeps ERR_CPSUI_GETLASTERROR.
    if (shown >= 0) answer = shown > 0 ? CPSUI_OK : CPSUI_CANCEL;
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
  }
  // Sent while the sheet is still registered, so the callback works during DESTROY, and before the
  // result is read, so a result set there still counts.
  Call(sheet, PROPSHEETUI_REASON_DESTROY, answer == CPSUI_OK);
  forget();
  if (result != nullptr) *result = static_cast<DWORD>(sheet.resultSet ? sheet.result : answer == CPSUI_OK ? CPSUI_OK : CPSUI_CANCEL);
  return answer;
}
