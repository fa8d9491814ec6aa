// What one page of the document sheet tells the other while both are open.
// The Basic and the Advanced page keep their windows in the sheet state
// (basicPage, advancedPage); a page sends PXM_PAGE_LINK to the other one's
// window with one of these in wParam, and a page that is not open is not told.
#pragma once

#include "pxwin/user.h"

constexpr UINT PXM_PAGE_LINK = WM_APP + 0x50;

enum PageLink : WPARAM {
  // To the Advanced page, from the Basic page.
  LINK_PAPER_CHANGED,        // the document size text shows the new paper
  LINK_FIT_TO_PAPER_CHOSEN,  // output paper fitPaperSize2, "Fit to Paper Size" checked, section refreshed
  LINK_USER_SIZE_CHOSEN,     // duplex given up as the Basic page decided; Destination row 0, processed
  LINK_OTHER_PAPER_CHOSEN,   // the Destination section is refreshed when it is showing
  LINK_LAYOUT_CHANGED,       // orientation or pages per sheet changed: the duplex captions follow
  LINK_SCALING_OFF,          // the document size text follows; "Off" checked and processed
  LINK_COPIES_CHANGED,       // the Watermark section is refreshed when it is showing
  // To the Basic page, from the Advanced page.
  LINK_SELECT_PAPER,         // the paper list selects dmPaperSize
  LINK_MULTIPAGE_NORMAL,     // Multiple Page row 0 selected and its change processed
  LINK_SCALING_TEXT,         // the scaling line shows the free scaling percentage
};

// Tells `page` (none: nobody is told).
inline void TellPage(HWND page, PageLink link) {
  if (page != nullptr) SendMessageW(page, PXM_PAGE_LINK, link, 0);
}
