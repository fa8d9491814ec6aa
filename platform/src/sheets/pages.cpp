// Property sheet pages: made from PROPSHEETPAGEW, with their template and
// title found at once and their callback told of their life.
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>

#include "sheets/sheet_pages.h"
#include "user/dialog_build.h"

namespace pxsheets {
namespace {

// Makes and destroys property sheet pages and keeps the set of live ones, guarded by g_lock. A
// handle is the address of a heap Page, registered on creation and taken out again before it is
// freed, so PageOf can answer null for one that is gone. Creation and destruction mirror each
// other: parent count up, then PSPCB_ADDREF; later PSPCB_RELEASE, then count down.
std::mutex g_lock;
std::set<Page*> g_pages;

// A template given by pointer alone is read as far as its items go, up to a
// bound no dialog reaches.
constexpr size_t UNSIZED_TEMPLATE_LIMIT = 0x10000;
constexpr INT LONGEST_TITLE = 256;

}  // namespace

Page* PageOf(HPROPSHEETPAGE handle) {
  auto* page = reinterpret_cast<Page*>(handle);
  std::lock_guard guard(g_lock);
  return g_pages.count(page) != 0 ? page : nullptr;
}

}  // namespace pxsheets

using namespace pxsheets;

PXWINAPI HPROPSHEETPAGE CreatePropertySheetPageW(LPCPROPSHEETPAGEW source) {
  if (source == nullptr || source->dwSize < offsetof(PROPSHEETPAGEW, pcRefParent) || source->pfnDlgProc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto page = std::make_unique<Page>();
  // A shorter record leaves the remaining fields zero and a longer one is cut off; dwSize is then
  // rewritten to match the copy.
  std::memcpy(&page->page, source, std::min<size_t>(source->dwSize, sizeof(PROPSHEETPAGEW)));
  page->page.dwSize = sizeof(PROPSHEETPAGEW);
  const PROPSHEETPAGEW& p = page->page;
  if (p.dwFlags & PSP_DLGINDIRECT) {
    page->templateBytes = p.pResource;
    page->templateSize = UNSIZED_TEMPLATE_LIMIT;
  } else {
    HRSRC resource = FindResourceW(p.hInstance, p.pszTemplate, RT_DIALOG);
    if (resource == nullptr) return nullptr;
    page->templateBytes = LockResource(LoadResource(p.hInstance, resource));
    page->templateSize = SizeofResource(p.hInstance, resource);
  }
  pxuser::TemplateSummary summary{};
  if (page->templateBytes == nullptr || !pxuser::SummarizeTemplate(page->templateBytes, page->templateSize, summary)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  // The template's own title is the default, kept unless PSP_USETITLE brings another.
  page->title = summary.title;
  if ((p.dwFlags & PSP_USETITLE) && p.pszTitle != nullptr) {
    if (IS_INTRESOURCE(p.pszTitle)) {
      WCHAR text[LONGEST_TITLE];
      LoadStringW(p.hInstance, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(p.pszTitle)), text, LONGEST_TITLE);
      page->title = text;
    } else {
      page->title = p.pszTitle;
    }
  }
  // The title is the page's own copy from now on.
  page->page.pszTitle = page->title.c_str();
  // Given up by the unique_ptr after the last early return, so a failed creation frees the page by
  // itself.
  Page* raw = page.release();
  {
    std::lock_guard guard(g_lock);
    g_pages.insert(raw);
  }
  if ((raw->page.dwFlags & PSP_USEREFPARENT) && raw->page.pcRefParent != nullptr) ++*raw->page.pcRefParent;
  if ((raw->page.dwFlags & PSP_USECALLBACK) && raw->page.pfnCallback != nullptr) raw->page.pfnCallback(nullptr, PSPCB_ADDREF, &raw->page);
  return reinterpret_cast<HPROPSHEETPAGE>(raw);
}

PXWINAPI BOOL DestroyPropertySheetPage(HPROPSHEETPAGE handle) {
  Page* page = PageOf(handle);
  if (page == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  {
    // Taken out before the window and the callback run, so destroying the same handle again from
    // within them is refused instead of deleting twice.
    std::lock_guard guard(g_lock);
    g_pages.erase(page);
  }
  // The window goes before the record, whose address it was given in WM_INITDIALOG.
  if (IsWindow(page->window)) DestroyWindow(page->window);
  if ((page->page.dwFlags & PSP_USECALLBACK) && page->page.pfnCallback != nullptr) page->page.pfnCallback(nullptr, PSPCB_RELEASE, &page->page);
  if ((page->page.dwFlags & PSP_USEREFPARENT) && page->page.pcRefParent != nullptr) --*page->page.pcRefParent;
  delete page;
  return TRUE;
}
