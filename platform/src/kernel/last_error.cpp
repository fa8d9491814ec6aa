// The thread's last error, as the system keeps it.
#include "pxwin/errors.h"

namespace {
thread_local DWORD t_lastError = ERROR_SUCCESS;
}

PXWINAPI void SetLastError(DWORD error) { t_lastError = error; }
PXWINAPI DWORD GetLastError() { return t_lastError; }
