// The spooler's security context switch, which drivers load by name from the
// spooler's library. There is one user here, so nothing changes hands.
#include "pxwin/spooler.h"

namespace {
// What RevertToPrinterSelf hands out: a token that only ImpersonatePrinterClient takes back.
int g_clientToken;
}  // namespace

PXWINAPI HANDLE RevertToPrinterSelf() { return &g_clientToken; }

PXWINAPI BOOL ImpersonatePrinterClient(HANDLE hToken) {
  if (hToken != &g_clientToken) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
