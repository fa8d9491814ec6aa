// Host and test helper: a property sheet of one page made in memory.
#pragma once

#include "pxwin/dialog_builder.h"
#include "pxwin/prsht.h"

// Shows, modally, a sheet captioned `caption` with one page from the
// template `page` under the tab `title`; PropertySheetW's answer.
inline INT_PTR PxShowOnePageSheet(const PxDialogBuilder& page, DLGPROC proc, LPCWSTR title, LPCWSTR caption) {
  PROPSHEETPAGEW record{};
  record.dwSize = sizeof record;
  record.dwFlags = PSP_DLGINDIRECT | PSP_USETITLE;
  record.pResource = page.Template();
  record.pszTitle = title;
  record.pfnDlgProc = proc;
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof header;
  header.dwFlags = PSH_PROPSHEETPAGE;
  header.pszCaption = caption;
  header.nPages = 1;
  header.ppsp = &record;
  return PropertySheetW(&header);
}
